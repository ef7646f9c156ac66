// Mode pages of tape drives: the SSC-4 pages through the mode page registry, the vendor pages
// of HP Ultrium drives, and raw chunks for every other page.
#include "types/StreamModePages.h"

#include "common/ModeParameters.h"
#include "disklens/FieldOps.h"
#include "disklens/FieldTable.h"
#include "disklens/Format.h"
#include "disklens/Plugins.h"

#include <chrono>

namespace DatabaseEngine {

namespace {

constexpr ValueName kCompressionAlgorithmNames[] = {
    {0x00, "Uncompressed data"},
    {0x01, "Default algorithm"},
    {0x03, "IBM ALDC data compression algorithm with 512 byte buffer"},
    {0x04, "IBM ALDC data compression algorithm with 1024 byte buffer"},
    {0x05, "IBM ALDC data compression algorithm with 2048 byte buffer"},
    {0x10, "IBM IDRC data compaction algorithm"},
    {0x20, "DCLZ data compression algorithm"},
    {0xFF, "Unregistered algorithm"},
    kValueNameEnd,
};

constexpr ValueName kEodDefinedNames[] = {
    {0x0, "Logical unit's default EOD definition"},
    {0x1, "Format-defined erased area of medium"},
    {0x2, "As specified in the SOCF field"},
    {0x3, "EOD recognition and generation is not supported"},
    kValueNameEnd,
};

constexpr ValueName kShortEraseModeNames[] = {
    {0x0, "Erase operation as specified in SSC-2"},
    {0x1, "Erase operation has no effect on medium"},
    {0x2, "Device records an EOD at specified location on medium"},
    kValueNameEnd,
};

constexpr ValueName kMediumFormatRecognitionNames[] = {
    {0x0, "Incapable of format or partition recognition"},
    {0x1, "Capable of format recognition"},
    {0x2, "Capable of partition recognition"},
    {0x3, "Capable of format and partition recognition"},
    kValueNameEnd,
};

// HP Ultrium vendor pages.
constexpr FieldTableEntry kHpSerialNumberPage[] = {
    {2, 7, 2, 2, "Reserved", Hex, nullptr},
    {2, 1, 2, 0, "MSN", Binary, nullptr},
    {3, 7, 5, 0, "Reserved", Hex, nullptr},
    {6, 7, 15, 0, "Serial Number", Ascii, nullptr},
    kFieldTableEnd,
};

constexpr FieldTableEntry kHpDeviceTimePage[] = {
    {2, 7, 2, 3, "Reserved", Hex, nullptr},
    {2, 2, 2, 2, "LT", Binary, nullptr},
    {2, 1, 2, 1, "WT", Binary, nullptr},
    {2, 0, 2, 0, "PT", Binary, nullptr},
    {3, 7, 3, 0, "Reserved", Hex, nullptr},
    {4, 7, 4, 0, "Timebase Identifier", Hex, nullptr},
    {5, 7, 5, 0, "Timebase Field Length", Hex, nullptr},
    {6, 7, 7, 0, "Current Power-on Count", HexDecimal, nullptr},
    {8, 7, 11, 0, "Power-on Time", Hex, nullptr},
    {12, 7, 12, 0, "Timebase Identifier", Hex, nullptr},
    {13, 7, 13, 0, "Timebase Field Length", Hex, nullptr},
    {14, 7, 14, 2, "Reserved", Hex, nullptr},
    {14, 1, 14, 1, "UTC", Binary, nullptr},
    {14, 0, 14, 0, "NTP", Binary, nullptr},
    {15, 7, 15, 0, "Reserved", Hex, nullptr},
    {16, 7, 19, 0, "World Time", Hex, nullptr},
    {20, 7, 20, 0, "Timebase Identifier", Hex, nullptr},
    {21, 7, 21, 0, "Timebase Field Length", Hex, nullptr},
    {22, 7, 22, 0, "Reserved", Hex, nullptr},
    {23, 7, 23, 0, "Library Time (hrs)", Hex, nullptr},
    {24, 7, 24, 0, "Library Time (mins)", Hex, nullptr},
    {25, 7, 25, 0, "Library Time (secs)", Hex, nullptr},
    {26, 7, 27, 0, "Reserved", Hex, nullptr},
    {28, 7, 28, 0, "Timebase Identifier", Hex, nullptr},
    {29, 7, 29, 0, "Timebase Field Length", Hex, nullptr},
    {30, 7, 31, 0, "Reserved", Hex, nullptr},
    {32, 7, 35, 0, "Cumulative Power-on Time", Hex, nullptr},
    kFieldTableEnd,
};

constexpr FieldTableEntry kHpResetBehaviorPage[] = {
    {2, 7, 2, 2, "Reserved", Hex, nullptr},
    {2, 1, 2, 0, "Reset Behavior", Binary, nullptr},
    {3, 7, 3, 0, "Reserved", Hex, nullptr},
    kFieldTableEnd,
};

// " (" + text + " )": the closing blank is part of the drive's time texts.
void AppendTimeText(CLSFieldWnd* field, const std::string& text) {
    if (field != nullptr)
        field->m_strValue += " (" + text + " )";
}

// Seconds since 1 January 1970 UTC, shown in UTC in one fixed form so that the text does not
// depend on the time zone or locale of the machine that decodes it.
std::string WorldTimeText(uint32_t seconds) {
    using namespace std::chrono;
    const sys_seconds time{std::chrono::seconds{seconds}};
    const sys_days day = floor<days>(time);
    const year_month_day date{day};
    const hh_mm_ss clock{time - day};
    return StringPrintf("%04d-%02u-%02u %02d:%02d:%02d UTC", static_cast<int>(date.year()),
                        static_cast<unsigned>(date.month()), static_cast<unsigned>(date.day()),
                        static_cast<int>(clock.hours().count()), static_cast<int>(clock.minutes().count()),
                        static_cast<int>(clock.seconds().count()));
}

// Device time page: the power-on times and the world time, once the page reaches its last timebase.
void DecodeHpDeviceTimeBody(ModePageDecode& page) {
    if (!page.Holds(page.offset + 27))
        return;
    const uint8_t flags = page.Byte(page.offset + 2);
    if ((flags & 0x01) != 0) { // PT
        for (const int32_t at : {8, 32}) {
            const auto seconds = static_cast<uint32_t>(page.view.ReadAt(1, page.offset + at, 4));
            AppendTimeText(FindField(page.fields, page.offset + at, 7), FormatDuration(seconds));
        }
    }
    if ((flags & 0x02) != 0) { // WT
        const auto seconds = static_cast<uint32_t>(page.view.ReadAt(1, page.offset + 16, 4));
        AppendTimeText(FindField(page.fields, page.offset + 16, 7), WorldTimeText(seconds));
    }
}

struct VendorModePage {
    uint8_t page;
    const FieldTableEntry* layout;
    ModePageBody body;
};

constexpr VendorModePage kHpUltriumModePages[] = {
    {0x3B, kHpSerialNumberPage, nullptr},
    {0x3C, kHpDeviceTimePage, DecodeHpDeviceTimeBody},
    {0x3D, kHpResetBehaviorPage, nullptr},
};

const VendorModePage* FindHpUltriumModePage(uint8_t page) {
    for (const VendorModePage& row : kHpUltriumModePages) {
        if (row.page == page)
            return &row;
    }
    return nullptr;
}

} // namespace

const FieldTableEntry kStreamErrorRecoveryPage[] = {
    {2, 7, 2, 6, "Reserved", Binary, nullptr},
    {2, 5, 2, 5, "Transfer Block (TB)", Binary, nullptr},
    {2, 4, 2, 4, "Reserved", Binary, nullptr},
    {2, 3, 2, 3, "Enable Early Recovery (EER)", Binary, nullptr},
    {2, 2, 2, 2, "Post Error (PER)", Binary, nullptr},
    {2, 1, 2, 1, "Disable Transfer on Error (DTE)", Binary, nullptr},
    {2, 0, 2, 0, "Disable Correction (DCR)", Binary, nullptr},
    {3, 7, 3, 0, "Read Retry Count", HexDecimal, nullptr},
    {4, 7, 7, 0, "Reserved", Hex, nullptr},
    {8, 7, 8, 0, "Write Retry Count", HexDecimal, nullptr},
    {9, 7, 11, 0, "Reserved", Hex, nullptr},
    kFieldTableEnd,
};

const FieldTableEntry kDataCompressionPage[] = {
    {2, 7, 2, 7, "Data Compression Enable (DCE)", Binary, nullptr},
    {2, 6, 2, 6, "Data Compression Capable (DCC)", Binary, nullptr},
    {2, 5, 2, 0, "Reserved", Hex, nullptr},
    {3, 7, 3, 7, "Data Decompression Enable (DDE)", Binary, nullptr},
    {3, 6, 3, 5, "Report Exception on Decompression (RED)", Binary, nullptr},
    {3, 4, 3, 0, "Reserved", Hex, nullptr},
    {4, 7, 7, 0, "Compression Algorithm", Enumerated, kCompressionAlgorithmNames},
    {8, 7, 11, 0, "Decompression Algorithm", Enumerated, kCompressionAlgorithmNames},
    {12, 7, 15, 0, "Reserved", Hex, nullptr},
    kFieldTableEnd,
};

const FieldTableEntry kDeviceConfigurationPage[] = {
    {2, 7, 2, 7, "Reserved", Binary, nullptr},
    {2, 6, 2, 6, "Change Active Partition (CAP)", Binary, nullptr},
    {2, 5, 2, 5, "Change Active Format (CAF)", Binary, nullptr},
    {2, 4, 2, 0, "Active Format", Hex, nullptr},
    {3, 7, 3, 0, "Active Partition", HexDecimal, nullptr},
    {4, 7, 4, 0, "Write Buffer Full Ratio", HexDecimal, nullptr},
    {5, 7, 5, 0, "Read Buffer Empty Ratio", HexDecimal, nullptr},
    {6, 7, 7, 0, "Write Delay Time", HexDecimal, nullptr},
    {8, 7, 8, 7, "OBR", Binary, nullptr},
    {8, 6, 8, 6, "LOIS", Binary, nullptr},
    {8, 5, 8, 5, "RSMK", Binary, nullptr},
    {8, 4, 8, 4, "AVC", Binary, nullptr},
    {8, 3, 8, 2, "SOCF", Binary, nullptr},
    {8, 1, 8, 1, "ROBO", Binary, nullptr},
    {8, 0, 8, 0, "REW", Binary, nullptr},
    {9, 7, 9, 0, "GAP Size", HexDecimal, nullptr},
    {10, 7, 10, 5, "EOD Defined", Enumerated, kEodDefinedNames},
    {10, 4, 10, 4, "EEG", Binary, nullptr},
    {10, 3, 10, 3, "SEW", Binary, nullptr},
    {10, 2, 10, 2, "SWP", Binary, nullptr},
    {10, 1, 10, 1, "BAML", Binary, nullptr},
    {10, 0, 10, 0, "BAM", Binary, nullptr},
    {11, 7, 13, 0, "Object Buffer Size at Early Warning", HexDecimal, nullptr},
    {14, 7, 14, 0, "Select Data Compression Algorithm", Hex, nullptr},
    {15, 7, 15, 6, "WTRE", Binary, nullptr},
    {15, 5, 15, 5, "OIR", Binary, nullptr},
    {15, 4, 15, 3, "Rewind on Reset", Binary, nullptr},
    {15, 2, 15, 2, "ASOCWP", Binary, nullptr},
    {15, 1, 15, 1, "PERSWP", Binary, nullptr},
    {15, 0, 15, 0, "PRMWP", Binary, nullptr},
    kFieldTableEnd,
};

const FieldTableEntry kDeviceConfigurationExtensionPage[] = {
    {4, 7, 4, 4, "Reserved", Hex, nullptr},
    {4, 3, 4, 3, "TARPF", Binary, nullptr},
    {4, 2, 4, 2, "TASER", Binary, nullptr},
    {4, 1, 4, 1, "TARPC", Binary, nullptr},
    {4, 0, 4, 0, "TAPLSD", Binary, nullptr},
    {5, 7, 5, 4, "Write Mode", Hex, nullptr},
    {5, 3, 5, 0, "Short Erase Mode", Enumerated, kShortEraseModeNames},
    {6, 7, 7, 0, "PEWS", Hex, nullptr},
    {8, 7, 8, 1, "Reserved", Hex, nullptr},
    {8, 0, 8, 0, "VCELBRE", Binary, nullptr},
    {9, 7, 11, 0, "Reserved", Hex, nullptr},
    {12, 7, 15, 0, "Reserved", Hex, nullptr},
    {16, 7, 19, 0, "Reserved", Hex, nullptr},
    {20, 7, 23, 0, "Reserved", Hex, nullptr},
    {24, 7, 27, 0, "Reserved", Hex, nullptr},
    {28, 7, 31, 0, "Reserved", Hex, nullptr},
    kFieldTableEnd,
};

const FieldTableEntry kMediumPartitionPage[] = {
    {2, 7, 2, 0, "Maximum Additional Partitions", HexDecimal, nullptr},
    {3, 7, 3, 0, "Additional Partitions Defined", HexDecimal, nullptr},
    {4, 7, 4, 7, "FDP", Binary, nullptr},
    {4, 6, 4, 6, "SDP", Binary, nullptr},
    {4, 5, 4, 5, "IDP", Binary, nullptr},
    {4, 4, 4, 3, "PSUM", Binary, nullptr},
    {4, 2, 4, 2, "POFM", Binary, nullptr},
    {4, 1, 4, 1, "CLEAR", Binary, nullptr},
    {4, 0, 4, 0, "ADDP", Binary, nullptr},
    {5, 7, 5, 0, "Medium Format Recognition", Enumerated, kMediumFormatRecognitionNames},
    {6, 7, 6, 4, "Reserved", Hex, nullptr},
    {6, 3, 6, 0, "Partition Units", HexDecimal, nullptr},
    {7, 7, 7, 0, "Reserved", Hex, nullptr},
    {8, 7, 9, 0, "Partition Size", HexDecimal, nullptr},
    kFieldTableEnd,
};

const FieldTableEntry kMediumConfigurationPage[] = {
    {2, 7, 2, 1, "Reserved", Hex, nullptr},
    {2, 0, 2, 0, "WORMM", Binary, nullptr},
    {3, 7, 3, 0, "Reserved", Hex, nullptr},
    {4, 7, 4, 0, "WORM Mode Label Restrictions", Hex, nullptr},
    {5, 7, 5, 0, "WORM Mode Filemark Restrictions", Hex, nullptr},
    {6, 7, 13, 0, "Reserved", Hex, nullptr},
    {14, 7, 21, 0, "Reserved", Hex, nullptr},
    {22, 7, 29, 0, "Reserved", Hex, nullptr},
    {30, 7, 31, 0, "Reserved", Hex, nullptr},
    kFieldTableEnd,
};

// The registry row of the page (page_0 format, or a listed subpage) gives the layout; HP Ultrium
// drives add their vendor pages; every other page is shown as raw chunks.
void CLSPluginType1::DecodeModePage(CLSFieldWndArray& fields, int isData, int32_t pageOffset,
                                    int32_t highlight) {
    DecodeModePageHeader(*this, fields, isData, pageOffset, highlight);
    if (isData != 1 || pageOffset == 0 || !Holds(1, pageOffset))
        return;
    ModePageDecode page(*this, fields, pageOffset, highlight);
    if (!page.hasLength || page.length == 0)
        return;
    const ModePageRow* row = FindModePageLayout(m_nDeviceType, page.page, page.subpageFormat, page.subpage);
    if (row != nullptr && row->decoder == kCommandDecoder) {
        if (row->layout != nullptr)
            page.AddLayout(row->layout);
        if (row->body != nullptr)
            row->body(page);
        return;
    }
    // HP numbers its vendor pages in the page_0 range whatever the SPF bit says.
    if (m_nDeviceType == 1 && IsHpUltriumTape()) {
        if (const VendorModePage* vendor = FindHpUltriumModePage(page.page)) {
            page.AddLayout(vendor->layout);
            if (vendor->body != nullptr)
                vendor->body(page);
            return;
        }
    }
    const int32_t first = pageOffset + page.headerLength;
    const int32_t last = pageOffset + page.headerLength + page.length - 1;
    AddRepeatedFields(fields, page.view, first, last, "Page Data", 4, highlight);
}

} // namespace DatabaseEngine
