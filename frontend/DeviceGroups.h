// How the device list is grouped: the machine's own devices by peripheral device type, then the
// LUNs reached over iSCSI in a group of their own, groups in a fixed order.
#pragma once

#include <cstdint>
#include <vector>

namespace DiskLensApp {

enum DeviceGroup : int {
    GroupDisks = 0,   // "Hard Drives / Optical Drives": types 0, 7, 0Eh
    GroupOptical = 1, // "CD/DVD/BD Drives": type 5
    GroupTapes = 2,   // "Tape Drives": type 1
    GroupOther = 3,   // "Other Device Types": every other value, -1 included
    GroupIscsi = 4,   // "iSCSI LUNs": every device on bus type 9, whatever its type
};
inline constexpr int kGroupCount = 5;

// A device as far as grouping needs it.
struct GroupKey {
    int32_t deviceType;
    int32_t busType;
};

DeviceGroup GroupOf(GroupKey device);
const char* GroupText(DeviceGroup group);

struct GroupedDevices {
    DeviceGroup group;
    std::vector<int> devices; // indices into the device list, in list order
};

// The non-empty groups in display order, each with its devices in list order.
std::vector<GroupedDevices> GroupDevices(const std::vector<GroupKey>& devices);

} // namespace DiskLensApp
