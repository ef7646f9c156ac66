#include "common/ModeParameters.h"

#include "common/ModePages.h"
#include "common/VpdPages.h"
#include "disklens/FieldOps.h"
#include "disklens/FieldTable.h"
#include "disklens/Format.h"
#include "disklens/Plugins.h"
#include "tables/DensityCodes.h"
#include "tables/PageNames.h"

#include <algorithm>

namespace DatabaseEngine {

namespace {

constexpr uint8_t kModeSelect6 = 0x15;
constexpr uint8_t kModeSense6 = 0x1A;
constexpr uint8_t kModeSelect10 = 0x55;
constexpr uint8_t kModeSense10 = 0x5A;

constexpr uint32_t kStatusBufferOverflow = 0x80000005u;

constexpr ValueName kPageControlNames[] = {
    {0, "Current Values"}, {1, "Changeable Values"}, {2, "Default Values"}, {3, "Saved Values"},
    kValueNameEnd,
};

constexpr FieldTableEntry kModeSelect6Cdb[] = {
    {1, 4, 1, 4, "Page Format (PF)", Binary, nullptr},
    {1, 1, 1, 1, "Revert To Defaults (RTD)", Binary, nullptr}, // SPC-5
    {1, 0, 1, 0, "Save Pages (SP)", Binary, nullptr},
    {4, 7, 4, 0, "Parameter List Length", HexDecimal, nullptr},
    kFieldTableEnd,
};

constexpr FieldTableEntry kModeSelect10Cdb[] = {
    {1, 4, 1, 4, "Page Format (PF)", Binary, nullptr},
    {1, 1, 1, 1, "Revert To Defaults (RTD)", Binary, nullptr}, // SPC-5
    {1, 0, 1, 0, "Save Pages (SP)", Binary, nullptr},
    {7, 7, 8, 0, "Parameter List Length", HexDecimal, nullptr},
    kFieldTableEnd,
};

constexpr FieldTableEntry kModeSense6Cdb[] = {
    {1, 3, 1, 3, "Disable Block Descriptors (DBD)", Binary, nullptr},
    {2, 7, 2, 6, "Page Control (PC)", Enumerated, kPageControlNames},
    {2, 5, 2, 0, "Page Code", Hex, nullptr},
    {3, 7, 3, 0, "Sub-Page Code", Hex, nullptr},
    {4, 7, 4, 0, "Allocation Length", HexDecimal, nullptr},
    kFieldTableEnd,
};

constexpr FieldTableEntry kModeSense10Cdb[] = {
    {1, 4, 1, 4, "Long LBA Accepted (LLBAA)", Binary, nullptr},
    {1, 3, 1, 3, "Disable Block Descriptors (DBD)", Binary, nullptr},
    {2, 7, 2, 6, "Page Control (PC)", Enumerated, kPageControlNames},
    {2, 5, 2, 0, "Page Code", Hex, nullptr},
    {3, 7, 3, 0, "Sub-Page Code", Hex, nullptr},
    {7, 7, 8, 0, "Allocation Length", HexDecimal, nullptr},
    kFieldTableEnd,
};

// ---- Mode parameter headers, by header length and device type ----

constexpr FieldTableEntry kDiskHeader10[] = {
    {0, 7, 1, 0, "Mode Data Length", HexDecimal, nullptr},
    {2, 7, 2, 0, "Medium Type", Hex, nullptr},
    {3, 7, 3, 7, "WP", Binary, nullptr},
    {3, 6, 3, 5, "Reserved", Hex, nullptr},
    {3, 4, 3, 4, "DPOFUA", Binary, nullptr},
    {3, 3, 3, 0, "Reserved", Hex, nullptr},
    {4, 7, 4, 1, "Reserved", Hex, nullptr},
    {4, 0, 4, 0, "LongLBA", Binary, nullptr},
    {5, 7, 5, 0, "Reserved", Hex, nullptr},
    {6, 7, 7, 0, "Block Descriptor Length", HexDecimal, nullptr},
    kFieldTableEnd,
};

constexpr FieldTableEntry kDiskHeader6[] = {
    {0, 7, 0, 0, "Mode Data Length", HexDecimal, nullptr},
    {1, 7, 1, 0, "Medium Type", Hex, nullptr},
    {2, 7, 2, 7, "WP", Binary, nullptr},
    {2, 6, 2, 5, "Reserved", Hex, nullptr},
    {2, 4, 2, 4, "DPOFUA", Binary, nullptr},
    {2, 3, 2, 0, "Reserved", Hex, nullptr},
    {3, 7, 3, 0, "Block Descriptor Length", HexDecimal, nullptr},
    kFieldTableEnd,
};

constexpr FieldTableEntry kTapeHeader10[] = {
    {0, 7, 1, 0, "Mode Data Length", HexDecimal, nullptr},
    {2, 7, 2, 0, "Medium Type", Hex, nullptr},
    {3, 7, 3, 7, "WP", Binary, nullptr},
    {3, 6, 3, 4, "Buffered Mode", Hex, nullptr},
    {3, 3, 3, 0, "Speed", Hex, nullptr},
    {4, 7, 4, 1, "Reserved", Hex, nullptr},
    {4, 0, 4, 0, "LongLBA", Binary, nullptr},
    {5, 7, 5, 0, "Reserved", Hex, nullptr},
    {6, 7, 7, 0, "Block Descriptor Length", HexDecimal, nullptr},
    kFieldTableEnd,
};

constexpr FieldTableEntry kTapeHeader6[] = {
    {0, 7, 0, 0, "Mode Data Length", HexDecimal, nullptr},
    {1, 7, 1, 0, "Medium Type", Hex, nullptr},
    {2, 7, 2, 7, "WP", Binary, nullptr},
    {2, 6, 2, 4, "Buffered Mode", Hex, nullptr},
    {2, 3, 2, 0, "Speed", Hex, nullptr},
    {3, 7, 3, 0, "Block Descriptor Length", HexDecimal, nullptr},
    kFieldTableEnd,
};

constexpr FieldTableEntry kOtherHeader10[] = {
    {0, 7, 1, 0, "Mode Data Length", HexDecimal, nullptr},
    {2, 7, 2, 0, "Medium Type", Hex, nullptr},
    {3, 7, 3, 0, "Device Specific Parameter", Hex, nullptr},
    {4, 7, 4, 1, "Reserved", Hex, nullptr},
    {4, 0, 4, 0, "LongLBA", Binary, nullptr},
    {5, 7, 5, 0, "Reserved", Hex, nullptr},
    {6, 7, 7, 0, "Block Descriptor Length", HexDecimal, nullptr},
    kFieldTableEnd,
};

constexpr FieldTableEntry kOtherHeader6[] = {
    {0, 7, 0, 0, "Mode Data Length", HexDecimal, nullptr},
    {1, 7, 1, 0, "Medium Type", Hex, nullptr},
    {2, 7, 2, 0, "Device Specific Parameter", Hex, nullptr},
    {3, 7, 3, 0, "Block Descriptor Length", HexDecimal, nullptr},
    kFieldTableEnd,
};

// ---- Block descriptors, 8 bytes each ----

constexpr FieldTableEntry kDiskBlockDescriptor[] = {
    {0, 7, 3, 0, "Number of Blocks", HexDecimal, nullptr},
    {4, 7, 4, 0, "Reserved", Hex, nullptr},
    {5, 7, 7, 0, "Block Length", HexDecimal, nullptr},
    kFieldTableEnd,
};

constexpr FieldTableEntry kGeneralBlockDescriptor[] = {
    {0, 7, 0, 0, "Density Code", Hex, nullptr},
    {1, 7, 3, 0, "Number of Blocks", HexDecimal, nullptr},
    {4, 7, 4, 0, "Reserved", Hex, nullptr},
    {5, 7, 7, 0, "Block Length", HexDecimal, nullptr},
    kFieldTableEnd,
};
constexpr int32_t kBlockDescriptorSize = 8;

// ---- Mode page headers ----

constexpr FieldTableEntry kPage0Header[] = {
    {0, 7, 0, 7, "PS", Binary, nullptr},
    {0, 6, 0, 6, "SPF", Binary, nullptr},
    {0, 5, 0, 0, "Page Code", Hex, nullptr},
    {1, 7, 1, 0, "Page Length", HexDecimal, nullptr},
    kFieldTableEnd,
};

constexpr FieldTableEntry kSubPageHeader[] = {
    {0, 7, 0, 7, "PS", Binary, nullptr},
    {0, 6, 0, 6, "SPF", Binary, nullptr},
    {0, 5, 0, 0, "Page Code", Hex, nullptr},
    {1, 7, 1, 0, "Sub-Page Code", Hex, nullptr},
    {2, 7, 3, 0, "Page Length", HexDecimal, nullptr},
    kFieldTableEnd,
};

constexpr const char* kInvalidLength = "ERROR:  Firmware bug detected.  The returned \"%s\" is invalid.";
constexpr const char* kMediumTypeWarning =
    "WARNING:  Possible firmware bug detected.  The \"Medium Type\" field appears to be invalid.";
constexpr const char* kDbdIgnored =
    "ERROR:  Firmware bug detected.  The CDB has requested that block descriptors not be returned.  However\n"
    "the device is ignoring the request and returning block descriptors.";
constexpr const char* kNoModePages =
    "ERROR:  Firmware bug detected.  The request to retrieve all mode pages completed without error.\n"
    "However, the device is returning no mode pages and/or no block descriptors.";
constexpr const char* kZeroField = "ERROR:  Firmware bug detected.  The \"%s\" field should not be zero.";
constexpr const char* kNotAscending =
    "ERROR:  Firmware bug detected.  The values should be in ascending order.";

bool IsDiskHeaderType(int32_t deviceType) {
    return deviceType == 0x00 || deviceType == 0x04 || deviceType == 0x07 || deviceType == 0x0E;
}

// What the mode parameter header of the data says, as far as the data holds it.
struct ModeHeader {
    uint8_t operationCode = 0;
    bool isModeCommand = false;
    bool tenByte = false;
    bool sense = false;       // MODE SENSE rather than MODE SELECT
    int32_t headerLength = 0; // H
    int32_t dataLength = 0;   // N
    bool hasModeDataLength = false;
    uint32_t modeDataLength = 0; // L
    int64_t total = 0;           // T: bytes the mode data length accounts for
    bool hasDescriptorLength = false;
    uint32_t descriptorLength = 0; // B
    bool descriptorLengthValid = true;
    bool longLba = false;
};

ModeHeader ReadModeHeader(const CLSDatabase& context) {
    ModeHeader h;
    h.operationCode = context.ByteAt(0, 0);
    h.isModeCommand =
        context.Holds(0, 0) && (h.operationCode == kModeSelect6 || h.operationCode == kModeSense6 ||
                                h.operationCode == kModeSelect10 || h.operationCode == kModeSense10);
    h.tenByte = h.operationCode == kModeSelect10 || h.operationCode == kModeSense10;
    h.sense = h.operationCode == kModeSense6 || h.operationCode == kModeSense10;
    h.headerLength = h.tenByte ? 8 : 4;
    h.dataLength = context.m_pData != nullptr ? std::max(context.m_nDataLength, 0) : 0;
    const int lengthBytes = h.tenByte ? 2 : 1;
    h.hasModeDataLength = context.Holds(1, lengthBytes - 1);
    h.modeDataLength = static_cast<uint32_t>(context.ReadAt(1, 0, lengthBytes));
    h.total = int64_t{h.modeDataLength} + lengthBytes;
    h.hasDescriptorLength = context.Holds(1, h.tenByte ? 7 : 3);
    h.descriptorLength = static_cast<uint32_t>(h.tenByte ? context.ReadAt(1, 6, 2) : context.ReadAt(1, 3, 1));
    h.longLba = h.tenByte && (context.ByteAt(1, 4) & 0x01) != 0;
    if (h.hasDescriptorLength) {
        const uint32_t unit = h.longLba ? 16 : 8;
        if ((h.hasModeDataLength && h.total >= h.headerLength &&
             h.descriptorLength > h.total - h.headerLength) ||
            h.descriptorLength % unit != 0)
            h.descriptorLengthValid = false;
    }
    return h;
}

bool ModeDataLengthInvalid(const CLSDatabase& context, const ModeHeader& h) {
    if (!h.hasModeDataLength || !h.sense)
        return false;
    const uint32_t l = h.modeDataLength;
    if (h.operationCode == kModeSense6 && (l < 3 || l == 4))
        return true;
    if (h.operationCode == kModeSense10 && (l < 6 || l == 7))
        return true;
    // The Flexible Disk page alone takes 32 bytes.
    return context.m_nDeviceType == 0 && (context.ByteAt(0, 2) & 0x3F) == 0x05 && l <= 30;
}

// "%02Xh (name)" on a page code or subpage code field when the pair has a name.
void SetModePageNameText(const CLSDatabase& context, CLSFieldWnd* field, uint8_t value, uint8_t page,
                         uint8_t subpage) {
    if (field == nullptr)
        return;
    const std::string name = GetModePageName(context, page, subpage);
    if (!name.empty())
        field->m_strValue = StringPrintf("%02Xh (%s)", value, name.c_str());
}

void DecodeModeCdb(CLSDatabase& context, CLSFieldWndArray& fields, const FieldTableEntry* table) {
    DecodeFieldTable(context, fields, table, 0);
    AddOperationCodeFields(context, fields);
}

void AddCdbPageNames(const CLSDatabase& context, CLSFieldWndArray& fields) {
    const uint8_t page = context.ByteAt(0, 2) & 0x3F;
    const uint8_t subpage = context.ByteAt(0, 3);
    SetModePageNameText(context, FindField(fields, 2, 5), page, page, 0);
    if (subpage != 0)
        SetModePageNameText(context, FindField(fields, 3, 7), subpage, page, subpage);
}

// A MODE SENSE (10) of every page that completed without error yet brought no data back.
void CheckAllPagesAnswer(const CLSDatabase& context, CLSFieldWndArray& fields) {
    static constexpr uint8_t kAllPagesCdb[] = {kModeSense10, 0x00, 0x3F, 0x00, 0x00, 0x00, 0x00};
    if (context.m_nCdbLength < 10 || (context.m_pData != nullptr && context.m_nDataLength > 0))
        return;
    if ((context.m_pSense != nullptr && context.m_nSenseLength > 0) ||
        (context.m_nSystemError != 0 && context.m_nSystemError != kStatusBufferOverflow))
        return;
    for (size_t i = 0; i < sizeof kAllPagesCdb; ++i) {
        if (context.m_pCdb[i] != kAllPagesCdb[i])
            return;
    }
    if (context.ReadAt(0, 7, 2) == 0)
        return;
    if (CLSFieldWnd* field = FindField(fields, 2, 5))
        AttachError(*field, kNoModePages);
}

// Number of blocks times block length, in the unit that keeps it readable.
void SetCapacityText(const CLSDatabase& context, CLSFieldWnd& field, int32_t descriptor) {
    if (!context.Holds(1, descriptor + kBlockDescriptorSize - 1))
        return;
    const uint32_t blocks = static_cast<uint32_t>(context.ReadAt(1, descriptor, 4));
    const uint32_t blockLength = static_cast<uint32_t>(context.ReadAt(1, descriptor + 5, 3));
    // FFFFFFFFh stands for "more blocks than this field can count" (SBC-3): no capacity to show.
    if (blocks == 0 || blockLength == 0 || blocks == 0xFFFFFFFFu)
        return;
    const double bytes = static_cast<double>(blocks) * blockLength;
    const double gigabytes = bytes / (1024.0 * 1024.0 * 1024.0);
    const std::string count = FormatDecimal(blocks);
    if (gigabytes >= 1.0)
        field.m_strValue = StringPrintf("%08Xh (%s) - %.2f Gbytes", blocks, count.c_str(), gigabytes);
    else
        field.m_strValue =
            StringPrintf("%08Xh (%s) - %.1f Mbytes", blocks, count.c_str(), bytes / (1024.0 * 1024.0));
}

void DecodeBlockDescriptors(const CLSDatabase& context, CLSFieldWndArray& fields, const ModeHeader& h) {
    const int32_t type = context.m_nDeviceType;
    const bool directAccess = type == 0x00 || type == 0x07;
    const bool dbd = h.sense && (context.ByteAt(0, 1) & 0x08) != 0;
    for (int64_t o = 0; o < h.descriptorLength; o += kBlockDescriptorSize) {
        const auto descriptor = static_cast<int32_t>(h.headerLength + o);
        if (!context.Holds(1, descriptor))
            break;
        const int32_t first = fields.GetCount();
        DecodeFieldTable(context, fields, directAccess ? kDiskBlockDescriptor : kGeneralBlockDescriptor, 1,
                         descriptor, Shade2);
        if (type == 0x01 && context.Holds(1, descriptor)) {
            const uint8_t density = context.ByteAt(1, descriptor);
            if (const char* name = FindValueName(kDensityCodeNames, density)) {
                if (CLSFieldWnd* field = FindField(fields, descriptor, 7))
                    field->m_strValue = StringPrintf("%02Xh (%s)", density, name);
            }
        }
        if (directAccess) {
            if (CLSFieldWnd* field = FindField(fields, descriptor, 7))
                SetCapacityText(context, *field, descriptor);
        }
        if (dbd) {
            for (int32_t i = first; i < fields.GetCount(); ++i)
                AttachError(fields[i], kDbdIgnored);
        }
    }
}

std::string Plural(uint32_t count, const char* unit) {
    return StringPrintf("%u %s%s", count, unit, count > 1 ? "s" : "");
}

// "%04Xh (big small)" with either part left out when it is zero.
void SetDurationText(CLSFieldWnd& field, uint32_t value, uint32_t perBig, const char* big,
                     const char* small) {
    if (value == 0)
        return;
    std::string text;
    if (value / perBig != 0)
        text = Plural(value / perBig, big);
    if (value % perBig != 0)
        text += (text.empty() ? "" : " ") + Plural(value % perBig, small);
    field.m_strValue = StringPrintf("%04Xh (%s)", value, text.c_str());
}

} // namespace

void DecodeModeSelect6(CLSDatabase& context, CLSFieldWndArray& fields, int isData) {
    if (isData == 0)
        DecodeModeCdb(context, fields, kModeSelect6Cdb);
    else
        DecodeModeParameterHeader(context, fields);
}

void DecodeModeSelect10(CLSDatabase& context, CLSFieldWndArray& fields, int isData) {
    if (isData == 0)
        DecodeModeCdb(context, fields, kModeSelect10Cdb);
    else
        DecodeModeParameterHeader(context, fields);
}

std::string ModeSensePageName(const CLSDatabase& context) {
    const uint8_t operationCode = context.ByteAt(0, 0);
    if ((operationCode != kModeSense6 && operationCode != kModeSense10) || !context.Holds(0, 2))
        return {};
    const uint8_t page = context.ByteAt(0, 2) & 0x3F;
    if (page == 0)
        return {};
    std::string name = GetModePageName(context, page, context.ByteAt(0, 3));
    if (name.empty())
        name = GetModePageName(context, page, 0);
    return name;
}

void DecodeModeSense6(CLSDatabase& context, CLSFieldWndArray& fields, int isData) {
    if (isData != 0) {
        DecodeModeParameterHeader(context, fields);
        return;
    }
    DecodeModeCdb(context, fields, kModeSense6Cdb);
    AddCdbPageNames(context, fields);
}

void DecodeModeSense10(CLSDatabase& context, CLSFieldWndArray& fields, int isData) {
    if (isData != 0) {
        DecodeModeParameterHeader(context, fields);
        return;
    }
    DecodeModeCdb(context, fields, kModeSense10Cdb);
    AddCdbPageNames(context, fields);
    CheckAllPagesAnswer(context, fields);
}

void DecodeModeCommand(CLSDatabase& context, CLSFieldWndArray& fields, int isData) {
    switch (context.ByteAt(0, 0)) {
    case kModeSelect6:
        DecodeModeSelect6(context, fields, isData);
        break;
    case kModeSense6:
        DecodeModeSense6(context, fields, isData);
        break;
    case kModeSelect10:
        DecodeModeSelect10(context, fields, isData);
        break;
    case kModeSense10:
        DecodeModeSense10(context, fields, isData);
        break;
    default:
        break;
    }
}

void DecodeModeParameterHeader(const CLSDatabase& context, CLSFieldWndArray& fields) {
    const ModeHeader h = ReadModeHeader(context);
    if (!h.isModeCommand || h.dataLength == 0)
        return;
    const int32_t type = context.m_nDeviceType;
    const FieldTableEntry* table = nullptr;
    if (IsDiskHeaderType(type))
        table = h.tenByte ? kDiskHeader10 : kDiskHeader6;
    else if (type == 0x01)
        table = h.tenByte ? kTapeHeader10 : kTapeHeader6;
    else
        table = h.tenByte ? kOtherHeader10 : kOtherHeader6;
    DecodeFieldTable(context, fields, table, 1, 0, None);

    if (ModeDataLengthInvalid(context, h)) {
        if (CLSFieldWnd* field = FindField(fields, 0, 7))
            AttachError(*field, StringPrintf(kInvalidLength, "Mode Data Length"));
    }
    const int32_t mediumType = h.tenByte ? 2 : 1;
    if (type == 0 && context.ByteAt(1, mediumType) != 0) {
        if (CLSFieldWnd* field = FindField(fields, mediumType, 7))
            AttachWarning(*field, kMediumTypeWarning);
    }
    if (h.hasDescriptorLength && !h.descriptorLengthValid) {
        if (CLSFieldWnd* field = FindField(fields, h.tenByte ? 6 : 3, 7))
            AttachError(*field, StringPrintf(kInvalidLength, "Block Descriptor Length"));
    }
    if (h.dataLength > h.headerLength && h.descriptorLengthValid && !h.longLba)
        DecodeBlockDescriptors(context, fields, h);
}

void WalkModePages(const CLSDatabase& context, CLSFieldWndArray& fields, const ModePageDecoderFor& decoderFor,
                   const ExternalModePageDecoder& external) {
    const ModeHeader h = ReadModeHeader(context);
    const int64_t n = h.dataLength;
    if (!h.isModeCommand || n <= h.headerLength)
        return;
    // With LLBAA the device may answer with 16-byte block descriptors.
    if (h.operationCode == kModeSense10 && (context.ByteAt(0, 1) & 0x10) != 0)
        return;
    int64_t p = h.headerLength + (h.descriptorLengthValid ? int64_t{h.descriptorLength} : 0);
    int64_t end = 0;
    switch (h.operationCode) {
    case kModeSense6:
    case kModeSense10:
        end = h.total;
        break;
    case kModeSelect6:
        end = context.ByteAt(0, 4);
        break;
    default:
        end = static_cast<int64_t>(context.ReadAt(0, 7, 2));
        break;
    }

    int32_t shade = Shade1;
    int zeroLengthPages = 0;
    int previousPage = -1;
    while (p < end && p + 1 < n) {
        const uint8_t first = context.ByteAt(1, p);
        const uint8_t page = first & 0x3F;
        int64_t length = 0;
        int64_t size = 0;
        if ((first & 0x40) != 0) {
            if (p + 3 >= n)
                break;
            length = static_cast<int64_t>(context.ReadAt(1, p + 2, 2));
            size = length + 4;
        } else {
            length = context.ByteAt(1, p + 1);
            size = length + 2;
        }
        // Zero fill after the pages would otherwise read as a run of empty pages.
        if (length == 0 && ++zeroLengthPages == 2)
            break;
        if (!external || !external(fields, static_cast<int32_t>(p), shade)) {
            CLSDatabase& decoder = decoderFor(FindModePageDecoder(context.m_nDeviceType, page));
            decoder.DecodeModePage(fields, 1, static_cast<int32_t>(p), shade);
        }
        if (page != 0 && previousPage >= 0 && page < previousPage) {
            if (CLSFieldWnd* field = FindField(fields, static_cast<int32_t>(p), 5))
                AttachError(*field, kNotAscending);
        }
        previousPage = page;
        shade = NextShade(shade);
        p += size;
    }
}

void DecodeModePageHeader(const CLSDatabase& context, CLSFieldWndArray& fields, int isData,
                          int32_t pageOffset, int32_t highlight) {
    if (isData != 1 || pageOffset == 0)
        return;
    const ModePageDecode page(context, fields, pageOffset, highlight);
    page.AddLayout(page.subpageFormat ? kSubPageHeader : kPage0Header);
    // Page 00h is vendor specific and need not follow the page format (SPC-4), so its second byte
    // is not known to be a page length that a page must fill.
    if (page.hasLength && page.length == 0 && page.page != 0) {
        if (CLSFieldWnd* field = FindField(fields, pageOffset + (page.subpageFormat ? 2 : 1), 7))
            AttachError(*field, StringPrintf(kZeroField, field->m_strName.c_str()));
    }
    SetModePageNameText(context, FindField(fields, pageOffset, 5), page.page, page.page, 0);
    if (page.subpageFormat && page.subpage != 0)
        SetModePageNameText(context, FindField(fields, pageOffset + 1, 7), page.subpage, page.page,
                            page.subpage);
}

void SetHoursText(CLSFieldWnd& field, uint32_t value) {
    SetDurationText(field, value, 24, "Day", "Hour");
}

void SetMillisecondsText(CLSFieldWnd& field, uint32_t value) {
    SetDurationText(field, value, 1000, "Second", "Millisecond");
}

// The mode pages of every device type. A page decodes only when it has a length and it is not
// zero; the registry row of its page and subpage (for this device type) gives its layout.
void CLSPluginTypeAll::DecodeModePage(CLSFieldWndArray& fields, int isData, int32_t pageOffset,
                                      int32_t highlight) {
    DecodeModePageHeader(*this, fields, isData, pageOffset, highlight);
    if (isData != 1 || pageOffset == 0 || !Holds(1, pageOffset))
        return;
    ModePageDecode page(*this, fields, pageOffset, highlight);
    if (!page.hasLength || page.length == 0 || page.page < 0x02 || page.page > 0x1C)
        return;
    const ModePageRow* row = FindModePageLayout(m_nDeviceType, page.page, page.subpageFormat, page.subpage);
    if (row == nullptr || row->decoder != IndexTypeAll)
        return;
    if (row->layout != nullptr)
        page.AddLayout(row->layout);
    if (row->body != nullptr)
        row->body(page);
}

} // namespace DatabaseEngine
