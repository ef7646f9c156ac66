// Requests through the decode context's device-query hook.
#include "disklens/DeviceQuery.h"

#include <algorithm>
#include <iterator>

namespace DatabaseEngine {

namespace {
// Profile descriptors a decoder looks at: the 001Fh check and the others scan no further.
constexpr size_t kMaxProfiles = 31;
constexpr size_t kProfileDescriptorLength = 4;
} // namespace

bool QueryDevice(const CLSDatabase& context, DeviceQueryRequest& request) {
    request.m_abAnswer.clear();
    if (context.m_pfnDeviceQuery == nullptr)
        return false;
    std::copy(std::begin(context.m_nDeviceQueryParam), std::end(context.m_nDeviceQueryParam),
              request.m_nParam);
    if (!context.m_pfnDeviceQuery(&request, context.m_pDeviceQueryUser)) {
        request.m_abAnswer.clear();
        return false;
    }
    return true;
}

bool QueryFeatureBytes(const CLSDatabase& context, uint16_t feature, std::vector<uint8_t>& bytes) {
    DeviceQueryRequest request;
    request.m_nKind = QueryFeature;
    request.m_nFeature = feature;
    if (!QueryDevice(context, request))
        return false;
    bytes = std::move(request.m_abAnswer);
    return true;
}

bool QueryProfileNumbers(const CLSDatabase& context, std::vector<uint16_t>& profiles) {
    DeviceQueryRequest request;
    request.m_nKind = QueryProfileList;
    if (!QueryDevice(context, request))
        return false;
    profiles.clear();
    const std::vector<uint8_t>& bytes = request.m_abAnswer;
    for (size_t at = 0; at + 1 < bytes.size() && profiles.size() < kMaxProfiles;
         at += kProfileDescriptorLength)
        profiles.push_back(static_cast<uint16_t>(bytes[at] << 8 | bytes[at + 1]));
    return true;
}

} // namespace DatabaseEngine
