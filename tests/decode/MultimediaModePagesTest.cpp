// The mode pages of CD and DVD drives: the layouts, the value texts of the write parameters, CD
// audio control and capabilities pages, the vendor page of a few DVD+RW drives, and the
// capabilities page checked against the drive's GET CONFIGURATION features through a fake
// device-query hook.
#include "disklens/DeviceQuery.h"
#include "disklens/Format.h"
#include "disklens/Plugins.h"
#include "support/ConfigurationSamples.h"
#include "support/DecodeFixture.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <map>

using namespace DatabaseEngine;
using namespace DiskLensTest;
using ::testing::HasSubstr;
using ::testing::IsEmpty;
using ::testing::StartsWith;

namespace {

const Device kDvdWriter{"HL-DT-ST", "DVDRAM GH24NSD1", 5, BusSata};

constexpr const char* kAllPagesCdb = "5A 00 3F 00 00 00 00 10 00 00";
constexpr const char* kCapabilitiesCdb = "5A 00 2A 00 00 00 00 10 00 00";
constexpr const char* kSpeedNote = "NOTE:  Since we do not know if there is CD, DVD, or Blu-ray media";

// QEMU's scsi-cd answer to MODE SENSE (10) of page 2Ah (tests/fixtures/real/qemu-scsi-cd.json).
constexpr const char* kQemuCapabilities =
    "00 1C 00 00 00 00 00 00 2A 14 3B 00 7F FF 2D 00 22 60 00 02 08 00 0B 00 00 00 0B 00 0B 00";

// Page 2Ah of a SATA DVD writer (built from MMC-3 as an HL-DT-ST GH24NS-class drive reports it):
// reads and writes CD-R/RW, DVD-R and DVD-RAM, tray, lockable, BUF; four CD write speeds, 48x to
// 16x. Byte 3 holds the write bits, byte 4 the audio and port bits.
std::string WriterCapabilities(unsigned byte3 = 0x37, unsigned byte4 = 0xF1, unsigned count = 4) {
    return StringPrintf("2A 2E 3F %02X %02X 7F 29 23 1B 90 01 00 08 00 1B 90 00 00 1B 90 1B 90 00 01 00 00 "
                        "00 00 1B 90 %02X %02X 00 00 1B 90 00 00 16 0D 00 00 10 8A 00 00 0B 06 ",
                        byte3, byte4, count >> 8, count & 0xFF);
}

// A MODE SENSE (10) answer: the header without block descriptors, then `pages`.
Bytes ModeSense10(const std::string& pages) {
    Bytes data = HexBytes("00 00 00 00 00 00 00 00 " + pages);
    const size_t length = data.size() - 2;
    data[0] = static_cast<uint8_t>(length >> 8);
    data[1] = static_cast<uint8_t>(length & 0xFF);
    return data;
}

// The writer's pages 01h, 05h (track-at-once CD-R: BUFE, data track, mode 1 blocks, 2 s pause),
// 0Eh (ports 0 and 1 at full volume) and 1Dh, then its page 2Ah.
Bytes WriterModeSense(const std::string& capabilities) {
    std::string zeros;
    for (int i = 0; i < 32; ++i)
        zeros += "00 ";
    return ModeSense10("01 0A 00 10 00 00 00 00 10 00 00 00 "
                       "05 32 41 04 08 00 00 00 00 00 00 00 00 00 00 96 " +
                       zeros + "00 00 08 00 " +
                       "0E 0E 04 00 00 00 00 4B 01 FF 02 FF 00 00 00 00 "
                       "1D 0A 00 00 00 00 00 00 00 00 00 00 " +
                       capabilities);
}

// The ERROR and WARNING paragraphs of a list ("field: finding" lines); the speed notes are no
// judgement of the drive.
std::string Judgements(const CLSFieldWndArray& fields) {
    std::string out;
    for (const CLSFieldWnd& field : fields) {
        size_t start = 0;
        while (start < field.m_strMessage.size()) {
            const size_t end = field.m_strMessage.find("\n\n", start);
            const std::string paragraph = field.m_strMessage.substr(start, end - start);
            if (paragraph.starts_with("ERROR") || paragraph.starts_with("WARNING"))
                out += (out.empty() ? "" : "\n") + field.m_strName + ": " + paragraph;
            if (end == std::string::npos)
                break;
            start = end + 2;
        }
    }
    return out;
}

// A drive answering GET CONFIGURATION from fixed descriptors, counting the questions.
struct FakeDrive {
    std::vector<uint16_t> profiles;
    std::map<uint16_t, Bytes> features; // descriptor bytes from byte 4 on
    int queries = 0;

    static bool Answer(void* requestBlock, void* user) {
        auto& request = *static_cast<DeviceQueryRequest*>(requestBlock);
        auto& self = *static_cast<FakeDrive*>(user);
        ++self.queries;
        if (request.m_nKind == QueryProfileList) {
            for (const uint16_t profile : self.profiles)
                request.m_abAnswer.insert(request.m_abAnswer.end(), {static_cast<uint8_t>(profile >> 8),
                                                                     static_cast<uint8_t>(profile), 0, 0});
            return true;
        }
        const auto found = self.features.find(request.m_nFeature);
        if (found == self.features.end())
            return false;
        request.m_abAnswer = found->second;
        return true;
    }
};

// The GET CONFIGURATION answers of the writer whose page 2Ah WriterCapabilities gives.
FakeDrive WriterDrive() {
    FakeDrive drive;
    drive.profiles = {0x0012, 0x0011, 0x0013, 0x0014, 0x001A, 0x001B, 0x002B, 0x0010, 0x0009, 0x000A, 0x0008};
    drive.features = {
        {0x0003, HexBytes("29 00 00 00")}, // tray, eject, lock
        {0x001D, {}},                      // Multi-Read
        {0x001E, HexBytes("03 00 00 00")}, // CD Read: C2 pointers, CD-Text
        {0x001F, HexBytes("01 00 00 00")}, // DVD Read: MULTI110
        {0x002D, HexBytes("47 00 00 00")}, // CD Track at Once: BUF, test write, CD-RW, R-W sub-code
        {0x0103, HexBytes("03 00 01 00")}, // CD External Audio Play: SCM, SV
    };
    return drive;
}

// The same writer answering from its whole GET CONFIGURATION reply: each feature descriptor's bytes
// from byte 4 on, and the profiles of its Profile List.
FakeDrive DriveFromReply(const char* reply) {
    const Bytes data = HexBytes(reply);
    FakeDrive drive;
    for (size_t at = 8; at + 4 <= data.size(); at += 4 + data[at + 3]) {
        const auto code = static_cast<uint16_t>(data[at] << 8 | data[at + 1]);
        const size_t end = std::min(data.size(), at + 4 + data[at + 3]);
        const Bytes body(data.begin() + static_cast<std::ptrdiff_t>(at + 4),
                         data.begin() + static_cast<std::ptrdiff_t>(end));
        if (code == 0x0000) {
            for (size_t p = 0; p + 1 < body.size(); p += 4)
                drive.profiles.push_back(static_cast<uint16_t>(body[p] << 8 | body[p + 1]));
        }
        drive.features[code] = body;
    }
    return drive;
}

Decoded DecodeWithHook(const Device& device, const Bytes& cdb, const Bytes& data, FakeDrive* drive) {
    CLSPluginMaster master;
    master.SetDeviceInfo(device.vendor, device.product, device.deviceType, device.busType);
    if (drive != nullptr)
        master.SetDeviceQuery(&FakeDrive::Answer, drive);
    Decoded out;
    out.dataLength = master.SetBuffers(cdb.data(), static_cast<int32_t>(cdb.size()), data.data(),
                                       static_cast<int32_t>(data.size()), nullptr, 0, 0);
    out.id = master.Identify(out.name);
    master.Decode(out.cdbFields, 0, out.id);
    master.Decode(out.dataFields, 1, out.id);
    return out;
}

TEST(MultimediaModePages, QemuCapabilitiesShowSpeedsWithTheirNote) {
    const Decoded d = DecodeWithMaster(kDvdWriter, HexBytes(kCapabilitiesCdb), HexBytes(kQemuCapabilities));
    EXPECT_THAT(Judgements(d.dataFields), IsEmpty());
    const CLSFieldWnd* maxRead = FieldNamed(d.dataFields, "OBSOLETE - Maximum Read Speed (kBps)");
    ASSERT_NE(maxRead, nullptr);
    EXPECT_THAT(maxRead->m_strValue, HasSubstr(" (CD=50x DVD=6.4x BD=2.0x)"));
    EXPECT_THAT(maxRead->m_strMessage, StartsWith(kSpeedNote));
    for (const char* name : {"OBSOLETE - Current Read Speed (kBps)", "OBSOLETE - Maximum Write Speed (kBps)",
                             "OBSOLETE - Current Write Speed (kBps)"}) {
        const CLSFieldWnd* field = FieldNamed(d.dataFields, name);
        ASSERT_NE(field, nullptr) << name;
        EXPECT_THAT(field->m_strValue, HasSubstr(" (CD=16x DVD=2.0x BD=0.6x)")) << name;
        EXPECT_THAT(field->m_strMessage, StartsWith(kSpeedNote)) << name;
    }
    EXPECT_EQ(ValueOf(d.dataFields, "Loading Mechanism Type"), "01h (Tray type loading mechanism)");
    // A 22-byte page stops before the write speed part.
    EXPECT_EQ(FieldNamed(d.dataFields, "Copy Management Revision Supported"), nullptr);
    EXPECT_EQ(FieldNamed(d.dataFields, "Current Write Speed"), nullptr);
}

TEST(MultimediaModePages, DvdWriterPagesDecodeWithoutAFinding) {
    const Decoded d =
        DecodeWithMaster(kDvdWriter, HexBytes(kAllPagesCdb), WriterModeSense(WriterCapabilities()));
    EXPECT_THAT(Judgements(d.dataFields), IsEmpty());
    EXPECT_EQ(ValueOf(d.dataFields, "Write Type"), "01h (Track-at-once)");
    EXPECT_EQ(ValueOf(d.dataFields, "Track Mode"),
              "04h (Data track, recorded uninterrupted + Digital copy prohibited)");
    EXPECT_EQ(ValueOf(d.dataFields, "Data Block Type"),
              "08h (Block Size = 2048 - Mode 1 (ISO/IEC 10149): 2048 bytes of user data)");
    EXPECT_EQ(ValueOf(d.dataFields, "Audio Pause Length"), "0096h (150)");
    // The catalog number and ISRC items sit at page bytes 16 and 32, valid bit first.
    const CLSFieldWnd* mcval = FieldNamed(d.dataFields, "MCVal");
    const CLSFieldWnd* tcval = FieldNamed(d.dataFields, "TCVal");
    const CLSFieldWnd* subheader = FieldNamed(d.dataFields, "Sub-header Byte 2");
    ASSERT_NE(mcval, nullptr);
    ASSERT_NE(tcval, nullptr);
    ASSERT_NE(subheader, nullptr);
    const int32_t page05 = 8 + 12;
    EXPECT_EQ(mcval->m_nStartByte, page05 + 16);
    EXPECT_EQ(tcval->m_nStartByte, page05 + 32);
    EXPECT_EQ(FieldNamed(d.dataFields, "I8 (Serial Number)")->m_nEndByte, page05 + 44);
    EXPECT_EQ(subheader->m_nStartByte, page05 + 50);
    EXPECT_EQ(ValueOf(d.dataFields, "Output Port 0"), "Attenuation: 0.0db (On)");
    EXPECT_EQ(ValueOf(d.dataFields, "CDDA Output Port 1 Channel Selection"),
              "02h (Connect audio channel 1 to this output port)");
    EXPECT_EQ(ValueOf(d.dataFields, "Output Port 2"), "Mute (Off)");
    EXPECT_NE(FieldNamed(d.dataFields, "G3Enable"), nullptr);

    const auto speeds = AllNamed(d.dataFields, "Write Speed Supported (kBps)");
    ASSERT_EQ(speeds.size(), 4u);
    EXPECT_EQ(speeds[0]->m_strValue, "1B90h (7,056) (CD=40x DVD=5.1x BD=1.6x)");
    EXPECT_EQ(speeds[3]->m_strValue, "0B06h (2,822) (CD=16x DVD=2.0x BD=0.6x)");
    EXPECT_THAT(speeds[0]->m_strMessage, IsEmpty());
    const CLSFieldWnd* current = FieldNamed(d.dataFields, "Current Write Speed");
    ASSERT_NE(current, nullptr);
    EXPECT_THAT(current->m_strValue, HasSubstr("(CD=40x"));
    EXPECT_THAT(current->m_strMessage, IsEmpty());
    EXPECT_TRUE(AllNamed(d.dataFields, "Padding").empty());
}

TEST(MultimediaModePages, VolumeTexts) {
    const struct {
        const char* volume;
        const char* text;
    } cases[] = {
        {"00", "Mute (Off)"},
        {"01", "Attenuation: -42.1db"},
        {"7F", "Attenuation: -6.0db"},
        {"FF", "Attenuation: 0.0db (On)"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.volume);
        const Decoded d = DecodeWithMaster(
            kDvdWriter, HexBytes("5A 00 0E 00 00 00 00 10 00 00"),
            ModeSense10(std::string("0E 0E 00 00 00 00 00 4B 01 FF 02 FF 00 00 00 ") + c.volume));
        EXPECT_EQ(ValueOf(d.dataFields, "Output Port 3"), c.text);
        EXPECT_EQ(ValueOf(d.dataFields, "Output Port 1"), "Attenuation: 0.0db (On)");
    }
    // A page cut short keeps its numbers.
    const Decoded cut = DecodeWithMaster(kDvdWriter, HexBytes("5A 00 0E 00 00 00 00 10 00 00"),
                                         ModeSense10("0E 0A 00 00 00 00 00 4B 01 FF 02 00"));
    EXPECT_EQ(ValueOf(cut.dataFields, "Output Port 0"), "FFh (255)");
    EXPECT_EQ(FieldNamed(cut.dataFields, "Output Port 2"), nullptr);
}

TEST(MultimediaModePages, BufferUnderrunPageOnlyForItsDrives) {
    const Bytes cdb = HexBytes("5A 00 30 00 00 00 00 10 00 00");
    const Bytes data = ModeSense10("30 0E 23 01 00 10 00 00 00 00 00 00 00 00 00 00");
    const struct {
        const char* product;
        bool laidOut;
    } cases[] = {
        {"DVD+RW RW8160 X", true}, {"DVD Writer 200", true},   {"dvd+rw rw8160", false},
        {"DVD+RW RW816", false},   {"DVDRAM GH24NSD1", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.product);
        const Decoded d = DecodeWithMaster({"HP", c.product, 5, BusAtapi}, cdb, data);
        EXPECT_THAT(Judgements(d.dataFields), IsEmpty());
        if (c.laidOut) {
            EXPECT_EQ(ValueOf(d.dataFields, "Page Code"),
                      "30h (Buffer Underrun Error Free Control Format Page)");
            EXPECT_EQ(ValueOf(d.dataFields, "Link Counter"), "0010h (16)");
            EXPECT_EQ(ValueOf(d.dataFields, "Buffer Underrun Error Free Enable (BUEFE)"), "1b");
            EXPECT_EQ(FieldNamed(d.dataFields, "Page Data"), nullptr);
        } else {
            EXPECT_EQ(AllNamed(d.dataFields, "Page Data").size(), 4u);
            EXPECT_EQ(FieldNamed(d.dataFields, "Link Counter"), nullptr);
        }
    }
}

TEST(MultimediaModePages, WriteSpeedDescriptorsStopAtThePageLength) {
    // Six descriptors announced, room for four.
    const Decoded many = DecodeWithMaster(kDvdWriter, HexBytes(kCapabilitiesCdb),
                                          ModeSense10(WriterCapabilities(0x37, 0xF1, 6)));
    EXPECT_EQ(AllNamed(many.dataFields, "Write Speed Supported (kBps)").size(), 4u);
    const CLSFieldWnd* count =
        FieldNamed(many.dataFields, "Number of Write Speed Performance Descriptor Tables");
    ASSERT_NE(count, nullptr);
    EXPECT_EQ(count->m_strMessage,
              "ERROR:  Firmware bug detected.  The returned \"Number of Write Speed Performance Descriptor "
              "Tables\"\nis larger than the amount of data available (as specified in the mode page length)");
    EXPECT_TRUE(AllNamed(many.dataFields, "Padding").empty());

    // One descriptor announced: the other twelve bytes are padding.
    const Decoded one = DecodeWithMaster(kDvdWriter, HexBytes(kCapabilitiesCdb),
                                         ModeSense10(WriterCapabilities(0x37, 0xF1, 1)));
    EXPECT_THAT(Judgements(one.dataFields), IsEmpty());
    EXPECT_EQ(AllNamed(one.dataFields, "Write Speed Supported (kBps)").size(), 1u);
    EXPECT_EQ(AllNamed(one.dataFields, "Padding").size(), 12u);
}

TEST(MultimediaModePages, FeatureSetPageOfADvdDriveUsesTheMultimediaLayout) {
    const Decoded d = DecodeWithMaster(
        kDvdWriter, HexBytes("5A 00 18 00 00 00 00 10 00 00"),
        ModeSense10("18 1A 00 01 00 01 00 00 00 00 00 01 00 01 00 00 00 01 00 01 00 01 00 01 "
                    "00 00 00 00"));
    EXPECT_THAT(Judgements(d.dataFields), IsEmpty());
    EXPECT_EQ(ValueOf(d.dataFields, "DVD Core Feature Set"), "0001h");
    EXPECT_NE(FieldNamed(d.dataFields, "Partially Recorded CD Media Read"), nullptr);
    EXPECT_EQ(FieldNamed(d.dataFields, "Protocol Identifier"), nullptr);
}

TEST(MultimediaModePages, CapabilitiesAgreeWithTheWritersFeatures) {
    FakeDrive drive = WriterDrive();
    const Decoded d =
        DecodeWithHook(kDvdWriter, HexBytes(kAllPagesCdb), WriterModeSense(WriterCapabilities()), &drive);
    EXPECT_THAT(Judgements(d.dataFields), IsEmpty());
    // Seven features, and the profile list once for each of the four profile rules.
    EXPECT_EQ(drive.queries, 11);

    FakeDrive replying = DriveFromReply(ConfigurationSamples::kDvdWriterReply);
    const Decoded fromReply =
        DecodeWithHook(kDvdWriter, HexBytes(kAllPagesCdb), WriterModeSense(WriterCapabilities()), &replying);
    EXPECT_THAT(Judgements(fromReply.dataFields), IsEmpty());
}

TEST(MultimediaModePages, CapabilitiesThatContradictTheFeaturesAreFlagged) {
    const struct {
        const char* what;
        unsigned byte3;
        unsigned byte4;
        const char* field;
        const char* finding;
    } cases[] = {
        {"no CD-R write though the CD-R profile is listed", 0x36, 0xF1, "CD-R Write",
         "ERROR:  Firmware bug detected.  When comparing the capabilities of this device, as returned in "
         "Feature\nDescriptor 001Fh, the drive should be returning 1 in this field"},
        {"no DVD-RAM write though the DVD-RAM profile is listed", 0x17, 0xF1, "DVD-RAM Write",
         "ERROR:  Firmware bug detected.  When comparing the capabilities of this device, as returned in "
         "Feature\nDescriptor 002Dh, the drive should be returning 1 in this field"},
        {"no BUF though CD Track at Once has it", 0x37, 0x71, "BUF",
         "ERROR:  Firmware bug detected.  When comparing the capabilities of this device, as returned in "
         "Feature\nDescriptor 002Dh, the drive should be returning 1 in this field"},
        {"a composite output", 0x37, 0xF3, "Composite",
         "ERROR:  Firmware bug detected.  This value should be zero."},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        FakeDrive drive = WriterDrive();
        const Decoded d = DecodeWithHook(kDvdWriter, HexBytes(kCapabilitiesCdb),
                                         ModeSense10(WriterCapabilities(c.byte3, c.byte4)), &drive);
        EXPECT_EQ(Judgements(d.dataFields), std::string(c.field) + ": " + c.finding);
        const CLSFieldWnd* field = FieldNamed(d.dataFields, c.field);
        ASSERT_NE(field, nullptr);
        EXPECT_EQ(field->m_strMessage, c.finding);
    }

    // Byte 4 bits of a feature give the expected value, 0 as well as 1.
    FakeDrive noMute = WriterDrive();
    noMute.features[0x0103] = HexBytes("01 00 01 00");
    const Decoded mute =
        DecodeWithHook(kDvdWriter, HexBytes(kCapabilitiesCdb), ModeSense10(WriterCapabilities()), &noMute);
    EXPECT_EQ(
        FieldNamed(mute.dataFields, "Separate Channel Mute")->m_strMessage,
        "ERROR:  Firmware bug detected.  When comparing the capabilities of this device, as returned in "
        "Feature\nDescriptor 0103h, the drive should be returning 0 in this field");
}

TEST(MultimediaModePages, CrossCheckNeedsTheHookAndTheWholePage) {
    const Bytes cdb = HexBytes(kCapabilitiesCdb);
    // No hook: the contradicting page is laid out with its speed texts and nothing else.
    const Decoded noHook =
        DecodeWithHook(kDvdWriter, cdb, ModeSense10(WriterCapabilities(0x36, 0xF3)), nullptr);
    EXPECT_THAT(Judgements(noHook.dataFields), IsEmpty());
    EXPECT_THAT(FieldNamed(noHook.dataFields, "OBSOLETE - Maximum Read Speed (kBps)")->m_strMessage,
                StartsWith(kSpeedNote));

    // A drive that answers nothing: every rule but the zero rules is skipped.
    FakeDrive silent;
    const Decoded unanswered =
        DecodeWithHook(kDvdWriter, cdb, ModeSense10(WriterCapabilities(0x36, 0xF1)), &silent);
    EXPECT_THAT(Judgements(unanswered.dataFields), IsEmpty());

    // The changeable-values mask and MODE SELECT data are no claims of the drive's.
    for (const char* cdb : {"5A 00 6A 00 00 00 00 10 00 00", "55 10 00 00 00 00 00 00 38 00"}) {
        SCOPED_TRACE(cdb);
        FakeDrive asked = WriterDrive();
        const Decoded mask =
            DecodeWithHook(kDvdWriter, HexBytes(cdb), ModeSense10(WriterCapabilities(0, 0)), &asked);
        EXPECT_EQ(asked.queries, 0);
        EXPECT_EQ(FieldNamed(mask.dataFields, "CD-R Write")->m_strMessage, "");
    }

    // Page cut short by the data: no question is asked.
    FakeDrive drive = WriterDrive();
    Bytes cut = ModeSense10(WriterCapabilities(0x36, 0xF3));
    cut.resize(cut.size() - 6);
    const Decoded partial = DecodeWithHook(kDvdWriter, cdb, cut, &drive);
    EXPECT_EQ(drive.queries, 0);
    EXPECT_EQ(FieldNamed(partial.dataFields, "Composite")->m_strMessage, "");
}

} // namespace
