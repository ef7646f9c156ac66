// The mode pages of medium changers (SMC-3), and the vendor pages of the IDE and Plasmon optical
// libraries. Tape drives with a built-in changer send their pages 1Eh and 1Fh here as well.
#include "types/ChangerModePages.h"

#include "common/ModeParameters.h"
#include "disklens/FieldOps.h"
#include "disklens/Plugins.h"

namespace DatabaseEngine {

// Positions relative to the page's first byte.
const FieldTableEntry kElementAddressAssignmentPage[] = {
    {2, 7, 3, 0, "First Medium Transport Element Address", HexDecimal, nullptr},
    {4, 7, 5, 0, "Number of Medium Transport Elements", HexDecimal, nullptr},
    {6, 7, 7, 0, "First Storage Element Address", HexDecimal, nullptr},
    {8, 7, 9, 0, "Number of Storage Elements", HexDecimal, nullptr},
    {10, 7, 11, 0, "First Import/Export Element Address", HexDecimal, nullptr},
    {12, 7, 13, 0, "Number of Import/Export Elements", HexDecimal, nullptr},
    {14, 7, 15, 0, "First Data Transfer Element Address", HexDecimal, nullptr},
    {16, 7, 17, 0, "Number of Data Transfer Elements", HexDecimal, nullptr},
    {18, 7, 19, 0, "Reserved", Hex, nullptr},
    kFieldTableEnd,
};

// Source element type -> destination element type: the two-bit RA and WA fields are flags too.
#define DISKLENS_MOVE_ROW(byte, from, last)                                                                  \
    {byte, 7, byte, 6, from "->" last, Binary, nullptr}, {byte, 5, byte, 4, "Reserved", Hex, nullptr},       \
        {byte, 3, byte, 3, from "->DT", Binary, nullptr}, {byte, 2, byte, 2, from "->I/E", Binary, nullptr}, \
        {byte, 1, byte, 1, from "->ST", Binary, nullptr}, {                                                  \
        byte, 0, byte, 0, from "->MT", Binary, nullptr                                                       \
    }
#define DISKLENS_EXCHANGE_ROW(byte, from)                                                                    \
    {byte, 7, byte, 6, from "->WA", Binary, nullptr}, {byte, 5, byte, 4, "Reserved", Hex, nullptr},          \
        {byte, 3, byte, 3, from "<>DT", Binary, nullptr}, {byte, 2, byte, 2, from "<>I/E", Binary, nullptr}, \
        {byte, 1, byte, 1, from "<>ST", Binary, nullptr}, {                                                  \
        byte, 0, byte, 0, from "<>MT", Binary, nullptr                                                       \
    }

const FieldTableEntry kDeviceCapabilitiesPage[] = {
    {2, 7, 2, 4, "Reserved", Hex, nullptr},   {2, 3, 2, 3, "STORDT", Binary, nullptr},
    {2, 2, 2, 2, "STORI/E", Binary, nullptr}, {2, 1, 2, 1, "STORST", Binary, nullptr},
    {2, 0, 2, 0, "STORMT", Binary, nullptr},  {3, 7, 3, 3, "Reserved", Hex, nullptr},
    {3, 2, 3, 2, "ACE", Binary, nullptr},     {3, 1, 3, 1, "VTRP", Binary, nullptr},
    {3, 0, 3, 0, "S2C", Binary, nullptr},     DISKLENS_MOVE_ROW(4, "MT", "RA"),
    DISKLENS_MOVE_ROW(5, "ST", "RA"),         DISKLENS_MOVE_ROW(6, "I/E", "RA"),
    DISKLENS_MOVE_ROW(7, "DT", "RA"),         {8, 7, 11, 0, "Reserved", Hex, nullptr},
    DISKLENS_EXCHANGE_ROW(12, "MT"),          DISKLENS_EXCHANGE_ROW(13, "ST"),
    DISKLENS_EXCHANGE_ROW(14, "I/E"),         DISKLENS_EXCHANGE_ROW(15, "DT"),
    {16, 7, 19, 0, "Reserved", Hex, nullptr}, kFieldTableEnd,
};

#undef DISKLENS_MOVE_ROW
#undef DISKLENS_EXCHANGE_ROW

namespace {

constexpr FieldTableEntry kTransportGeometryEntry[] = {
    {0, 7, 0, 1, "Reserved", Hex, nullptr},
    {0, 0, 0, 0, "Rotate", Binary, nullptr},
    {1, 7, 1, 0, "Member Number in Transport Element Set", HexDecimal, nullptr},
    kFieldTableEnd,
};

// ---- Vendor pages of the IDE and Plasmon optical libraries ----

constexpr FieldTableEntry kLibraryConfigurationSense[] = {
    {2, 7, 2, 7, "ReportRec", Binary, nullptr},
    {2, 6, 2, 6, "Model 20", Binary, nullptr},
    {2, 5, 2, 5, "LimitRec", Binary, nullptr},
    {2, 4, 2, 4, "ChgrEject", Binary, nullptr},
    {2, 3, 2, 3, "Reserved", Binary, nullptr},
    {2, 2, 2, 2, "WaitLoad", Binary, nullptr},
    {2, 1, 2, 1, "IgnParity", Binary, nullptr},
    {2, 0, 2, 0, "Park", Binary, nullptr},
    {3, 7, 3, 5, "Model Identification", Hex, nullptr},
    {3, 4, 3, 0, "Reserved", Hex, nullptr},
    {4, 7, 7, 0, "Reserved", Hex, nullptr},
    {8, 7, 8, 1, "Reserved", Hex, nullptr},
    {8, 0, 8, 0, "OpenAcc", Binary, nullptr},
    {9, 7, 9, 0, "Event History Type", Hex, nullptr},
    kFieldTableEnd,
};

constexpr FieldTableEntry kLibraryOptionsSense[] = {
    {2, 7, 2, 7, "LightOff", Binary, nullptr}, {2, 6, 2, 2, "Reserved", Hex, nullptr},
    {2, 1, 2, 1, "NoScanSE", Binary, nullptr}, {2, 0, 2, 0, "NoScanDTE", Binary, nullptr},
    {3, 7, 3, 6, "Reserved", Hex, nullptr},    {3, 5, 3, 5, "LogInfo", Binary, nullptr},
    {3, 4, 3, 1, "Reserved", Hex, nullptr},    {3, 0, 3, 0, "NoPwrCyc", Binary, nullptr},
    {4, 7, 9, 0, "Reserved", Hex, nullptr},    kFieldTableEnd,
};

constexpr FieldTableEntry kLibraryOptionsSelect[] = {
    {2, 7, 2, 7, "LightOff", Binary, nullptr},
    {2, 6, 2, 2, "Reserved", Hex, nullptr},
    {2, 1, 2, 1, "NoScanSE", Binary, nullptr},
    {2, 0, 2, 0, "NoScanDTE", Binary, nullptr},
    {3, 7, 3, 7, "SetOptions", Binary, nullptr},
    {3, 6, 3, 6, "Reserved", Binary, nullptr},
    {3, 5, 3, 5, "LogInfo", Binary, nullptr},
    {3, 4, 3, 1, "Reserved", Hex, nullptr},
    {3, 0, 3, 0, "NoPwrCyc", Binary, nullptr},
    {4, 7, 9, 0, "Reserved", Hex, nullptr},
    kFieldTableEnd,
};

constexpr FieldTableEntry kDriveAssignmentsSense[] = {
    {2, 7, 2, 0, "Drive 1 Drive Type", Hex, nullptr}, {3, 7, 3, 0, "Drive 1 SCSI ID", Hex, nullptr},
    {4, 7, 4, 0, "Drive 2 Drive Type", Hex, nullptr}, {5, 7, 5, 0, "Drive 2 SCSI ID", Hex, nullptr},
    {6, 7, 15, 0, "Reserved", Hex, nullptr},          kFieldTableEnd,
};

constexpr FieldTableEntry kFrontPanelSense[] = {
    {2, 7, 2, 7, "Reserved", Binary, nullptr}, {2, 6, 2, 6, "LightOff", Binary, nullptr},
    {2, 5, 2, 5, "Reserved", Binary, nullptr}, {2, 4, 2, 2, "Key Pressed", Hex, nullptr},
    {2, 1, 2, 1, "Reserved", Binary, nullptr}, {2, 0, 2, 0, "DispMode", Binary, nullptr},
    {3, 7, 3, 0, "Reserved", Hex, nullptr},    {4, 7, 7, 0, "Reserved", Hex, nullptr},
    {8, 7, 11, 0, "Reserved", Hex, nullptr},   {12, 7, 15, 0, "Reserved", Hex, nullptr},
    {16, 7, 19, 0, "Reserved", Hex, nullptr},  {20, 7, 23, 0, "Reserved", Hex, nullptr},
    {24, 7, 27, 0, "Reserved", Hex, nullptr},  {28, 7, 31, 0, "Reserved", Hex, nullptr},
    {32, 7, 35, 0, "Reserved", Hex, nullptr},  {36, 7, 39, 0, "Reserved", Hex, nullptr},
    {40, 7, 42, 0, "Reserved", Hex, nullptr},  kFieldTableEnd,
};

constexpr FieldTableEntry kFrontPanelSelect[] = {
    {2, 7, 2, 7, "Tone", Binary, nullptr},
    {2, 6, 2, 6, "LightOff", Binary, nullptr},
    {2, 5, 2, 2, "Reserved", Hex, nullptr},
    {2, 1, 2, 1, "ClrKeys", Binary, nullptr},
    {2, 0, 2, 0, "DispMode", Binary, nullptr},
    {3, 7, 22, 0, "Line 1 Display Text", Ascii, nullptr},
    {23, 7, 42, 0, "Line 2 Display Text", Ascii, nullptr},
    kFieldTableEnd,
};

struct OpticalLibraryPage {
    uint8_t page;
    const char* pageCodeText;
    const FieldTableEntry* senseLayout;  // MODE SENSE data
    const FieldTableEntry* selectLayout; // MODE SELECT parameter data
};

constexpr OpticalLibraryPage kOpticalLibraryPages[] = {
    {0x20, "20h (Vendor Unique Mode Page)", kLibraryConfigurationSense, nullptr},
    {0x21, "21h (Vendor Unique Mode Page)", kLibraryOptionsSense, kLibraryOptionsSelect},
    {0x22, "Drive Assignments Page (22h)", kDriveAssignmentsSense, nullptr},
    {0x23, "Front Panel Display Mode Page (23h)", kFrontPanelSense, kFrontPanelSelect},
};

const OpticalLibraryPage* FindOpticalLibraryPage(uint8_t page) {
    for (const OpticalLibraryPage& row : kOpticalLibraryPages) {
        if (row.page == page)
            return &row;
    }
    return nullptr;
}

constexpr int32_t kChangerDeviceType = 0x08;

} // namespace

void DecodeTransportGeometryBody(ModePageDecode& page) {
    const int32_t entries = page.Byte(page.offset + 1) / 2;
    for (int32_t i = 0; i < entries; ++i)
        page.AddLayout(kTransportGeometryEntry, 2 + 2 * i);
}

void CLSPluginType8::DecodeModePage(CLSFieldWndArray& fields, int isData, int32_t pageOffset,
                                    int32_t highlight) {
    DecodeModePageHeader(*this, fields, isData, pageOffset, highlight);
    if (isData != 1 || pageOffset == 0 || !Holds(1, pageOffset))
        return;
    ModePageDecode page(*this, fields, pageOffset, highlight);
    if (!page.hasLength || page.length == 0)
        return;
    if (const OpticalLibraryPage* vendor = FindOpticalLibraryPage(page.page)) {
        if (!IsIdeOrPlasmonVendor() || page.subpageFormat)
            return;
        const uint8_t operationCode = ByteAt(0, 0);
        const bool sense = operationCode == 0x1A || operationCode == 0x5A;
        const FieldTableEntry* layout = sense ? vendor->senseLayout : vendor->selectLayout;
        if (layout != nullptr)
            page.AddLayout(layout);
        if (CLSFieldWnd* pageCode = FindField(fields, pageOffset, 5))
            pageCode->m_strValue = vendor->pageCodeText;
        return;
    }
    // A tape drive's changer pages have the changer's layout.
    const ModePageRow* row =
        FindModePageLayout(kChangerDeviceType, page.page, page.subpageFormat, page.subpage);
    if (row != nullptr && row->decoder == kCommandDecoder &&
        (row->layout != nullptr || row->body != nullptr)) {
        if (row->layout != nullptr)
            page.AddLayout(row->layout);
        if (row->body != nullptr)
            row->body(page);
        return;
    }
    // The changer's own pages in the sub_page format are not defined.
    if (page.page >= 0x1D && page.page <= 0x1F)
        return;
    const int32_t first = pageOffset + page.headerLength;
    const int32_t last = pageOffset + page.headerLength + page.length - 1;
    AddRepeatedFields(fields, page.view, first, last, "Page Data", 4, highlight);
}

} // namespace DatabaseEngine
