// LOG SENSE and LOG SELECT through the dispatcher, as the viewer runs them.
#include "decode/LogPageFixture.h"

#include <gtest/gtest.h>

using namespace DatabaseEngine;
using namespace DiskLensTest;

namespace {

// The viewer's buffer: 4096 bytes filled with CCh, the page at its start.
Bytes ViewerBuffer(const std::string& page) {
    // Every byte after the page stays CCh, so a decoder reading past the page length would meet
    // non-zero filler rather than zeros; the page must not exceed 4096 bytes or the copy writes
    // past the buffer.
    Bytes buffer(4096, 0xCC);
    const Bytes bytes = HexBytes(page);
    std::copy(bytes.begin(), bytes.end(), buffer.begin());
    return buffer;
}

// Byte 2 of each CDB is 40h ORed with the page code (00h, then 0Dh), and bytes 7-8 ask for 1000h
// bytes, yet dataLength must equal the page itself, not the 4096-byte buffer.
TEST(LogPageDispatch, TheViewersTwoLogSenseCommands) {
    struct Case {
        const char* cdb;
        std::string page;
        const char* name;
    };
    const Case cases[] = {
        {"4D 00 40 00 00 00 00 10 00 00", "00 00 00 08 00 02 03 06 0D 0E 10 2F",
         "Log Sense - Supported Log Pages"},
        {"4D 00 4D 00 00 00 00 10 00 00", Page(0x0D, {Param(0, 3, "00 21"), Param(1, 3, "00 46")}),
         "Log Sense - Temperature"},
    };
    for (const Case& c : cases) {
        const Decoded d =
            DecodeWithMaster({"SEAGATE", "ST600MM0006", 0, 1}, HexBytes(c.cdb), ViewerBuffer(c.page));
        // The length comes from the page text: 12 bytes for the supported pages (a header stating
        // 8, then eight codes) and 16 for temperature (header plus two 6-byte parameters).
        const auto pageLength = static_cast<int32_t>(HexBytes(c.page).size());
        EXPECT_EQ(d.name, c.name);
        EXPECT_EQ(d.dataLength, pageLength) << c.name;
        EXPECT_EQ(Findings(d.cdbFields), "") << c.name;
        EXPECT_EQ(Findings(d.dataFields), "") << c.name;
        EXPECT_EQ(CoveredLength(d.dataFields), pageLength) << c.name;
    }
}

TEST(LogPageDispatch, NonZeroReservedByteOfTheTemperatureValue) {
    const Decoded d =
        DecodeWithMaster({"SEAGATE", "ST600MM0006", 0, 1}, HexBytes("4D 00 4D 00 00 00 00 10 00 00"),
                         HexBytes(Page(0x0D, {Param(0, 3, "80 21"), Param(1, 3, "00 46")})));
    // Byte 8 is the first value byte of parameter 0000h, after the 4-byte page header and 4-byte
    // parameter header; its 80h must be flagged while byte 9 still decodes alone, 21h giving 33
    // Celsius.
    const CLSFieldWnd* reserved = FieldAt(d.dataFields, 8);
    ASSERT_NE(reserved, nullptr);
    EXPECT_EQ(reserved->m_strName, "Reserved");
    EXPECT_EQ(reserved->m_strMessage, kReservedFieldError);
    EXPECT_EQ(FieldAt(d.dataFields, 9)->m_strValue, "33 Celsius or 91.4 Fahrenheit");
}

TEST(LogPageDispatch, LogSelectParameterDataIsALogPage) {
    // Resetting the thresholds of the temperature page: the CDB by its table, the data as a page.
    const std::string page = Page(0x0D, {Param(0, 3, "00 3C")});
    // Bytes 7-8 of this CDB give 000Ah, the 10 bytes of a 4-byte header plus one 6-byte parameter;
    // byte 1 is 00h, so PCR reads 0b.
    const Decoded d = DecodeWithMaster({"SEAGATE", "ST600MM0006", 0, 1},
                                       HexBytes("4C 00 0D 00 00 00 00 00 0A 00"), HexBytes(page));
    EXPECT_EQ(d.name, "Log Select");
    EXPECT_EQ(FieldNamed(d.cdbFields, "PCR")->m_strValue, "0b");
    EXPECT_EQ(FieldNamed(d.dataFields, "Page Code")->m_strValue, "0Dh (Temperature)");
    // The threshold sits at byte 9 just as in sense data, so 3Ch reads as 60 Celsius.
    EXPECT_EQ(FieldAt(d.dataFields, 9)->m_strValue, "60 Celsius or 140.0 Fahrenheit");
    EXPECT_EQ(Findings(d.dataFields), "");
}

} // namespace
