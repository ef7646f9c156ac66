// CDB usage data: the bit map a device server returns for one operation code (REPORT SUPPORTED
// OPERATION CODES with reporting options 1 and 2, and the CmdDt form of INQUIRY).
#pragma once

#include "disklens/Database.h"
#include "disklens/FieldWnd.h"

#include <cstdint>
#include <string>

namespace DatabaseEngine {

// Decodes `size` bytes of CDB usage data starting at data byte `offset`, as far as the data holds
// them: the first byte is the operation code (named after `operationCode` and `serviceAction`),
// every further byte becomes eight one-bit fields, bit 0 first, named "0" or "1" after the bit's
// value and shaded when set. A caller that wants the map only when the data holds all of it
// checks that before calling.
void DecodeCdbUsageMap(CLSFieldWndArray& fields, const CLSDatabase& context, int32_t offset, int32_t size,
                       uint8_t operationCode, uint16_t serviceAction);

// Appends " (name)" to the value text of `field` when the operation code has a name for the
// context's device other than "Reserved".
void AppendOperationCodeName(CLSFieldWnd& field, const CLSDatabase& context, uint8_t operationCode,
                             uint16_t serviceAction);

// Appends " (name)" to the value text of `field` unless the name tells nothing: empty, "Reserved",
// or the "Unrecognized CDB" fallback of an operation code that no table knows (a device that lists
// the command supports it, whatever this program knows of it).
void AppendCommandName(CLSFieldWnd& field, const std::string& name);

} // namespace DatabaseEngine
