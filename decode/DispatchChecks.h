// Checks the dispatcher runs on every decoded command, whatever decoder made the fields.
#pragma once

#include "disklens/Database.h"
#include "disklens/FieldWnd.h"

namespace DatabaseEngine {

// Every field named "Reserved" (any case, trailing blanks ignored) that holds a set bit and has
// no message yet gets the reserved-field error.
void CheckReservedFields(CLSFieldWndArray& fields, const CLSDatabase& context, int isData);

// CDB bytes after the last decoded field become one "CDB Padding" field: Shade1, or Error when
// any of them is non-zero. Nothing for an empty list.
void AddCdbPadding(CLSFieldWndArray& fields, const CLSDatabase& context);

} // namespace DatabaseEngine
