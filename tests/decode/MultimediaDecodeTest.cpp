// The multimedia command set of CD, DVD and BD drives: titles and expected lengths, the shared
// value texts (CONTROL, MSF, speed factors, negative addresses), and answers of the kind a DVD
// writer and an audio CD give (built from MMC-6, as QEMU's drives answer none of these) that must
// decode without a finding.
#include "disklens/Format.h"
#include "disklens/Plugins.h"
#include "support/DecodeFixture.h"
#include "types/MultimediaValues.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

using namespace DatabaseEngine;
using namespace DiskLensTest;
using ::testing::EndsWith;
using ::testing::HasSubstr;
using ::testing::IsEmpty;
using ::testing::Not;

namespace {

// Every multimedia case uses this drive; the floppy, with device type 0 on USB, serves only the
// Read Format Capacities case.
const Device kDvdWriter{"HL-DT-ST", "DVDRAM GH24NSD1", 5, BusSata};
const Device kUsbFloppy{"TEAC", "FD-05PUB", 0, BusUsb};

// MSF holds minutes, seconds and frames in the low three bytes, with hours in the top byte when
// asked. LBA is ((M×60+S)×75+F) − 150: 00:02:00 gives 0, and 71:59:74 gives 323,999 − 150 =
// 323,849. From 90 minutes up the count runs back below zero: 90:00:00 gives 405,000 − 450,150 =
// −45,150.
TEST(MultimediaValues, MsfAddresses) {
    const struct {
        uint32_t value;
        bool hours;
        const char* text;
    } cases[] = {
        {0x005A0000, false, "90:00:00 (MSF) or -45,150 (LBA)"},
        {0x00640000, false, "100:00:00 (MSF) or -150 (LBA)"},
        {0x00FFFFFF, false, "255:255:255 (MSF)"},
        {0xFFFFFFFF, true, "255:255:255:255 (HMSF)"},
        {0x00000200, false, "00:02:00 (MSF) or 0 (LBA)"},
        {0x00000000, false, "00:00:00 (MSF) or -150 (LBA)"},
        {0x00473B4A, false, "71:59:74 (MSF) or 323,849 (LBA)"},
        {0x01000000, true, "01:00:00:00 (HMSF) or 269,850 (LBA)"},
        {0x01000000, false, "00:00:00 (MSF) or 269,850 (LBA)"},
    };
    // With 255 in the seconds and frames no LBA is added; the top byte of 01000000h counts as one
    // hour, 270,000 − 150 = 269,850, whether or not hours are shown.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(FormatMsfAddress(c.value, c.hours), c.text);
    }
}

// The text joins the track kind and the copy permission with a plus; 0Ch yields only the copy
// part.
TEST(MultimediaValues, ControlNibblesAndSpeedFactors) {
    EXPECT_EQ(FormatControlNibble(0x6), "06h (Data track, recorded uninterrupted + Digital copy permitted)");
    EXPECT_EQ(FormatControlNibble(0x0),
              "00h (2 audio channels without pre-emphasis + Digital copy prohibited)");
    EXPECT_EQ(FormatControlNibble(0xB),
              "0Bh (Audio channels with pre-emphasis of 50/15 \xC2\xB5s (reserved in CD-R/RW) + Digital copy "
              "permitted)");
    EXPECT_EQ(FormatControlNibble(0xC), "0Ch (Digital copy prohibited)");

    // 1385 kB/s is DVD 1x; exact multiples of 1350 come from drives that count 1x as 1350.
    EXPECT_EQ(FormatSpeedFactors(1385), " (CD=8x DVD=1.0x BD=0.3x)");
    EXPECT_EQ(FormatSpeedFactors(5400), " (CD=31x DVD=4.0x BD=1.2x)");
    EXPECT_EQ(FormatSpeedFactors(5540), " (CD=31x DVD=4.0x BD=1.2x)");
    // A speed of 0 gives zero factors rather than failing.
    EXPECT_EQ(FormatSpeedFactors(0), " (CD=0x DVD=0.0x BD=0.0x)");
}

// The opcode alone does not decide: a five-byte CDB for this longer command gets no Mechanism
// Status title and no CDB fields.
TEST(MultimediaCommands, ShortCdbIsNeitherNamedNorDecoded) {
    const Decoded d = DecodeWithMaster(kDvdWriter, HexBytes("BD 00 00 00 00"));
    EXPECT_THAT(d.name, Not(HasSubstr("Mechanism Status")));
    EXPECT_TRUE(d.cdbFields.IsEmpty());
}

// The title gains a suffix naming the form the CDB asks for; where the value has none, as with
// Read Sub-Channel format 07h, feature FF10h, address type 0 in Read Track Information or the last
// Report Key, the bare command name is left.
TEST(MultimediaCommands, TitlesNameTheFormRequested) {
    const struct {
        const char* cdb;
        const char* name;
    } cases[] = {
        {"42 00 40 02 00 00 00 00 18 00", "Read Sub-Channel - Media Catalog Number"},
        {"42 00 40 03 00 00 05 00 18 00", "Read Sub-Channel - ISRC Track #5"},
        {"42 00 40 07 00 00 00 00 18 00", "Read Sub-Channel"},
        {"46 00 00 00 00 00 00 10 00 00", "Get Configuration - All Feature Descriptors"},
        {"46 02 01 08 00 00 00 10 00 00", "Get Configuration - Drive Serial Number"},
        {"46 01 00 00 00 00 00 10 00 00", "Get Configuration - Profile List"},
        {"46 02 FF 10 00 00 00 10 00 00", "Get Configuration"},
        {"52 01 00 00 00 00 00 01 00 00", "Read Track Information - Lead-in Area"},
        {"52 01 00 00 00 07 00 01 00 00", "Read Track Information - Track #7"},
        {"52 01 00 00 00 FF 00 01 00 00", "Read Track Information - Invisible/Incomplete Track"},
        {"52 00 00 00 00 07 00 01 00 00", "Read Track Information"},
        {"A4 00 00 00 00 00 00 00 00 08 08 00", "Report Key - Drive Region Settings"},
        {"A4 00 00 00 00 00 00 02 00 08 38 00", "Report Key - Drive Certificate"},
        {"A4 00 00 00 00 00 03 20 00 08 00 00", "Report Key - Key Contribution"},
        {"A4 00 00 00 00 00 00 21 00 08 02 00", "Report Key - DUID"},
        {"A4 00 00 00 00 00 00 08 00 08 02 00", "Report Key"},
        {"AC 04 00 00 00 00 00 00 00 08 00 00", "Get Performance - Performance (Write)"},
        {"AC 00 00 00 00 00 00 00 00 08 00 00", "Get Performance - Performance (Read)"},
        {"AC 00 00 00 00 00 00 00 00 08 03 00", "Get Performance - Write Speed"},
        {"AD 00 00 00 00 00 00 00 10 00 00 00", "Read Disc Structure (DVD) - Physical Format Information"},
        {"AD 01 00 00 00 00 00 00 10 00 00 00", "Read Disc Structure (BD) - Disc Information from PIC"},
        {"BF 01 00 00 00 00 00 00 10 00 00 00", "Send Disc Structure (BD)"},
        {"5A 00 2A 00 00 00 00 10 00 00", "Mode Sense (10) - CD/DVD Capabilities & Mechanical Status Page"},
        {"37 00 00 00 00 00 00 00 04 00", "Read Defect Data (10)"},
        {"85 08 0E 00 00 00 01 00 00 00 00 00 00 40 EC 00", "ATA Pass-Through (16) - Identify Device"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.cdb);
        EXPECT_EQ(DecodeWithMaster(kDvdWriter, HexBytes(c.cdb)).name, c.name);
    }
}

// The expected length is the smaller of the CDB's allocation and the reply's announced length:
// READ FORMAT CAPACITIES asks 0Ch = 12 while list length 10h announces 4 + 16 = 20, giving 12;
// REPORT KEY announces 0006h plus its two length bytes, 8, against 8 asked.
TEST(MultimediaCommands, ExpectedLengthIsTheSmallerOfAskedAndAnnounced) {
    const struct {
        const char* cdb;
        const char* data;
        int32_t expected;
        int32_t dataLength;
    } cases[] = {
        // READ HEADER always returns 8 bytes.
        {"44 00 00 00 00 10 00 00 FC 00", "01 00 00 00 00 00 00 10 CC CC", 8, 8},
        // GET PERFORMANCE asks for 8 + N descriptors of the type's size: type 3 gives 16 bytes.
        {"AC 00 00 00 00 00 00 00 00 01 03 00",
         "00 00 00 24 00 00 00 00 CC CC CC CC CC CC CC CC CC CC CC CC "
         "CC CC CC CC CC CC CC CC CC CC CC CC CC CC",
         24, 24},
        {"BD 00 00 00 00 00 00 00 01 00 00 00", "00 00 00 00 00 01 00 00 CC CC", 8, 8},
        // SEND CUE SHEET compares nothing: the size in the CDB is all there is.
        {"5D 00 00 00 00 00 00 00 08 00", "01 00 00 01 00 00 00 00 CC CC CC CC", 8, 8},
        {"23 00 00 00 00 00 00 00 0C 00", "00 00 00 10 00 00 0B 40 02 00 02 00 00 00 0B 40", 12, 12},
        {"A4 00 00 00 00 00 00 00 00 08 08 00", "00 06 00 00 25 FE 01 00 CC CC", 8, 8},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.cdb);
        // The samples carry trailing CC bytes, yet dataLength equals the expected length, so bytes
        // past it are not counted.
        const Decoded d = DecodeWithMaster(kDvdWriter, HexBytes(c.cdb), HexBytes(c.data));
        EXPECT_EQ(d.expectedLength, c.expected);
        EXPECT_EQ(d.dataLength, c.dataLength);
    }
}

// Address bytes are read as a signed 32-bit value: FFFFFF6Ah is −150 and FFFF0000h is −65,536,
// appended in parentheses; zero gets no suffix, and neither does the 2Bh case.
TEST(MultimediaCommands, NegativeAddressesCountBackFromZero) {
    const struct {
        const char* cdb;
        const char* suffix; // nullptr: nothing appended
    } cases[] = {
        {"28 00 FF FF FF 6A 00 00 01 00", " (-150)"},
        {"AA 00 FF FF 00 00 00 00 00 01 00 00", " (-65,536)"},
        {"2B 00 FF FE FF FF 00 00 00 00", nullptr},
        {"28 00 00 00 00 00 00 00 01 00", nullptr},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.cdb);
        const std::string value =
            ValueOf(DecodeWithMaster(kDvdWriter, HexBytes(c.cdb)).cdbFields, "Logical Block Address");
        // A null suffix means the value must contain no negative suffix at all.
        if (c.suffix != nullptr)
            EXPECT_THAT(value, EndsWith(c.suffix));
        else
            EXPECT_THAT(value, Not(HasSubstr("(-")));
    }
}

// The CDB's size must be whole 8-byte entries: 0Ch = 12 is flagged, while 10h = 16 holds two
// entries; successive entries alternate Shade1 and Shade2.
TEST(MultimediaCommands, SendCueSheetSizeMustBeWholeEntries) {
    const Bytes entries = HexBytes("01 00 00 01 00 00 00 00 01 01 01 01 00 00 02 00");
    const Decoded bad = DecodeWithMaster(kDvdWriter, HexBytes("5D 00 00 00 00 00 00 00 0C 00"), entries);
    EXPECT_THAT(Findings(bad.cdbFields), HasSubstr("This field should be a multiple of 8 bytes"));

    const Decoded good = DecodeWithMaster(kDvdWriter, HexBytes("5D 00 00 00 00 00 00 00 10 00"), entries);
    EXPECT_THAT(Findings(good.cdbFields), IsEmpty());
    const auto times = AllNamed(good.dataFields, "Absolute Time (MSF)");
    ASSERT_EQ(times.size(), 2u);
    EXPECT_EQ(times[0]->m_nHighlight, Shade1);
    EXPECT_EQ(times[1]->m_nHighlight, Shade2);
}

// A two-track audio CD written disc-at-once: lead-in, pre-gap and start of each track, lead-out.
TEST(MultimediaCommands, SendCueSheetOfATwoTrackAudioCd) {
    // Six 8-byte entries make 48 = 30h bytes, matching the size in the CDB, so no size finding
    // arises.
    const Decoded d = DecodeWithMaster(kDvdWriter, HexBytes("5D 00 00 00 00 00 00 00 30 00"),
                                       HexBytes("01 00 00 01 00 00 00 00 "
                                                "01 01 00 01 00 00 00 00 "
                                                "01 01 01 01 00 00 02 00 "
                                                "01 02 00 01 00 03 1E 00 "
                                                "01 02 01 01 00 03 20 00 "
                                                "01 AA 01 01 00 07 00 00"));
    EXPECT_THAT(Findings(d.cdbFields) + Findings(d.dataFields), IsEmpty());
    const auto tracks = AllNamed(d.dataFields, "Track #");
    ASSERT_EQ(tracks.size(), 6u);
    // TNO 00h shows as Lead-in and AAh as Lead-out; other numbers show as TNO:nnh.
    EXPECT_EQ(tracks[0]->m_strValue, "Lead-in");
    EXPECT_EQ(tracks[3]->m_strValue, "TNO:02h");
    EXPECT_EQ(tracks[5]->m_strValue, "Lead-out");
    const auto times = AllNamed(d.dataFields, "Absolute Time (MSF)");
    // The third entry's 00:02:00 is LBA 0, by the same MSF rule as above.
    EXPECT_EQ(times[2]->m_strValue, "00:02:00 (MSF) or 0 (LBA)");
    EXPECT_EQ(ValueOf(d.dataFields, "Ctl"),
              "00h (2 audio channels without pre-emphasis + Digital copy prohibited)");
    EXPECT_THAT(ValueOf(d.dataFields, "Data Form of Main Data"), EndsWith(" (CD-DA)"));
}

// The size is (LBA + 1) × block length: 2,295,104 × 2048 = 4,700,372,992 bytes, 4.38 in units of
// 2^30; 36,000 × 2048 = 73,728,000, 70.3 in units of 2^20. A zero in either value leaves the size
// off.
TEST(MultimediaCommands, ReadCapacityShowsTheSizeOnlyWhenBothValuesAreKnown) {
    const struct {
        const char* data;
        const char* address;
    } cases[] = {
        // A DVD+R in a DVD writer.
        {"00 23 05 3F 00 00 08 00", "0023053Fh (2,295,103) - 4.38 Gbytes"},
        {"00 00 8C 9F 00 00 08 00", "00008C9Fh (35,999) - 70.3 Mbytes"},
        {"00 00 00 00 00 00 08 00", "00000000h (0)"},
        {"00 23 05 3F 00 00 00 00", "0023053Fh (2,295,103)"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.data);
        const Decoded d =
            DecodeWithMaster(kDvdWriter, HexBytes("25 00 00 00 00 00 00 00 00 00"), HexBytes(c.data));
        EXPECT_EQ(d.name, "Read Capacity (10)");
        EXPECT_EQ(ValueOf(d.dataFields, "Logical Block Address"), c.address);
        EXPECT_THAT(Findings(d.dataFields), IsEmpty());
    }
}

// The DVD reply announces 10h, so 4 + 16 = 20 bytes are expected against FCh asked, two 8-byte
// descriptors each with a Number of Blocks.
TEST(MultimediaCommands, ReadFormatCapacitiesOfABlankDvdPlusRwAndAUsbFloppy) {
    const Decoded dvd =
        DecodeWithMaster(kDvdWriter, HexBytes("23 00 00 00 00 00 00 00 FC 00"),
                         HexBytes("00 00 00 10 00 23 05 40 01 00 08 00 00 23 05 40 98 00 00 00"));
    EXPECT_EQ(dvd.expectedLength, 20);
    EXPECT_EQ(ValueOf(dvd.dataFields, "Descriptor Type"), "01h (Unformatted Media)");
    // The format type is the high six bits of the 98h byte, 100110b = 26h.
    EXPECT_EQ(ValueOf(dvd.dataFields, "Format Type"), "26h");
    EXPECT_EQ(AllNamed(dvd.dataFields, "Number of Blocks").size(), 2u);
    EXPECT_THAT(Findings(dvd.dataFields), IsEmpty());

    // A 1.44 MB diskette: the current capacity and two formattable ones.
    const Decoded floppy = DecodeWithMaster(
        kUsbFloppy, HexBytes("23 00 00 00 00 00 00 00 FC 00"),
        HexBytes("00 00 00 18 00 00 0B 40 02 00 02 00 00 00 0B 40 00 00 02 00 00 00 04 D0 00 00 04 00"));
    EXPECT_EQ(floppy.name, "Read Format Capacities");
    EXPECT_EQ(floppy.id & 0xFFFF, static_cast<uint32_t>(IndexType5));
    EXPECT_EQ(ValueOf(floppy.dataFields, "Descriptor Type"), "02h (Formatted Media)");
    EXPECT_EQ(AllNamed(floppy.dataFields, "Type Dependent Parameter").size(), 2u);
    EXPECT_THAT(Findings(floppy.dataFields), IsEmpty());
}

// Total buffer 00200000h = 2,097,152 and blank 00100000h = 1,048,576 give the 50.0% shown.
TEST(MultimediaCommands, ReadBufferCapacityInBytesAndInBlocks) {
    const Decoded bytes = DecodeWithMaster(kDvdWriter, HexBytes("5C 00 00 00 00 00 00 00 0C 00"),
                                           HexBytes("00 0A 00 00 00 20 00 00 00 10 00 00"));
    EXPECT_EQ(ValueOf(bytes.dataFields, "Blank Length of Buffer"), "00100000h (1,048,576) - 50.0%");
    EXPECT_THAT(Findings(bytes.dataFields), IsEmpty());

    // With CDB byte 1 set to 01h the lengths are counts without a percentage: available length
    // 0400h = 1,024.
    const Decoded blocks = DecodeWithMaster(kDvdWriter, HexBytes("5C 01 00 00 00 00 00 00 0C 00"),
                                            HexBytes("00 0A 00 01 00 00 00 00 00 00 04 00"));
    EXPECT_EQ(ValueOf(blocks.dataFields, "Available Length of Buffer"), "00000400h (1,024)");
    EXPECT_THAT(Findings(blocks.dataFields), IsEmpty());

    const Decoded empty = DecodeWithMaster(kDvdWriter, HexBytes("5C 01 00 00 00 00 00 00 0C 00"),
                                           HexBytes("00 0A 00 01 00 00 00 00 00 00 00 00"));
    EXPECT_THAT(Findings(empty.dataFields),
                HasSubstr("The \"Available Length of Buffer\" field should not be zero."));
}

TEST(MultimediaCommands, MechanismStatusAndRegionSettings) {
    const Decoded mechanism = DecodeWithMaster(kDvdWriter, HexBytes("BD 00 00 00 00 00 00 00 01 00 00 00"),
                                               HexBytes("00 20 00 00 00 01 00 00"));
    EXPECT_EQ(ValueOf(mechanism.dataFields, "Mechanism State"), "01h (Playing (Audio or Data))");
    EXPECT_THAT(Findings(mechanism.dataFields), IsEmpty());

    // An RPC-II drive set to region 2, four vendor resets and five user changes left.
    const Decoded region = DecodeWithMaster(kDvdWriter, HexBytes("A4 00 00 00 00 00 00 00 00 08 08 00"),
                                            HexBytes("00 06 00 00 25 FD 01 00"));
    // The 25h byte splits into vendor resets in bits 5-3, 100b = 4, and user changes in bits 2-0,
    // 101b = 5; FDh is shown bit by bit as the region mask.
    EXPECT_EQ(region.name, "Report Key - Drive Region Settings");
    EXPECT_EQ(region.expectedLength, 8);
    EXPECT_EQ(ValueOf(region.dataFields, "Region Mask"), "11111101b");
    EXPECT_EQ(ValueOf(region.dataFields, "# of User Controlled Changes Available"), "5h");
    EXPECT_THAT(Findings(region.cdbFields) + Findings(region.dataFields), IsEmpty());
}

// The catalog number is thirteen ASCII digits followed by a byte the decoder names Zero; the
// broken reply puts 31h there and draws the invalid Zero finding.
TEST(MultimediaCommands, ReadSubChannelOfAnAudioCd) {
    const Decoded mcn =
        DecodeWithMaster(kDvdWriter, HexBytes("42 00 40 02 00 00 00 00 18 00"),
                         HexBytes("00 15 00 14 02 00 00 00 80 30 37 36 37 34 39 30 30 36 38 32 34 30 00 00"));
    EXPECT_EQ(ValueOf(mcn.dataFields, "Audio Status"), "15h (No current audio status to return)");
    EXPECT_THAT(ValueOf(mcn.dataFields, "Media Catalog Number"), HasSubstr("0767490068240"));
    EXPECT_THAT(Findings(mcn.dataFields), IsEmpty());

    Bytes broken = HexBytes("00 15 00 14 02 00 00 00 80 30 37 36 37 34 39 30 30 36 38 32 34 30 31 00");
    const Decoded bad = DecodeWithMaster(kDvdWriter, HexBytes("42 00 40 02 00 00 00 00 18 00"), broken);
    EXPECT_THAT(Findings(bad.dataFields), HasSubstr("The returned \"Zero\" is invalid."));

    const Decoded isrc =
        DecodeWithMaster(kDvdWriter, HexBytes("42 00 40 03 00 00 01 00 18 00"),
                         HexBytes("00 15 00 14 03 10 01 00 80 55 53 52 43 31 37 30 33 31 32 33 34 00 00 00"));
    EXPECT_EQ(isrc.name, "Read Sub-Channel - ISRC Track #1");
    EXPECT_EQ(ValueOf(isrc.dataFields, "CONTROL Q Sub-channel field"),
              "00h (2 audio channels without pre-emphasis + Digital copy prohibited)");
    EXPECT_THAT(ValueOf(isrc.dataFields, "I1 (Country Code)"), HasSubstr("US"));
    EXPECT_THAT(Findings(isrc.dataFields), IsEmpty());

    // Absolute address 00000221h is 00:02:33, (2×75 + 33) − 150 = 33; the relative 00:00:33
    // becomes 33 − 150 = −117.
    const Decoded position = DecodeWithMaster(kDvdWriter, HexBytes("42 02 40 01 00 00 00 00 10 00"),
                                              HexBytes("00 11 00 0C 01 10 01 01 00 00 02 21 00 00 00 21"));
    EXPECT_EQ(ValueOf(position.dataFields, "Absolute CD Address"), "00:02:33 (MSF) or 33 (LBA)");
    EXPECT_EQ(ValueOf(position.dataFields, "Track Relative CD Address"), "00:00:33 (MSF) or -117 (LBA)");
    EXPECT_THAT(Findings(position.dataFields), IsEmpty());
}

// FFFFh asks for the best speed and is shown without a note; 0569h = 1,385 gets factors and a
// NOTE, yet the highlight stays None.
TEST(MultimediaCommands, SetCdSpeedShowsFactorsOrBestSpeed) {
    const Decoded best = DecodeWithMaster(kDvdWriter, HexBytes("BB 00 FF FF FF FF 00 00 00 00 00 00"));
    const CLSFieldWnd* read = FieldNamed(best.cdbFields, "Read Speed (Kbytes/sec)");
    ASSERT_NE(read, nullptr);
    EXPECT_THAT(read->m_strValue, EndsWith(" (Use Best Read Speed)"));
    EXPECT_TRUE(read->m_strMessage.empty());
    EXPECT_THAT(ValueOf(best.cdbFields, "Write Speed (Kbytes/sec)"), EndsWith(" (Use Best Write Speed)"));

    const Decoded dvd = DecodeWithMaster(kDvdWriter, HexBytes("BB 00 05 69 FF FF 00 00 00 00 00 00"));
    read = FieldNamed(dvd.cdbFields, "Read Speed (Kbytes/sec)");
    ASSERT_NE(read, nullptr);
    EXPECT_EQ(read->m_strValue, "0569h (1,385) (CD=8x DVD=1.0x BD=0.3x)");
    EXPECT_THAT(read->m_strMessage, HasSubstr("NOTE:  Since we do not know"));
    EXPECT_EQ(read->m_nHighlight, None);
}

// Read Size 1B0Eh = 6,926 and Write Time 3E8h = 1,000 are shown with their units.
TEST(MultimediaCommands, SetStreamingNamesItsUnits) {
    const Decoded d = DecodeWithMaster(kDvdWriter, HexBytes("B6 00 00 00 00 00 00 00 00 00 1C 00"),
                                       HexBytes("00 00 00 00 00 00 00 00 00 23 05 3F 00 00 1B 0E 00 00 03 E8 "
                                                "00 00 1B 0E 00 00 03 E8"));
    EXPECT_EQ(ValueOf(d.dataFields, "Read Size"), "00001B0Eh (6,926 Kbytes)");
    EXPECT_EQ(ValueOf(d.dataFields, "Write Time"), "000003E8h (1,000 msec)");
    EXPECT_EQ(FieldNamed(d.dataFields, "Read Time")->m_nHighlight, Shade2);
    EXPECT_THAT(Findings(d.dataFields), IsEmpty());
}

} // namespace

namespace {

// A3h and A4h are SEND KEY and REPORT KEY only with byte 1 zero; with a service action they are
// MAINTENANCE IN and OUT, which a CD drive is sent like any other device.
TEST(MultimediaCommands, MaintenanceServiceActionsAreNotKeyCommands) {
    // Byte 1 decides: 0Ch and 0Ah give maintenance titles, 00h keeps the key-command titles, and
    // none of them draws a CDB finding.
    const struct {
        const char* cdb;
        const char* name;
    } cases[] = {
        {"A3 0C 00 00 00 00 00 00 40 00 00 00", "Report Supported Operation Codes"},
        {"A3 0A 00 00 00 00 00 00 10 00 00 00", "Report Target Port Groups"},
        {"A3 00 00 00 00 00 00 00 00 08 01 00", "Send Key"},
        {"A4 00 00 00 00 00 00 00 00 08 00 00", "Report Key - AGID for CSS/CPPM"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.cdb);
        const Decoded d = DecodeWithMaster(kDvdWriter, HexBytes(c.cdb));
        EXPECT_THAT(d.name, HasSubstr(c.name));
        EXPECT_THAT(Findings(d.cdbFields), IsEmpty());
    }
}

} // namespace

namespace {

// The format descriptor follows the header, or with IP the initialization pattern descriptor
// (four bytes and the pattern its length gives).
TEST(MultimediaCommands, FormatUnitFindsTheFormatDescriptor) {
    // Header byte 1 of 8Ah instead of 82h brings in the initialization pattern descriptor, four
    // bytes plus its pattern length 0004h, so the format descriptor moves from byte 4 to 4 + 4 + 4
    // = 12.
    const struct {
        const char* data;
        int32_t descriptor;
    } cases[] = {
        {"00 82 00 08 00 23 05 40 98 00 00 00", 4},
        {"00 8A 00 08 00 01 00 04 AA BB CC DD 00 23 05 40 98 00 00 00", 12},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.data);
        const Decoded d = DecodeWithMaster(kDvdWriter, HexBytes("04 11 00 00 00 00"), HexBytes(c.data));
        const CLSFieldWnd* blocks = FieldNamed(d.dataFields, "Number of Blocks");
        ASSERT_NE(blocks, nullptr);
        EXPECT_EQ(blocks->m_nStartByte, c.descriptor);
        // In both cases 26h is the high six bits of the descriptor's 98h byte.
        EXPECT_EQ(ValueOf(d.dataFields, "Format Type"), "26h (DVD+RW Basic Format)");
        EXPECT_THAT(Findings(d.cdbFields), IsEmpty());
    }
}

} // namespace

// The shared name lists: the lookups rely on a terminated list in ascending order, and the Data
// Block Type list is indexed by a 4-bit field.
TEST(MultimediaValues, NameListsAreTerminatedAscendingAndComplete) {
    // The loop stops at the entry with a null name, which is not counted, and each value must
    // exceed the one before it.
    const struct {
        const ValueName* list;
        size_t count;
    } lists[] = {{kProfileNames, 36}, {kFeatureNames, 61}};
    for (const auto& l : lists) {
        size_t n = 0;
        for (; l.list[n].name != nullptr; ++n) {
            if (n > 0) {
                EXPECT_LT(l.list[n - 1].value, l.list[n].value) << l.list[n].name;
            }
        }
        EXPECT_EQ(n, l.count);
    }
    EXPECT_STREQ(FindValueName(kProfileNames, 0xFFFF),
                 "Logical Unit does not conform to a Standard Profile.");
    EXPECT_EQ(FeatureName(0x0142), "OSSC Feature");
    // A feature missing from the list, such as 0036h, gives an empty name.
    EXPECT_EQ(FeatureName(0x0036), "");
    // Index 15 is the highest a 4-bit field can reach.
    EXPECT_STREQ(kDataBlockTypeNames[15], "Vendor Specific");
    EXPECT_STREQ(kDataBlockTypeNames[8],
                 "Block Size = 2048 - Mode 1 (ISO/IEC 10149): 2048 bytes of user data");
}
