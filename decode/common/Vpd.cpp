#include "common/Vpd.h"

#include "common/InquiryData.h"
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

constexpr const char* kPageCodeMismatchError =
    "ERROR:  Firmware bug detected.  The returned \"Page Code\" does not match the requested \"Page Code.\"";

constexpr const char* kSupportedPageOrderError =
    "ERROR:  Firmware bug detected.  The supported VPD page list shall contain a list of all VPD page codes\n"
    "implemented by the logical unit in ascending order beginning with page code 00h.";

bool HasShortHeader(uint8_t page) {
    return page <= 0x80 || page == 0x84 || page == 0x86;
}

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

void DecodeVpdBody(CLSFieldWndArray& fields, const CLSDatabase& context, uint8_t page) {
    if (page == 0x00) {
        DecodeSupportedVpdPages(fields, context);
    } else if (page < 0x80) {
        DecodeAsciiInformationPage(fields, context);
    } else if (page >= 0xB0 && page <= 0xBF) {
        DecodeDeviceTypeVpdPage(fields, context, page);
    } else if (page >= 0xC0) {
        DecodeVendorVpdPage(fields, context, page);
    } else {
        switch (page) {
        case 0x80:
            DecodeUnitSerialNumberPage(fields, context);
            break;
        case 0x81:
            DecodeImplementedOperatingDefinitionsPage(fields, context);
            break;
        case 0x82:
            DecodeAsciiOperatingDefinitionPage(fields, context);
            break;
        case 0x83:
            DecodeDeviceIdentificationPage(fields, context);
            break;
        case 0x84:
            DecodeSoftwareInterfaceIdentificationPage(fields, context);
            break;
        case 0x85:
            DecodeManagementNetworkAddressesPage(fields, context);
            break;
        case 0x86:
            DecodeExtendedInquiryDataPage(fields, context);
            break;
        case 0x87:
            DecodeModePagePolicyPage(fields, context);
            break;
        case 0x88:
            DecodeScsiPortsPage(fields, context);
            break;
        case 0x89:
            DecodeAtaInformationPage(fields, context);
            break;
        case 0x8A:
            DecodePowerConditionPage(fields, context);
            break;
        case 0x8B:
            DecodeDeviceConstituentsPage(fields, context);
            break;
        case 0x8C:
            DecodeCfaProfileInformationPage(fields, context);
            break;
        case 0x8D:
            DecodePowerConsumptionPage(fields, context);
            break;
        case 0x8F:
            DecodeThirdPartyCopyPage(fields, context);
            break;
        case 0x90:
            DecodeProtocolSpecificLogicalUnitPage(fields, context);
            break;
        case 0x91:
            DecodeProtocolSpecificPortPage(fields, context);
            break;
        case 0x92:
            DecodeScsiFeatureSetsPage(fields, context);
            break;
        default: // header only
            break;
        }
    }
}

} // namespace

void DecodeVpdPage(CLSFieldWndArray& fields, CLSDatabase& context) {
    // The layout follows the page the CDB asked for; a device that answers with another page is
    // reported, not reinterpreted.
    const uint8_t requested = context.ByteAt(0, 2);
    DecodeFieldTable(context, fields, HasShortHeader(requested) ? kShortHeader : kLongHeader, 1);
    if (context.Holds(1, 1)) {
        const uint8_t returned = context.m_pData[1];
        if (returned != requested) {
            if (CLSFieldWnd* field = FindField(fields, 1, 7))
                AttachError(*field, kPageCodeMismatchError);
        }
        AddVpdPageName(fields, context, 1, returned);
    }
    DecodeVpdBody(fields, context, requested);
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
