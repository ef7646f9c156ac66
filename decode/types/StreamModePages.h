// Layouts of the mode pages of the stream command set (SSC-4), as the mode page registry names
// them.
#pragma once

#include "common/ModePages.h"

namespace DatabaseEngine {

extern const FieldTableEntry kStreamErrorRecoveryPage[];          // 01h
extern const FieldTableEntry kDataCompressionPage[];              // 0Fh
extern const FieldTableEntry kDeviceConfigurationPage[];          // 10h
extern const FieldTableEntry kDeviceConfigurationExtensionPage[]; // 10h/01h
extern const FieldTableEntry kMediumPartitionPage[];              // 11h
extern const FieldTableEntry kMediumConfigurationPage[];          // 1Dh

} // namespace DatabaseEngine
