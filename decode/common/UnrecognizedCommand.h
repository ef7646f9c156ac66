// CDBs that no decoder knows: every byte shown, with a note on what the user can do.
#pragma once

#include "disklens/Database.h"
#include "disklens/FieldWnd.h"

namespace DatabaseEngine {

void DecodeUnrecognizedCommand(const CLSDatabase& context, CLSFieldWndArray& fields, int isData);

} // namespace DatabaseEngine
