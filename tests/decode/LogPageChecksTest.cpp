// The per-page checks, value texts and walk rules of the log page layouts.
#include "decode/LogPageFixture.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

using namespace DatabaseEngine;
using namespace DiskLensTest;
using Lines = std::vector<std::string>;
using ::testing::ElementsAre;
using ::testing::IsEmpty;

namespace {

// Builds a LogSense context, then sets the vendor and product identifiers that some layouts choose
// by. Both default to empty when a case does not give them.
Context OnDevice(uint8_t page, const std::string& data, int32_t deviceType, const std::string& vendor = "",
                 const std::string& product = "") {
    Context context = LogSense(page, data, deviceType);
    context.m_strVendorId = vendor;
    context.m_strProductId = product;
    return context;
}

// Copies the field names in decode order, so one comparison checks the whole field list, its order
// and its count.
std::vector<std::string> Names(const CLSFieldWndArray& fields) {
    std::vector<std::string> out;
    for (const auto& field : fields)
        out.push_back(field.m_strName);
    return out;
}

// Each case decodes a page code on a device type that has no layout for it. The case names give
// the device kind and the device type numbers are used as they stand.
TEST(LogPageChecks, PagesWithoutLayoutForTheDeviceKeepTheirHeader) {
    struct Case {
        const char* name;
        uint8_t page;
        int32_t deviceType;
    };
    const Case cases[] = {
        {"page 09h", 0x09, 0},
        {"format status on a tape", 0x08, 1},
        {"TapeAlert on a disk", 0x2E, 0},
        {"DT device status on a processor", 0x11, 3},
        {"page 0Ch on a changer", 0x0C, 8},
        {"background scan on a processor", 0x15, 3},
        {"vendor page of no family", 0x3A, 0},
    };
    for (const Case& c : cases) {
        // Two parameters are supplied so that any decoding past the header would add fields. With
        // no layout, only the five page header fields may appear.
        Context context =
            OnDevice(c.page, Page(c.page, {Param(1, 3, "00000001"), Param(2, 3, "00000002")}), c.deviceType);
        CLSFieldWndArray fields = DecodeData(context);
        // Streaming the case name makes a failure report which page and device pair broke.
        EXPECT_EQ(Names(fields), (Lines{"DS", "SPF", "Page Code", "Sub-Page Code", "Page Length"})) << c.name;
    }
}

// The 4-byte page header puts the parameter code at byte 4 and the 4-byte parameter header puts
// the value at byte 8. Codes from 8000h up are named Vendor Specific, while 0007h on page 03h
// keeps its bare hex.
TEST(LogPageChecks, CounterPagesNameVendorSpecificCodes) {
    struct Case {
        uint8_t page;
        uint16_t code;
        const char* text;
    };
    for (const Case c :
         {Case{0x02, 0x0003, "0003h (Total errors corrected)"},
          Case{0x05, 0x0006, "0006h (Total uncorrected errors)"}, Case{0x03, 0x0007, "0007h"},
          Case{0x03, 0x8000, "8000h (Vendor Specific)"}, Case{0x06, 0x0000, "0000h (Non-medium error count)"},
          Case{0x06, 0xFFFF, "FFFFh (Vendor Specific)"}}) {
        Context context = LogSense(c.page, Page(c.page, {Param(c.code, 2, "00000001")}));
        CLSFieldWndArray fields = DecodeData(context);
        EXPECT_EQ(FieldAt(fields, 4)->m_strValue, c.text);
        EXPECT_EQ(FieldAt(fields, 8)->m_strName, "Parameter Value");
    }
}

// Page 0Eh fixes a length per parameter code. Codes 1 and 2 carrying 4 or 8 bytes must report 06h,
// and codes 3 and 4 carrying 3 or 6 bytes must report 04h. Code 1 with 6 bytes, and code 5 with 1
// byte, raise no finding.
TEST(LogPageChecks, StartStopParameterLengths) {
    struct Case {
        uint16_t code;
        const char* value;
        const char* expected; // "": no finding
    };
    const Case cases[] = {
        {1, "32303139", "06h"},     {2, "3230313931323334", "06h"}, {3, "0000C3", "04h"},
        {4, "000000000001", "04h"}, {1, "323031393132", ""},        {5, "00", ""},
    };
    for (const Case& c : cases) {
        Context context = LogSense(0x0E, Page(0x0E, {Param(c.code, 1, c.value)}));
        CLSFieldWndArray fields = DecodeData(context);
        // Byte 7 is the length byte: 4 page header bytes, then 2 parameter code bytes and 1
        // control byte.
        const CLSFieldWnd* length = FieldAt(fields, 7);
        ASSERT_NE(length, nullptr);
        EXPECT_EQ(length->m_strName, "Parameter Length");
        // An empty expected text selects the branch where the whole page must decode without a
        // single finding line.
        if (*c.expected == '\0') {
            EXPECT_THAT(FindingLines(fields), IsEmpty()) << c.code;
        } else {
            EXPECT_EQ(length->m_strMessage,
                      std::string("ERROR:  Firmware bug detected.  The value returned violates "
                                  "the applicable device specification.\nThe device should "
                                  "return ") +
                          c.expected + ".")
                << c.code;
        }
        // The value layout stays inside the parameter, whatever its length.
        EXPECT_TRUE(FieldsInside(fields, static_cast<int32_t>(context.data.size()))) << c.code;
        // No two fields may claim the same bit, even when the parameter is shorter or longer than
        // its layout.
        EXPECT_THAT(OverlappingBits(fields), IsEmpty()) << c.code;
    }
    // A well-formed pair: the 6-byte date value gives year "2019" and week "12". The count
    // 0000C350h prints its decimal 50,000 with a thousands separator.
    Context date = LogSense(0x0E, Page(0x0E, {Param(1, 1, "32303139 3132"), Param(3, 1, "0000C350")}));
    CLSFieldWndArray fields = DecodeData(date);
    EXPECT_EQ(FieldNamed(fields, "Year of Manufacture")->m_strValue, "2019");
    EXPECT_EQ(FieldNamed(fields, "Week of Manufacture")->m_strValue, "12");
    EXPECT_EQ(FieldNamed(fields, "Specified Cycle Count Over Device Lifetime")->m_strValue,
              "0000C350h (50,000)");
}

// The status parameter value is 4+1+1+2+2+2 = 12 bytes, so 0Ch is expected. The medium scan value
// is 4+1+2+5+7 = 19 bytes against an expected 14h (20).
TEST(LogPageChecks, BackgroundScanLengthsAndVendorCodes) {
    const std::string status = Param(0, 3, "00001234 00 01 0005 8000 0003");
    const std::string longStatus = Param(0, 3, "00001234 00 01 0005 8000 0003 0000");
    const std::string shortScan = Param(1, 3, "00001111 13 1100 0000000000 00000000001234");
    const std::string vendor = Param(0x8000, 3, "11223344");
    // A status parameter two bytes too long, a medium scan parameter one byte short.
    Context lengths = LogSense(0x15, Page(0x15, {longStatus, shortScan}));
    CLSFieldWndArray fields = DecodeData(lengths);
    EXPECT_EQ(
        FieldAt(fields, 7)->m_strMessage,
        "ERROR:  Firmware bug detected.  The returned \"Parameter Length\" is incorrect.  It should be 0Ch");
    EXPECT_EQ(
        FieldAt(fields, 25)->m_strMessage,
        "ERROR:  Firmware bug detected.  The returned \"Parameter Length\" is incorrect.  It should be 14h");
    EXPECT_EQ(FindingLines(fields).size(), 2u);
    // The scan value runs from byte 26 to byte 44. The LBA sits 16 bytes into the parameter at
    // byte 38 and would need bytes 38..45, so no field may be made there.
    EXPECT_EQ(FieldAt(fields, 22 + 16), nullptr); // the LBA would reach past the short parameter

    // A vendor parameter code ends the walk after its header.
    Context vendorCode = LogSense(0x15, Page(0x15, {status, vendor, shortScan}));
    // Page header 4 plus status parameter 16 puts the vendor parameter code at byte 20. Coverage
    // stops at 24, after its 4-byte header, leaving the vendor value and the following scan
    // parameter undecoded.
    fields = DecodeData(vendorCode);
    EXPECT_EQ(FieldAt(fields, 20)->m_strValue, "8000h");
    EXPECT_EQ(CoveredLength(fields), 24);
    EXPECT_THAT(FindingLines(fields), IsEmpty());
}

TEST(LogPageChecks, PollingDelayTexts) {
    struct Case {
        const char* value;
        const char* text;
    };
    for (const Case c : {Case{"03E8", "03E8h (1.0 second)"}, Case{"05DC", "05DCh (1.5 seconds)"},
                         Case{"03E7", "03E7h (999 milliseconds)"}, Case{"0000", "0000h (0 milliseconds)"},
                         Case{"07D0", "07D0h (2.0 seconds)"}}) {
        Context context = LogSense(0x11, Page(0x11, {Param(1, 3, c.value)}), 1);
        CLSFieldWndArray fields = DecodeData(context);
        EXPECT_EQ(FieldAt(fields, 4)->m_strValue, "0001h (Very High Frequency Polling Delay)");
        EXPECT_EQ(FieldNamed(fields, "VHF Polling Delay")->m_strValue, c.text);
    }
}

TEST(LogPageChecks, DtDeviceStatusCodeTexts) {
    // Parameters with empty values still produce a Parameter Code field, so each of the five codes
    // is listed. 0200h gets no name.
    Context context = LogSense(0x11,
                               Page(0x11, {Param(2, 3, "00000000"), Param(3, 3, ""), Param(0x100, 3, ""),
                                           Param(0x1FF, 3, ""), Param(0x200, 3, "")}),
                               1);
    CLSFieldWndArray fields = DecodeData(context);
    Lines codes;
    for (const auto& field : fields) {
        if (field.m_strName == "Parameter Code")
            codes.push_back(field.m_strValue);
    }
    EXPECT_EQ(codes, (Lines{"0002h (DT device ADC data encryption control status)",
                            "0003h (Key management error data)", "0100h (Obsolete)",
                            "01FFh (DT Device Primary Port Status)", "0200h"}));
}

// Sixty-four parameters of 5 bytes each (4 header bytes and 1 value byte) are built, and only flag
// 14h is set to 01.
TEST(LogPageChecks, OnlyTheActiveTapeAlertFlagIsFlagged) {
    std::vector<std::string> flags;
    for (uint16_t flag = 1; flag <= 64; ++flag)
        flags.push_back(Param(flag, 0, flag == 0x14 ? "01" : "00"));
    Context context = LogSense(0x2E, Page(0x2E, flags), 1);
    CLSFieldWndArray fields = DecodeData(context);
    // Flag 14h is the 20th parameter, at index 13h. Its value byte is at 4 + 19*5 + 4 = 103, and
    // its parameter code is at 99.
    const int32_t value = 4 + 0x13 * 5 + 4;
    // The finding line reads "byte.bit name: message". The set flag's bit 7 at byte 103 is the
    // only finding, so the 63 cleared flags raise none.
    EXPECT_THAT(FindingLines(fields),
                ElementsAre(std::to_string(value) +
                            ".7 Value of Flag: WARNING:  The TapeAlert flag is active.  This "
                            "is not a firmware bug.  We are just flagging this for\nyour "
                            "attention."));
    EXPECT_EQ(FieldAt(fields, value - 4)->m_strValue, "0014h (Cleaning required)");
    EXPECT_EQ(FieldAt(fields, value)->m_nHighlight, Warning);
    // The last flag, 40h, starts at 4 + 63*5 = 319. Its code is named Reserved and carries Shade2.
    EXPECT_EQ(FieldAt(fields, 4 + 63 * 5)->m_strValue, "0040h (Reserved)");
    EXPECT_EQ(FieldAt(fields, 4 + 63 * 5)->m_nHighlight, Shade2);
}

// The 8 value bytes start at byte 8 and hold flags 01h..40h most significant bit first. Byte 8 bit
// 7 is flag 01h. Byte 10 bit 4 is flag 2*8 + (7-4) + 1 = 20 = 14h. Byte 15 bit 0 is flag 40h.
TEST(LogPageChecks, TapeAlertResponseFlagPositions) {
    Context context = LogSense(0x12, Page(0x12, {Param(0, 3, "80 00 10 00 00 00 00 01")}), 1);
    CLSFieldWndArray fields = DecodeData(context);
    Lines set;
    int32_t flags = 0;
    for (const auto& field : fields) {
        // Only fields whose names start with "Flag " are counted. The name is compared as a view
        // so the prefix test needs no copy.
        if (field.m_strName.view().rfind("Flag ", 0) != 0)
            continue;
        ++flags;
        if (field.m_strValue == "1b")
            set.push_back(field.m_strName + " " + std::to_string(field.m_nStartByte) + "." +
                          std::to_string(field.m_nStartBit));
    }
    EXPECT_EQ(flags, 64);
    EXPECT_EQ(set, (Lines{"Flag 01h 8.7", "Flag 14h 10.4", "Flag 40h 15.0"}));

    // A parameter length below 8 leaves the flags out.
    Context shortList = LogSense(0x12, Page(0x12, {Param(0, 3, "80 00 08 00")}), 1);
    // The only fields left are the 5 page header fields and the 8 parameter header fields (code,
    // DU, DS, TSD, ETC, TMC, Format and Linking, Length).
    EXPECT_EQ(DecodeData(shortList).GetCount(), 5 + 8);
}

TEST(LogPageChecks, LastErrorEventsAreAsciiText) {
    // Trailing zero bytes after the text are accepted. The value shows without them and raises no
    // finding.
    Context clean = LogSense(0x07, Page(0x07, {Param(1, 1, "506F776572206661696C0000")}));
    CLSFieldWndArray fields = DecodeData(clean);
    EXPECT_EQ(FieldAt(fields, 8)->m_strValue, "Power fail");
    EXPECT_THAT(FindingLines(fields), IsEmpty());

    // A byte outside 20h..7Eh in the middle of the text is flagged on the value field at byte 8.
    Context control = LogSense(0x07, Page(0x07, {Param(1, 1, "506F7765720A6661696C")}));
    fields = DecodeData(control);
    EXPECT_EQ(
        FieldAt(fields, 8)->m_strMessage,
        "ERROR:  Firmware bug detected.  This field shall be ASCII graphic codes (i.e. codes 20h - 7Eh)");
}

// Only the all-FF address gets the explanatory text. FFFFFFFFFFFFFFFEh and ordinary addresses
// print as bare hex.
TEST(LogPageChecks, SelfTestFailureAddress) {
    struct Case {
        const char* address;
        const char* text;
    };
    for (const Case c :
         {Case{"FFFFFFFFFFFFFFFF", "FFFFFFFFFFFFFFFFh (No errors occurred or not related to media address)"},
          Case{"FFFFFFFFFFFFFFFE", "FFFFFFFFFFFFFFFEh"}, Case{"0000000000123456", "0000000000123456h"}}) {
        // The first value byte 25h is 0010 0101b. Bits 7-5 (001) give Self-Test Code 01h, and bits
        // 3-0 (0101) give Self-Test Results 05h.
        Context context =
            LogSense(0x10, Page(0x10, {Param(1, 3, std::string("25 01 0100 ") + c.address + " 03 1100 00")}));
        CLSFieldWndArray fields = DecodeData(context);
        EXPECT_EQ(FieldNamed(fields, "Address of First Failure")->m_strValue, c.text);
        EXPECT_EQ(FieldNamed(fields, "Self-Test Code")->m_strValue, "01h (Background short self-test)");
        EXPECT_EQ(FieldNamed(fields, "Self-Test Results")->m_strValue,
                  "05h (First segment of the self-test failed)");
        EXPECT_EQ(FieldNamed(fields, "Sense Key")->m_strValue, "03h (Medium Error)");
    }
    // The address check needs all eight bytes in the data.
    Context cut = LogSense(0x10, "10 00 00 14 00 01 03 10 25 01 01 00 FF FF FF FF FF FF FF");
    EXPECT_EQ(FieldNamed(DecodeData(cut), "Address of First Failure"), nullptr);
}

// Parameter code 0023h has low byte 0010 0011b. Bits 7-5 give Count Basis 1, bits 4-1 give Cause
// 1, and bit 0 gives Type 1.
TEST(LogPageChecks, BufferOverrunCountersNameWhatTheyCount) {
    Context context = LogSense(0x01, Page(0x01, {Param(0x0023, 2, "00000007"), Param(0x0044, 2, "0001")}));
    CLSFieldWndArray fields = DecodeData(context);
    Lines lines = NameValues(fields);
    EXPECT_EQ(
        Lines(lines.begin() + 5, lines.begin() + 17),
        (Lines{"Reserved=00h", "Count Basis=01h (Per command)", "Cause=01h (Service delivery subsystem busy)",
               "Type=01h (over-run)", "DU=0b", "DS=0b", "TSD=0b", "ETC=0b", "TMC=00b",
               "Format and Linking=10b", "Parameter Length=04h (4)", "Parameter Value=00000007h"}));
    // The second parameter starts at byte 12, so its code's low byte is byte 13. 44h is 0100
    // 0100b: Count Basis 2, Cause 2 and Type 0.
    EXPECT_EQ(FieldAt(fields, 13, 7)->m_strValue, "02h (Per I_T nexus loss)");
    EXPECT_EQ(FieldAt(fields, 13, 4)->m_strValue, "02h (Transfer rate too slow)");
    EXPECT_EQ(FieldAt(fields, 13, 0)->m_strValue, "00h (under-run)");
    EXPECT_THAT(OverlappingBits(fields), IsEmpty());
}

TEST(LogPageChecks, TapeDiagnosticRevisionMustBeTextWhenAnErrorIsReported) {
    // Builds one diagnostic parameter, with the sense key and product revision bytes filled in by
    // the caller.
    const auto diagnostic = [](const char* senseKey, const char* revision) {
        return Page(0x16,
                    {Param(1, 3,
                           std::string("0000 44 38 00001234 00 ") + senseKey + " 1100 00000000 " + revision +
                               " 00000005 28 00 0000 " + std::string(64, '2') + " 01 00 000012345678")});
    };
    // A revision of all spaces (20h) with sense key 03 is flagged as an empty ASCII field.
    Context blank = LogSense(0x16, diagnostic("03", "20202020"), 1);
    CLSFieldWndArray fields = DecodeData(blank);
    EXPECT_EQ(
        FieldNamed(fields, "Product Revision Level")->m_strMessage,
        "ERROR:  Firmware bug detected.  This field contains an empty ASCII field.  The field should not be "
        "empty.");
    // The same blank revision is accepted when sense key 00 reports no error, and a non-blank
    // revision is accepted with key 03.
    Context noError = LogSense(0x16, diagnostic("00", "20202020"), 1);
    EXPECT_THAT(FindingLines(DecodeData(noError)), IsEmpty());
    Context named = LogSense(0x16, diagnostic("03", "32303130"), 1);
    EXPECT_THAT(FindingLines(DecodeData(named)), IsEmpty());
}

TEST(LogPageChecks, DeviceStatisticsMediumTypeDescriptors) {
    // Two whole descriptors, then three bytes that make no descriptor.
    Context context =
        LogSense(0x14, Page(0x14, {Param(0x1000, 3, "0000 42 38 00000010 0000 44 38 00000020 0000 46")}), 1);
    CLSFieldWndArray fields = DecodeData(context);
    Lines densities;
    for (const auto& field : fields) {
        if (field.m_strName == "Density Code")
            densities.push_back(field.m_strValue);
    }
    // The third, partial descriptor yields no Density Code. Only the first two are named.
    EXPECT_EQ(densities, (Lines{"42h (Ultrium 2)", "44h (Ultrium 3)"}));
    EXPECT_EQ(FieldAt(fields, 4)->m_strValue, "1000h (Media motion hours for each medium type)");
    // Page header 4, parameter header 4 and two descriptors of 8 bytes give 24. The 3 leftover
    // bytes stay unclaimed.
    EXPECT_EQ(CoveredLength(fields), 24);
}

TEST(LogPageChecks, SequentialAccessVendorCodesOnTandbergDrives) {
    // The first parameter spans bytes 4..11, so the second parameter's code is at byte 12.
    const std::string page = Page(0x0C, {Param(0x0001, 0, "00000010"), Param(0x8003, 0, "00001000")});
    Context tandberg = OnDevice(0x0C, page, 1, "TANDBERG", "LTO-4 HH");
    CLSFieldWndArray fields = DecodeData(tandberg);
    EXPECT_EQ(FieldAt(fields, 4)->m_strValue, "0001h (Data Bytes Written)");
    EXPECT_EQ(FieldAt(fields, 12)->m_strValue, "8003h (Total Power on Time)");

    // Another vendor's tape drive leaves 8003h unnamed. On device type 0 the same code 0001h takes
    // a different name.
    Context other = OnDevice(0x0C, page, 1, "IBM", "ULT3580-TD4");
    EXPECT_EQ(FieldAt(DecodeData(other), 12)->m_strValue, "8003h");

    Context disk = OnDevice(0x0C, page, 0);
    EXPECT_EQ(FieldAt(DecodeData(disk), 4)->m_strValue, "0001h (Available LBA Mapping Resource Count)");
}

TEST(LogPageChecks, ProtocolPortOtherThanSas) {
    // The first value byte selects the protocol. The remaining 6 bytes print in chunks of at most
    // four, giving 4 bytes and then 2.
    Context context = LogSense(0x18, Page(0x18, {Param(1, 3, "00 11 22 33 44 55 66")}));
    CLSFieldWndArray fields = DecodeData(context);
    EXPECT_EQ(FieldNamed(fields, "Protocol Identifier")->m_strValue, "00h (Fibre Channel)");
    Lines chunks;
    for (const auto& field : fields) {
        if (field.m_strName == "Transport Protocol Data")
            chunks.push_back(field.m_strValue);
    }
    EXPECT_EQ(chunks, (Lines{"11223344h", "5566h"}));
}

TEST(LogPageChecks, SasPhyDescriptorsBothLayouts) {
    // A SAS-1 descriptor (no length, 48 bytes) followed by a SAS-2 one without phy events.
    const std::string legacy = "00 01 00 00 10 09 00 08 5000C50012345671 500605B001234560 03" +
                               std::string(14, '0') + std::string(32, '0');
    // The current descriptor's length byte 30h (48) plus its 4 leading bytes gives 52. That is 48
    // bytes plus the 4-byte tail with no phy events.
    const std::string current = "00 02 00 30 10 0A 00 08 5000C50012345672 500605B001234561 04" +
                                std::string(14, '0') + std::string(32, '0') + "0000 0C 00";
    // Four bytes precede the descriptors in the value at byte 8, so descriptors start at byte 12.
    Context context = LogSense(0x18, Page(0x18, {Param(1, 3, "06 00 01 02" + legacy + current)}));
    CLSFieldWndArray fields = DecodeData(context);
    // Byte 5 of each descriptor holds the rate in bits 3-0. It is named for the physical link in
    // the legacy layout and for the logical link in the current one.
    EXPECT_EQ(FieldAt(fields, 12 + 5, 3)->m_strName, "Negotiated Physical Link Rate");
    EXPECT_EQ(FieldAt(fields, 12 + 48 + 5, 3)->m_strName, "Negotiated Logical Link Rate");
    EXPECT_EQ(FieldAt(fields, 12 + 48 + 5, 3)->m_strValue, "0Ah (6.0 Gbps)");
    EXPECT_THAT(OverlappingBits(fields), IsEmpty());
    // Every bit of the page, including both descriptors' padding, must belong to some field.
    EXPECT_THAT(UnclaimedBits(fields, static_cast<int32_t>(context.data.size())), IsEmpty());
}

TEST(LogPageChecks, SasPhyDescriptorTooShortForItsLayout) {
    // A descriptor length of 10h puts the next descriptor at +20 bytes: the first descriptor's
    // layout must stop there rather than decode the second one's bytes as its own.
    const std::string shortDescriptor = "00 01 00 10 10 09 00 08 5000C50012345671 500605B0";
    // The short descriptor is 8+8+4 = 20 bytes, so this descriptor starts at 12+20 = 32 and its
    // phy identifier is at byte 33.
    const std::string next = "00 02 00 30 10 0A 00 08 5000C50012345672 500605B001234561 04" +
                             std::string(14, '0') + std::string(32, '0') + "0000 0C 00";
    Context context = LogSense(0x18, Page(0x18, {Param(1, 3, "06 00 01 02" + shortDescriptor + next)}));
    CLSFieldWndArray fields = DecodeData(context);
    EXPECT_THAT(OverlappingBits(fields), IsEmpty());
    EXPECT_EQ(FieldAt(fields, 12 + 20 + 1)->m_strName, "Phy Identifier");
    EXPECT_EQ(FieldAt(fields, 12 + 20 + 1)->m_strValue, "02h");
}

TEST(LogPageChecks, InformationalExceptionsVendorParameters) {
    // Parameter 0 spans bytes 4..10: the additional sense code is at 8 and the temperature is at
    // 10. Parameter 1 has a header at 11..14 and a 17-byte value at 15..31.
    Context context = LogSense(
        0x2F, Page(0x2F, {Param(0, 3, "5D 10 FF"), Param(1, 3, "00112233445566778899AABBCCDDEEFF 01")}));
    CLSFieldWndArray fields = DecodeData(context);
    EXPECT_EQ(FieldAt(fields, 10)->m_strValue, "Temperature not available");
    EXPECT_EQ(FieldAt(fields, 8)->m_strValue, "5Dh");
    EXPECT_EQ(FieldAt(fields, 15)->m_strName, "Vendor Specific");
    EXPECT_EQ(FieldAt(fields, 31)->m_strName, "Vendor Specific");
    // 4 + 7 + 4 + 17 = 32, so both parameters are decoded to the last byte and no bit is left
    // unclaimed.
    EXPECT_EQ(CoveredLength(fields), 32);
    EXPECT_THAT(UnclaimedBits(fields, 32), IsEmpty());
}

TEST(LogPageChecks, SenseCodeTextsWhereThePagesCarryThem) {
    struct Case {
        const char* name;
        int32_t deviceType;
        const char* vendor;
        const char* product;
        std::string data;
        // Every value starts at byte 8. The offset is 8 plus the value bytes before the code: 13
        // for self-test, 5 for medium scan, 10 for tape diagnostic, 9 for wellness and 13 for
        // error history.
        int32_t offset; // of the additional sense code
    };
    const Case cases[] = {
        {"self-test result", 0, "", "", Page(0x10, {Param(1, 3, "25 01 0100 0000000000123456 03 1100 00")}),
         21},
        {"background medium scan", 0, "", "",
         Page(0x15, {Param(1, 3, "00001111 13 1100 0000000000 0000000000123456")}), 13},
        {"tape diagnostic data", 1, "IBM", "ULT3580-TD4",
         Page(0x16, {Param(1, 3, "0000 44 38 00001234 00 03 1100" + std::string(106, '0'))}), 18},
        {"DLT7000 wellness", 1, "QUANTUM", "DLT7000",
         Page(0x33, {Param(0, 0, "00001000 12345678 03 1100 00")}), 17},
        {"HP Ultrium wellness", 1, "HP", "Ultrium 3-SCSI",
         Page(0x33, {Param(0, 0, "00001000 12345678 03 1100 00")}), 17},
        {"Tandberg error history", 1, "TANDBERG", "LTO-3 HH",
         Page(0x33, {Param(2, 0, "00000100 00000200 AABBCCDD 03 1100 00 23 00 01 28")}), 21},
    };
    for (const Case& c : cases) {
        // The page code is taken from the first byte of each case's page data.
        Context context = LogSense(HexBytes(c.data)[0], c.data, c.deviceType);
        context.m_strVendorId = c.vendor;
        context.m_strProductId = c.product;
        CLSFieldWndArray fields = DecodeData(context);
        const CLSFieldWnd* code = FieldAt(fields, c.offset);
        ASSERT_NE(code, nullptr) << c.name;
        EXPECT_EQ(code->m_strName, "Additional Sense Code / Qualifier") << c.name;
        EXPECT_EQ(code->m_strValue, "1100h (Unrecovered read error)") << c.name;
    }
}

TEST(LogPageChecks, DeferredErrorsCarrySenseDataInTheirParameters) {
    // Two 18-byte fixed-format sense blocks are used. The sense key is in the low nibble of block
    // byte 2, and the additional sense code and qualifier start at block byte 12.
    const std::string unitAttention = "70 00 06 00 00 00 00 0A 00 00 00 00 29 00 00 00 00 00";
    const std::string notReady = "70 00 02 00 00 00 00 0A 00 00 00 00 04 01 00 00 00 00";
    Context context = LogSense(0x0B, Page(0x0B, {Param(0, 3, unitAttention), Param(1, 3, notReady)}));
    CLSFieldWndArray fields = DecodeData(context);
    // The first value starts at byte 8, so its sense key is at byte 10. The second value starts at
    // 30, so its code and qualifier are at 42.
    EXPECT_EQ(FieldAt(fields, 10, 3)->m_strValue, "06h (Unit Attention)");
    EXPECT_EQ(FieldAt(fields, 10, 3)->m_nHighlight, Shade1);
    EXPECT_EQ(FieldAt(fields, 42)->m_strValue, "0401h (Logical unit is in process of becoming ready)");
    EXPECT_EQ(FieldAt(fields, 42)->m_nHighlight, Shade2);
    ASSERT_NE(FieldAt(fields, 26), nullptr);
    EXPECT_EQ(FieldAt(fields, 26)->m_strName, "Parameter Code");
    EXPECT_EQ(FieldAt(fields, 26)->m_nHighlight, Shade2);
    EXPECT_TRUE(FieldsInside(fields, 48));
    EXPECT_THAT(OverlappingBits(fields), IsEmpty());
    // The sense fields lie inside their parameter's value and take its shade.
    for (const auto& field : fields) {
        // Skips the page header, the first parameter header and the second parameter header at
        // bytes 26..29.
        if (field.m_nStartByte < 8 || (field.m_nStartByte >= 26 && field.m_nStartByte < 30))
            continue;
        const bool first = field.m_nEndByte < 26;
        EXPECT_TRUE(first || field.m_nStartByte >= 30) << field.m_strName;
        // Fields highlighted for an error or warning keep that highlight, so only the rest are
        // checked for their parameter's shade.
        if (field.m_nHighlight != Error && field.m_nHighlight != Warning) {
            EXPECT_EQ(field.m_nHighlight, first ? Shade1 : Shade2) << field.m_strName;
        }
    }
}

} // namespace
