// The requests a decoder may put to the live device through the decode context's hook, and the
// answers that come back. A caller that decodes answers of a device it can still ask (a live unit
// or a replay of one) installs the hook; offline decoding has none, and every check that needs it
// is skipped.
#pragma once

#include "disklens/Database.h"

#include <cstdint>
#include <vector>

namespace DatabaseEngine {

enum DeviceQueryKind : uint32_t {
    QueryFeature = 1,     // one GET CONFIGURATION feature descriptor
    QueryProfileList = 2, // the profile list: the descriptors of feature 0000h
};

// The block a DeviceQueryFn receives as its requestBlock.
struct DeviceQueryRequest {
    uint32_t m_nKind = QueryFeature;
    uint16_t m_nFeature = 0;   // QueryFeature: the feature code
    uint32_t m_nParam[4] = {}; // the context's m_nDeviceQueryParam, copied
    // On success: the feature's bytes from descriptor byte 4 on (as many as its additional
    // length says and the answer holds); for the profile list, those of feature 0000h.
    std::vector<uint8_t> m_abAnswer;
};

// Puts `request` to the context's hook; false when there is none or it answered failure.
bool QueryDevice(const CLSDatabase& context, DeviceQueryRequest& request);

// Feature `feature`'s bytes from descriptor byte 4 on; false when not answered.
bool QueryFeatureBytes(const CLSDatabase& context, uint16_t feature, std::vector<uint8_t>& bytes);

// The profile numbers of up to the first 31 profile descriptors; false when not answered.
bool QueryProfileNumbers(const CLSDatabase& context, std::vector<uint16_t>& profiles);

} // namespace DatabaseEngine
