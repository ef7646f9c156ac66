// Layouts of the common commands whose CDB is decoded by a table alone.
#pragma once

#include "disklens/FieldTable.h"

#include <cstdint>

namespace DatabaseEngine {

// Operating definitions of CHANGE DEFINITION and of the implemented operating definition VPD page.
extern const ValueName kOperatingDefinitionNames[];

// Page control values of LOG SELECT and LOG SENSE.
extern const ValueName kPageControlNames[];

struct CdbOnlyLayout {
    uint8_t operationCode;
    uint8_t serviceAction; // 0xFF: any
    const FieldTableEntry* table;
};

// The layout for this operation code and service action (CDB byte 1 bits 4..0), or nullptr when
// the command is not decoded by a table alone. Operation codes 00h and 01h have an empty table.
const FieldTableEntry* FindCdbOnlyTable(uint8_t operationCode, uint8_t serviceAction);

// Operation code fields followed by the command's table. Returns false when there is no table.
bool DecodeCdbOnly(const CLSDatabase& context, CLSFieldWndArray& fields);

} // namespace DatabaseEngine
