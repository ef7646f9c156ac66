// LOG SENSE (4Dh) CDB and log pages; LOG SELECT (4Ch) parameter data.
#pragma once

#include "disklens/Database.h"
#include "disklens/FieldWnd.h"

#include <cstdint>

namespace DatabaseEngine {

// CDB (isData 0) of LOG SENSE, or the log page in the data (isData 1) of LOG SENSE or LOG SELECT.
// The page is decoded as far as both the data and its page length reach.
void DecodeLogPage(CLSDatabase& context, CLSFieldWndArray& fields, int isData);

// The field at `offset` bit 7 gets "Temperature not available" or "%d Celsius or %.1f Fahrenheit".
void SetTemperatureText(const CLSDatabase& context, CLSFieldWndArray& fields, int32_t offset);

} // namespace DatabaseEngine
