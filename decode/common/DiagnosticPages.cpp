#include "common/DiagnosticPages.h"

#include "common/OtherCommandsShared.h"
#include "disklens/FieldOps.h"
#include "disklens/FieldTable.h"
#include "disklens/Format.h"
#include "tables/PageNames.h"

#include <algorithm>

namespace DatabaseEngine {

namespace {

// ---- CDBs ----

constexpr FieldTableEntry kReceiveDiagnosticCdb[] = {
    {1, 0, 1, 0, "PCV", Binary, nullptr},
    {2, 7, 2, 0, "Page Code", Hex, nullptr},
    {3, 7, 4, 0, "Allocation Length", HexDecimal, nullptr},
    kFieldTableEnd,
};

constexpr FieldTableEntry kSendDiagnosticCdb[] = {
    {1, 7, 1, 5, "Self-Test Code", Enumerated, kSelfTestCodeNames},
    {1, 4, 1, 4, "PF", Binary, nullptr},
    {1, 2, 1, 2, "SelfTest", Binary, nullptr},
    {1, 1, 1, 1, "DevOffL", Binary, nullptr},
    {1, 0, 1, 0, "UnitOffL", Binary, nullptr},
    {3, 7, 4, 0, "Parameter List Length", HexDecimal, nullptr},
    kFieldTableEnd,
};

// ---- Page headers ----

constexpr FieldTableEntry kGenericHeader[] = {
    {0, 7, 0, 0, "Page Code", Hex, nullptr},
    {1, 7, 1, 0, "Page Code Specific", Hex, nullptr},
    {2, 7, 3, 0, "Page Length", HexDecimal, nullptr},
    kFieldTableEnd,
};

// ---- Supported diagnostic pages (00h) ----

constexpr const char* kSupportedPageOrderError =
    "ERROR:  Firmware bug detected.  The values should be in ascending order.";

// ---- SES configuration (01h) ----

constexpr FieldTableEntry kConfigurationHeader[] = {
    {0, 7, 0, 0, "Page Code", Hex, nullptr},
    {1, 7, 1, 0, "Number of Subenclosures", Hex, nullptr},
    {2, 7, 3, 0, "Page Length", HexDecimal, nullptr},
    {4, 7, 7, 0, "Generation Code", HexDecimal, nullptr},
    kFieldTableEnd,
};

// The enclosure logical identifier is a binary NAA identifier, shown in hex; the other three
// identifications are ASCII.
constexpr FieldTableEntry kEnclosureDescriptor[] = {
    {0, 7, 0, 7, "Reserved", Binary, nullptr},
    {0, 6, 0, 4, "Relative Enclosure Service Process Identifier", Hex, nullptr},
    {0, 3, 0, 3, "Reserved", Binary, nullptr},
    {0, 2, 0, 0, "Number of Enclosure Service Processes", Hex, nullptr},
    {1, 7, 1, 0, "Subenclosure Identifier", Hex, nullptr},
    {2, 7, 2, 0, "Number of Element Types Supported", Hex, nullptr},
    {3, 7, 3, 0, "Enclosure Descriptor Length", HexDecimal, nullptr},
    {4, 7, 11, 0, "Enclosure Logical Identifier", Hex, nullptr},
    {12, 7, 19, 0, "Enclosure Vendor Identification", Ascii, nullptr},
    {20, 7, 35, 0, "Product Identification", Ascii, nullptr},
    {36, 7, 39, 0, "Product Revision Level", Ascii, nullptr},
    kFieldTableEnd,
};

// The enclosure descriptor's fixed part; a longer descriptor carries vendor specific bytes.
constexpr int32_t kEnclosureDescriptorFixedLength = 40;

constexpr ValueName kElementTypeNames[] = {
    {0x00, "Unspecified"},
    {0x01, "Device"},
    {0x02, "Power Supply"},
    {0x03, "Cooling"},
    {0x04, "Temperature Sensor"},
    {0x05, "Door Lock"},
    {0x06, "Audible Alarm"},
    {0x07, "Enclosure Services Controller Electronics"},
    {0x08, "SCC Controller Electronics"},
    {0x09, "Nonvolatile Cache"},
    {0x0A, "Invalid Operation Reason"},
    {0x0B, "Uninterruptible Power Supply"},
    {0x0C, "Display"},
    {0x0D, "Key Pad Entry"},
    {0x0E, "Enclosure"},
    {0x0F, "SCSI Port/Transceiver"},
    {0x10, "Language"},
    {0x11, "Communication Port"},
    {0x12, "Voltage Sensor"},
    {0x13, "Current Sensor"},
    {0x14, "SCSI Target Port"},
    {0x15, "SCSI Initiator Port"},
    {0x16, "Simple Subenclosure"},
    {0x17, "Array Device"},
    {0x18, "SAS Expander"},  // SES-2
    {0x19, "SAS Connector"}, // SES-2
    kValueNameEnd,
};

constexpr FieldTableEntry kTypeDescriptorHeader[] = {
    {0, 7, 0, 0, "Element Type", Enumerated, kElementTypeNames},
    {1, 7, 1, 0, "Number of Possible Elements", HexDecimal, nullptr},
    {2, 7, 2, 0, "Subenclosure Identifier", Hex, nullptr},
    {3, 7, 3, 0, "Type Descriptor Text Length", HexDecimal, nullptr},
    kFieldTableEnd,
};

// ---- SES enclosure status (02h received) and enclosure control (02h sent) ----

constexpr FieldTableEntry kEnclosureStatusHeader[] = {
    {0, 7, 0, 0, "Page Code", Hex, nullptr},
    {1, 7, 1, 5, "Reserved", Hex, nullptr},
    {1, 4, 1, 4, "Invop", Binary, nullptr},
    {1, 3, 1, 3, "Info", Binary, nullptr},
    {1, 2, 1, 2, "Non-Crit", Binary, nullptr},
    {1, 1, 1, 1, "Crit", Binary, nullptr},
    {1, 0, 1, 0, "Unrecov", Binary, nullptr},
    {2, 7, 3, 0, "Page Length", HexDecimal, nullptr},
    {4, 7, 7, 0, "Generation Code", HexDecimal, nullptr},
    kFieldTableEnd,
};

constexpr FieldTableEntry kEnclosureControlHeader[] = {
    {0, 7, 0, 0, "Page Code", Hex, nullptr},
    {1, 7, 1, 4, "Reserved", Hex, nullptr},
    {1, 3, 1, 3, "Info", Binary, nullptr},
    {1, 2, 1, 2, "Non-Crit", Binary, nullptr},
    {1, 1, 1, 1, "Crit", Binary, nullptr},
    {1, 0, 1, 0, "Unrecov", Binary, nullptr},
    {2, 7, 3, 0, "Page Length", HexDecimal, nullptr},
    {4, 7, 7, 0, "Generation Code", HexDecimal, nullptr},
    kFieldTableEnd,
};

constexpr ValueName kElementStatusCodeNames[] = {
    {0, "Unsupported"},
    {1, "OK"},
    {2, "Critical"},
    {3, "Noncritical"},
    {4, "Unrecoverable"},
    {5, "Not installed"},
    {6, "Unknown"},
    {7, "Not Available"},
    {8, "No Access Allowed"}, // SES-2
    kValueNameEnd,
};

// SES-2 gave bit 5 of the common status byte to DISABLED; SES-1 had it reserved.
constexpr FieldTableEntry kStatusElement[] = {
    {0, 7, 0, 7, "Reserved", Binary, nullptr},
    {0, 6, 0, 6, "PrdFail", Binary, nullptr},
    {0, 5, 0, 5, "Disabled", Binary, nullptr},
    {0, 4, 0, 4, "Swap", Binary, nullptr},
    {0, 3, 0, 0, "Element Status Code", Enumerated, kElementStatusCodeNames},
    {1, 7, 3, 0, "Element Type-Specific Status Information", Hex, nullptr},
    kFieldTableEnd,
};

constexpr FieldTableEntry kControlElement[] = {
    {0, 7, 0, 7, "Select", Binary, nullptr},
    {0, 6, 0, 6, "PrdFail", Binary, nullptr},
    {0, 5, 0, 5, "Disable", Binary, nullptr},
    {0, 4, 0, 4, "RstSwap", Binary, nullptr},
    {0, 3, 0, 0, "Reserved", Hex, nullptr},
    {1, 7, 3, 0, "Element Type-Specific Control Information", Hex, nullptr},
    kFieldTableEnd,
};

constexpr int32_t kElementLength = 4;

// ---- Translate address (40h, direct-access devices) ----

constexpr ValueName kAddressFormatNames[] = {
    {0, "Short block format"},     {3, "Long block format"}, {4, "Bytes from index format"},
    {5, "Physical sector format"}, {6, "Vendor Specific"},   kValueNameEnd,
};

constexpr FieldTableEntry kTranslateAddressOutput[] = {
    {4, 7, 4, 3, "Reserved", Hex, nullptr},
    {4, 2, 4, 0, "Supplied Format", Enumerated, kAddressFormatNames},
    {5, 7, 5, 3, "Reserved", Hex, nullptr},
    {5, 2, 5, 0, "Translate Format", Enumerated, kAddressFormatNames},
    kFieldTableEnd,
};

constexpr FieldTableEntry kTranslateAddressInput[] = {
    {4, 7, 4, 3, "Reserved", Hex, nullptr},
    {4, 2, 4, 0, "Supplied Format", Enumerated, kAddressFormatNames},
    {5, 7, 5, 7, "RAREA", Binary, nullptr},
    {5, 6, 5, 6, "ALTSEC", Binary, nullptr},
    {5, 5, 5, 5, "ALTTRK", Binary, nullptr},
    {5, 4, 5, 3, "Reserved", Hex, nullptr},
    {5, 2, 5, 0, "Translate Format", Enumerated, kAddressFormatNames},
    kFieldTableEnd,
};

constexpr FieldTableEntry kShortBlockAddress[] = {
    {0, 7, 3, 0, "Short Block Address", Hex, nullptr},
    {4, 7, 7, 0, "Reserved", Hex, nullptr},
    kFieldTableEnd,
};

constexpr FieldTableEntry kLongBlockAddress[] = {
    {0, 7, 7, 0, "Long Block Address", Hex, nullptr},
    kFieldTableEnd,
};

constexpr FieldTableEntry kBytesFromIndexAddress[] = {
    {0, 7, 2, 0, "Cylinder Number", HexDecimal, nullptr},
    {3, 7, 3, 0, "Head Number", HexDecimal, nullptr},
    {4, 7, 7, 0, "Bytes from Index", HexDecimal, nullptr},
    kFieldTableEnd,
};

constexpr FieldTableEntry kPhysicalSectorAddress[] = {
    {0, 7, 2, 0, "Cylinder Number", HexDecimal, nullptr},
    {3, 7, 3, 0, "Head Number", HexDecimal, nullptr},
    {4, 7, 7, 0, "Sector Number", HexDecimal, nullptr},
    kFieldTableEnd,
};

constexpr int32_t kFirstAddressDescriptor = 6;
constexpr int32_t kAddressDescriptorLength = 8;

// ---- Tandberg stand-alone diagnostic result (98h) ----

constexpr ValueName kSadResultNames[] = {
    {0, "Success"},
    {1, "Failure"},
    kValueNameEnd,
};

constexpr FieldTableEntry kTandbergSadResult[] = {
    {4, 7, 4, 0, "First Failing Activity ID (AID) Number", Hex, nullptr},
    {5, 7, 5, 0, "Result From the Last SAD", Enumerated, kSadResultNames},
    {6, 7, 6, 0, "Tape Format", Hex, nullptr},
    {7, 7, 7, 0, "Reserved", Hex, nullptr},
    {8, 7, 11, 0, "Timestamp for Last Completed SAD", HexDecimal, nullptr},
    {12, 7, 15, 0, "Current Timestamp", HexDecimal, nullptr},
    kFieldTableEnd,
};

// ---- The page walk ----

constexpr int32_t kPageHeaderLength = 4;

// One page being decoded. `end` is one past the last byte that both the data and the page
// length hold: bytes after the page (a device that pads its answer) are not the page's.
struct DiagnosticPageDecode {
    const CLSDatabase& context;
    CLSFieldWndArray& fields;
    int32_t direction;
    int32_t end;
};

// `table` at data byte `offset`, without the fields that reach past the page; endLimit, relative to
// the table, can stop it sooner (a descriptor shorter than its layout).
void AddPageLayout(const DiagnosticPageDecode& page, const FieldTableEntry* table, int32_t offset,
                   int32_t highlight, int32_t endLimit = -1) {
    const int32_t pageLimit = LimitFrom(page.end, offset);
    DecodeFieldTable(page.context, page.fields, table, 1, offset, highlight,
                     endLimit == -1 ? pageLimit : std::min(endLimit, pageLimit));
}

// The page's header from `table` at byte 0 (page code at byte 0), with the page name on the code.
void AddPageHeader(const DiagnosticPageDecode& page, const FieldTableEntry* table) {
    AddPageLayout(page, table, 0, None);
    SetDiagnosticPageNameText(page.context, FindField(page.fields, 0, 7), page.context.ByteAt(1, 0),
                              page.direction);
}

// A field over data bytes first..last, cut short at the end of the page.
CLSFieldWnd* AddPageBytes(const DiagnosticPageDecode& page, const char* name, int32_t format, int32_t first,
                          int32_t last, int32_t highlight) {
    return AddClippedRange(page.fields, page.context, name, format, first, last, page.end, highlight);
}

// Pages without a layout of their own: the header and the page's bytes in 4-byte "Data" chunks.
void DecodeGenericPage(const DiagnosticPageDecode& page) {
    AddPageHeader(page, kGenericHeader);
    AddRepeatedFields(page.fields, page.context, kPageHeaderLength, page.end - 1, "Data", 4, Shade1);
}

// 00h: SPC lists the supported pages in ascending order, so an entry below the one before it is
// out of order. The list starts at 00h; nothing lies below it.
void DecodeSupportedPages(const DiagnosticPageDecode& page) {
    AddPageHeader(page, kGenericHeader);
    uint8_t previous = 0;
    for (int32_t i = kPageHeaderLength; i < page.end; ++i) {
        CLSFieldWnd* entry = AddField(page.fields, page.context, 1, "Supported Page", Hex, i, 7, i, 0,
                                      i % 2 == 0 ? Shade1 : Shade2);
        const uint8_t code = page.context.ByteAt(1, i);
        SetDiagnosticPageNameText(page.context, entry, code, page.direction);
        if (code < previous)
            AttachError(*entry, kSupportedPageOrderError);
        previous = code;
    }
}

// 01h: enclosure descriptors (one per subenclosure, the primary one included), then one type
// descriptor header per element type of every subenclosure, then the headers' texts in order.
void DecodeConfigurationPage(const DiagnosticPageDecode& page) {
    const CLSDatabase& context = page.context;
    AddPageHeader(page, kConfigurationHeader);
    const int32_t enclosures = context.m_nDataLength < 2 ? 0 : context.ByteAt(1, 1) + 1;
    int32_t offset = 8;
    int32_t shade = Shade1;
    // SES: the type descriptor headers number the sum of the enclosure descriptors' counts.
    int32_t typeHeaders = 0;
    for (int32_t e = 0; e < enclosures && offset < page.end; ++e) {
        if (offset + 3 >= page.end) {
            AddPageLayout(page, kEnclosureDescriptor, offset, shade);
            return; // the rest of the page is not in the data
        }
        const int32_t length = context.ByteAt(1, offset + 3);
        // A descriptor shorter than its fixed part keeps the fields it holds; the rest belongs
        // to whatever follows it.
        AddPageLayout(page, kEnclosureDescriptor, offset, shade, length + 4);
        if (length + 4 > kEnclosureDescriptorFixedLength)
            AddPageBytes(page, "Vendor Specific Enclosure Information", HexAscii,
                         offset + kEnclosureDescriptorFixedLength, offset + length + 3, shade);
        typeHeaders += context.ByteAt(1, offset + 2);
        offset += length + 4;
        shade = NextShade(shade);
    }

    const int32_t firstHeader = offset;
    for (int32_t t = 0; t < typeHeaders && offset < page.end; ++t) {
        AddPageLayout(page, kTypeDescriptorHeader, offset, shade);
        offset += 4;
        shade = NextShade(shade);
    }
    offset = firstHeader + 4 * typeHeaders;
    for (int32_t t = 0; t < typeHeaders && offset < page.end; ++t) {
        const int32_t lengthByte = firstHeader + 4 * t + 3;
        if (lengthByte >= page.end)
            break;
        const int32_t textLength = context.ByteAt(1, lengthByte);
        if (textLength == 0)
            continue;
        const CLSFieldWnd* text =
            AddPageBytes(page, "Type Descriptor Text", Ascii, offset, offset + textLength - 1, shade);
        if (CLSFieldWnd* header = FindField(page.fields, lengthByte, 7); header != nullptr && text != nullptr)
            header->m_strValue += " - \"" + text->m_strValue + "\"";
        offset += textLength;
        shade = NextShade(shade);
    }
}

// 02h: the enclosure status page comes back with Invop, the control page goes out without it;
// both carry 4-byte elements after the generation code.
void DecodeEnclosureStatusPage(const DiagnosticPageDecode& page) {
    const bool status = page.direction == DiagnosticStatus;
    AddPageHeader(page, status ? kEnclosureStatusHeader : kEnclosureControlHeader);
    const FieldTableEntry* element = status ? kStatusElement : kControlElement;
    const int32_t pageLength = static_cast<int32_t>(page.context.ReadAt(1, 2, 2));
    const int32_t elements = pageLength < 4 ? 0 : (pageLength - 4) / kElementLength;
    int32_t shade = Shade1;
    for (int32_t e = 0, offset = 8; e < elements && offset < page.end; ++e, offset += kElementLength) {
        AddPageLayout(page, element, offset, shade);
        shade = NextShade(shade);
    }
}

const FieldTableEntry* AddressDescriptorLayout(int32_t format) {
    switch (format) {
    case 0:
        return kShortBlockAddress;
    case 3:
        return kLongBlockAddress;
    case 4:
        return kBytesFromIndexAddress;
    case 5:
        return kPhysicalSectorAddress;
    default:
        return nullptr; // reserved and vendor specific formats have no layout
    }
}

// 40h: the output page (sent) supplies one address in the supplied format; the input page
// (received) returns the translated addresses in the translate format. Bytes that no address
// layout claims stay visible as "Data".
void DecodeTranslateAddressPage(const DiagnosticPageDecode& page) {
    const CLSDatabase& context = page.context;
    const bool received = page.direction == DiagnosticStatus;
    AddPageHeader(page, kGenericHeader);
    AddPageLayout(page, received ? kTranslateAddressInput : kTranslateAddressOutput, 0, Shade1);
    int32_t next = kFirstAddressDescriptor;
    const int32_t format = context.ByteAt(1, received ? 5 : 4) & 0x07;
    if (const FieldTableEntry* layout = AddressDescriptorLayout(format)) {
        int32_t shade = Shade2;
        for (; next + kAddressDescriptorLength <= page.end; next += kAddressDescriptorLength) {
            AddPageLayout(page, layout, next, shade);
            shade = NextShade(shade);
        }
    }
    AddRepeatedFields(page.fields, context, next, page.end - 1, "Data", 4, Shade1);
}

void DecodeTandbergSadPage(const DiagnosticPageDecode& page) {
    AddPageHeader(page, kGenericHeader);
    AddPageLayout(page, kTandbergSadResult, 0, Shade1);
}

bool IsDirectAccess(const CLSDatabase& context) {
    return context.m_nDeviceType == 0;
}

bool IsTandbergTape(const CLSDatabase& context) {
    return context.IsTandbergTape();
}

// One row per diagnostic page: the codes it covers, the devices it applies to (null: every
// device), its names by direction and its decoder (null: header and "Data" chunks). The first
// row that matches wins, so device and vendor pages come before the ranges they lie in.
struct DiagnosticPageRow {
    uint8_t firstPage;
    uint8_t lastPage;
    bool (*appliesTo)(const CLSDatabase&);
    const char* statusName;  // RECEIVE DIAGNOSTIC RESULTS
    const char* controlName; // SEND DIAGNOSTIC
    void (*decode)(const DiagnosticPageDecode&);
};

constexpr DiagnosticPageRow kDiagnosticPages[] = {
    {0x00, 0x00, nullptr, "Supported Diagnostic Pages", "Supported Diagnostic Pages", DecodeSupportedPages},
    {0x01, 0x01, nullptr, "Configuration", "Configuration", DecodeConfigurationPage},
    {0x02, 0x02, nullptr, "Enclosure Status/Control", "Enclosure Status/Control", DecodeEnclosureStatusPage},
    {0x03, 0x03, nullptr, "Help Text", "Help Text", nullptr},
    {0x04, 0x04, nullptr, "String In/Out", "String In/Out", nullptr},
    {0x05, 0x05, nullptr, "Threshold In/Out", "Threshold In/Out", nullptr},
    {0x06, 0x06, nullptr, "Array Status/Control", "Array Status/Control", nullptr},
    {0x07, 0x07, nullptr, "Element Descriptor", "Element Descriptor", nullptr},
    {0x08, 0x08, nullptr, "Short Enclosure Status", "Short Enclosure Status", nullptr},
    {0x09, 0x09, nullptr, "Enclosure Busy", "Enclosure Busy", nullptr},
    {0x0A, 0x0A, nullptr, "Device Element Status", "Device Element Status", nullptr},
    {0x40, 0x40, IsDirectAccess, "Translate Address Input", "Translate Address Output",
     DecodeTranslateAddressPage},
    {0x41, 0x41, IsDirectAccess, "Device Status", "Device Status", nullptr},
    {0x98, 0x98, IsTandbergTape, "Tandberg Stand Alone Diagnostic Result Page",
     "Tandberg Stand Alone Diagnostic Result Page", DecodeTandbergSadPage},
    {0x80, 0xFF, nullptr, "Vendor Specific", "Vendor Specific", nullptr},
    {0x3F, 0x3F, nullptr, "Protocol Specific Diagnostic Page", "Protocol Specific Diagnostic Page", nullptr},
};

const DiagnosticPageRow* FindDiagnosticPage(const CLSDatabase& context, uint8_t page) {
    for (const DiagnosticPageRow& row : kDiagnosticPages) {
        if (page >= row.firstPage && page <= row.lastPage &&
            (row.appliesTo == nullptr || row.appliesTo(context)))
            return &row;
    }
    return nullptr;
}

} // namespace

const ValueName kSelfTestCodeNames[] = {
    {0, "000b"},
    {1, "Background short self-test"},
    {2, "Background extended self-test"},
    {3, "Reserved"},
    {4, "Abort background self-test"},
    {5, "Foreground short self-test"},
    {6, "Foreground extended self-test"},
    {7, "Reserved"},
    kValueNameEnd,
};

std::string GetDiagnosticPageName(const CLSDatabase& context, uint8_t page, int32_t direction) {
    const DiagnosticPageRow* row = FindDiagnosticPage(context, page);
    if (row == nullptr)
        return {};
    return direction == DiagnosticControl ? row->controlName : row->statusName;
}

void DecodeDiagnosticPage(const CLSDatabase& context, CLSFieldWndArray& fields, int32_t direction) {
    const int32_t length = context.m_nDataLength;
    if (context.m_pData == nullptr || length < kPageHeaderLength)
        return;
    const int32_t pageLength = static_cast<int32_t>(context.ReadAt(1, 2, 2));
    if (pageLength == 0)
        return;
    const DiagnosticPageDecode page{context, fields, direction,
                                    std::min(length, kPageHeaderLength + pageLength)};
    const DiagnosticPageRow* row = FindDiagnosticPage(context, context.m_pData[0]);
    if (row != nullptr && row->decode != nullptr)
        row->decode(page);
    else
        DecodeGenericPage(page);
}

void DecodeReceiveDiagnostic(CLSDatabase& context, CLSFieldWndArray& fields, int isData) {
    if (isData == 0) {
        AddOperationCodeFields(context, fields);
        DecodeFieldTable(context, fields, kReceiveDiagnosticCdb, 0);
        SetDiagnosticPageNameText(context, FindField(fields, 2, 7), context.ByteAt(0, 2), DiagnosticStatus);
        return;
    }
    // With PCV clear the device returns the results of the last SEND DIAGNOSTIC, whose form the
    // CDB does not say.
    if (context.ByteAt(0, 1) & 0x01)
        DecodeDiagnosticPage(context, fields, DiagnosticStatus);
}

void DecodeSendDiagnostic(CLSDatabase& context, CLSFieldWndArray& fields, int isData) {
    if (isData == 0) {
        AddOperationCodeFields(context, fields);
        DecodeFieldTable(context, fields, kSendDiagnosticCdb, 0);
        return;
    }
    // Without PF the parameter list is vendor specific, not a diagnostic page.
    if ((context.ByteAt(0, 1) & 0x10) && context.m_nDataLength >= kPageHeaderLength)
        DecodeDiagnosticPage(context, fields, DiagnosticControl);
}

} // namespace DatabaseEngine
