#include "common/ModeParameters.h"

#include "disklens/FieldTable.h"

namespace DatabaseEngine {

// Mode parameter data is not decoded yet: the CDB shows its operation code and CONTROL byte.
void DecodeModeCommand(CLSDatabase& context, CLSFieldWndArray& fields, int isData) {
    if (isData == 0)
        AddOperationCodeFields(context, fields);
}

void WalkModePages(CLSDatabase& /*context*/, CLSFieldWndArray& /*fields*/, CLSDatabase& /*pageDecoder*/) {}

} // namespace DatabaseEngine
