// A device-query hook for decoder tests: answers from a table of features, as a drive would
// through GET CONFIGURATION, and records what it was asked.
#pragma once

#include "disklens/Database.h"
#include "disklens/DeviceQuery.h"

#include <cstdint>
#include <map>
#include <vector>

namespace DiskLensTest {

class CFakeDeviceQuery {
public:
    // Feature code -> its bytes from descriptor byte 4 on. Feature 0000h answers the profile list.
    std::map<uint16_t, std::vector<uint8_t>> m_mapFeatures;
    std::vector<DatabaseEngine::DeviceQueryRequest> m_arrAsked;

    // Installs the hook in `context` (a decoder, or any CLSDatabase).
    void Install(DatabaseEngine::CLSDatabase& context) {
        context.m_pfnDeviceQuery = &Answer;
        context.m_pDeviceQueryUser = this;
    }

    static bool Answer(void* requestBlock, void* user) {
        auto& request = *static_cast<DatabaseEngine::DeviceQueryRequest*>(requestBlock);
        auto& self = *static_cast<CFakeDeviceQuery*>(user);
        self.m_arrAsked.push_back(request);
        const uint16_t feature = request.m_nKind == DatabaseEngine::QueryProfileList ? 0 : request.m_nFeature;
        const auto found = self.m_mapFeatures.find(feature);
        if (found == self.m_mapFeatures.end())
            return false;
        request.m_abAnswer = found->second;
        return true;
    }
};

} // namespace DiskLensTest
