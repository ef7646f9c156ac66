// LOG SENSE CDB, the log page header, and the two pages the viewer asks for: the supported log
// pages (00h) and the temperature page (0Dh).
#include "decode/LogPageFixture.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

using namespace DatabaseEngine;
using namespace DiskLensTest;
using Lines = std::vector<std::string>;
using ::testing::ElementsAre;
using ::testing::IsEmpty;

namespace {

constexpr const char* kOrderError =
    "ERROR:  Firmware bug detected.  The SUPPORTED PAGE LIST field shall contain a list of all log page "
    "codes\n"
    "implemented by the logical unit in ascending order beginning with page code 00h.";

TEST(LogSenseCdb, TemperatureRequestOfTheViewer) {
    Context context(HexBytes("4D 00 4D 00 00 00 00 10 00 00"));
    CLSFieldWndArray fields;
    DecodeLogPage(context, fields, 0);
    const Lines lines = NameValues(fields);
    EXPECT_EQ(lines[0], "Operation Code=4Dh");
    EXPECT_EQ(Lines(lines.begin() + 6, lines.end()),
              (Lines{"PPC=0b", "SP=0b", "PC=01h (Cumulative values)", "Page Code=0Dh (Temperature)",
                     "Sub-Page Code=00h", "Reserved=00h", "Parameter Pointer=0000h (0)",
                     "Allocation Length=1000h (4,096)"}));
    ASSERT_NE(FieldAt(fields, 9), nullptr);
    EXPECT_EQ(FieldAt(fields, 9)->m_strName, "Vendor Specific"); // CONTROL byte of a 10-byte CDB
}

TEST(LogSenseCdb, PageControlNamesAreThoseOfLogSense) {
    for (const auto& [byte2, text] :
         {std::pair{"00", "PC=00h (Threshold values)"}, std::pair{"80", "PC=02h (Default threshold values)"},
          std::pair{"C0", "PC=03h (Default cumulative values)"}}) {
        Context context(HexBytes(std::string("4D 00 ") + byte2 + " 00 00 00 00 10 00 00"));
        CLSFieldWndArray fields;
        DecodeLogPage(context, fields, 0);
        const CLSFieldWnd* pc = FieldAt(fields, 2, 7);
        ASSERT_NE(pc, nullptr);
        EXPECT_EQ(pc->m_strName + "=" + pc->m_strValue, text);
    }
}

TEST(LogPageHeader, PageCodeMustMatchTheRequest) {
    Context wrong = LogSense(0x0D, "0C 00 00 04 00 00 03 00");
    CLSFieldWndArray fields = DecodeData(wrong);
    EXPECT_THAT(
        FindingLines(fields),
        ElementsAre("0.5 Page Code: ERROR:  Firmware bug detected.  The returned \"Page Code\" does not "
                    "match the requested \"Page Code.\""));
    EXPECT_EQ(FieldAt(fields, 0, 5)->m_nHighlight, Error);

    Context right = LogSense(0x0C, "0C 00 00 04 00 00 03 00", 1);
    EXPECT_THAT(FindingLines(DecodeData(right)), IsEmpty());

    // Without a CDB there is nothing to compare with.
    Context noCdb({}, HexBytes("0C 00 00 04 00 00 03 00"));
    EXPECT_THAT(FindingLines(DecodeData(noCdb)), IsEmpty());
}

TEST(LogPageHeader, EmptyAndShortPagesShowOnlyTheHeader) {
    struct Case {
        const char* name;
        const char* data;
        Lines fields;
    };
    const Case cases[] = {
        {"page length zero",
         "0D 00 00 00 00 00 03 02 00 28",
         {"DS", "SPF", "Page Code", "Sub-Page Code", "Page Length"}},
        {"three bytes", "0D 00 00", {"DS", "SPF", "Page Code", "Sub-Page Code"}},
        {"one byte", "0D", {"DS", "SPF", "Page Code"}},
    };
    for (const Case& c : cases) {
        Context context = LogSense(0x0D, c.data);
        CLSFieldWndArray fields = DecodeData(context);
        Lines names;
        for (const auto& field : fields)
            names.push_back(field.m_strName);
        EXPECT_EQ(names, c.fields) << c.name;
    }
}

TEST(SupportedLogPages, RealisticDiskListDecodesWithoutFindings) {
    Context context = LogSense(0x00, "00 00 00 0C 00 02 03 05 06 0D 0E 0F 10 15 18 2F");
    CLSFieldWndArray fields = DecodeData(context);
    EXPECT_THAT(FindingLines(fields), IsEmpty());
    EXPECT_EQ(CoveredLength(fields), 16);
    for (int32_t offset = 4; offset < 16; ++offset) {
        const CLSFieldWnd* entry = FieldAt(fields, offset);
        ASSERT_NE(entry, nullptr) << offset;
        EXPECT_EQ(entry->m_strName, "Supported Log Page");
        EXPECT_EQ(entry->m_nHighlight, offset % 2 == 0 ? Shade1 : Shade2) << offset;
    }
    EXPECT_EQ(FieldAt(fields, 9)->m_strValue, "0Dh (Temperature)");
    EXPECT_EQ(FieldAt(fields, 15)->m_strValue, "2Fh (Informational Exceptions)");
    // Page names follow the device type: 15h is a disk's background scan page.
    EXPECT_EQ(FieldAt(fields, 13)->m_strValue, "15h (Background Scan Results)");
    EXPECT_EQ(FieldAt(fields, 0, 5)->m_strValue, "00h (Supported Log Pages)");
}

TEST(SupportedLogPages, AscendingOrderFromPageZero) {
    struct Case {
        const char* name;
        const char* data;
        std::vector<int32_t> flagged; // offsets of the entries that carry the order error
    };
    const Case cases[] = {
        {"repeated entry", "00 00 00 05 00 02 03 0D 0D", {8}},
        {"list without page 00h", "00 00 00 03 02 03 0D", {4}},
        {"entry below an earlier maximum", "00 00 00 04 00 0D 02 03", {6, 7}},
        {"sorted", "00 00 00 04 00 02 03 2F", {}},
    };
    for (const Case& c : cases) {
        Context context = LogSense(0x00, c.data);
        CLSFieldWndArray fields = DecodeData(context);
        std::vector<int32_t> flagged;
        for (const auto& field : fields) {
            if (!field.m_strMessage.empty()) {
                EXPECT_EQ(field.m_strMessage, kOrderError) << c.name;
                flagged.push_back(field.m_nStartByte);
            }
        }
        EXPECT_EQ(flagged, c.flagged) << c.name;
    }
}

TEST(LogPageHeader, SubpageWithoutLayoutShowsItsParameters) {
    // Every log page keeps SPC's parameter format, so a subpage without a layout of its own still
    // shows each parameter's header and value rather than leaving its bytes unclaimed.
    Context context = LogSense(0x0D, "4D 05 00 06 00 00 03 02 00 28");
    CLSFieldWndArray fields = DecodeData(context);
    Lines names;
    for (const auto& field : fields)
        names.push_back(field.m_strName);
    EXPECT_EQ(names,
              (Lines{"DS", "SPF", "Page Code", "Sub-Page Code", "Page Length", "Parameter Code", "DU", "DS",
                     "TSD", "ETC", "TMC", "Format and Linking", "Parameter Length", "Parameter Value"}));
    EXPECT_EQ(CoveredLength(fields), 10);
}

TEST(SupportedLogPages, SubpageListNamesEachPair) {
    // 00h/FFh lists page and subpage pairs; each pair is named by both codes.
    Context context = LogSense(0x00, "40 FF 00 08 00 00 00 FF 0D 00 0D 01");
    context.cdb[3] = 0xFF;
    CLSFieldWndArray fields = DecodeData(context);
    EXPECT_THAT(FindingLines(fields), IsEmpty());
    EXPECT_EQ(CoveredLength(fields), 12);
    EXPECT_EQ(FieldAt(fields, 6, 5)->m_strValue, "00h (Supported Log Pages and Subpages)");
    EXPECT_EQ(FieldAt(fields, 8, 5)->m_strValue, "0Dh (Temperature)");
    EXPECT_EQ(FieldAt(fields, 10, 5)->m_strValue, "0Dh (Environmental Reporting)");
    EXPECT_EQ(FieldAt(fields, 11)->m_strName, "Supported Sub-Page");
    EXPECT_EQ(FieldAt(fields, 10, 7)->m_strName, "Reserved");
    EXPECT_EQ(FieldAt(fields, 10, 5)->m_nHighlight, Shade2);
}

TEST(TemperaturePage, RealisticPage) {
    Context context = LogSense(0x0D, "0D 00 00 0C 00 00 03 02 00 28 00 01 03 02 00 FF");
    CLSFieldWndArray fields = DecodeData(context);
    EXPECT_THAT(FindingLines(fields), IsEmpty());
    EXPECT_THAT(NonZeroReserved(fields, context), IsEmpty());
    EXPECT_THAT(OverlappingBits(fields), IsEmpty());
    EXPECT_EQ(CoveredLength(fields), 16);

    EXPECT_EQ(FieldAt(fields, 4)->m_strValue, "0000h (Temperature)");
    EXPECT_EQ(FieldAt(fields, 10)->m_strValue, "0001h (Reference Temperature)");
    EXPECT_EQ(FieldAt(fields, 9)->m_strName, "Temperature");
    EXPECT_EQ(FieldAt(fields, 9)->m_strValue, "40 Celsius or 104.0 Fahrenheit");
    EXPECT_EQ(FieldAt(fields, 15)->m_strValue, "Temperature not available");
    EXPECT_EQ(FieldAt(fields, 7)->m_strValue, "02h (2)");
    for (const auto& field : fields) {
        if (field.m_nStartByte >= 4) {
            EXPECT_EQ(field.m_nHighlight, field.m_nStartByte < 10 ? Shade1 : Shade2) << field.m_strName;
        }
    }
}

TEST(TemperaturePage, CutShortByTheData) {
    // The page length promises 12 bytes, the device sent 10: the reference temperature is missing.
    Context context = LogSense(0x0D, "0D 00 00 0C 00 00 03 02 00 19");
    CLSFieldWndArray fields = DecodeData(context);
    EXPECT_TRUE(FieldsInside(fields, 10));
    EXPECT_EQ(FieldAt(fields, 9)->m_strValue, "25 Celsius or 77.0 Fahrenheit");
    EXPECT_EQ(FieldAt(fields, 10), nullptr);
}

TEST(TemperatureText, CelsiusAndFahrenheit) {
    struct Case {
        uint8_t celsius;
        const char* text;
    };
    for (const Case c :
         {Case{0x19, "25 Celsius or 77.0 Fahrenheit"}, Case{0x00, "0 Celsius or 32.0 Fahrenheit"},
          Case{0x21, "33 Celsius or 91.4 Fahrenheit"}, Case{0xFE, "254 Celsius or 489.2 Fahrenheit"},
          Case{0xFF, "Temperature not available"}}) {
        Context context({}, Bytes{0x00, c.celsius});
        CLSFieldWndArray fields;
        AddField(fields, context, 1, "Temperature", Decimal, 1, 7, 1, 0);
        SetTemperatureText(context, fields, 1);
        EXPECT_EQ(fields[0].m_strValue, c.text);
    }
}

TEST(TemperatureText, NeedsTheFieldAndTheByte) {
    Context context({}, Bytes{0x00, 0x28});
    CLSFieldWndArray fields;
    AddField(fields, context, 1, "Temperature", Decimal, 1, 7, 1, 0);
    SetTemperatureText(context, fields, 0); // no field starts at byte 0
    EXPECT_EQ(fields[0].m_strValue, "40");
    context.m_nDataLength = 1; // the byte is no longer inside the data
    SetTemperatureText(context, fields, 1);
    EXPECT_EQ(fields[0].m_strValue, "40");
}

TEST(LogPageBounds, LargeBufferDecodesOnlyWhatThePageLengthSays) {
    // A 64 KiB buffer whose unused part keeps the CCh fill of the request.
    Bytes data(65536, 0xCC);
    const Bytes page = HexBytes("0D 00 00 0C 00 00 03 02 00 28 00 01 03 02 00 46");
    std::copy(page.begin(), page.end(), data.begin());
    Context context = LogSense(0x0D, "");
    context.data = data;
    context.Rebind();
    CLSFieldWndArray fields = DecodeData(context);
    EXPECT_EQ(CoveredLength(fields), 16);
    EXPECT_THAT(FindingLines(fields), IsEmpty());

    Bytes list(65536, 0xCC);
    const Bytes supported = HexBytes("00 00 00 03 00 0D 2F");
    std::copy(supported.begin(), supported.end(), list.begin());
    Context listContext = LogSense(0x00, "");
    listContext.data = list;
    listContext.Rebind();
    CLSFieldWndArray listFields = DecodeData(listContext);
    EXPECT_EQ(CoveredLength(listFields), 7);
    EXPECT_THAT(FindingLines(listFields), IsEmpty());
}

TEST(LogPageBounds, PageLengthBeyondTheDataDecodesWhatIsThere) {
    // Write error counters: page length FFFFh, 64 KiB of data, parameters of 255 value bytes; the
    // last parameter is cut by the end of the buffer.
    Bytes data(65536, 0);
    data[0] = 0x02;
    data[2] = 0xFF;
    data[3] = 0xFF;
    for (size_t p = 4; p + 3 < data.size(); p += 4 + 0xFF) {
        data[p + 1] = static_cast<uint8_t>((p / 259) % 7);
        data[p + 3] = 0xFF;
    }
    Context context = LogSense(0x02, "");
    context.data = data;
    context.Rebind();
    CLSFieldWndArray fields = DecodeData(context);
    EXPECT_TRUE(FieldsInside(fields, 65536));
    EXPECT_THAT(OverlappingBits(fields), IsEmpty());
    EXPECT_THAT(FindingLines(fields), IsEmpty());
    const CLSFieldWnd& last = fields[fields.GetCount() - 1];
    EXPECT_EQ(last.m_strName, "Parameter Value");
    EXPECT_EQ(last.m_nEndByte, 65535);
    EXPECT_EQ(CoveredLength(fields), 65536);
}

} // namespace
