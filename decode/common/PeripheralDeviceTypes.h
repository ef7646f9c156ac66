// Peripheral device types (SPC-4 standard INQUIRY data byte 0), named for the field that shows
// them in INQUIRY data and in every VPD page header.
#pragma once

#include "disklens/FieldTable.h"

namespace DatabaseEngine {

extern const ValueName kPeripheralDeviceTypeNames[];

} // namespace DatabaseEngine
