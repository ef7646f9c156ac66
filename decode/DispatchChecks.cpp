#include "DispatchChecks.h"

#include "disklens/FieldOps.h"
#include "disklens/FieldTable.h"
#include "disklens/Format.h"

#include <cctype>

namespace DatabaseEngine {

namespace {

bool IsReservedName(const std::string& name) {
    static constexpr char kReserved[] = "reserved";
    const std::string trimmed = TrimRight(name);
    if (trimmed.size() != sizeof kReserved - 1)
        return false;
    for (size_t i = 0; i < trimmed.size(); ++i) {
        if (std::tolower(static_cast<unsigned char>(trimmed[i])) != kReserved[i])
            return false;
    }
    return true;
}

} // namespace

void CheckReservedFields(CLSFieldWndArray& fields, const CLSDatabase& context, int isData) {
    for (CLSFieldWnd& field : fields) {
        if (IsReservedName(field.m_strName) && field.m_strMessage.empty() &&
            IsFieldNonZero(field, context, isData))
            AttachError(field, kReservedFieldError);
    }
}

void AddCdbPadding(CLSFieldWndArray& fields, const CLSDatabase& context) {
    if (fields.IsEmpty() || context.m_pCdb == nullptr)
        return;
    const int32_t first = CoveredLength(fields);
    const int32_t length = context.m_nCdbLength;
    if (first >= length)
        return;
    bool nonZero = false;
    for (int32_t i = first; i < length; ++i)
        nonZero = nonZero || context.m_pCdb[i] != 0;
    const bool flag = nonZero && (CLSDecodeOptions::Get().m_nReportMask & 1) != 0;
    const FieldTableEntry table[] = {
        {0, 7, length - 1 - first, 0, "CDB Padding", Hex, nullptr},
        kFieldTableEnd,
    };
    DecodeFieldTable(context, fields, table, 0, first, flag ? Error : Shade1, -1);
}

} // namespace DatabaseEngine
