// Layouts of the mode pages of the block command set (SBC-4), as the mode page registry names
// them.
#pragma once

#include "common/ModePages.h"

namespace DatabaseEngine {

extern const FieldTableEntry kDiskErrorRecoveryPage[];    // 01h
extern const FieldTableEntry kOpticalErrorRecoveryPage[]; // 01h of multimedia devices
extern const FieldTableEntry kFormatDevicePage[];         // 03h
extern const FieldTableEntry kRigidDiskGeometryPage[];    // 04h
extern const FieldTableEntry kFlexibleDiskPage[];         // 05h
extern const FieldTableEntry kVerifyErrorRecoveryPage[];  // 07h
extern const FieldTableEntry kCachingPage[];              // 08h
extern const FieldTableEntry kMediumTypesPage[];          // 0Bh
extern const FieldTableEntry kOpticalMediumTypesPage[];   // 0Bh of optical memory devices
extern const FieldTableEntry kNotchPage[];                // 0Ch
extern const FieldTableEntry kXorControlPage[];           // 10h
extern const FieldTableEntry kRemovableBlockAccessPage[]; // 1Bh

// Flexible disk page: the transfer rate in kbit/s after its value.
void DecodeFlexibleDiskBody(ModePageDecode& page);

} // namespace DatabaseEngine
