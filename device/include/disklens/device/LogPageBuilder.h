// LOG SENSE answers the device layer makes itself, for units that keep the data elsewhere (an
// NVMe controller's SMART / Health log, an ATA disk's statistics): one layout of a page and of
// the temperature page's parameters for every such unit.
#pragma once

#include <cstdint>
#include <vector>

namespace DeviceAccess {

// One log parameter with binary list format and linking (11b), as temperature and informational
// exception parameters are.
struct LogParameter {
    uint16_t m_nCode;
    std::vector<uint8_t> m_abValue;
};

// Degrees Celsius as the one unsigned byte a temperature parameter holds: 0 below freezing, FEh
// at most (FFh means "no valid temperature").
uint8_t TemperatureByte(int celsius);
inline constexpr uint8_t kNoTemperature = 0xFF;

// The temperature page's parameters: 0000h temperature and 0001h reference temperature, each a
// reserved byte and the value.
std::vector<LogParameter> TemperatureParameters(uint8_t temperature, uint8_t reference);

// A log page: page code with DS set unless `savable`, page length, and the parameters whose code
// is at least `pointer`, in their order.
std::vector<uint8_t> BuildLogPage(uint8_t page, bool savable, const std::vector<LogParameter>& parameters,
                                  uint16_t pointer = 0);

} // namespace DeviceAccess
