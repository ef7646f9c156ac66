// How the device list is grouped: by peripheral device type, groups in a fixed order.
#pragma once

#include <cstdint>
#include <vector>

namespace DiskLensApp {

enum DeviceGroup : int {
    GroupDisks = 0,   // "Hard Drives / Optical Drives": types 0, 7, 0Eh
    GroupOptical = 1, // "CD/DVD/BD Drives": type 5
    GroupTapes = 2,   // "Tape Drives": type 1
    GroupOther = 3,   // "Other Device Types": every other value, -1 included
};
inline constexpr int kGroupCount = 4;

DeviceGroup GroupOf(int32_t deviceType);
const char* GroupText(DeviceGroup group);

struct GroupedDevices {
    DeviceGroup group;
    std::vector<int> devices; // indices into the device list, in list order
};

// The non-empty groups in display order, each with its devices in list order.
std::vector<GroupedDevices> GroupDevices(const std::vector<int32_t>& deviceTypes);

} // namespace DiskLensApp
