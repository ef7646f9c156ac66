// The icons of the device and command lists, from the desktop's icon theme.
#pragma once

#include "DeviceGroups.h"

#include <QIcon>

class QStyle;

namespace DiskLensApp {

enum class ListIcon {
    Computer,  // the root entry
    DiskGroup, // the groups of the device list
    OpticalGroup,
    TapeGroup,
    OtherGroup,
    IscsiGroup, // LUNs of remote targets
    Command,    // every entry of the command list: the adapter that carries it
};

ListIcon GroupIcon(DeviceGroup group);

// The theme's icon for the role, the style's stock icon where the theme has none, looked up when
// the icon is first drawn or measured.
QIcon LoadListIcon(ListIcon icon, const QStyle* style);

} // namespace DiskLensApp
