#include "common/LogPages.h"

#include "disklens/FieldTable.h"

namespace DatabaseEngine {

void DecodeLogPage(CLSDatabase& context, CLSFieldWndArray& fields, int isData) {
    if (isData == 0)
        AddOperationCodeFields(context, fields);
}

void SetTemperatureText(const CLSDatabase& /*context*/, CLSFieldWndArray& /*fields*/, int32_t /*offset*/) {}

} // namespace DatabaseEngine
