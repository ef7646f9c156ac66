// The stream command set of tape drives: CDB edge cases, READ BLOCK LIMITS, READ POSITION,
// REPORT DENSITY SUPPORT and the tape mode pages, and answers of an HP Ultrium 4 drive (built
// from SSC-4 and HP's documented vendor pages, as no emulator answers them) that must decode
// without a finding.
#include "disklens/Format.h"
#include "disklens/Plugins.h"
#include "support/DecodeFixture.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

using namespace DatabaseEngine;
using namespace DiskLensTest;
using ::testing::HasSubstr;
using ::testing::IsEmpty;

namespace {

const Device kHpUltrium4{"HP", "Ultrium 4-SCSI", 1, BusSas};
const Device kOtherTape{"QUANTUM", "ULTRIUM 4", 1, BusSas};
const Device kDisk{"SEAGATE", "ST4000NM0025", 0, BusSas};

int CountNamed(const CLSFieldWndArray& fields, const std::string& name) {
    int count = 0;
    for (const CLSFieldWnd& field : fields)
        count += field.m_strName == name ? 1 : 0;
    return count;
}

TEST(StreamCommands, DecodeNothingWhenTheDeviceIsNotATapeDrive) {
    const Bytes cdb = HexBytes("11 01 00 00 05 00");
    CLSPluginType1 decoder;
    decoder.m_nDeviceType = kDisk.deviceType;
    decoder.Prepare(cdb.data(), static_cast<int32_t>(cdb.size()), nullptr, 0, nullptr, 0, 0);
    CLSFieldWndArray fields;
    decoder.DecodeCommand(fields, 0, 0);
    EXPECT_TRUE(fields.IsEmpty());

    decoder.m_nDeviceType = 1;
    decoder.DecodeCommand(fields, 0, 0);
    EXPECT_EQ(ValueOf(fields, "Count"), "000005h (5)");
}

TEST(StreamCommands, SpaceCountShowsBackwardCountsSigned) {
    const struct {
        const char* cdb;
        const char* count;
    } cases[] = {
        {"11 01 00 00 05 00", "000005h (5)"},
        {"11 01 FF FF FB 00", "FFFFFBh (-5)"},
        {"11 00 80 00 00 00", "800000h (-8388608)"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.cdb);
        const Decoded d = DecodeWithMaster(kHpUltrium4, HexBytes(c.cdb));
        EXPECT_EQ(d.name, "Space (6)");
        EXPECT_EQ(ValueOf(d.cdbFields, "Count"), c.count);
        EXPECT_THAT(Findings(d.cdbFields), IsEmpty());
    }
}

TEST(StreamCommands, ReadBlockLimitsNamesTheGranularity) {
    const Decoded d =
        DecodeWithMaster(kHpUltrium4, HexBytes("05 00 00 00 00 00"), HexBytes("02 00 40 00 00 04"));
    EXPECT_THAT(ValueOf(d.dataFields, "Granularity"), HasSubstr(" (2^Granularity=4)"));
}

TEST(StreamCommands, ReadPositionLaysOutTheFormOfItsServiceAction) {
    const Bytes data(32, 0);
    const struct {
        const char* cdb;
        const char* field; // a field only this form has; nullptr: no data fields at all
    } cases[] = {
        {"34 00 00 00 00 00 00 00 00 00", "Last Logical Object Location"},
        {"34 06 00 00 00 00 00 00 00 00", "Logical Set Identifier"},
        {"34 08 00 00 00 00 00 00 20 00", "Additional Length"},
        {"34 07 00 00 00 00 00 00 20 00", nullptr},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.cdb);
        const Decoded d = DecodeWithMaster(kHpUltrium4, HexBytes(c.cdb), data);
        if (c.field == nullptr)
            EXPECT_TRUE(d.dataFields.IsEmpty());
        else
            EXPECT_NE(FieldNamed(d.dataFields, c.field), nullptr);
    }
}

TEST(StreamCommands, DensityDescriptorsOnlyWhenTheLengthFitsWholeDescriptors) {
    Bytes data = HexBytes("00 36 00 00");
    data.resize(4 + 52, 0);
    data[4] = 0x46;
    const Decoded whole = DecodeWithMaster(kHpUltrium4, HexBytes("44 00 00 00 00 00 00 00 38 00"), data);
    EXPECT_EQ(CountNamed(whole.dataFields, "Primary Density Code"), 1);

    data[1] = 0x35; // 51 bytes after the length: not a whole descriptor
    const Decoded cut = DecodeWithMaster(kHpUltrium4, HexBytes("44 00 00 00 00 00 00 00 38 00"), data);
    EXPECT_EQ(CountNamed(cut.dataFields, "Primary Density Code"), 0);
    EXPECT_NE(FieldNamed(cut.dataFields, "Available Density Support Length"), nullptr);
}

TEST(StreamCommands, FormatDurationSplitsSecondsIntoDays) {
    EXPECT_EQ(FormatDuration(90061), "Days: 1, Hours: 01, Mins: 01, Secs: 01");
    EXPECT_EQ(FormatDuration(3600), "Days: 0, Hours: 01, Mins: 00, Secs: 00");
}

// HP's device time page 3Ch: PT and WT set, 3600 s powered on, world time 2009-02-13 23:31:30 UTC.
const char* const kDeviceTimePage = "3C 22 03 00 01 04 00 05 00 00 0E 10 02 04 01 00 49 96 02 D2"
                                    " 03 04 00 00 00 00 00 00 04 04 00 00 00 01 51 80";

TEST(StreamModePages, HpDeviceTimePageOnlyOnHpUltrium) {
    const Bytes cdb = HexBytes("1A 08 3C 00 FF 00");
    const Bytes data = HexBytes(std::string("27 00 10 00 ") + kDeviceTimePage);

    const Decoded hp = DecodeWithMaster(kHpUltrium4, cdb, data);
    EXPECT_EQ(ValueOf(hp.dataFields, "Power-on Time"), "00000E10h (Days: 0, Hours: 01, Mins: 00, Secs: 00 )");
    EXPECT_THAT(ValueOf(hp.dataFields, "Cumulative Power-on Time"), HasSubstr("(Days: 1, Hours: 00"));
    EXPECT_EQ(ValueOf(hp.dataFields, "World Time"), "499602D2h (2009-02-13 23:31:30 UTC )");
    EXPECT_EQ(CountNamed(hp.dataFields, "Page Data"), 0);
    EXPECT_THAT(Findings(hp.dataFields), IsEmpty());

    const Decoded other = DecodeWithMaster(kOtherTape, cdb, data);
    EXPECT_EQ(FieldNamed(other.dataFields, "Power-on Time"), nullptr);
    EXPECT_EQ(CountNamed(other.dataFields, "Page Data"), 9); // 34 bytes: eight chunks of 4 and one of 2
}

TEST(StreamModePages, DeviceConfigurationExtensionEndsWithItsPageLength) {
    // Sub_page format, page length 0Ch: the layout stops before page byte 16, where the next
    // page (HP's reset behaviour page) begins.
    const Bytes data = HexBytes("17 00 10 00 50 01 00 0C 00 20 00 00 00 00 00 00 00 00 00 00 3D 02 00 00");
    const Decoded d = DecodeWithMaster(kHpUltrium4, HexBytes("1A 00 3F FF FF 00"), data);
    EXPECT_EQ(ValueOf(d.dataFields, "Short Erase Mode"), "00h (Erase operation as specified in SSC-2)");
    EXPECT_NE(FieldNamed(d.dataFields, "VCELBRE"), nullptr);
    EXPECT_NE(FieldNamed(d.dataFields, "Reset Behavior"), nullptr);
    for (const CLSFieldWnd& field : d.dataFields)
        EXPECT_FALSE(field.m_nStartByte < 20 && field.m_nEndByte >= 20) << field.m_strName;
    EXPECT_EQ(FieldNamed(d.dataFields, "Page Data"), nullptr);
    EXPECT_THAT(Findings(d.dataFields), IsEmpty());
}

// A density support descriptor of an LTO drive.
Bytes DensityDescriptor(uint8_t density, uint8_t flags, uint32_t bitsPerMm, uint16_t tracks,
                        uint32_t capacity, const std::string& name, const std::string& description) {
    Bytes out{density, density, flags, 0, 0};
    for (int shift = 16; shift >= 0; shift -= 8)
        out.push_back(static_cast<uint8_t>(bitsPerMm >> shift));
    out.insert(out.end(), {0x00, 0x7F, static_cast<uint8_t>(tracks >> 8), static_cast<uint8_t>(tracks)});
    for (int shift = 24; shift >= 0; shift -= 8)
        out.push_back(static_cast<uint8_t>(capacity >> shift));
    const std::string texts = "LTO-CVE " + name + description;
    out.insert(out.end(), texts.begin(), texts.end());
    out.resize(52, ' ');
    return out;
}

// An HP Ultrium 4 drive with an LTO-4 cartridge loaded.
TEST(StreamRealistic, HpUltrium4AnswersDecodeWithoutFindings) {
    const struct {
        const char* what;
        const char* cdb;
        const char* data;
    } answers[] = {
        {"read block limits", "05 00 00 00 00 00", "00 80 00 00 00 01"},
        {"read position short at BOP", "34 00 00 00 00 00 00 00 00 00",
         "80 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00"},
        {"read position long mid-tape", "34 06 00 00 00 00 00 00 00 00",
         "00 00 00 00 00 00 00 00 00 00 00 00 00 01 86 A0 00 00 00 00 00 00 00 03 00 00 00 00 00 00 00 00"},
        {"read position extended mid-tape", "34 08 00 00 00 00 00 00 20 00",
         "00 00 00 1C 00 00 00 02 00 00 00 00 00 01 86 A0 00 00 00 00 00 01 86 A1 00 00 00 00 00 04 00 00"},
        {"mode sense", "1A 00 3F 00 FF 00",
         "59 00 10 08 46 00 00 00 00 00 00 00"
         " 0F 0E C0 80 00 00 00 01 00 00 00 01 00 00 00 00"
         " 10 0E 00 00 00 00 00 00 00 00 18 00 00 00 00 00"
         " 11 08 00 00 00 03 00 00 00 00"
         " 3C 22 03 00 01 04 00 05 00 00 0E 10 02 04 01 00 49 96 02 D2"
         " 03 04 00 00 00 00 00 00 04 04 00 00 00 01 51 80"},
    };
    Bytes density = HexBytes("00 6A 00 00");
    for (const Bytes& descriptor :
         {DensityDescriptor(0x44, 0x80, 9638, 704, 400000, "U-316   ", "Ultrium 3/16T"),
          DensityDescriptor(0x46, 0xA0, 13250, 896, 800000, "U-416   ", "Ultrium 4/16T")})
        density.insert(density.end(), descriptor.begin(), descriptor.end());
    const Decoded report = DecodeWithMaster(kHpUltrium4, HexBytes("44 00 00 00 00 00 00 00 6C 00"), density);
    EXPECT_EQ(CountNamed(report.dataFields, "Primary Density Code"), 2);
    EXPECT_THAT(Findings(report.dataFields), IsEmpty());

    for (const auto& a : answers) {
        SCOPED_TRACE(a.what);
        const Decoded d = DecodeWithMaster(kHpUltrium4, HexBytes(a.cdb), HexBytes(a.data));
        EXPECT_EQ(d.id & 0xFFFF, static_cast<uint32_t>(IndexType1));
        EXPECT_FALSE(d.dataFields.IsEmpty());
        EXPECT_THAT(Findings(d.cdbFields), IsEmpty());
        EXPECT_THAT(Findings(d.dataFields), IsEmpty());
        EXPECT_EQ(FieldNamed(d.dataFields, "Page Data"), nullptr);
    }
}

} // namespace
