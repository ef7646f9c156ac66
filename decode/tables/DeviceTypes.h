// Sets of peripheral device types, as a registry row or a name table states which devices a
// page or a command belongs to: bit n set = device type n.
#pragma once

#include <cstdint>
#include <initializer_list>

namespace DatabaseEngine {

inline constexpr uint32_t kAllDeviceTypes = 0xFFFFFFFFu;

constexpr uint32_t DeviceTypes(std::initializer_list<int> types) {
    uint32_t mask = 0;
    for (int t : types)
        mask |= 1u << t;
    return mask;
}

// True when `type` is in `mask`. An unknown device (-1) belongs only to rows for every type.
constexpr bool HasDeviceType(uint32_t mask, int32_t type) {
    return mask == kAllDeviceTypes || (type >= 0 && type < 32 && ((mask >> type) & 1u) != 0);
}

} // namespace DatabaseEngine
