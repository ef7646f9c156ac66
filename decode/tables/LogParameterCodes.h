// Names of log parameter codes, one list per log page (or per page and device type). Codes not in
// a list are shown in hexadecimal only.
#pragma once

#include "disklens/FieldTable.h"

namespace DatabaseEngine {

// SPC-4 and SBC-3 pages (with the codes SPC-5 and SBC-4 added).
extern const ValueName kErrorCounterCodes[];      // 02h-05h
extern const ValueName kNonMediumErrorCodes[];    // 06h
extern const ValueName kFormatStatusCodes[];      // 08h, block devices
extern const ValueName kBlockProvisioningCodes[]; // 0Ch, block devices
extern const ValueName kTemperatureCodes[];       // 0Dh
extern const ValueName kStartStopCycleCodes[];    // 0Eh

// SPC-5 and SBC-4 pages, and ZBC's statistics.
extern const ValueName kEnvironmentalReportingCodes[];     // 0Dh/01h
extern const ValueName kEnvironmentalLimitsCodes[];        // 0Dh/02h
extern const ValueName kGeneralStatisticsCodes[];          // 19h/00h-1Fh
extern const ValueName kPowerConditionTransitionCodes[];   // 1Ah
extern const ValueName kSolidStateMediaCodes[];            // 11h, block devices
extern const ValueName kUtilizationCodes[];                // 0Eh/01h
extern const ValueName kPendingDefectsCodes[];             // 15h/01h
extern const ValueName kBackgroundOperationCodes[];        // 15h/02h
extern const ValueName kZonedBlockDeviceStatisticsCodes[]; // 14h/01h

// SSC-3 pages.
extern const ValueName kSequentialAccessCodes[];  // 0Ch, tape
extern const ValueName kRequestedRecoveryCodes[]; // 13h
extern const ValueName kDeviceStatisticsCodes[];  // 14h
extern const ValueName kTapeAlertFlagNames[];     // 2Eh, flags 01h-40h

// Vendor codes of the drive families.
extern const ValueName kTandbergSequentialAccessCodes[]; // 0Ch, codes 8000h and up
extern const ValueName kTandbergTapeUsageCodes[];        // 30h (also HP Ultrium)
extern const ValueName kTandbergTapeCapacityCodes[];     // 31h (also HP Ultrium)
extern const ValueName kDlt7000CompressionCodes[];       // 32h
extern const ValueName kDlt7000DeviceStatusCodes[];      // 3Eh
extern const ValueName kHpUltriumCompressionCodes[];     // 32h
extern const ValueName kHpUltriumPerformanceCodes[];     // 34h
extern const ValueName kHpUltriumDeviceStatusCodes[];    // 3Eh

} // namespace DatabaseEngine
