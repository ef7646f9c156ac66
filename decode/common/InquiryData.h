// The two data forms of INQUIRY that are not VPD pages, and the value lists they share.
#pragma once

#include "disklens/Database.h"
#include "disklens/FieldTable.h"
#include "disklens/FieldWnd.h"

namespace DatabaseEngine {

// Peripheral device type (byte 0 bits 4..0 of INQUIRY data).
extern const ValueName kPeripheralDeviceTypeNames[];
// VERSION byte of standard INQUIRY data and of CmdDt data.
extern const ValueName kInquiryVersionNames[];

// Standard INQUIRY data with its consistency checks.
void DecodeStandardInquiryData(CLSFieldWndArray& fields, const CLSDatabase& context);

// Command support data returned for CmdDt, with its checks and the CDB usage map.
void DecodeCmdDtData(CLSFieldWndArray& fields, const CLSDatabase& context);

} // namespace DatabaseEngine
