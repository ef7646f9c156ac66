#include "common/LogPages.h"

#include "common/LogPageLayouts.h"
#include "common/PageCodeCheck.h"
#include "disklens/FieldOps.h"
#include "disklens/FieldTable.h"
#include "disklens/Format.h"
#include "tables/PageNames.h"

#include <algorithm>

namespace DatabaseEngine {

namespace {

// LOG SENSE reports values rather than setting them, so its page control names differ from
// LOG SELECT's in the first two entries.
constexpr ValueName kLogSensePageControlNames[] = {
    {0, "Threshold values"},
    {1, "Cumulative values"},
    {2, "Default threshold values"},
    {3, "Default cumulative values"},
    kValueNameEnd,
};

constexpr FieldTableEntry kLogSenseCdb[] = {
    {1, 1, 1, 1, "PPC", Binary, nullptr},
    {1, 0, 1, 0, "SP", Binary, nullptr},
    {2, 7, 2, 6, "PC", Enumerated, kLogSensePageControlNames},
    {2, 5, 2, 0, "Page Code", Hex, nullptr},
    {3, 7, 3, 0, "Sub-Page Code", Hex, nullptr},
    {4, 7, 4, 0, "Reserved", Hex, nullptr},
    {5, 7, 6, 0, "Parameter Pointer", HexDecimal, nullptr},
    {7, 7, 8, 0, "Allocation Length", HexDecimal, nullptr},
    kFieldTableEnd,
};

constexpr FieldTableEntry kLogPageHeader[] = {
    {0, 7, 0, 7, "DS", Binary, nullptr},
    {0, 6, 0, 6, "SPF", Binary, nullptr},
    {0, 5, 0, 0, "Page Code", Hex, nullptr},
    {1, 7, 1, 0, "Sub-Page Code", Hex, nullptr},
    {2, 7, 3, 0, "Page Length", HexDecimal, nullptr},
    kFieldTableEnd,
};

void DecodeLogSenseCdb(const CLSDatabase& context, CLSFieldWndArray& fields) {
    AddOperationCodeFields(context, fields);
    DecodeFieldTable(context, fields, kLogSenseCdb, 0);
    SetLogPageNameText(context, FindField(fields, 2, 5), context.ByteAt(0, 2) & 0x3F, context.ByteAt(0, 3));
}

void DecodeLogPageData(CLSDatabase& context, CLSFieldWndArray& fields) {
    if (context.m_pData == nullptr || context.m_nDataLength <= 0)
        return;
    // The page ends where its page length says, even when the data runs on (the rest of a
    // buffer larger than the page) or stops short (a page cut by the allocation length).
    int32_t pageEnd = context.m_nDataLength;
    if (pageEnd >= 4)
        pageEnd = static_cast<int32_t>(std::min<int64_t>(pageEnd, 4 + context.ReadAt(1, 2, 2)));
    LogPageDecode page(context, fields, pageEnd);

    DecodeFieldTable(page.page, fields, kLogPageHeader, 1, 0, None);
    CLSFieldWnd* pageCode = FindNewestField(fields, 0, 5);
    if (page.length >= 2)
        SetLogPageNameText(page.page, pageCode, page.PageCode(), page.Byte(1));
    if (context.Holds(0, 2))
        CheckReturnedPageCode(pageCode, context.m_pCdb[2] & 0x3F, page.PageCode());

    const bool subpageFormat = (page.Byte(0) & 0x40) != 0;
    if (page.length < 4 || page.page.ReadAt(1, 2, 2) == 0)
        return;
    if (subpageFormat) {
        DecodeLogSubpage(page);
        return;
    }
    // A page in the page format has subpage 00h, whatever byte 1 holds.
    if (const LogPageRow* row = FindLogPageDecoder(page.page, page.PageCode()); row != nullptr && row->decode)
        row->decode(page);
}

} // namespace

void DecodeLogPage(CLSDatabase& context, CLSFieldWndArray& fields, int isData) {
    if (isData == 0)
        DecodeLogSenseCdb(context, fields);
    else
        DecodeLogPageData(context, fields);
}

void SetTemperatureText(const CLSDatabase& context, CLSFieldWndArray& fields, int32_t offset) {
    CLSFieldWnd* field = FindField(fields, offset, 7);
    if (field == nullptr || !context.Holds(1, offset))
        return;
    const uint8_t celsius = context.m_pData[offset];
    if (celsius == 0xFF) {
        field->m_strValue = "Temperature not available";
        return;
    }
    field->m_strValue = StringPrintf("%d Celsius or %.1f Fahrenheit", celsius, celsius * 9.0 / 5.0 + 32.0);
}

} // namespace DatabaseEngine
