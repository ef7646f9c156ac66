#include "common/LogPageWalk.h"

#include "common/SenseData.h"
#include "disklens/FieldOps.h"

#include <algorithm>

namespace DatabaseEngine {

LogPageDecode::LogPageDecode(CLSDatabase& context, CLSFieldWndArray& fieldList, int32_t pageEnd)
    : page(context), parameter(context), fields(fieldList), length(pageEnd) {
    page.m_nDataLength = pageEnd;
    parameter.m_nDataLength = pageEnd;
}

void AddParameterHeader(LogPageDecode& page, int32_t offset, const ValueName* codeNames, int32_t shade) {
    const FieldTableEntry header[] = {
        {0, 7, 1, 0, "Parameter Code", codeNames != nullptr ? Enumerated : Hex, codeNames},
        {2, 7, 2, 7, "DU", Binary, nullptr},
        {2, 6, 2, 6, "DS", Binary, nullptr},
        {2, 5, 2, 5, "TSD", Binary, nullptr},
        {2, 4, 2, 4, "ETC", Binary, nullptr},
        {2, 3, 2, 2, "TMC", Binary, nullptr},
        {2, 1, 2, 0, "Format and Linking", Binary, nullptr},
        {3, 7, 3, 0, "Parameter Length", HexDecimal, nullptr},
        kFieldTableEnd,
    };
    DecodeFieldTable(page.page, page.fields, header, 1, offset, shade);
}

CLSFieldWnd* AddParameterValue(LogPageDecode& page, const LogParameter& parameter, int32_t format) {
    const int32_t first = parameter.ValueOffset();
    const int32_t last = std::min(parameter.LastByte(), page.parameter.m_nDataLength - 1);
    if (parameter.length == 0 || last < first)
        return nullptr;
    return AddField(page.fields, page.parameter, 1, "Parameter Value", format, first, 7, last, 0,
                    parameter.shade);
}

void AddParameterChunks(LogPageDecode& page, const LogParameter& parameter, int32_t firstByte,
                        int32_t lastByte, const char* name, int32_t chunk) {
    AddRepeatedFields(page.fields, page.parameter, firstByte, lastByte, name, chunk, parameter.shade);
}

void AddParameterLayout(LogPageDecode& page, const LogParameter& parameter, const FieldTableEntry* table,
                        int32_t base) {
    DecodeFieldTable(page.parameter, page.fields, table, 1, base, parameter.shade);
}

CLSFieldWnd* FindNewestField(CLSFieldWndArray& fields, int32_t startByte, int32_t startBit) {
    for (int32_t i = fields.GetCount() - 1; i >= 0; --i) {
        CLSFieldWnd& field = fields[i];
        if (field.m_nStartByte == startByte && field.m_nStartBit == startBit)
            return &field;
    }
    return nullptr;
}

void SetSenseCodeTextAt(LogPageDecode& page, int32_t offset) {
    CLSFieldWnd* field = FindNewestField(page.fields, offset, 7);
    if (field != nullptr)
        SetSenseCodeText(page.page, field);
}

} // namespace DatabaseEngine
