#include "DeviceGroups.h"

#include "disklens/Database.h"

#include <cstddef>

namespace DiskLensApp {

DeviceGroup GroupOf(GroupKey device) {
    // A LUN on a remote target is not one of this machine's drives: it is listed apart, below them.
    if (device.busType == DatabaseEngine::BusIscsi)
        return GroupIscsi;
    switch (device.deviceType) {
    case 0x00:
    case 0x07:
    case 0x0E:
        return GroupDisks;
    case 0x05:
        return GroupOptical;
    case 0x01:
        return GroupTapes;
    default:
        return GroupOther;
    }
}

const char* GroupText(DeviceGroup group) {
    switch (group) {
    case GroupDisks:
        return "Hard Drives / Optical Drives";
    case GroupOptical:
        return "CD/DVD/BD Drives";
    case GroupTapes:
        return "Tape Drives";
    case GroupIscsi:
        return "iSCSI LUNs";
    default:
        return "Other Device Types";
    }
}

std::vector<GroupedDevices> GroupDevices(const std::vector<GroupKey>& devices) {
    std::vector<GroupedDevices> groups;
    for (int g = 0; g < kGroupCount; ++g) {
        GroupedDevices entry{static_cast<DeviceGroup>(g), {}};
        for (size_t i = 0; i < devices.size(); ++i) {
            if (GroupOf(devices[i]) == entry.group)
                entry.devices.push_back(static_cast<int>(i));
        }
        if (!entry.devices.empty())
            groups.push_back(std::move(entry));
    }
    return groups;
}

} // namespace DiskLensApp
