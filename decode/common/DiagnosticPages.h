// RECEIVE DIAGNOSTIC RESULTS / SEND DIAGNOSTIC (1Ch, 1Dh) and READ / WRITE BUFFER (3Ch, 3Bh).
#pragma once

#include "disklens/Database.h"
#include "disklens/FieldWnd.h"

namespace DatabaseEngine {

void DecodeDiagnosticCommand(CLSDatabase& context, CLSFieldWndArray& fields, int isData);
void DecodeBufferCommand(CLSDatabase& context, CLSFieldWndArray& fields, int isData);

} // namespace DatabaseEngine
