#include "disklens/Format.h"

#include "disklens/FieldOps.h"
#include "support/DecodeFixture.h"

#include <algorithm>
#include <cmath>
#include <gtest/gtest.h>

using namespace DatabaseEngine;
using DiskLensTest::Context;
using DiskLensTest::HexBytes;

namespace {

struct FormatCase {
    const char* what;
    const char* data;
    int startByte, startBit, endByte, endBit;
    int format;
    const char* expected;
};

void PrintTo(const FormatCase& c, std::ostream* os) {
    *os << c.what;
}

class FormatFieldValueTest : public testing::TestWithParam<FormatCase> {};

TEST_P(FormatFieldValueTest, ValueText) {
    const FormatCase& c = GetParam();
    Context context({}, HexBytes(c.data));
    CLSFieldWnd field;
    field.m_nStartByte = c.startByte;
    field.m_nStartBit = c.startBit;
    field.m_nEndByte = c.endByte;
    field.m_nEndBit = c.endBit;
    field.m_nFormat = c.format;
    FormatFieldValue(field, context, 1);
    EXPECT_EQ(field.m_strValue, c.expected);
}

INSTANTIATE_TEST_SUITE_P(
    Formats, FormatFieldValueTest,
    testing::Values(
        FormatCase{"one set bit", "01", 0, 0, 0, 0, Binary, "1b"},
        FormatCase{"two clear bits", "00", 0, 1, 0, 0, Binary, "00b"},
        FormatCase{"three bits 101", "14", 0, 4, 0, 2, Binary, "101b"},
        FormatCase{"yes", "80", 0, 7, 0, 7, YesNo, "Yes"}, FormatCase{"no", "7F", 0, 7, 0, 7, YesNo, "No"},
        FormatCase{"on", "01", 0, 0, 0, 0, OnOff, "On"}, FormatCase{"off", "00", 0, 0, 0, 0, OnOff, "Off"},
        FormatCase{"enabled", "02", 0, 1, 0, 1, EnabledDisabled, "Enabled"},
        FormatCase{"disabled", "00", 0, 1, 0, 1, EnabledDisabled, "Disabled"},
        FormatCase{"12-bit hex", "FA BC", 0, 3, 1, 0, Hex, "ABCh"},
        FormatCase{"12-bit hexdecimal", "FA BC", 0, 3, 1, 0, HexDecimal, "ABCh (2,748)"},
        FormatCase{"32-bit decimal", "FF FF FF FF", 0, 7, 3, 0, Decimal, "4,294,967,295"},
        FormatCase{"unknown format as hex", "0A", 0, 7, 0, 0, 42, "0Ah"},
        FormatCase{"enumerated gets no text", "01", 0, 7, 0, 0, Enumerated, ""},
        FormatCase{"long field pieces", "FF 11 22 33 44 F0", 0, 3, 5, 4, Hex, "F11223344Fh"},
        FormatCase{"long whole bytes", "01 02 03 04 05", 0, 7, 4, 0, Decimal, "0102030405h"},
        FormatCase{"long enumerated pieces", "01 02 03 04 05", 0, 7, 4, 0, Enumerated, "0102030405h"},
        FormatCase{"ascii with nulls", "41 42 43 00 00 00", 0, 7, 5, 0, Ascii, "ABC"},
        FormatCase{"ascii spaces only", "20 20 20 20 20 20 20 20", 0, 7, 7, 0, Ascii, "(empty string)"},
        FormatCase{"ascii mostly binary", "41 42 C8 43", 0, 7, 3, 0, Ascii, "4142C843h"},
        FormatCase{"ascii 90 percent", "41 42 43 44 01 45 46 47 48 49", 0, 7, 9, 0, Ascii, "ABCD.EFGHI"},
        FormatCase{"ascii trailing CR LF", "41 0D 0A 00", 0, 7, 3, 0, Ascii, "A"},
        FormatCase{"hexascii", "41 42", 0, 7, 1, 0, HexAscii, "4142h (AB)"},
        FormatCase{"hexascii of binary", "41 FF", 0, 7, 1, 0, HexAscii, "41FFh"},
        FormatCase{"end byte at buffer end", "01 02", 1, 7, 2, 0, Hex, "-- Field not in memory --"}),
    [](const testing::TestParamInfo<FormatCase>& info) {
        std::string name = info.param.what;
        for (char& ch : name)
            if (!std::isalnum(static_cast<unsigned char>(ch)))
                ch = '_';
        return name;
    });

TEST(FormatFieldValue, NoBytesNoText) {
    Context context({}, HexBytes("01"));
    CLSFieldWnd field;
    field.m_nStartByte = 1;
    field.m_nEndByte = 0;
    field.m_strValue = "stale";
    EXPECT_FALSE(FormatFieldValue(field, context, 1));
    EXPECT_EQ(field.m_strValue, "");
}

TEST(FieldValue, ReadsNothingOutsideTheBuffer) {
    Context context(HexBytes("12 34"), {});
    CLSFieldWnd field;
    field.m_nStartByte = 0;
    field.m_nStartBit = 7;
    field.m_nEndByte = 1;
    field.m_nEndBit = 0;
    EXPECT_EQ(GetFieldValue(field, context, 0), 0x1234u);
    EXPECT_EQ(GetFieldValue(field, context, 1), 0u); // no data buffer
    EXPECT_FALSE(IsFieldNonZero(field, context, 1));
    field.m_nEndByte = 2;
    EXPECT_EQ(GetFieldValue(field, context, 0), 0u);
    EXPECT_FALSE(IsFieldNonZero(field, context, 0));
}

TEST(FieldValue, FiveBytesHaveNoValue) {
    Context context({}, HexBytes("01 02 03 04 05"));
    CLSFieldWnd field;
    field.m_nStartByte = 0;
    field.m_nStartBit = 7;
    field.m_nEndByte = 4;
    field.m_nEndBit = 0;
    EXPECT_EQ(GetFieldValue(field, context, 1), 0u);
}

TEST(FieldValue, NonZeroOverSeveralBytesCountsWholeBytes) {
    // Bit 7 of byte 0 lies outside the field 0.6..1.0, yet it makes the field non-zero.
    Context context({}, HexBytes("80 00 01"));
    CLSFieldWnd field;
    field.m_nStartByte = 0;
    field.m_nStartBit = 6;
    field.m_nEndByte = 1;
    field.m_nEndBit = 0;
    EXPECT_EQ(GetFieldValue(field, context, 1), 0u);
    EXPECT_TRUE(IsFieldNonZero(field, context, 1));
    // Within one byte only the field's own bits count.
    field.m_nEndByte = 0;
    EXPECT_FALSE(IsFieldNonZero(field, context, 1));
}

TEST(FormatDecimal, Groups) {
    EXPECT_EQ(FormatDecimal(0), "0");
    EXPECT_EQ(FormatDecimal(999), "999");
    EXPECT_EQ(FormatDecimal(1000), "1,000");
    EXPECT_EQ(FormatDecimal(1234567), "1,234,567");
    EXPECT_EQ(FormatDecimal(static_cast<uint32_t>(-123), true), "-123");
    EXPECT_EQ(FormatDecimal(static_cast<uint32_t>(-1234), true), "-1,234");
    EXPECT_EQ(FormatDecimal(0x80000000u, true), "-2,147,483,648");
    EXPECT_EQ(FormatDecimal64(18446744073709551615ull), "18,446,744,073,709,551,615");
    EXPECT_EQ(FormatDecimal64(static_cast<uint64_t>(-1000000), true), "-1,000,000");
}

TEST(ReadBE32, NullAndValue) {
    const uint8_t bytes[] = {0x12, 0x34, 0x56, 0x78};
    EXPECT_EQ(ReadBE32(bytes), 0x12345678u);
    EXPECT_EQ(ReadBE32(nullptr), 0u);
}

struct AsciiCheckCase {
    const char* data;
    int rule;
    bool flagged;
    const char* startsWith;
};

TEST(CheckAsciiField, Rules) {
    const AsciiCheckCase cases[] = {
        {"41 42 20 20", 0, false, ""},
        {"41 42 00 20", 0, true,
         "ERROR:  Firmware bug detected.  This field shall be ASCII graphic codes (i.e. "
         "codes 20h - 7Eh).  Any\nunused"},
        {"41 42 00 20 00", 1, false, ""},
        {"41 00 42", 1, true, "ERROR:  Firmware bug detected.  This field shall be ASCII graphic codes"},
        {"41 7F", 1, true, "ERROR:  Firmware bug detected.  This field shall be ASCII graphic codes"},
        {"20 41 00", 2, false, ""},
        {"20 20 00 00", 2, true, "ERROR:  Firmware bug detected.  This field contains an empty ASCII field."},
        {"00 41", 2, true, "ERROR:  Firmware bug detected.  This field shall be ASCII graphic codes"},
        {"41 42 00 00", 3, false, ""},
        {"41 42 20 00", 3, true, "ERROR:  Firmware bug detected.  ASCII data fields shall contain"},
        {"41 42 20", 3, true, "ERROR:  Firmware bug detected.  ASCII data fields shall contain"},
        {"41 00 42", 3, true, "ERROR:  Firmware bug detected.  ASCII data fields shall contain"},
        {"00 00", 3, false, ""},
        {"00 00 00", 4, false, ""},
        {"00 10 00", 4, true,
         "ERROR:  This reserved field contains non-zero data.  Reserved fields should "
         "always be zero."},
        {"FF", 5, false, ""},
    };
    for (const AsciiCheckCase& c : cases) {
        SCOPED_TRACE(std::string(c.data) + " rule " + std::to_string(c.rule));
        Context context({}, HexBytes(c.data));
        CLSFieldWnd field;
        field.m_nStartByte = 0;
        field.m_nStartBit = 7;
        field.m_nEndByte = static_cast<int32_t>(context.data.size()) - 1;
        field.m_nEndBit = 0;
        CheckAsciiField(context, field, c.rule);
        EXPECT_EQ(!field.m_strMessage.empty(), c.flagged) << field.m_strMessage;
        EXPECT_EQ(field.m_strMessage.rfind(c.startsWith, 0), 0u);
        if (c.flagged) {
            EXPECT_EQ(field.m_nHighlight, Error);
        }
    }
}

TEST(CheckAsciiField, FieldBeyondDataIsNeverFlagged) {
    Context context({}, HexBytes("FF FF"));
    CLSFieldWnd field;
    field.m_nStartByte = 0;
    field.m_nStartBit = 7;
    field.m_nEndByte = 2;
    field.m_nEndBit = 0;
    CheckAsciiField(context, field, 0);
    EXPECT_EQ(field.m_strMessage, "");
}

} // namespace

// The engine's own logarithm against the C library's: near enough that every attenuation a CD
// audio port can report prints the same to 0.1 dB, and close across many magnitudes.
TEST(Format, Log10MatchesTheMathsLibrary) {
    for (int volume = 1; volume <= 255; ++volume) {
        const double x = (volume + 1) / 256.0;
        EXPECT_EQ(StringPrintf("%.1f", 20.0 * Log10(x)), StringPrintf("%.1f", 20.0 * std::log10(x)))
            << volume;
    }
    for (const double x : {5e-324, 1e-310, 1e-300, 1e-9, 0.1, 0.5, 0.999999, 1.0, 1.000001, 2.0, 3.0, 10.0,
                           12345.678, 1e9, 1e300})
        EXPECT_NEAR(Log10(x), std::log10(x), 1e-13 * std::max(1.0, std::fabs(std::log10(x)))) << x;
}
