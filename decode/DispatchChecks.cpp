#include "DispatchChecks.h"

#include "disklens/FieldOps.h"
#include "disklens/FieldTable.h"
#include "disklens/Format.h"

#include <cctype>
#include <string_view>

namespace DatabaseEngine {

namespace {

// "Reserved" in any case, trailing blanks allowed. Runs over every field of a decode, so it
// neither copies nor allocates.
bool IsReservedName(std::string_view name) {
    static constexpr std::string_view kReserved = "reserved";
    if (name.size() < kReserved.size())
        return false;
    for (size_t i = kReserved.size(); i < name.size(); ++i) {
        if (!std::isspace(static_cast<unsigned char>(name[i])))
            return false;
    }
    for (size_t i = 0; i < kReserved.size(); ++i) {
        if (std::tolower(static_cast<unsigned char>(name[i])) != kReserved[i])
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
