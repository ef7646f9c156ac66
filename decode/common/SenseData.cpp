#include "common/SenseData.h"

#include "disklens/FieldTable.h"

namespace DatabaseEngine {

void DecodeRequestSense(CLSDatabase& context, CLSFieldWndArray& fields, int isData) {
    if (isData == 0)
        AddOperationCodeFields(context, fields);
}

void DecodeSenseData(CLSDatabase& /*context*/, CLSFieldWndArray& /*fields*/, bool /*descRequested*/) {}

void SetSenseCodeText(const CLSDatabase& /*context*/, CLSFieldWnd* /*field*/) {}

void SetProgressText(const CLSDatabase& /*context*/, CLSFieldWndArray& /*fields*/, int32_t /*offset*/) {}

} // namespace DatabaseEngine
