#include "common/Inquiry.h"

#include "disklens/FieldTable.h"

namespace DatabaseEngine {

int32_t DecodeInquiry(CLSFieldWndArray& fields, CLSDatabase& context, int isData) {
    if (isData == 0)
        AddOperationCodeFields(context, fields);
    return CoveredLength(fields);
}

bool IsVpdResponse(const CLSDatabase& /*context*/) {
    return false;
}

InquiryLengths InquiryLengthRule(const CLSDatabase& /*context*/) {
    return {};
}

} // namespace DatabaseEngine
