#include "common/DiagnosticPages.h"

#include "disklens/FieldTable.h"

namespace DatabaseEngine {

// Diagnostic pages and buffer data are not decoded yet: the CDB shows its operation code and
// CONTROL byte.
void DecodeDiagnosticCommand(CLSDatabase& context, CLSFieldWndArray& fields, int isData) {
    if (isData == 0)
        AddOperationCodeFields(context, fields);
}

void DecodeBufferCommand(CLSDatabase& context, CLSFieldWndArray& fields, int isData) {
    if (isData == 0)
        AddOperationCodeFields(context, fields);
}

} // namespace DatabaseEngine
