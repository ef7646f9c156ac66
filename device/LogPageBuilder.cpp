// Log pages the device layer lays out itself.
#include "disklens/device/LogPageBuilder.h"

#include <algorithm>

namespace DeviceAccess {

namespace {
constexpr uint8_t kBinaryListControl = 0x03;
} // namespace

uint8_t TemperatureByte(int celsius) {
    return static_cast<uint8_t>(std::clamp(celsius, 0, 0xFE));
}

std::vector<LogParameter> TemperatureParameters(uint8_t temperature, uint8_t reference) {
    return {{0x0000, {0x00, temperature}}, {0x0001, {0x00, reference}}};
}

std::vector<uint8_t> BuildLogPage(uint8_t page, bool savable, const std::vector<LogParameter>& parameters,
                                  uint16_t pointer) {
    std::vector<uint8_t> out(4, 0);
    out[0] = static_cast<uint8_t>((savable ? 0x00 : 0x80) | (page & 0x3F));
    for (const LogParameter& parameter : parameters) {
        if (parameter.m_nCode < pointer)
            continue;
        out.push_back(static_cast<uint8_t>(parameter.m_nCode >> 8));
        out.push_back(static_cast<uint8_t>(parameter.m_nCode));
        out.push_back(kBinaryListControl);
        out.push_back(static_cast<uint8_t>(parameter.m_abValue.size()));
        out.insert(out.end(), parameter.m_abValue.begin(), parameter.m_abValue.end());
    }
    const size_t length = out.size() - 4;
    out[2] = static_cast<uint8_t>(length >> 8);
    out[3] = static_cast<uint8_t>(length);
    return out;
}

} // namespace DeviceAccess
