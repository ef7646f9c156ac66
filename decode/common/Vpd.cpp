#include "common/Vpd.h"

#include "common/InquiryData.h"
#include "common/PageCodeCheck.h"
#include "common/VpdPages.h"
#include "disklens/FieldOps.h"
#include "disklens/FieldTable.h"
#include "tables/PageNames.h"

namespace DatabaseEngine {

namespace {

// Pages that kept the SPC-2 header, whose page length is byte 3 alone.
constexpr FieldTableEntry kShortHeader[] = {
    {0, 7, 0, 5, "Peripheral Qualifier", Binary, nullptr},
    {0, 4, 0, 0, "Peripheral Device Type", Enumerated, kPeripheralDeviceTypeNames},
    {1, 7, 1, 0, "Page Code", Hex, nullptr},
    {2, 7, 2, 0, "Reserved", Hex, nullptr},
    {3, 7, 3, 0, "Page Length", HexDecimal, nullptr},
    kFieldTableEnd,
};

constexpr FieldTableEntry kLongHeader[] = {
    {0, 7, 0, 5, "Peripheral Qualifier", Binary, nullptr},
    {0, 4, 0, 0, "Peripheral Device Type", Enumerated, kPeripheralDeviceTypeNames},
    {1, 7, 1, 0, "Page Code", Hex, nullptr},
    {2, 7, 3, 0, "Page Length", HexDecimal, nullptr},
    kFieldTableEnd,
};

constexpr FieldTableEntry kSupportedPage[] = {
    {0, 7, 0, 0, "Supported Page", Hex, nullptr},
    kFieldTableEnd,
};

constexpr const char* kSupportedPageOrderError =
    "ERROR:  Firmware bug detected.  The supported VPD page list shall contain a list of all VPD page codes\n"
    "implemented by the logical unit in ascending order beginning with page code 00h.";

} // namespace

// Page 00h. SPC requires the list in ascending order starting with 00h, so an entry that is not
// above every entry before it breaks the order.
void DecodeSupportedVpdPages(CLSFieldWndArray& fields, const CLSDatabase& context) {
    const int32_t length = context.m_nDataLength;
    if (length <= 4)
        return;
    const int32_t last = context.ByteAt(1, 3) + 3;
    int32_t highest = -1;
    for (int32_t p = 4; p <= last && p < length; ++p) {
        DecodeFieldTable(context, fields, kSupportedPage, 1, p, p % 2 == 0 ? Shade1 : Shade2);
        const uint8_t page = context.m_pData[p];
        AddVpdPageName(fields, context, p, page);
        const bool outOfOrder = p == 4 ? page != 0 : page <= highest;
        if (outOfOrder) {
            if (CLSFieldWnd* field = FindField(fields, p, 7))
                AttachError(*field, kSupportedPageOrderError);
        }
        if (page > highest)
            highest = page;
    }
}

void DecodeVpdPage(CLSFieldWndArray& fields, CLSDatabase& context) {
    // The layout follows the page the CDB asked for; a device that answers with another page is
    // reported, not reinterpreted.
    const uint8_t requested = context.ByteAt(0, 2);
    const VpdPageRow* row = FindVpdPage(context, requested);
    const bool shortHeader = row != nullptr && row->header == VpdShortHeader;
    DecodeFieldTable(context, fields, shortHeader ? kShortHeader : kLongHeader, 1);
    if (context.Holds(1, 1)) {
        const uint8_t returned = context.m_pData[1];
        CheckReturnedPageCode(FindField(fields, 1, 7), requested, returned);
        AddVpdPageName(fields, context, 1, returned);
    }
    if (row == nullptr)
        return;
    if (row->layout != nullptr)
        DecodeFieldTable(context, fields, row->layout, 1, 0, Shade1);
    if (row->decode != nullptr)
        row->decode(fields, context);
}

void AddVpdPageName(CLSFieldWndArray& fields, const CLSDatabase& context, int32_t byte, uint8_t page) {
    SetVpdPageNameText(context, FindField(fields, byte, 7), page);
}

CLSFieldWnd* AddByteRange(CLSFieldWndArray& fields, const CLSDatabase& context, const char* name,
                          int32_t format, int32_t first, int32_t last, int32_t highlight) {
    if (first < 0 || last < first)
        return nullptr;
    return AddField(fields, context, 1, name, format, first, 7, last, 0, highlight);
}

void AddFixedDescriptors(CLSFieldWndArray& fields, const CLSDatabase& context, const FieldTableEntry* layout,
                         int32_t size, int32_t first, int32_t last) {
    int32_t highlight = Shade1;
    for (int32_t p = first; p + size - 1 <= last; p += size) {
        DecodeFieldTable(context, fields, layout, 1, p, highlight);
        highlight = NextShade(highlight);
    }
}

} // namespace DatabaseEngine
