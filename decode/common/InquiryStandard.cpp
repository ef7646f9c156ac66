#include "common/InquiryData.h"
#include "disklens/FieldOps.h"
#include "disklens/FieldTable.h"
#include "disklens/Format.h"
#include "tables/Identifiers.h"

#include <cstring>

namespace DatabaseEngine {

namespace {

// HOT_PLUGGABLE (SPC-6): whether the SCSI target device is meant to leave its domain while the
// domain runs.
constexpr ValueName kHotPluggableNames[] = {
    {0, "No information about removal"},
    {1, "Designed to be removed from the SCSI domain"},
    {2, "Not designed to be removed from the SCSI domain"},
    kValueNameEnd,
};

// Bytes 0-7 as SPC defines them.
constexpr FieldTableEntry kSpcHeader[] = {
    {0, 7, 0, 5, "Peripheral Qualifier", Hex, nullptr},
    {0, 4, 0, 0, "Peripheral Device Type", Enumerated, kPeripheralDeviceTypeNames},
    {1, 7, 1, 7, "RMB", Binary, nullptr},
    {1, 6, 1, 6, "LU_CONG", Binary, nullptr},
    {1, 5, 1, 4, "HOT_PLUGGABLE", Enumerated, kHotPluggableNames},
    {1, 3, 1, 0, "Reserved", Hex, nullptr},
    {2, 7, 2, 0, "Version", Enumerated, kInquiryVersionNames},
    {3, 7, 3, 7, "AERC", Binary, nullptr},
    {3, 6, 3, 6, "TrmTsk (Obsolete)", Binary, nullptr},
    {3, 5, 3, 5, "NormACA", Binary, nullptr},
    {3, 4, 3, 4, "HiSup", Binary, nullptr},
    {3, 3, 3, 0, "Response Data Format", Hex, nullptr},
    {4, 7, 4, 0, "Additional Length", HexDecimal, nullptr},
    {5, 7, 5, 7, "SCCS", Binary, nullptr},
    {5, 6, 5, 6, "ACC", Binary, nullptr},
    {5, 5, 5, 4, "TPGS", Binary, nullptr},
    {5, 3, 5, 3, "3PC", Binary, nullptr},
    {5, 2, 5, 1, "Reserved", Hex, nullptr},
    {5, 0, 5, 0, "Protect", Binary, nullptr},
    {6, 7, 6, 7, "BQue", Binary, nullptr},
    {6, 6, 6, 6, "EncServ", Binary, nullptr},
    {6, 5, 6, 5, "VS", Binary, nullptr},
    {6, 4, 6, 4, "MultiP", Binary, nullptr},
    {6, 3, 6, 3, "MChngr", Binary, nullptr},
    {6, 2, 6, 2, "ACKREQQ (Obsolete)", Binary, nullptr},
    {6, 1, 6, 1, "Addr32 (Obsolete)", Binary, nullptr},
    {6, 0, 6, 0, "Addr16", Binary, nullptr},
    {7, 7, 7, 7, "RelAdr (Obsolete)", Binary, nullptr},
    {7, 6, 7, 6, "WBUS32 (Obsolete)", Binary, nullptr},
    {7, 5, 7, 5, "WBUS16", Binary, nullptr},
    {7, 4, 7, 4, "SYNC", Binary, nullptr},
    {7, 3, 7, 3, "Linked", Binary, nullptr},
    {7, 2, 7, 2, "TranDis (Obsolete)", Binary, nullptr},
    {7, 1, 7, 1, "CmdQue", Binary, nullptr},
    {7, 0, 7, 0, "VS", Binary, nullptr},
    kFieldTableEnd,
};

// Bytes 0-7 of an ATAPI device (INF-8090): no peripheral qualifier, the ATAPI transport version
// in byte 3, and nothing defined in bytes 6 and 7.
constexpr FieldTableEntry kAtapiHeader[] = {
    {0, 7, 0, 5, "Reserved", Hex, nullptr},
    {0, 4, 0, 0, "Peripheral Device Type", Enumerated, kPeripheralDeviceTypeNames},
    {1, 7, 1, 7, "RMB", Binary, nullptr},
    {1, 6, 1, 0, "Reserved", Hex, nullptr},
    {2, 7, 2, 0, "Version", Enumerated, kInquiryVersionNames},
    {3, 7, 3, 4, "ATAPI Transport Version", Hex, nullptr},
    {3, 3, 3, 0, "Response Data Format", Hex, nullptr},
    {4, 7, 4, 0, "Additional Length", HexDecimal, nullptr},
    {5, 7, 5, 7, "SCCS", Binary, nullptr},
    {5, 6, 5, 6, "ACC", Binary, nullptr},
    {5, 5, 5, 4, "TPGS", Binary, nullptr},
    {5, 3, 5, 3, "3PC", Binary, nullptr},
    {5, 2, 5, 1, "Reserved", Hex, nullptr},
    {5, 0, 5, 0, "Protect", Binary, nullptr},
    {6, 7, 6, 0, "Reserved", Hex, nullptr},
    {7, 7, 7, 0, "Reserved", Hex, nullptr},
    kFieldTableEnd,
};

constexpr ValueName kClockingNames[] = {
    {0, "Indicates the device server supports only ST"},
    {1, "Indicates the device server supports only DT"},
    {3, "Indicates the device server supports ST and DT"},
    kValueNameEnd,
};

// Bytes 8-95 apart from 36-55, whose meaning depends on the device.
constexpr FieldTableEntry kBody[] = {
    {8, 7, 15, 0, "Vendor ID", Ascii, nullptr},
    {16, 7, 31, 0, "Product ID", Ascii, nullptr},
    {32, 7, 35, 0, "Product Revision Level", Ascii, nullptr},
    {56, 7, 56, 4, "Reserved", Hex, nullptr},
    {56, 3, 56, 2, "Clocking", Enumerated, kClockingNames},
    {56, 1, 56, 1, "QAS", Binary, nullptr},
    {56, 0, 56, 0, "IUS", Binary, nullptr},
    {57, 7, 57, 0, "Reserved", Hex, nullptr},
    {58, 7, 59, 0, "Version Descriptor 1", Hex, nullptr},
    {60, 7, 61, 0, "Version Descriptor 2", Hex, nullptr},
    {62, 7, 63, 0, "Version Descriptor 3", Hex, nullptr},
    {64, 7, 65, 0, "Version Descriptor 4", Hex, nullptr},
    {66, 7, 67, 0, "Version Descriptor 5", Hex, nullptr},
    {68, 7, 69, 0, "Version Descriptor 6", Hex, nullptr},
    {70, 7, 71, 0, "Version Descriptor 7", Hex, nullptr},
    {72, 7, 73, 0, "Version Descriptor 8", Hex, nullptr},
    {74, 7, 95, 0, "Reserved", Hex, nullptr},
    kFieldTableEnd,
};

// SAF-TE enclosure processors put their identification in the vendor specific bytes 36-55.
constexpr FieldTableEntry kSafteIdentification[] = {
    {36, 7, 42, 0, "Enclosure Unique Identifier", Ascii, nullptr},
    {43, 7, 43, 0, "Channel Identifier", Hex, nullptr},
    {44, 7, 49, 0, "SAF-TE Interface Identification String", Ascii, nullptr},
    {50, 7, 53, 0, "SAF-TE Specification Revision Level", Ascii, nullptr},
    {54, 7, 54, 0, "Reserved", Hex, nullptr},
    {55, 7, 55, 0, "Reserved", Hex, nullptr},
    kFieldTableEnd,
};

constexpr FieldTableEntry kVendorSpecific36[] = {
    {36, 7, 55, 0, "Vendor Specific", Ascii, nullptr},
    kFieldTableEnd,
};

constexpr int32_t kFirstVersionDescriptor = 58;
constexpr int32_t kLastVersionDescriptor = 72;
constexpr int32_t kVendorSpecificTail = 96;

constexpr const char* kEvpdIgnored =
    "ERROR:  Firmware bug detected.  This device is ignoring the EVPD request as specified in the CDB.\n"
    "Instead, it appears to be returning standard Inquiry data (which we are showing you).";
constexpr const char* kAdditionalLengthTooSmall =
    "ERROR:  Firmware bug detected.  The device is returning an invalid \"Additional Length\" field which\n"
    "is not in conformance to the device command specifications.  SPC states that \"The standard INQUIRY\n"
    "data shall contain at least 36 bytes.\"";
constexpr const char* kAdditionalLengthOdd =
    "WARNING.  The device is returning an \"Additional Length\" value that would indicate that the device\n"
    "returns an odd number of bytes to an Inquiry CDB (add five to the \"Additional Length\" to determine "
    "the\n"
    "total Inquiry data length).  Inquiry data transfers normally return an even number of bytes.";
constexpr const char* kVersionDescriptorUnknown =
    "ERROR:  Firmware bug detected.  The value given for this Version Descriptor is not in our database and\n"
    "is either a firmware bug or you are running an older version of linkSCAN that does not yet recognize\n"
    "this value.  Please refer to the latest t10 specifications to validate this field.";
constexpr const char* kVersionDescriptorDuplicate =
    "ERROR:  Firmware bug detected.  Duplicate Version Descriptor returned.";
constexpr const char* kVersionBelowDescriptors =
    "WARNING:  The device is returning an Inquiry Version that is lower than \"Version Descriptors\"\n"
    "would indicate.  The device vendor may have implemented the firmware this way for backwards\n"
    "compatibility issues.";

// ATAPI devices on an ATA-family bus report the INF-8090 layout; the same device behind a SCSI
// or iSCSI bus is expected to answer in SPC form.
bool UsesAtapiLayout(const CLSDatabase& context) {
    return context.m_nDeviceType == 5 && context.m_nBusType != BusScsi && context.m_nBusType != BusIscsi;
}

bool IsSafteEnclosure(const CLSDatabase& context) {
    if (context.m_nDataLength < 50 || context.m_pData == nullptr)
        return false;
    return std::memcmp(context.m_pData + 44, "SAF-", 4) == 0 &&
           std::memcmp(context.m_pData + 48, "TE", 2) == 0;
}

// Bytes 96 onwards: one text field when the device put text there, else hex in 8-byte chunks.
void AddVendorSpecificTail(CLSFieldWndArray& fields, const CLSDatabase& context) {
    const int32_t n = context.m_nDataLength;
    if (n <= kVendorSpecificTail)
        return;
    bool text = n > 99;
    for (int32_t i = kVendorSpecificTail; text && i < n; ++i) {
        const uint8_t c = context.m_pData[i];
        text = IsPrintableAscii(c) || c == 0;
    }
    if (text) {
        AddField(fields, context, 1, "Vendor Specific", Ascii, kVendorSpecificTail, 7, n - 1, 0, Shade1);
        return;
    }
    int32_t highlight = Shade1;
    for (int32_t a = kVendorSpecificTail; a < n; a += 8) {
        const int32_t end = a + 7 < n ? a + 7 : n - 1;
        AddField(fields, context, 1, "Vendor Specific", Hex, a, 7, end, 0, highlight);
        highlight = highlight == Shade1 ? Shade2 : Shade1;
    }
}

// Alternating shades set off the identification strings and the descriptor slots.
void ShadeField(CLSFieldWnd& field) {
    if (field.m_nHighlight == Error || field.m_nHighlight == Warning)
        return;
    switch (field.m_nStartByte) {
    case 8:
    case 32:
    case 56:
    case 57:
    case 60:
    case 64:
    case 68:
    case 72:
    case 96:
        field.m_nHighlight = Shade1;
        break;
    case 16:
    case 36:
    case 58:
    case 62:
    case 66:
    case 70:
    case 74:
        field.m_nHighlight = Shade2;
        break;
    default:
        break;
    }
}

void CheckAdditionalLength(CLSFieldWnd& field, const CLSDatabase& context) {
    const uint32_t additional = GetFieldValue(field, context, 1);
    if (additional < 31) {
        AttachError(field, kAdditionalLengthTooSmall);
        return;
    }
    // ATA-family transports move data in 16-bit words, so an odd total length is suspect there.
    const bool wordTransport =
        context.m_nBusType == BusAtapi || context.m_nBusType == BusAta || context.m_nBusType == BusSata;
    if (wordTransport && additional % 2 == 0)
        AttachWarning(field, kAdditionalLengthOdd);
}

void CheckVersionDescriptor(CLSFieldWnd& field, const CLSDatabase& context) {
    const uint32_t v = GetFieldValue(field, context, 1);
    if (const char* name = FindVersionDescriptor(v)) {
        field.m_strValue = StringPrintf("%04Xh (%s)", v, name);
    } else {
        field.m_strValue = HexText(v, 4);
        AttachError(field, kVersionDescriptorUnknown);
    }
    if (v == 0)
        return; // an unused slot
    for (int32_t earlier = kFirstVersionDescriptor; earlier < field.m_nStartByte; earlier += 2) {
        if (context.ReadAt(1, earlier, 2) == v) {
            AttachError(field, kVersionDescriptorDuplicate);
            return;
        }
    }
}

// SPC generation a version descriptor belongs to (2, 3 or 4), 0 for any other standard.
int SpcGenerationOfDescriptor(uint32_t descriptor) {
    switch (descriptor / 32) {
    case 0x0260 / 32:
        return 2;
    case 0x0300 / 32:
        return 3;
    case 0x0460 / 32:
        return 4;
    default:
        return 0;
    }
}

// A device that claims SPC-3 in its VERSION byte but lists SPC-4 among its version descriptors
// (and so on) most likely kept the older VERSION for hosts that test it.
void CheckVersionAgainstDescriptors(CLSFieldWndArray& fields, const CLSDatabase& context) {
    const int32_t n = context.m_nDataLength;
    if (n < 74)
        return;
    const uint8_t version = context.m_pData[2];
    if (version < 3 || version > 5)
        return;
    const int claimed = version - 2; // 3: SPC, 4: SPC-2, 5: SPC-3
    if (context.m_pData[4] < 0x37)   // too short to hold the descriptors
        return;
    bool newer = false;
    for (int32_t o = kFirstVersionDescriptor; o <= kLastVersionDescriptor && o + 1 < n; o += 2)
        newer = newer || SpcGenerationOfDescriptor(static_cast<uint32_t>(context.ReadAt(1, o, 2))) > claimed;
    if (!newer)
        return;
    if (CLSFieldWnd* field = FindField(fields, 2, 7))
        AttachWarning(*field, kVersionBelowDescriptors);
}

} // namespace

void DecodeStandardInquiryData(CLSFieldWndArray& fields, const CLSDatabase& context) {
    if (context.m_pData == nullptr || context.m_nDataLength <= 0)
        return;
    const int32_t n = context.m_nDataLength;
    const bool safte = IsSafteEnclosure(context);

    DecodeFieldTable(context, fields, UsesAtapiLayout(context) ? kAtapiHeader : kSpcHeader, 1, 0, None);
    DecodeFieldTable(context, fields, kBody, 1, 0, None);
    DecodeFieldTable(context, fields, safte ? kSafteIdentification : kVendorSpecific36, 1, 0, Shade2);
    if (n >= 37 && n <= 55 && !safte && FindField(fields, 36, 7) == nullptr)
        AddField(fields, context, 1, "Vendor Specific", Ascii, 36, 7, n - 1, 0, None);
    AddVendorSpecificTail(fields, context);

    const bool evpdRequested = (context.ByteAt(0, 1) & 0x01) != 0;
    for (CLSFieldWnd& field : fields) {
        ShadeField(field);
        if (evpdRequested)
            AttachError(field, kEvpdIgnored);
        if (field.m_nStartByte == 4)
            CheckAdditionalLength(field, context);
        if (field.m_nStartByte >= kFirstVersionDescriptor && field.m_nStartByte <= kLastVersionDescriptor &&
            field.m_nEndByte < n)
            CheckVersionDescriptor(field, context);
    }

    for (int32_t start : {8, 16, 32}) {
        if (CLSFieldWnd* field = FindField(fields, start, 7))
            CheckAsciiField(context, *field, AsciiGraphicNotEmpty);
    }
    CheckVersionAgainstDescriptors(fields, context);
}

} // namespace DatabaseEngine
