// Device queries of the decoders answered with GET CONFIGURATION (RT 10b, one feature).
#include "disklens/device/DeviceQuery.h"

#include "disklens/DeviceQuery.h"
#include "disklens/device/CapturePlan.h"
#include "disklens/device/SCSIDevice.h"

#include <algorithm>

namespace DeviceAccess {

using DatabaseEngine::DeviceQueryRequest;

namespace {
constexpr size_t kFeatureHeaderLength = 8;    // data length, reserved, current profile
constexpr size_t kDescriptorHeaderLength = 4; // feature code, version and flags, additional length
} // namespace

bool CDeviceQuery::Answer(void* requestBlock, void* user) {
    if (requestBlock == nullptr || user == nullptr)
        return false;
    auto& request = *static_cast<DeviceQueryRequest*>(requestBlock);
    auto& self = *static_cast<CDeviceQuery*>(user);
    uint16_t feature = 0;
    if (request.m_nKind == DatabaseEngine::QueryFeature)
        feature = request.m_nFeature;
    else if (request.m_nKind != DatabaseEngine::QueryProfileList)
        return false;

    ++self.m_nSent;
    const CSCSIExchange exchange = SendCommand(self.m_device, FeatureQueryCommand(feature), self.m_session);
    if (!exchange.Succeeded())
        return false;
    // The answer holds the feature when its first descriptor is that feature: a drive without it
    // returns the header alone, or (wrongly) the next feature after it.
    const std::vector<uint8_t>& data = exchange.m_abData;
    if (data.size() < kFeatureHeaderLength + kDescriptorHeaderLength)
        return false;
    const size_t announced = 4 + (static_cast<size_t>(data[0]) << 24 | static_cast<size_t>(data[1]) << 16 |
                                  static_cast<size_t>(data[2]) << 8 | data[3]);
    const size_t end = std::min(data.size(), announced);
    const size_t at = kFeatureHeaderLength;
    if (end < at + kDescriptorHeaderLength || (data[at] << 8 | data[at + 1]) != feature)
        return false;
    const size_t first = at + kDescriptorHeaderLength;
    const size_t last = std::min(end, first + data[at + 3]);
    request.m_abAnswer.assign(data.begin() + static_cast<std::ptrdiff_t>(first),
                              data.begin() + static_cast<std::ptrdiff_t>(last));
    return true;
}

} // namespace DeviceAccess
