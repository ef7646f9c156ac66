// What is in a CD, DVD or BD drive (MMC-6): READ TOC/PMA/ATIP, GET EVENT STATUS NOTIFICATION,
// READ DISC INFORMATION and READ TRACK INFORMATION, their CDBs and their data.
#include "disklens/FieldOps.h"
#include "disklens/FieldTable.h"
#include "disklens/Format.h"
#include "types/MultimediaCommands.h"
#include "types/MultimediaValues.h"

#include <iterator>
#include <utility>

namespace DatabaseEngine {

namespace {

// Reads bit 0 of the global decode options' report mask; only DecodeQDescriptors consults it, to
// choose between flagging a malformed full-TOC or PMA length and decoding the descriptors anyway.
bool ReportsErrors() {
    return (CLSDecodeOptions::Get().m_nReportMask & 1) != 0;
}

// The operation code and control byte fields and `layout` for the CDB.
void DecodeCdb(const CLSDatabase& context, CLSFieldWndArray& fields, const FieldTableEntry* layout) {
    // The operation code fields go into `fields` first, so the command-specific CDB fields from
    // `layout` follow them. Buffer index 0 here, as in the ByteAt(0, ...) calls below, selects the
    // CDB; index 1 selects the returned data.
    AddOperationCodeFields(context, fields);
    DecodeFieldTable(context, fields, layout, 0);
}

// Every public decoder checks this before touching the data buffer, so a null pointer or a
// zero-length transfer adds no data fields at all.
bool HasData(const CLSDatabase& context) {
    return context.m_pData != nullptr && context.m_nDataLength > 0;
}

// --- READ TOC/PMA/ATIP ---------------------------------------------------------------------------

constexpr ValueName kTocFormatNames[] = {
    {0x0, "TOC"},      {0x1, "Session Information"},
    {0x2, "Full TOC"}, {0x3, "PMA"},
    {0x4, "ATIP"},     {0x5, "CD-TEXT"},
    kValueNameEnd,
};

// Names for byte 0 of each 18-byte CD-TEXT pack. Codes outside 80h..8Fh are left to the Enumerated
// display's own handling of unmatched values.
constexpr ValueName kCdTextPackTypeNames[] = {
    {0x80, "Title of Album name (ID2=00h) or Track Titles (ID2=01h...63h)"},
    {0x81, "Name(s) of the performer(s) (in ASCII)"},
    {0x82, "Name(s) of the songwriter(s) (in ASCII)"},
    {0x83, "Name(s) of the composer(s) (in ASCII)"},
    {0x84, "Name(s) of the arranger(s) (in ASCII)"},
    {0x85, "Message(s) from content provider and/or artist (in ASCII)"},
    {0x86, "Disc Identification information"},
    {0x87, "Genre Identification and Genre information"},
    {0x88, "Table of Content information"},
    {0x89, "Second Table of Content information"},
    {0x8A, "Reserved"},
    {0x8B, "Reserved"},
    {0x8C, "Reserved"},
    {0x8D, "Reserved for content provider only"},
    {0x8E, "UPC/EAN code of the album and ISRC code of each track"},
    {0x8F, "Size information of the Block"},
    kValueNameEnd,
};

// Each entry gives first byte, first bit, last byte, last bit, name, display style and value
// names. For example, Format is byte 2 bits 3..0, the same nibble RequestedTocFormat masks with
// 0x0F, and MSF is byte 1 bit 1, the 0x02 mask tested in DecodeTocDescriptors.
constexpr FieldTableEntry kReadTocCdb[] = {
    {1, 1, 1, 1, "MSF", Binary, nullptr},
    {2, 3, 2, 0, "Format", Enumerated, kTocFormatNames},
    {6, 7, 6, 0, "Track / Session Number", HexDecimal, nullptr},
    {7, 7, 8, 0, "Allocation Length", HexDecimal, nullptr},
    kFieldTableEnd,
};

// The four-byte header shared by the TOC form: a two-byte length at bytes 0-1 counting the bytes
// after itself, then the first and last track numbers. Descriptors start at byte 4.
constexpr FieldTableEntry kTocHeader[] = {
    {0, 7, 1, 0, "TOC Data Length", HexDecimal, nullptr},
    {2, 7, 2, 0, "First Track Number", HexDecimal, nullptr},
    {3, 7, 3, 0, "Last Track Number", HexDecimal, nullptr},
    kFieldTableEnd,
};

// Also used as the header of the full TOC form, whose bytes 2 and 3 likewise hold first and last
// session numbers.
constexpr FieldTableEntry kSessionHeader[] = {
    {0, 7, 1, 0, "TOC Data Length", HexDecimal, nullptr},
    {2, 7, 2, 0, "First Complete Session Number", HexDecimal, nullptr},
    {3, 7, 3, 0, "Last Complete Session Number", HexDecimal, nullptr},
    kFieldTableEnd,
};

// Bytes 2..3 form a single reserved field, so the PMA header still spans four bytes and
// descriptors begin at byte 4.
constexpr FieldTableEntry kPmaHeader[] = {
    {0, 7, 1, 0, "PMA Data Length", HexDecimal, nullptr},
    {2, 7, 3, 0, "Reserved", Hex, nullptr},
    kFieldTableEnd,
};

// Only the length is named; bytes 2-3 are not decoded, and the ATIP body is decoded from byte 4
// with kAtip.
constexpr FieldTableEntry kAtipHeader[] = {
    {0, 7, 1, 0, "ATIP Data Length", HexDecimal, nullptr},
    kFieldTableEnd,
};

// Same four-byte shape as the other headers, so CD-TEXT packs begin at byte 4.
constexpr FieldTableEntry kCdTextHeader[] = {
    {0, 7, 1, 0, "CD-Text Data Length", HexDecimal, nullptr},
    {2, 7, 2, 0, "Reserved", Hex, nullptr},
    {3, 7, 3, 0, "Reserved", Hex, nullptr},
    kFieldTableEnd,
};

// One eight-byte descriptor, offsets relative to its own start. The CONTROL value is later
// rewritten through FormatControlNibble, and Track Start Address (bytes 4-7) is rewritten as an
// MSF address when the CDB's MSF bit is set.
constexpr FieldTableEntry kTrackDescriptor[] = {
    {0, 7, 0, 0, "Reserved", Hex, nullptr},
    {1, 7, 1, 4, "ADR Q Sub-channel field", Enumerated, kAdrNames},
    {1, 3, 1, 0, "CONTROL Q Sub-channel field", Hex, nullptr},
    {2, 7, 2, 0, "Track Number", HexDecimal, nullptr},
    {3, 7, 3, 0, "Reserved", Hex, nullptr},
    {4, 7, 7, 0, "Track Start Address", HexDecimal, nullptr},
    kFieldTableEnd,
};

// Same eight-byte shape as the track descriptor, so DecodeTocDescriptors handles both, including
// the MSF rewrite of bytes 4-7.
constexpr FieldTableEntry kSessionDescriptor[] = {
    {0, 7, 0, 0, "Reserved", Hex, nullptr},
    {1, 7, 1, 4, "ADR Q Sub-channel field", Enumerated, kAdrNames},
    {1, 3, 1, 0, "CONTROL Q Sub-channel field", Hex, nullptr},
    {2, 7, 2, 0, "First Track Number In Last Complete Session", HexDecimal, nullptr},
    {3, 7, 3, 0, "Reserved", Hex, nullptr},
    {4, 7, 7, 0, "Start Address of First Track in Last Session", HexDecimal, nullptr},
    kFieldTableEnd,
};

// Eleven bytes, 0..10, which is why DecodeQDescriptors steps by 11. The PMA descriptor below
// shares the layout apart from the label of byte 0.
constexpr FieldTableEntry kFullTocDescriptor[] = {
    {0, 7, 0, 0, "Session Number", HexDecimal, nullptr},
    {1, 7, 1, 4, "ADR Q Sub-channel field", Enumerated, kAdrNames},
    {1, 3, 1, 0, "CONTROL Q Sub-channel field", Hex, nullptr},
    {2, 7, 2, 0, "TNO", HexDecimal, nullptr},
    {3, 7, 3, 0, "POINT", HexDecimal, nullptr},
    {4, 7, 4, 0, "Min", HexDecimal, nullptr},
    {5, 7, 5, 0, "Sec", HexDecimal, nullptr},
    {6, 7, 6, 0, "Frame", HexDecimal, nullptr},
    {7, 7, 7, 0, "Zero", HexDecimal, nullptr},
    {8, 7, 8, 0, "PMIN", HexDecimal, nullptr},
    {9, 7, 9, 0, "PSEC", HexDecimal, nullptr},
    {10, 7, 10, 0, "PFRAME", HexDecimal, nullptr},
    kFieldTableEnd,
};

// Byte 0 is shown as HexDecimal although it is named Reserved; the rest matches kFullTocDescriptor
// byte for byte.
constexpr FieldTableEntry kPmaDescriptor[] = {
    {0, 7, 0, 0, "Reserved", HexDecimal, nullptr},
    {1, 7, 1, 4, "ADR Q Sub-channel field", Enumerated, kAdrNames},
    {1, 3, 1, 0, "CONTROL Q Sub-channel field", Hex, nullptr},
    {2, 7, 2, 0, "TNO", HexDecimal, nullptr},
    {3, 7, 3, 0, "POINT", HexDecimal, nullptr},
    {4, 7, 4, 0, "Min", HexDecimal, nullptr},
    {5, 7, 5, 0, "Sec", HexDecimal, nullptr},
    {6, 7, 6, 0, "Frame", HexDecimal, nullptr},
    {7, 7, 7, 0, "Zero", HexDecimal, nullptr},
    {8, 7, 8, 0, "PMIN", HexDecimal, nullptr},
    {9, 7, 9, 0, "PSEC", HexDecimal, nullptr},
    {10, 7, 10, 0, "PFRAME", HexDecimal, nullptr},
    kFieldTableEnd,
};

// Offsets are relative to byte 4 of the returned data, where DecodeTocData places this table. Its
// byte 2 therefore appears at absolute byte 6, which NameAtipMedia looks up, and its byte 0 bit 3
// is the DDCD bit read there as byte 4 mask 0x08.
constexpr FieldTableEntry kAtip[] = {
    {0, 7, 0, 4, "Indicative Target Writing Power", HexDecimal, nullptr},
    {0, 3, 0, 3, "(DDCD)", Binary, nullptr},
    {0, 2, 0, 0, "Reference Speed", Binary, nullptr},
    {1, 7, 1, 7, "(0)", Binary, nullptr},
    {1, 6, 1, 6, "Unrestricted Use Disc (URU)", Binary, nullptr},
    {1, 5, 1, 0, "Reserved", Hex, nullptr},
    {2, 7, 2, 7, "(1)", Binary, nullptr},
    {2, 6, 2, 6, "Disc Type", Binary, nullptr},
    {2, 5, 2, 3, "Disc Sub-Type", Binary, nullptr},
    {2, 2, 2, 2, "A1 Valid", Binary, nullptr},
    {2, 1, 2, 1, "A2 Valid", Binary, nullptr},
    {2, 0, 2, 0, "A3 Valid", Binary, nullptr},
    {3, 7, 3, 0, "Reserved", Hex, nullptr},
    {4, 7, 4, 0, "ATIP Start Time of Lead-in (Min)", HexDecimal, nullptr},
    {5, 7, 5, 0, "ATIP Start Time of Lead-in (Sec)", HexDecimal, nullptr},
    {6, 7, 6, 0, "ATIP Start Time of Lead-in (Frame)", HexDecimal, nullptr},
    {7, 7, 7, 0, "Reserved", Hex, nullptr},
    {8, 7, 8, 0, "ATIP Last Possible Start Time of Lead-out (Min)", HexDecimal, nullptr},
    {9, 7, 9, 0, "ATIP Last Possible Start Time of Lead-out (Sec)", HexDecimal, nullptr},
    {10, 7, 10, 0, "ATIP Last Possible Start Time of Lead-out (Frame)", HexDecimal, nullptr},
    {11, 7, 11, 0, "Reserved", Hex, nullptr},
    {12, 7, 14, 0, "A1 Values", Hex, nullptr},
    {15, 7, 15, 0, "Reserved", Hex, nullptr},
    {16, 7, 18, 0, "A2 Values", Hex, nullptr},
    {19, 7, 19, 0, "Reserved", Hex, nullptr},
    {20, 7, 22, 0, "A3 Values", Hex, nullptr},
    {23, 7, 23, 0, "Reserved", Hex, nullptr},
    {24, 7, 26, 0, "S4 Values", Hex, nullptr},
    {27, 7, 27, 0, "Reserved", Hex, nullptr},
    kFieldTableEnd,
};

// Eighteen bytes per pack, 0..17, matching the divisor in DecodeCdTextPacks. DBCC is byte 3 bit 7.
// When it is set, the Text Data Field spanning bytes 4..15 has its shown value replaced by
// kDoubleByteText.
constexpr FieldTableEntry kCdTextPack[] = {
    {0, 7, 0, 0, "Pack Type Indicator", Enumerated, kCdTextPackTypeNames},
    {1, 7, 1, 7, "EF", Binary, nullptr},
    {1, 6, 1, 0, "Track Number Indicator", HexDecimal, nullptr},
    {2, 7, 2, 0, "Sequence Number Indicator", HexDecimal, nullptr},
    {3, 7, 3, 7, "DBCC", Binary, nullptr},
    {3, 6, 3, 4, "Block Number", HexDecimal, nullptr},
    {3, 3, 3, 0, "Character Position", HexDecimal, nullptr},
    {4, 7, 15, 0, "Text Data Field", HexAscii, nullptr},
    {16, 7, 16, 0, "CRC Field byte 0 or Reserved", Hex, nullptr},
    {17, 7, 17, 0, "CRC Field byte 1 or Reserved", Hex, nullptr},
    kFieldTableEnd,
};

// Format codes as they appear in the low nibble of CDB byte 2, and as returned by
// RequestedTocFormat; they match the keys of kTocFormatNames.
constexpr uint8_t kTocFormatToc = 0;
constexpr uint8_t kTocFormatSession = 1;
constexpr uint8_t kTocFormatFullToc = 2;
constexpr uint8_t kTocFormatPma = 3;
constexpr uint8_t kTocFormatAtip = 4;
constexpr uint8_t kTocFormatCdText = 5;

// Attached to the control byte field by DecodeReadTocPmaAtip when either of its top two bits is
// set.
constexpr const char* kLegacyTocBitsWarning =
    "WARNING:  The Vendor Specific bits of the CDB are being used.  Prior to the Read TOC CDB having the\n"
    "Format field defined (bits 0-3, offset 2 of the CDB), CD/DVD vendors used these two bits to allow a\n"
    "software vendor to access additional TOC information.  This is an obsolete/legacy method of issuing "
    "the\n"
    "CDB.  This is NOT an error, just something linkSCAN is bringing to your attention.";

// Attached to the TOC Data Length field when that length minus 2 is not a multiple of 8.
constexpr const char* kTocLengthError =
    "ERROR:  Firmware bug detected.  The \"TOC Data Length\" is invalid.  Each \"TOC Track Descriptor\" is\n"
    "eight bytes in length.  This field should always be a multiple of eight plus two additional bytes (the "
    "two\n"
    "bytes following the \"TOC Data Length\")";

// Text of the single error field DecodeQDescriptors adds over the descriptor area when error
// reporting is on and the length is malformed.
constexpr const char* kNonConformingLength =
    "WARNING!!! Data Length field does not conform to device specifications";

// Replaces the text of a pack's Text Data Field when its DBCC bit is 1.
constexpr const char* kDoubleByteText = "Sorry, we do not support displaying as text when DBCC=1b";

// Before the Format field existed, the two vendor-specific bits of the control byte chose the
// session and full TOC forms; drives still honour them when Format is 0.
uint8_t RequestedTocFormat(const CLSDatabase& context) {
    // The Format field is the low nibble of CDB byte 2; a nonzero value there is always taken as
    // given.
    const uint8_t format = context.ByteAt(0, 2) & 0x0F;
    // A control byte at CDB offset 9 exists only when the CDB is at least 10 bytes long, so
    // shorter CDBs keep format 0.
    if (format != kTocFormatToc || context.m_nCdbLength < 10)
        return format;
    // The top two bits of the control byte become the format. For example, byte 9 = 80h gives 80h
    // >> 6 = 2, the full TOC, and 40h gives 1, session information; 00h leaves the plain TOC.
    return static_cast<uint8_t>(context.ByteAt(0, 9) >> 6);
}

// The 8-byte descriptors of the TOC and session forms.
void DecodeTocDescriptors(CLSDatabase& context, CLSFieldWndArray& fields, const FieldTableEntry* layout) {
    // The length counts the bytes after the two length bytes: two more header bytes, then the
    // descriptors. For example, 12h (18) gives (18 - 2) / 8 = 2 descriptors, at data offsets 4 and
    // 12.
    const auto length = static_cast<int64_t>(context.ReadAt(1, 0, 2));
    // A length below 2 also lands here, since (0 - 2) % 8 is -2. The loop below then runs zero
    // times, because -2 / 8 truncates to 0.
    if ((length - 2) % 8 != 0) {
        if (CLSFieldWnd* field = FindField(fields, 0, 7))
            AttachError(*field, kTocLengthError);
    }
    // The MSF bit of CDB byte 1 says the drive returned addresses as minute/second/frame instead
    // of logical block addresses.
    const bool msf = (context.ByteAt(0, 1) & 0x02) != 0;
    // Successive descriptors alternate shades starting from Shade1, so neighbouring descriptors
    // stand apart on screen.
    int32_t shade = Shade1;
    for (int64_t i = 0; i < (length - 2) / 8; ++i) {
        const auto offset = static_cast<int32_t>(4 + 8 * i);
        // Stops at the first descriptor whose start offset is outside the returned data, so a
        // length larger than the transfer decodes only what arrived.
        if (!context.Holds(1, offset))
            break;
        DecodeFieldTable(context, fields, layout, 1, offset, shade);
        shade = NextShade(shade);
        // The CONTROL nibble sits at descriptor byte 1 bits 3..0; its decoded value is replaced by
        // the text from FormatControlNibble.
        if (CLSFieldWnd* field = FindField(fields, offset + 1, 3))
            field->m_strValue = FormatControlNibble(context.ByteAt(1, offset + 1) & 0x0F);
        // Without MSF the start address stays as the plain number the field table produced.
        if (!msf)
            continue;
        // Bytes 4..7 of the descriptor are read as one four-byte value and shown as an MSF
        // address.
        if (CLSFieldWnd* field = FindField(fields, offset + 4, 7))
            field->m_strValue =
                FormatMsfAddress(static_cast<uint32_t>(context.ReadAt(1, offset + 4, 4)), true);
    }
}

// The 11-byte descriptors of the full TOC and the PMA.
void DecodeQDescriptors(CLSDatabase& context, CLSFieldWndArray& fields, const FieldTableEntry* layout) {
    // Same length rule as the eight-byte form, with 11-byte descriptors. For example, 18h (24)
    // gives (24 - 2) / 11 = 2 descriptors at offsets 4 and 15.
    const auto length = static_cast<int64_t>(context.ReadAt(1, 0, 2));
    if (length < 2 || (length - 2) % 11 != 0) {
        // With reporting off, a malformed length does not stop decoding: the loop still runs
        // (length - 2) / 11 times, which is zero for any length below 13.
        if (ReportsErrors()) {
            // The error field is only added when there is data past the four-byte header for it to
            // cover.
            if (context.m_nDataLength > 4) {
                // A single field from byte 4 bit 7 to the last data byte marks the whole
                // descriptor area, and the descriptors are not decoded.
                AddField(fields, context, 1, kNonConformingLength, Hex, 4, 7, context.m_nDataLength - 1, 0,
                         Error);
            }
            return;
        }
    }
    int32_t shade = Shade1;
    for (int64_t i = 0; i < (length - 2) / 11; ++i) {
        const auto offset = static_cast<int32_t>(4 + 11 * i);
        // As with the TOC form, decoding ends at the first descriptor that starts outside the
        // returned data.
        if (!context.Holds(1, offset))
            break;
        DecodeFieldTable(context, fields, layout, 1, offset, shade);
        shade = NextShade(shade);
        if (CLSFieldWnd* field = FindField(fields, offset + 1, 3))
            field->m_strValue = FormatControlNibble(context.ByteAt(1, offset + 1) & 0x0F);
    }
}

void NameAtipMedia(CLSDatabase& context, CLSFieldWndArray& fields) {
    // Byte 6 bits 6 and 5 are the Disc Type and Disc Sub-Type fields of kAtip, decoded at data
    // offset 4. Without both fields, nothing is appended.
    CLSFieldWnd* type = FindField(fields, 6, 6);
    CLSFieldWnd* subType = FindField(fields, 6, 5);
    if (type == nullptr || subType == nullptr)
        return;
    // ATIP byte 0 bit 3 (the "(DDCD)" field) picks the DDCD names; the sub-type is only named for
    // plain CD-RW.
    const bool ddcd = (context.ByteAt(1, 4) & 0x08) != 0;
    // The Disc Type bit, byte 6 bit 6, set means rewritable media.
    const bool rewritable = (context.ByteAt(1, 6) & 0x40) != 0;
    if (ddcd) {
        type->m_strValue += rewritable ? " (DDCD-RW Media)" : " (DDCD-R Media)";
        return;
    }
    type->m_strValue += rewritable ? " (CD-RW Media)" : " (CD-R Media)";
    if (!rewritable)
        return;
    static constexpr const char* kSubTypes[] = {"Multi Speed", "High Speed", "Ultra Speed",
                                                "Ultra Speed Plus"};
    // The sub-type is byte 6 bits 5..3. For example, byte 6 = 48h gives rewritable and (48h >> 3)
    // & 7 = 1, so " (High Speed)" is appended. Values 4..7 add nothing.
    const unsigned sub = (context.ByteAt(1, 6) >> 3) & 0x07;
    if (sub < std::size(kSubTypes))
        subType->m_strValue += std::string(" (") + kSubTypes[sub] + ")";
}

void DecodeCdTextPacks(CLSDatabase& context, CLSFieldWndArray& fields) {
    const auto length = static_cast<int64_t>(context.ReadAt(1, 0, 2));
    // Packs are 18 bytes each after the two header bytes counted by the length. Any other length,
    // or one below 2, decodes no packs and attaches no error. For example, 26h (38) gives two
    // packs, at offsets 4 and 22.
    if (length < 2 || (length - 2) % 18 != 0)
        return;
    int32_t shade = Shade1;
    for (int64_t i = 0; i < (length - 2) / 18; ++i) {
        const auto offset = static_cast<int32_t>(4 + 18 * i);
        if (!context.Holds(1, offset))
            break;
        DecodeFieldTable(context, fields, kCdTextPack, 1, offset, shade);
        shade = NextShade(shade);
        // Byte 3 bit 7 is DBCC; when it is clear, the text field keeps its decoded HexAscii value.
        if ((context.ByteAt(1, offset + 3) & 0x80) == 0)
            continue;
        if (CLSFieldWnd* field = FindField(fields, offset + 4, 7))
            field->m_strValue = kDoubleByteText;
    }
}

void DecodeTocData(CLSDatabase& context, CLSFieldWndArray& fields) {
    // The legacy control-byte bits are honoured here too, so a CDB with Format 0 and byte 9 = 80h
    // decodes its data as a full TOC.
    const uint8_t format = RequestedTocFormat(context);
    // True when there is data past the four-byte header, which ATIP and CD-TEXT need before their
    // bodies are decoded.
    const bool beyondHeader = context.m_nDataLength > 4;
    switch (format) {
    case kTocFormatToc:
    case kTocFormatSession:
        // The header table follows the format; the TOC and session forms differ only in the names
        // of bytes 2-3 and in the descriptor table passed below.
        DecodeFieldTable(context, fields, format == kTocFormatToc ? kTocHeader : kSessionHeader, 1);
        // The descriptor decoders read the length at bytes 0-1 and check each descriptor's start
        // themselves, so only a minimal length is required here.
        if (context.m_nDataLength > 3)
            DecodeTocDescriptors(context, fields,
                                 format == kTocFormatToc ? kTrackDescriptor : kSessionDescriptor);
        break;
    case kTocFormatFullToc:
    case kTocFormatPma:
        // The full TOC reuses the session header, since its bytes 2-3 hold first and last complete
        // session numbers.
        DecodeFieldTable(context, fields, format == kTocFormatFullToc ? kSessionHeader : kPmaHeader, 1);
        if (context.m_nDataLength > 3)
            DecodeQDescriptors(context, fields,
                               format == kTocFormatFullToc ? kFullTocDescriptor : kPmaDescriptor);
        break;
    case kTocFormatAtip:
        DecodeFieldTable(context, fields, kAtipHeader, 1);
        if (beyondHeader) {
            // The ATIP body starts right after the header, at data offset 4; NameAtipMedia must
            // run after it, because it edits fields this call creates.
            DecodeFieldTable(context, fields, kAtip, 1, 4, Shade1);
            NameAtipMedia(context, fields);
        }
        break;
    case kTocFormatCdText:
        DecodeFieldTable(context, fields, kCdTextHeader, 1);
        if (beyondHeader)
            DecodeCdTextPacks(context, fields);
        break;
    // Format codes 6..15 decode no data fields at all.
    default:
        break;
    }
}

// --- GET EVENT STATUS NOTIFICATION ---------------------------------------------------------------

constexpr const char* kEventClassNames[] = {
    "Operational Change Request/Notification",
    "Power Management",
    "External Request",
    "Media",
    "Multiple Initiators",
    "Device Busy",
};

// Keyed by the three-bit Notification Class in data byte 2; classes 0 and 7 have names but no
// descriptor table.
constexpr ValueName kNotificationClassNames[] = {
    {0x0, "No requested Event Classes are supported"},
    {0x1, "Operational Change Request/Notification"},
    {0x2, "Power Management"},
    {0x3, "External Request"},
    {0x4, "Media"},
    {0x5, "Multiple Initiators"},
    {0x6, "Device Busy"},
    {0x7, "Reserved"},
    kValueNameEnd,
};

constexpr ValueName kOperationalEventNames[] = {
    {0x0, "No Change"},
    {0x1, "Operational Change Request"},
    {0x2, "Logical Unit has changed operational state"},
    kValueNameEnd,
};

constexpr ValueName kOperationalStatusNames[] = {
    {0x0, "Logical Unit is ready for operation"},
    {0x1, "Temporarily busy"},
    {0x2, "Busy/Reserved"},
    kValueNameEnd,
};

constexpr ValueName kOperationReportNames[] = {
    {0x0, "No Change"},        {0x1, "Change"},         {0x2, "Add Change"}, {0x3, "Reset"},
    {0x4, "Firmware Changed"}, {0x5, "Inquiry Change"}, kValueNameEnd,
};

constexpr ValueName kPowerEventNames[] = {
    {0x0, "No Change"},
    {0x1, "Power State Change Successful"},
    {0x2, "Power State Change Failure"},
    kValueNameEnd,
};

constexpr ValueName kPowerStatusNames[] = {
    {0x1, "Active"}, {0x2, "Idle"}, {0x3, "Standby"}, {0x4, "Sleep"}, {0x5, "ZPready"}, kValueNameEnd,
};

constexpr ValueName kExternalEventNames[] = {
    {0x0, "No Change"},    {0x1, "Drive Key Down"},
    {0x2, "Drive Key Up"}, {0x3, "External Request Notification"},
    kValueNameEnd,
};

constexpr ValueName kExternalStatusNames[] = {{0x0, "Ready"}, {0x1, "Other Prevent"}, kValueNameEnd};

// Keyed by the two-byte External Request value at descriptor bytes 2-3, hence the three-digit
// keys.
constexpr ValueName kExternalRequestNames[] = {
    {0x000, "No Request"},   {0x001, "Overrun"}, {0x101, "Play"}, {0x102, "Rewind/Back"},
    {0x103, "Fast Forward"}, {0x104, "Pause"},   {0x106, "Stop"}, kValueNameEnd,
};

constexpr ValueName kMediaEventNames[] = {
    {0x0, "No Change"},
    {0x1, "Eject Requested"},
    {0x2, "New Media"},
    {0x3, "Media Removal"},
    {0x4, "Media Changed"},
    {0x5, "Background Format Completed"},
    {0x6, "Background Format Restarted"},
    kValueNameEnd,
};

constexpr ValueName kBusyEventNames[] = {
    {0x0, "No Chg - No Command has timed out"},
    {0x1, "Busy Event - A time-out has occurred"},
    kValueNameEnd,
};

constexpr ValueName kBusyStatusNames[] = {
    {0x0, "No Event - Ready to accept any command"},
    {0x1, "Power - In process of waking up from a low power state"},
    {0x2, "Immediate - In process of completing an earlier command"},
    {0x3, "Deferred - In process of completing a deferred operation, such as write"},
    kValueNameEnd,
};

// Notification Class Request is a bitmap of classes; DecodeGetEventStatus replaces its shown value
// with the EventClassList text.
constexpr FieldTableEntry kGetEventStatusCdb[] = {
    {1, 0, 1, 0, "Immed", Binary, nullptr},
    {4, 7, 4, 0, "Notification Class Request", HexDecimal, nullptr},
    {7, 7, 8, 0, "Allocation Length", HexDecimal, nullptr},
    kFieldTableEnd,
};

// NEA is byte 2 bit 7 and the class is byte 2 bits 2..0, the same masks DecodeEventStatusData
// applies with 0x80 and 0x07.
constexpr FieldTableEntry kEventHeader[] = {
    {0, 7, 1, 0, "Event Data Length", HexDecimal, nullptr},
    {2, 7, 2, 7, "No Event Available (NEA)", Binary, nullptr},
    {2, 2, 2, 0, "Notification Class", Enumerated, kNotificationClassNames},
    kFieldTableEnd,
};

// Every event descriptor table is four bytes, 0..3, and is decoded at data offset 4, after the
// four-byte header.
constexpr FieldTableEntry kOperationalEvent[] = {
    {0, 7, 0, 4, "Reserved", Hex, nullptr},
    {0, 3, 0, 0, "Operational Event", Enumerated, kOperationalEventNames},
    {1, 7, 1, 7, "Persistent Prevented", Binary, nullptr},
    {1, 6, 1, 4, "Reserved", Hex, nullptr},
    {1, 3, 1, 0, "Operational Status", Enumerated, kOperationalStatusNames},
    {2, 7, 3, 0, "Operation Request/Report", Enumerated, kOperationReportNames},
    kFieldTableEnd,
};

constexpr FieldTableEntry kPowerEvent[] = {
    {0, 7, 0, 4, "Reserved", Hex, nullptr},
    {0, 3, 0, 0, "Power Event", Enumerated, kPowerEventNames},
    {1, 7, 1, 0, "Power Status", Enumerated, kPowerStatusNames},
    {2, 7, 3, 0, "Reserved", Hex, nullptr},
    kFieldTableEnd,
};

constexpr FieldTableEntry kExternalRequestEvent[] = {
    {0, 7, 0, 4, "Reserved", Hex, nullptr},
    {0, 3, 0, 0, "External Request Event", Enumerated, kExternalEventNames},
    {1, 7, 1, 7, "Persistent Prevented", Binary, nullptr},
    {1, 6, 1, 4, "Reserved", Hex, nullptr},
    {1, 3, 1, 0, "External Request Status", Enumerated, kExternalStatusNames},
    {2, 7, 3, 0, "External Request", Enumerated, kExternalRequestNames},
    kFieldTableEnd,
};

constexpr FieldTableEntry kMediaEvent[] = {
    {0, 7, 0, 4, "Reserved", Hex, nullptr},
    {0, 3, 0, 0, "Media Event", Enumerated, kMediaEventNames},
    {1, 7, 1, 2, "Reserved", Hex, nullptr},
    {1, 1, 1, 1, "Media Present", Binary, nullptr},
    {1, 0, 1, 0, "Door or Tray Open", Binary, nullptr},
    {2, 7, 2, 0, "Start Slot", HexDecimal, nullptr},
    {3, 7, 3, 0, "End Slot", HexDecimal, nullptr},
    kFieldTableEnd,
};

constexpr FieldTableEntry kMultipleInitiatorEvent[] = {
    {0, 7, 0, 4, "Reserved", Hex, nullptr},
    {0, 3, 0, 0, "Multiple Initiator Event", Hex, nullptr},
    {1, 7, 1, 7, "Persistent Prevented", Binary, nullptr},
    {1, 6, 1, 4, "Reserved", Hex, nullptr},
    {1, 3, 1, 0, "Multiple Initiator Status", Hex, nullptr},
    {2, 7, 3, 0, "Multiple Initiator Priority", Hex, nullptr},
    kFieldTableEnd,
};

// Time is descriptor bytes 2-3, data bytes 6-7; its value is later rewritten in tenths of a
// second.
constexpr FieldTableEntry kDeviceBusyEvent[] = {
    {0, 7, 0, 4, "Reserved", Hex, nullptr},
    {0, 3, 0, 0, "Device Busy Event", Enumerated, kBusyEventNames},
    {1, 7, 1, 0, "Device Busy Status", Enumerated, kBusyStatusNames},
    {2, 7, 3, 0, "Time", Hex, nullptr},
    kFieldTableEnd,
};

// Indexed by Notification Class; classes 0 and 7 carry no event descriptor.
constexpr const FieldTableEntry* kEventDescriptors[] = {
    nullptr,     kOperationalEvent,       kPowerEvent,      kExternalRequestEvent,
    kMediaEvent, kMultipleInitiatorEvent, kDeviceBusyEvent, nullptr,
};

// The event descriptor is four bytes after the header, and the length counts the two header
// bytes after itself.
constexpr uint32_t kEventDataLength = 6;
// The length field is two bytes wide, but a value above this is flagged as invalid.
constexpr uint32_t kLargestEventDataLength = 255;

// Builds the class names from a bitmap in which bits 1..6 map to kEventClassNames[bit - 1]; bits 0
// and 7 are ignored. For example, 14h (bits 2 and 4) gives "Power Management + Media".
std::string EventClassList(uint8_t bits) {
    std::string text;
    for (unsigned bit = 1; bit <= 6; ++bit) {
        if ((bits & (1u << bit)) == 0)
            continue;
        if (!text.empty())
            text += " + ";
        text += kEventClassNames[bit - 1];
    }
    // When none of bits 1..6 is set, the byte is shown as hex instead of an empty string.
    return text.empty() ? HexText(bits, 2) : text;
}

void DecodeEventStatusData(CLSDatabase& context, CLSFieldWndArray& fields) {
    // The header is decoded first, so the later FindField(fields, 0, 7) lookup finds its length
    // field.
    DecodeFieldTable(context, fields, kEventHeader, 1);
    const auto length = static_cast<uint32_t>(context.ReadAt(1, 0, 2));
    // A length below 2 cannot even cover header bytes 2-3; this is only judged once both length
    // bytes arrived.
    bool lengthInvalid = context.m_nDataLength > 1 && length < 2;
    // Byte 3, the supported-class bitmap, is needed before anything past the first three bytes is
    // decoded.
    if (context.m_nDataLength >= 4) {
        const uint8_t supported = context.ByteAt(1, 3);
        // The bitmap is added as its own field at byte 3, its text replaced by the class list; an
        // all-zero bitmap is flagged as an invalid returned value.
        if (CLSFieldWnd* field = AddField(fields, context, 1, "Supported Event Classes", Hex, 3, 7, 3, 0)) {
            field->m_strValue = EventClassList(supported);
            if (supported == 0)
                AttachError(*field, StringPrintf(kInvalidReturned, field->m_strName.c_str()));
        }
        // With NEA set the drive supports none of the classes asked for and returns the header alone.
        const uint8_t notificationClass = context.ByteAt(1, 2) & 0x07;
        const bool noEvent = (context.ByteAt(1, 2) & 0x80) != 0;
        // Classes 0 and 7 map to nullptr in kEventDescriptors, so they decode no descriptor
        // either.
        const FieldTableEntry* descriptor = noEvent ? nullptr : kEventDescriptors[notificationClass];
        if (descriptor != nullptr) {
            DecodeFieldTable(context, fields, descriptor, 1, 4, Shade1);
            // With a descriptor present the length must be exactly kEventDataLength; any other
            // value marks the length field as invalid.
            if (length != kEventDataLength)
                lengthInvalid = true;
            // The time needs both data bytes 6 and 7. For example, 0032h (50) is shown as "5.0
            // seconds".
            if (descriptor == kDeviceBusyEvent && context.m_nDataLength >= 8) {
                if (CLSFieldWnd* field = FindField(fields, 6, 7))
                    field->m_strValue = StringPrintf("%.1f seconds", context.ReadAt(1, 6, 2) * 0.1);
            }
        }
        // Checked whether or not a descriptor was decoded.
        if (length > kLargestEventDataLength)
            lengthInvalid = true;
    }
    // Every invalid-length case above ends in one error on the Event Data Length field, at byte 0
    // bit 7.
    if (!lengthInvalid)
        return;
    if (CLSFieldWnd* field = FindField(fields, 0, 7))
        AttachError(*field, StringPrintf(kInvalidReturned, field->m_strName.c_str()));
}

// --- READ DISC INFORMATION -----------------------------------------------------------------------

constexpr ValueName kDiscDataTypeNames[] = {
    {0x0, "Standard Disc Information"},
    {0x1, "Track Resources Information"},
    {0x2, "POW Resources Information"},
    kValueNameEnd,
};

// Keyed by the two-bit field at data byte 2 bits 3..2.
constexpr ValueName kLastSessionStateNames[] = {
    {0x0, "Empty Session"},
    {0x1, "Incomplete Session"},
    {0x2, "Reserved / Damaged Session (Only for DVD-R/-RW media)"},
    {0x3, "Complete Session (only possible when Disc Status is Complete)"},
    kValueNameEnd,
};

constexpr ValueName kDiscStatusNames[] = {
    {0x0, "Empty Disc"},    {0x1, "Incomplete Disc (Appendable)"},
    {0x2, "Complete Disc"}, {0x3, "Others (non-write protected Random Writable media"},
    kValueNameEnd,
};

constexpr ValueName kBackgroundFormatNames[] = {
    {0x0, "Background format is not in progress"},
    {0x1, "Background format was started but is not currently running and is not complete"},
    {0x2, "A background format is in progress"},
    {0x3, "Formatting has completed."},
    kValueNameEnd,
};

// Keyed by the whole of data byte 8.
constexpr ValueName kDiscTypeNames[] = {
    {0x00, "CD-DA or CD-ROM Disc"},
    {0x10, "CD-I Disc"},
    {0x20, "CD-ROM XA Disc or DDCD"},
    {0xFF, "Undefined"},
    kValueNameEnd,
};

constexpr ValueName kDiscApplicationNames[] = {
    {0x00, "General purpose disc for use in general purpose drives"},
    {0x40, "Consumer purpose disc for use in consumer purpose drives"},
    kValueNameEnd,
};

// Data Type is CDB byte 1 bits 2..0, the value DecodeDiscInformationData compares with the
// returned type.
constexpr FieldTableEntry kReadDiscInformationCdb[] = {
    {1, 2, 1, 0, "Data Type", Enumerated, kDiscDataTypeNames},
    {7, 7, 8, 0, "Allocation Length", HexDecimal, nullptr},
    kFieldTableEnd,
};

// Decoded apart from the body tables, so both the standard and track-resources forms share one
// length field.
constexpr FieldTableEntry kDiscInformationLength[] = {
    {0, 7, 1, 0, "Disc Information Length", HexDecimal, nullptr},
    kFieldTableEnd,
};

// Offsets are absolute within the returned data and end at byte 33, the OPC entry count; the OPC
// table follows at kOpcTableOffset. The returned Data Type is byte 2 bits 7..5.
constexpr FieldTableEntry kStandardDiscInformation[] = {
    {2, 7, 2, 5, "Disc Information Data Type", Enumerated, kDiscDataTypeNames},
    {2, 4, 2, 4, "Erasable", Binary, nullptr},
    {2, 3, 2, 2, "State of Last Session", Enumerated, kLastSessionStateNames},
    {2, 1, 2, 0, "Disc Status", Enumerated, kDiscStatusNames},
    {3, 7, 3, 0, "Number of First Track on Disc", HexDecimal, nullptr},
    {4, 7, 4, 0, "Number of Sessions (LSB)", Hex, nullptr},
    {5, 7, 5, 0, "First Track Number in Last Session (LSB)", Hex, nullptr},
    {6, 7, 6, 0, "Last Track Number in Last Session (LSB)", Hex, nullptr},
    {7, 7, 7, 7, "DID_V", Binary, nullptr},
    {7, 6, 7, 6, "DBC_V", Binary, nullptr},
    {7, 5, 7, 5, "URU", Binary, nullptr},
    {7, 4, 7, 4, "DAC_V", Binary, nullptr},
    {7, 3, 7, 3, "Reserved", Binary, nullptr},
    {7, 2, 7, 2, "DBit", Binary, nullptr},
    {7, 1, 7, 0, "BG Format Status", Enumerated, kBackgroundFormatNames},
    {8, 7, 8, 0, "Disc Type", Enumerated, kDiscTypeNames},
    {9, 7, 9, 0, "Number of Sessions (MSB)", Hex, nullptr},
    {10, 7, 10, 0, "First Track Number in Last Session (MSB)", Hex, nullptr},
    {11, 7, 11, 0, "Last Track Number in Last Session (MSB)", Hex, nullptr},
    {12, 7, 15, 0, "Disc Identification", Hex, nullptr},
    {16, 7, 19, 0, "Last Session Lead-in Start Time (HMSF)", Hex, nullptr},
    {20, 7, 23, 0, "Last Possible Start Time for Start of Lead-out (HMSF)", Hex, nullptr},
    {24, 7, 31, 0, "Disc Bar Code", Hex, nullptr},
    {32, 7, 32, 0, "Disc Application Code", Enumerated, kDiscApplicationNames},
    {33, 7, 33, 0, "Number of OPC Table Entries", HexDecimal, nullptr},
    kFieldTableEnd,
};

// The form returned when data byte 2 bits 7..5 hold 1.
constexpr FieldTableEntry kTrackResources[] = {
    {2, 7, 2, 5, "Disc Information Data Type", Enumerated, kDiscDataTypeNames},
    {2, 4, 2, 0, "Reserved", Hex, nullptr},
    {3, 7, 3, 0, "Reserved", Hex, nullptr},
    {4, 7, 5, 0, "Maximum number of tracks on the disc", HexDecimal, nullptr},
    {6, 7, 7, 0, "Number of the assigned tracks on the disc", HexDecimal, nullptr},
    {8, 7, 9, 0, "Maximum number of appendable tracks on the disc", HexDecimal, nullptr},
    {10, 7, 11, 0, "Current number of appendable tracks on the disc", HexDecimal, nullptr},
    kFieldTableEnd,
};

// Eight bytes per OPC entry: a two-byte speed and a six-byte value.
constexpr FieldTableEntry kOpcEntry[] = {
    {0, 7, 1, 0, "Speed", HexDecimal, nullptr},
    {2, 7, 7, 0, "OPC Value", Hex, nullptr},
    kFieldTableEnd,
};

// Attached to the returned Disc Information Data Type field at byte 2 bit 7 when it differs from
// the CDB's Data Type.
constexpr const char* kDataTypeMismatch = "ERROR:  Firmware bug detected.  The returned \"Disc Information "
                                          "Data Type\" does not match the requested\n"
                                          "\"Data Type\" as specified in the CDB.";

// First byte after the fixed standard disc information, whose last field is byte 33.
constexpr int32_t kOpcTableOffset = 34;

void DecodeStandardDiscInformation(CLSDatabase& context, CLSFieldWndArray& fields) {
    DecodeFieldTable(context, fields, kStandardDiscInformation, 1, 0, Shade1);
    // The HMSF fields at bytes 16-19 and 20-23 are shown as MSF addresses, but only when all four
    // bytes of each arrived.
    for (const int32_t start : {16, 20}) {
        if (!context.Holds(1, start + 3))
            continue;
        if (CLSFieldWnd* field = FindField(fields, start, 7))
            field->m_strValue = FormatMsfAddress(static_cast<uint32_t>(context.ReadAt(1, start, 4)), true);
    }
    // With 34 bytes or fewer there is no room for any OPC entry.
    if (context.m_nDataLength <= kOpcTableOffset)
        return;
    // The count is one byte, so at most 255 entries are attempted.
    const uint8_t entries = context.ByteAt(1, 33);
    // Entries alternate shades starting from Shade2.
    int32_t shade = Shade2;
    for (int32_t i = 0; i < entries; ++i) {
        const int32_t offset = kOpcTableOffset + 8 * i;
        // Stops at the first entry whose last byte falls outside the data. For example, with 50
        // bytes and a count of 3, entries at 34 and 42 are decoded, and the one at 50 is not.
        if (offset + 7 >= context.m_nDataLength)
            break;
        DecodeFieldTable(context, fields, kOpcEntry, 1, offset, shade);
        shade = NextShade(shade);
    }
}

void DecodeDiscInformationData(CLSDatabase& context, CLSFieldWndArray& fields) {
    // The requested type is CDB byte 1 bits 2..0.
    const uint8_t requested = context.ByteAt(0, 1) & 0x07;
    // The returned type is data byte 2 bits 7..5. For example, byte 2 = 20h gives 1, track
    // resources. When the data is too short to hold byte 2, the requested type is assumed, so no
    // mismatch is reported.
    const uint8_t returned =
        context.m_nDataLength > 2 ? static_cast<uint8_t>(context.ByteAt(1, 2) >> 5) : requested;
    // Returned types other than 0 and 1 decode no fields, but the mismatch and zero-length checks
    // below still run.
    if (returned == 0) {
        DecodeFieldTable(context, fields, kDiscInformationLength, 1);
        DecodeStandardDiscInformation(context, fields);
    } else if (returned == 1) {
        DecodeFieldTable(context, fields, kDiscInformationLength, 1);
        DecodeFieldTable(context, fields, kTrackResources, 1, 0, Shade1);
    }
    // The error goes on the field at byte 2 bit 7; if no body table was decoded, FindField finds
    // no field and nothing is attached.
    if (requested != returned) {
        if (CLSFieldWnd* field = FindField(fields, 2, 7))
            AttachError(*field, kDataTypeMismatch);
    }
    // A zero length field is flagged once both of its bytes are present.
    if (context.m_nDataLength > 1 && context.ReadAt(1, 0, 2) == 0) {
        if (CLSFieldWnd* field = FindField(fields, 0, 7))
            AttachError(*field, StringPrintf(kInvalidReturned, field->m_strName.c_str()));
    }
}

// --- READ TRACK INFORMATION ----------------------------------------------------------------------

constexpr ValueName kDataModeNames[] = {
    {0x1, "Mode 1 (ISO/IEC 10149)"},
    {0x2, "Mode 2 (ISO/IEC 10149 or CD-ROM XA) / DDCD"},
    {0xF, "Data Block Type unknown (no track descriptor block)"},
    kValueNameEnd,
};

// Address/Number Type is CDB byte 1 bits 1..0, the value NameTrackAddress switches on; the address
// or number spans bytes 2..5.
constexpr FieldTableEntry kReadTrackInformationCdb[] = {
    {1, 2, 1, 2, "Open", Binary, nullptr},
    {1, 1, 1, 0, "Address/Number Type", Binary, nullptr},
    {2, 7, 5, 0, "Logical Block Address/Track/Session Number", HexDecimal, nullptr},
    {7, 7, 8, 0, "Allocation Length", HexDecimal, nullptr},
    kFieldTableEnd,
};

// Offsets are absolute within the returned data. Blank is byte 6 bit 6, NWA_V is byte 7 bit 0, and
// the two addresses compared in DecodeTrackInformationData are bytes 8-11 and 12-15.
constexpr FieldTableEntry kTrackInformation[] = {
    {0, 7, 1, 0, "Data Length", HexDecimal, nullptr},
    {2, 7, 2, 0, "Track Number (Least Significant Byte)", HexDecimal, nullptr},
    {3, 7, 3, 0, "Session Number  (Least Significant Byte)", HexDecimal, nullptr},
    {5, 7, 5, 6, "LJRS", Binary, nullptr},
    {5, 5, 5, 5, "Damage", Binary, nullptr},
    {5, 4, 5, 4, "Copy", Binary, nullptr},
    {5, 3, 5, 0, "Track Mode", Binary, nullptr},
    {6, 7, 6, 7, "RT", Binary, nullptr},
    {6, 6, 6, 6, "Blank", Binary, nullptr},
    {6, 5, 6, 5, "Packet/Inc", Binary, nullptr},
    {6, 4, 6, 4, "FP", Binary, nullptr},
    {6, 3, 6, 0, "Data Mode", Enumerated, kDataModeNames},
    {7, 1, 7, 1, "LRA_V", Binary, nullptr},
    {7, 0, 7, 0, "NWA_V", Binary, nullptr},
    {8, 7, 11, 0, "Track Start Address", HexDecimal, nullptr},
    {12, 7, 15, 0, "Next Writable Address", HexDecimal, nullptr},
    {16, 7, 19, 0, "Free Blocks", HexDecimal, nullptr},
    {20, 7, 23, 0, "Fixed Packet Size / Blocking Factor", HexDecimal, nullptr},
    {24, 7, 27, 0, "Logical Track Size", HexDecimal, nullptr},
    {28, 7, 31, 0, "Last Recorded Address", HexDecimal, nullptr},
    {32, 7, 32, 0, "Track Number (Most Significant Byte)", HexDecimal, nullptr},
    {33, 7, 33, 0, "Session Number (Most Significant Byte)", HexDecimal, nullptr},
    {34, 7, 34, 0, "Reserved", Hex, nullptr},
    {35, 7, 35, 0, "Reserved", Hex, nullptr},
    {36, 7, 39, 0, "Read Compatibility LBA", Hex, nullptr},
    {40, 7, 43, 0, "Next Layer Jump Address", Hex, nullptr},
    {44, 7, 47, 0, "Last Layer Jump Address", Hex, nullptr},
    kFieldTableEnd,
};

// Attached to the Blank, NWA_V and Next Writable Address fields together when the check in
// DecodeTrackInformationData fails.
constexpr const char* kBlankTrackAddressError =
    "ERROR:  Firmware bug detected.  The Track Information Block is returning a \"Blank\" bit of 1 and an\n"
    "\"NWA_V\" bit of 1 with the \"Next Writable Address\" value greater than the \"Track Start Address\" "
    "value.\n"
    "This is invalid return data.";

// The address field of the CDB says what it holds by the Address/Number Type beside it.
void NameTrackAddress(const CLSDatabase& context, CLSFieldWndArray& fields) {
    // The field covering CDB bytes 2..5; without it, there is nothing to rename.
    CLSFieldWnd* field = FindField(fields, 2, 7);
    if (field == nullptr)
        return;
    switch (context.ByteAt(0, 1) & 0x03) {
    case 0:
        field->m_strName = "Logical Block Address";
        break;
    // Track numbers 0 and 255 keep the generic field name and get descriptive text as their value;
    // any other number renames the field.
    case 1: {
        // Reading the four-byte number needs the CDB to run at least to byte 9; a shorter CDB
        // keeps the generic name and value.
        if (context.m_nCdbLength <= 9)
            break;
        const auto number = static_cast<uint32_t>(context.ReadAt(0, 2, 4));
        if (number == 0)
            field->m_strValue = "Read in the Lead-in area of the disc";
        else if (number == 255)
            field->m_strValue = "Read in the invisible or incomplete track";
        else
            field->m_strName = "Track Number";
        break;
    }
    case 2:
        field->m_strName = "Session Number";
        break;
    // Type 3 keeps the generic name from kReadTrackInformationCdb.
    default:
        break;
    }
}

void DecodeTrackInformationData(CLSDatabase& context, CLSFieldWndArray& fields) {
    // The whole table is decoded at once; entries beyond the returned data are left to
    // DecodeFieldTable.
    DecodeFieldTable(context, fields, kTrackInformation, 1);
    if (context.m_nDataLength > 4) {
        // The Track Mode nibble, byte 5 bits 3..0, is shown through FormatControlNibble like the
        // TOC CONTROL nibble.
        if (CLSFieldWnd* field = FindField(fields, 5, 3))
            field->m_strValue = FormatControlNibble(context.ByteAt(1, 5) & 0x0F);
    }
    // The address check needs bytes 8..15, so data of 15 bytes or fewer ends here.
    if (context.m_nDataLength <= 15)
        return;
    const bool blank = (context.ByteAt(1, 6) & 0x40) != 0;
    // NWA_V says the Next Writable Address at bytes 12-15 is valid; without it the comparison
    // means nothing.
    const bool nextWritableValid = (context.ByteAt(1, 7) & 0x01) != 0;
    // A blank track has nothing written, so its next writable address is its start.
    if (blank && nextWritableValid && context.ReadAt(1, 8, 4) < context.ReadAt(1, 12, 4)) {
        // The same error text is attached to each of the three fields involved, Blank, NWA_V and
        // Next Writable Address, so it shows beside each.
        for (const auto& [byte, bit] : {std::pair{6, 6}, std::pair{7, 0}, std::pair{12, 7}}) {
            if (CLSFieldWnd* field = FindField(fields, byte, bit))
                AttachError(*field, kBlankTrackAddressError);
        }
    }
}

} // namespace

// An unlisted format code gives an empty string instead of a null pointer.
std::string TocFormatName(uint8_t format) {
    const char* name = FindValueName(kTocFormatNames, format);
    return name != nullptr ? name : "";
}

// isData 0 decodes the CDB; any other value decodes the returned data. The other public decoders
// below follow the same convention.
void DecodeReadTocPmaAtip(CLSDatabase& context, CLSFieldWndArray& fields, int isData) {
    if (isData == 0) {
        DecodeCdb(context, fields, kReadTocCdb);
        // Either of the control byte's top two bits gives a value of 40h or more, the bits
        // RequestedTocFormat may use as the format. This only warns; the data is still decoded
        // through them.
        if (context.m_nCdbLength > 9 && context.ByteAt(0, 9) >= 0x40) {
            if (CLSFieldWnd* field = FindField(fields, 9, 7))
                AttachWarning(*field, kLegacyTocBitsWarning);
        }
        return;
    }
    if (HasData(context))
        DecodeTocData(context, fields);
}

void DecodeGetEventStatus(CLSDatabase& context, CLSFieldWndArray& fields, int isData) {
    if (isData == 0) {
        DecodeCdb(context, fields, kGetEventStatusCdb);
        // The bitmap at CDB byte 4 is shown as class names, using the same list as the returned
        // Supported Event Classes.
        if (CLSFieldWnd* field = FindField(fields, 4, 7))
            field->m_strValue = EventClassList(context.ByteAt(0, 4));
        return;
    }
    if (HasData(context))
        DecodeEventStatusData(context, fields);
}

void DecodeReadDiscInformation(CLSDatabase& context, CLSFieldWndArray& fields, int isData) {
    if (isData == 0) {
        DecodeCdb(context, fields, kReadDiscInformationCdb);
        return;
    }
    // Disc information data is decoded only when the CDB is longer than nine bytes;
    // DecodeDiscInformationData then reads the requested Data Type from CDB byte 1.
    if (HasData(context) && context.m_nCdbLength > 9)
        DecodeDiscInformationData(context, fields);
}

void DecodeReadTrackInformation(CLSDatabase& context, CLSFieldWndArray& fields, int isData) {
    if (isData == 0) {
        DecodeCdb(context, fields, kReadTrackInformationCdb);
        // Runs after DecodeCdb, since it renames or relabels the address field that call creates.
        NameTrackAddress(context, fields);
        return;
    }
    if (HasData(context))
        DecodeTrackInformationData(context, fields);
}

} // namespace DatabaseEngine
