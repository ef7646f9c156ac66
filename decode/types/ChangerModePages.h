// Layouts of the mode pages of the media changer command set (SMC-3), as the mode page registry
// names them.
#pragma once

#include "common/ModePages.h"

namespace DatabaseEngine {

extern const FieldTableEntry kElementAddressAssignmentPage[]; // 1Dh
extern const FieldTableEntry kDeviceCapabilitiesPage[];       // 1Fh
// 1Eh: one two-byte entry per transport element set.
void DecodeTransportGeometryBody(ModePageDecode& page);

} // namespace DatabaseEngine
