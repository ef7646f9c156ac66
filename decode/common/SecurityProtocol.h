// SECURITY PROTOCOL IN / OUT (A2h, B5h).
#pragma once

#include "disklens/Database.h"
#include "disklens/FieldWnd.h"

namespace DatabaseEngine {

void DecodeSecurityProtocol(CLSDatabase& context, CLSFieldWndArray& fields, int isData);

} // namespace DatabaseEngine
