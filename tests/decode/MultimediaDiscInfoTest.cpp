// What a CD, DVD or BD drive says about its disc, tracks and events: READ TOC/PMA/ATIP, GET EVENT
// STATUS NOTIFICATION, READ DISC and TRACK INFORMATION and GET PERFORMANCE. QEMU's answers come
// from tests/fixtures/real; the media QEMU cannot emulate (audio CDs, recordable discs, a DVD
// writer's speeds) are built from MMC-6 and say which drive and disc they imitate.
#include "disklens/FieldOps.h"
#include "disklens/Plugins.h"
#include "support/DecodeFixture.h"
#include "types/MultimediaCommands.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

using namespace DatabaseEngine;
using namespace DiskLensTest;
using ::testing::EndsWith;
using ::testing::HasSubstr;
using ::testing::IsEmpty;
using ::testing::Not;
using ::testing::StartsWith;

namespace {

// Checks how the multimedia command decoders turn CDBs and returned data for five MMC commands
// into named, shaded fields with messages. Most tests run the full dispatch through
// DecodeWithMaster for a given drive identity and compare field values, highlights and message
// text. Tests of malformed lengths call a decoder directly through DecodeDataAlone, so the decoder
// sees exactly the bytes given. Faults filters messages down to their ERROR and WARNING
// paragraphs, so that informational notes do not break an emptiness check.
const Device kQemuCd{"DLQEMU", "VirtualCD", 5, BusScsi};
const Device kDvdWriter{"HL-DT-ST", "DVDRAM GH24NSD1", 5, BusSata};

// The ERROR and WARNING paragraphs of a list; the speed notes explain rather than judge.
std::string Faults(const CLSFieldWndArray& fields) {
    // Collects one line per judging paragraph, prefixed with the field name; an empty result means
    // no field carried an ERROR or WARNING paragraph.
    std::string text;
    for (const CLSFieldWnd& field : fields) {
        // Paragraphs are separated by a blank line ("\n\n"); a message with no separator is a
        // single paragraph, and an empty message is skipped entirely.
        size_t start = 0;
        while (start < field.m_strMessage.size()) {
            size_t end = field.m_strMessage.find("\n\n", start);
            if (end == std::string::npos)
                end = field.m_strMessage.size();
            const std::string paragraph = field.m_strMessage.substr(start, end - start);
            if (paragraph.starts_with("ERROR") || paragraph.starts_with("WARNING"))
                text += field.m_strName + ": " + paragraph + "\n";
            // Skips the two newline characters; after the last paragraph, start passes size() and
            // the loop ends.
            start = end + 2;
        }
    }
    return text;
}

// The decoder alone over exactly these bytes, without the trimming to the announced length that
// the dispatch applies.
CLSFieldWndArray DecodeDataAlone(void (*decoder)(CLSDatabase&, CLSFieldWndArray&, int),
                                 const std::string& cdb, const std::string& data) {
    // The CDB and data are handed to the decoder unchanged, so a data length that disagrees with
    // the byte count stays visible to the decoder.
    Context context(HexBytes(cdb), HexBytes(data));
    CLSFieldWndArray fields;
    decoder(context, fields, 1);
    return fields;
}

// --- READ TOC/PMA/ATIP ---------------------------------------------------------------------------

// A pressed three-track audio CD (tracks at LBA 0, 15,000 and 30,000, lead-out at 45,000) in a
// DVD writer, in both address forms.
constexpr const char* kAudioTocLba = "00 22 01 03 00 10 01 00 00 00 00 00 00 10 02 00 00 00 3A 98 "
                                     "00 10 03 00 00 00 75 30 00 10 AA 00 00 00 AF C8";
// Same disc with the MSF bit set. Each address is (min*60+sec)*75+frame−150: 00:02:00 gives 0 and
// 03:22:00 gives 202*75−150 = 15,000.
constexpr const char* kAudioTocMsf = "00 22 01 03 00 10 01 00 00 00 02 00 00 10 02 00 00 03 16 00 "
                                     "00 10 03 00 00 06 2A 00 00 10 AA 00 00 0A 02 00";
// Its full TOC: points A0h (first track 1, disc type 00h), A1h (last track 3), A2h (lead-out
// at 10:02:00) and the three tracks.
constexpr const char* kAudioFullToc = "00 44 01 01 "
                                      "01 10 00 A0 00 00 00 00 01 00 00 "
                                      "01 10 00 A1 00 00 00 00 03 00 00 "
                                      "01 10 00 A2 00 00 00 00 0A 02 00 "
                                      "01 10 00 01 00 00 00 00 00 02 00 "
                                      "01 10 00 02 00 00 00 00 03 16 00 "
                                      "01 10 00 03 00 00 00 00 06 2A 00";

// CDB byte 1 = 00h requests LBA form and 02h requests MSF form; the allocation length is 0324h. A
// data length of 22h (34) is 2 + 4 descriptors × 8 bytes, which includes the AAh lead-out.
TEST(ReadToc, AudioCdTocInBothAddressForms) {
    const Decoded lba =
        DecodeWithMaster(kDvdWriter, HexBytes("43 00 00 00 00 00 00 03 24 00"), HexBytes(kAudioTocLba));
    EXPECT_EQ(lba.name, "Read TOC/PMA/ATIP - TOC");
    const auto lbaStarts = AllNamed(lba.dataFields, "Track Start Address");
    ASSERT_EQ(lbaStarts.size(), 4u);
    // 3A98h is 15,000, the second track's start in the LBA answer.
    EXPECT_EQ(lbaStarts[1]->m_strValue, "00003A98h (15,000)");
    // Consecutive track descriptors alternate shades, so adjacent tracks can be told apart.
    EXPECT_EQ(lbaStarts[0]->m_nHighlight, Shade1);
    EXPECT_EQ(lbaStarts[1]->m_nHighlight, Shade2);

    const Decoded msf =
        DecodeWithMaster(kDvdWriter, HexBytes("43 02 00 00 00 00 00 03 24 00"), HexBytes(kAudioTocMsf));
    const auto msfStarts = AllNamed(msf.dataFields, "Track Start Address");
    ASSERT_EQ(msfStarts.size(), 4u);
    EXPECT_EQ(msfStarts[0]->m_strValue, "00:02:00 (MSF) or 0 (LBA)");
    EXPECT_EQ(msfStarts[1]->m_strValue, "03:22:00 (MSF) or 15,000 (LBA)");
    // The lead-out at 10:02:00 is 602*75−150 = 45,000, which matches AFC8h in the LBA form.
    EXPECT_EQ(msfStarts[3]->m_strValue, "10:02:00 (MSF) or 45,000 (LBA)");
    // ADR/CONTROL byte 10h splits into ADR 1 (high nibble) and CONTROL 0 (low nibble); the decoder
    // renders CONTROL 0 with the text shown.
    EXPECT_EQ(ValueOf(msf.dataFields, "CONTROL Q Sub-channel field"),
              "00h (2 audio channels without pre-emphasis + Digital copy prohibited)");
    EXPECT_EQ(ValueOf(msf.dataFields, "ADR Q Sub-channel field"),
              "01h (Q Sub-channel encodes current position data)");
    for (const Decoded* d : {&lba, &msf})
        EXPECT_THAT(Findings(d->cdbFields) + Findings(d->dataFields), IsEmpty());
}

// Format 2 (CDB byte 2 = 02h). A data length of 44h (68) is 2 + 6 descriptors × 11 bytes.
TEST(ReadToc, FullTocOfAudioCdAndOfQemusDataCd) {
    const Decoded audio =
        DecodeWithMaster(kDvdWriter, HexBytes("43 02 02 00 00 00 01 03 24 00"), HexBytes(kAudioFullToc));
    EXPECT_EQ(audio.name, "Read TOC/PMA/ATIP - Full TOC");
    const auto points = AllNamed(audio.dataFields, "POINT");
    ASSERT_EQ(points.size(), 6u);
    // The third POINT is A2h, the lead-out point, whose PMIN 0Ah gives the 10 minutes checked on
    // the next line.
    EXPECT_EQ(points[2]->m_strValue, "A2h (162)");
    EXPECT_EQ(AllNamed(audio.dataFields, "PMIN")[2]->m_strValue, "0Ah (10)");
    EXPECT_EQ(FieldNamed(audio.dataFields, "Session Number")->m_nHighlight, Shade1);
    EXPECT_THAT(Findings(audio.cdbFields) + Findings(audio.dataFields), IsEmpty());

    // QEMU's scsi-cd: a single data track, CONTROL 4 on every point.
    const Decoded qemu = DecodeWithMaster(
        kQemuCd, HexBytes("43 02 02 00 00 00 01 10 00 00"),
        HexBytes("00 2E 01 01 01 14 00 A0 00 00 00 00 01 00 00 01 14 00 A1 00 00 00 00 01 00 00 01 14 00 A2 "
                 "00 00 00 00 00 1D 17 01 14 00 01 00 00 00 00 00 02 00"));
    // QEMU's data length 2Eh (46) is 2 + 4 × 11: points A0h, A1h and A2h plus track 1.
    EXPECT_EQ(AllNamed(qemu.dataFields, "POINT").size(), 4u);
    // ADR/CONTROL 14h gives CONTROL 4, which marks a data track.
    EXPECT_EQ(ValueOf(qemu.dataFields, "CONTROL Q Sub-channel field"),
              "04h (Data track, recorded uninterrupted + Digital copy prohibited)");
    EXPECT_THAT(Findings(qemu.dataFields), IsEmpty());
}

// Full TOC descriptors are 11 bytes after the 2 bytes counted by the length field, so a valid
// length is 2 + 11n.
TEST(ReadToc, LengthsThatAreNotWholeDescriptors) {
    // TOC Data Length 0: no descriptor fits and the length is flagged.
    const CLSFieldWndArray empty = DecodeDataAlone(DecodeReadTocPmaAtip, "43 00 00 00 00 00 00 00 0C 00",
                                                   "00 00 01 01 00 14 01 00 00 00 00 00");
    EXPECT_THAT(Findings(empty), HasSubstr("The \"TOC Data Length\" is invalid."));
    EXPECT_EQ(FieldNamed(empty, "Track Start Address"), nullptr);

    // A full TOC of 2 + 11n bytes decodes; one byte more gives the one non-conforming field.
    const std::string fullToc =
        "00 18 01 01 01 14 00 A0 00 00 00 00 01 00 00 01 14 00 A1 00 00 00 00 01 00 00";
    const CLSFieldWndArray whole =
        DecodeDataAlone(DecodeReadTocPmaAtip, "43 00 02 00 00 00 01 00 1A 00", fullToc);
    EXPECT_EQ(AllNamed(whole, "POINT").size(), 2u);
    // substr(5) drops the "00 18" length, keeping its trailing space. The replacement length 19h
    // (25) plus one extra byte leaves 23 bytes after the header, which is not a whole number of
    // descriptors.
    const CLSFieldWndArray longer = DecodeDataAlone(DecodeReadTocPmaAtip, "43 00 02 00 00 00 01 00 1B 00",
                                                    "00 19" + fullToc.substr(5) + " 00");
    // When the length does not divide into descriptors, no descriptor is decoded at all.
    EXPECT_EQ(FieldNamed(longer, "POINT"), nullptr);
    const CLSFieldWnd* warning =
        FieldNamed(longer, "WARNING!!! Data Length field does not conform to device specifications");
    ASSERT_NE(warning, nullptr);
    // A single warning field covers the whole remainder: bytes 4 through 26 of the 27-byte answer,
    // the allocation length 1Bh.
    EXPECT_EQ(warning->m_nStartByte, 4);
    EXPECT_EQ(warning->m_nEndByte, 26);
    EXPECT_EQ(warning->m_nHighlight, Error);
}

// Format 0 with the legacy bits of the control byte set to 10b asks for the full TOC.
TEST(ReadToc, LegacyControlByteBitsChooseTheFormat) {
    // CDB byte 9 = 80h puts 10b in bits 7–6 while the format field is 0; the answer is decoded as
    // a full TOC, giving six POINT fields.
    Decoded d =
        DecodeWithMaster(kDvdWriter, HexBytes("43 00 00 00 00 00 01 03 24 80"), HexBytes(kAudioFullToc));
    EXPECT_EQ(AllNamed(d.dataFields, "POINT").size(), 6u);
    // Byte 9, bit 7 of the CDB is where the legacy format bits start.
    const CLSFieldWnd* vendor = FindField(d.cdbFields, 9, 7);
    ASSERT_NE(vendor, nullptr);
    EXPECT_THAT(vendor->m_strMessage,
                StartsWith("WARNING:  The Vendor Specific bits of the CDB are being used."));
    EXPECT_THAT(vendor->m_strMessage, HasSubstr("just something linkSCAN is bringing to your attention."));
    // The vendor-bit notice is highlighted as a warning on the CDB field, while the data still
    // decodes without findings.
    EXPECT_EQ(vendor->m_nHighlight, Warning);
    EXPECT_THAT(Findings(d.dataFields), IsEmpty());
}

// Format 4 (ATIP) and format 5 (CD-TEXT). In the ATIP data, byte 4 = 52h carries writing power
// 101b and reference speed 010b. Byte 6 = D4h carries disc type bit 6 = 1, sub-type bits 5–3 =
// 010b and A1 in bit 2.
TEST(ReadToc, AtipOfACdRwAndCdTextOfAnAlbum) {
    // An Ultra Speed CD-RW: writing power 5, reference speed 2, disc type 1 sub-type 2, A1 valid;
    // lead-in from 97:23:60, lead-out no later than 79:59:74.
    const Decoded atip = DecodeWithMaster(
        kDvdWriter, HexBytes("43 02 04 00 00 00 00 00 1C 00"),
        HexBytes("00 1A 00 00 52 00 D4 00 61 17 3C 00 4F 3B 4A 00 00 00 00 00 00 00 00 00 00 00 00 00"));
    EXPECT_EQ(atip.name, "Read TOC/PMA/ATIP - ATIP");
    EXPECT_EQ(ValueOf(atip.dataFields, "Disc Type"), "1b (CD-RW Media)");
    EXPECT_EQ(ValueOf(atip.dataFields, "Disc Sub-Type"), "010b (Ultra Speed)");
    // Lead-in bytes 61h 17h 3Ch are 97:23:60; each MSF byte is decoded separately.
    EXPECT_EQ(ValueOf(atip.dataFields, "ATIP Start Time of Lead-in (Min)"), "61h (97)");
    EXPECT_THAT(Findings(atip.dataFields), IsEmpty());

    // The album title pack and a track title pack, and a pack in double-byte characters.
    const Decoded text = DecodeWithMaster(kDvdWriter, HexBytes("43 02 05 00 00 00 00 00 3A 00"),
                                          HexBytes("00 38 00 00 "
                                                   "80 00 00 00 4B 69 6E 64 20 6F 66 20 42 6C 75 65 12 34 "
                                                   "80 01 01 0C 00 53 6F 20 57 68 61 74 00 46 72 65 56 78 "
                                                   "80 02 02 80 82 A0 82 A2 82 A4 00 00 00 00 00 00 9A BC"));
    const auto packs = AllNamed(text.dataFields, "Text Data Field");
    ASSERT_EQ(packs.size(), 3u);
    EXPECT_THAT(packs[0]->m_strValue, HasSubstr("Kind of Blue"));
    // The third pack's fourth byte is 80h, so its DBCC bit 7 is set and the text is not rendered.
    EXPECT_EQ(packs[2]->m_strValue, "Sorry, we do not support displaying as text when DBCC=1b");
    EXPECT_EQ(ValueOf(text.dataFields, "Pack Type Indicator"),
              "80h (Title of Album name (ID2=00h) or Track Titles (ID2=01h...63h))");
    EXPECT_THAT(Findings(text.dataFields), IsEmpty());
}

// --- GET EVENT STATUS NOTIFICATION ---------------------------------------------------------------

TEST(GetEventStatus, DvdDriveMediaEvents) {
    // Each answer has the header 00 06, byte 2 = 04h (class 4, Media, NEA clear) and byte 3 = 5Eh.
    // Byte 3 sets bits 1, 2, 3, 4 and 6, matching the five supported classes expected below.
    const struct {
        const char* data;
        const char* event;
    } cases[] = {
        {"00 06 04 5E 02 02 00 00", "02h (New Media)"},
        {"00 06 04 5E 00 02 00 00", "00h (No Change)"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.data);
        // CDB byte 1 = 01h is the polled form; byte 4 = 10h requests only class bit 4, Media.
        const Decoded d =
            DecodeWithMaster(kDvdWriter, HexBytes("4A 01 00 00 10 00 00 00 08 00"), HexBytes(c.data));
        EXPECT_EQ(ValueOf(d.cdbFields, "Notification Class Request"), "Media");
        // The low nibble of data byte 4 is the media event code: 2 is New Media and 0 is No
        // Change.
        EXPECT_EQ(ValueOf(d.dataFields, "Media Event"), c.event);
        // Data byte 5 = 02h sets bit 1, Media Present.
        EXPECT_EQ(ValueOf(d.dataFields, "Media Present"), "1b");
        EXPECT_EQ(ValueOf(d.dataFields, "Supported Event Classes"),
                  "Operational Change Request/Notification + Power Management + External Request + Media + "
                  "Device Busy");
        EXPECT_THAT(Findings(d.cdbFields) + Findings(d.dataFields), IsEmpty());
    }
}

TEST(GetEventStatus, LengthAndSupportedClassFaults) {
    // A media descriptor has 4 bytes after the 4-byte header, so a valid Event Data Length is 2 +
    // 4 = 6. A bare header with NEA set needs length 2.
    const struct {
        const char* data;
        bool lengthInvalid;
        bool classesInvalid;
    } cases[] = {
        // QEMU's answer: a media descriptor counted as 4 bytes instead of 6.
        {"00 04 04 10 00 02 00 00", true, false},
        {"00 04 04 00 00 02 00 00", true, true},
        {"00 06 04 00 00 02 00 00", false, true},
        // NEA: none of the classes asked for is supported, so there is no descriptor.
        {"00 02 80 10", false, false},
        {"01 06 06 40 00 00 00 00", true, false},
    };
    // The last case's length 0106h (262) is far larger than the 6 bytes that follow, while its
    // class 6 with supported bit 6 (40h) is consistent.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.data);
        const CLSFieldWndArray fields =
            DecodeDataAlone(DecodeGetEventStatus, "4A 01 00 00 10 00 00 00 08 00", c.data);
        const CLSFieldWnd* length = FieldNamed(fields, "Event Data Length");
        ASSERT_NE(length, nullptr);
        EXPECT_EQ(length->m_strMessage.find("The returned \"Event Data Length\" is invalid.") !=
                      std::string::npos,
                  c.lengthInvalid);
        const CLSFieldWnd* classes = FieldNamed(fields, "Supported Event Classes");
        ASSERT_NE(classes, nullptr);
        EXPECT_EQ(classes->m_strMessage.find("The returned \"Supported Event Classes\" is invalid.") !=
                      std::string::npos,
                  c.classesInvalid);
    }
    // With supported classes 00h, the field shows only the raw value, with no class names.
    const CLSFieldWndArray none =
        DecodeDataAlone(DecodeGetEventStatus, "4A 01 00 00 10 00 00 00 08 00", "00 04 04 00 00 02 00 00");
    EXPECT_EQ(ValueOf(none, "Supported Event Classes"), "00h");

    // A device busy event: 2.5 seconds until the drive is ready.
    const CLSFieldWndArray busy =
        DecodeDataAlone(DecodeGetEventStatus, "4A 01 00 00 40 00 00 00 08 00", "00 06 06 40 01 02 00 19");
    EXPECT_EQ(ValueOf(busy, "Time"), "2.5 seconds");
    EXPECT_THAT(Findings(busy), IsEmpty());
}

// --- READ DISC INFORMATION -----------------------------------------------------------------------

TEST(ReadDiscInformation, BlankCdRFinalizedDvdAndQemusCd) {
    // A blank 80-minute CD-R in a DVD writer, with OPC values for 20x and 40x.
    const Decoded cdr = DecodeWithMaster(
        kDvdWriter, HexBytes("51 00 00 00 00 00 00 00 32 00"),
        HexBytes("00 30 00 01 01 01 01 20 00 00 00 00 00 00 00 00 00 61 1A 42 00 4F 3B 4A "
                 "00 00 00 00 00 00 00 00 00 02 0D C8 00 00 18 00 00 00 1B 90 00 00 1A 00 00 00"));
    // Data byte 2 = 00h: disc status is in bits 1–0 and the last session state is in bits 3–2.
    EXPECT_EQ(ValueOf(cdr.dataFields, "Disc Status"), "00h (Empty Disc)");
    // Bytes 17–19 are 97:26:66. Minutes of 90 or more map below zero: (97*60+26)*75+66 − 450,150 =
    // −11,634.
    EXPECT_EQ(ValueOf(cdr.dataFields, "Last Session Lead-in Start Time (HMSF)"),
              "97:26:66 (MSF) or -11,634 (LBA)");
    // 79:59:74 is 4,799*75+74−150 = 359,849.
    EXPECT_EQ(ValueOf(cdr.dataFields, "Last Possible Start Time for Start of Lead-out (HMSF)"),
              "79:59:74 (MSF) or 359,849 (LBA)");
    const auto speeds = AllNamed(cdr.dataFields, "Speed");
    ASSERT_EQ(speeds.size(), 2u);
    // 0DC8h is 3,528 kB/s, which is 20 × 176.4 kB/s (CD 1x); the second entry, 1B90h, is 7,056
    // kB/s, which is 40x.
    EXPECT_EQ(speeds[0]->m_strValue, "0DC8h (3,528)");
    // OPC entries alternate shades starting with Shade2, the reverse of the TOC track order above.
    EXPECT_EQ(speeds[0]->m_nHighlight, Shade2);
    EXPECT_EQ(speeds[1]->m_nHighlight, Shade1);
    EXPECT_THAT(Findings(cdr.dataFields), IsEmpty());

    // A finalized single-session DVD-R.
    const Decoded dvd =
        DecodeWithMaster(kDvdWriter, HexBytes("51 00 00 00 00 00 00 00 22 00"),
                         HexBytes("00 20 0E 01 01 01 01 20 00 00 00 00 00 00 00 00 FF FF FF FF "
                                  "FF FF FF FF 00 00 00 00 00 00 00 00 00 00"));
    EXPECT_EQ(ValueOf(dvd.dataFields, "State of Last Session"),
              "03h (Complete Session (only possible when Disc Status is Complete))");
    EXPECT_EQ(ValueOf(dvd.dataFields, "Disc Status"), "02h (Complete Disc)");
    EXPECT_THAT(Findings(dvd.dataFields), IsEmpty());

    // A drive asked for track resources that answers with standard disc information.
    const Decoded mismatch =
        DecodeWithMaster(kDvdWriter, HexBytes("51 01 00 00 00 00 00 01 00 00"),
                         HexBytes("00 20 0E 01 01 01 01 20 00 00 00 00 00 00 00 00 00 00 "
                                  "00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00"));
    const CLSFieldWnd* type = FieldNamed(mismatch.dataFields, "Disc Information Data Type");
    ASSERT_NE(type, nullptr);
    EXPECT_THAT(type->m_strMessage,
                HasSubstr("does not match the requested\n\"Data Type\" as specified in the CDB."));

    // A Disc Information Length of 0 is flagged even though 8 bytes were returned.
    const CLSFieldWndArray zero = DecodeDataAlone(DecodeReadDiscInformation, "51 00 00 00 00 00 00 00 22 00",
                                                  "00 00 0E 01 01 01 01 20");
    EXPECT_THAT(Findings(zero), HasSubstr("The returned \"Disc Information Length\" is invalid."));
}

// --- READ TRACK INFORMATION ----------------------------------------------------------------------

// Track 1 of a DVD+R being written incrementally: 74,560 blocks recorded, the rest free.
constexpr const char* kDvdPlusRTrack = "00 2E 01 01 00 04 01 01 00 00 00 00 00 01 23 40 00 22 F2 00 "
                                       "00 00 00 10 00 23 05 40 00 01 23 3F 00 00 00 00 00 00 00 00 "
                                       "00 00 00 00 00 00 00 00";

// CDB byte 1 = 01h makes bytes 2–5 a track number, here 1. The answer's length 2Eh (46) fits the
// 48-byte allocation 30h.
TEST(ReadTrackInformation, AppendableDvdPlusRTrack) {
    const Decoded d =
        DecodeWithMaster(kDvdWriter, HexBytes("52 01 00 00 00 01 00 00 30 00"), HexBytes(kDvdPlusRTrack));
    EXPECT_EQ(d.name, "Read Track Information - Track #1");
    EXPECT_EQ(ValueOf(d.cdbFields, "Track Number"), "00000001h (1)");
    // Byte 5's low nibble (4) is the track mode, decoded with the same CONTROL wording as the TOC.
    EXPECT_EQ(ValueOf(d.dataFields, "Track Mode"),
              "04h (Data track, recorded uninterrupted + Digital copy prohibited)");
    EXPECT_EQ(ValueOf(d.dataFields, "Data Mode"), "01h (Mode 1 (ISO/IEC 10149))");
    // The name carries two spaces exactly as the decoder emits it, because FieldNamed needs an
    // exact match.
    EXPECT_NE(FieldNamed(d.dataFields, "Session Number  (Least Significant Byte)"), nullptr);
    EXPECT_THAT(Findings(d.cdbFields) + Findings(d.dataFields), IsEmpty());
}

// The address field's name and value depend on the number type in CDB byte 1, bits 1–0. With type
// 1, values 0 and FFh have special meanings.
TEST(ReadTrackInformation, AddressFieldFollowsTheNumberType) {
    const struct {
        const char* cdb;
        const char* name;
        const char* value; // nullptr: the plain value
    } cases[] = {
        {"52 00 00 00 12 34 00 00 30 00", "Logical Block Address", nullptr},
        {"52 01 00 00 00 00 00 00 30 00", "Logical Block Address/Track/Session Number",
         "Read in the Lead-in area of the disc"},
        {"52 01 00 00 00 FF 00 00 30 00", "Logical Block Address/Track/Session Number",
         "Read in the invisible or incomplete track"},
        {"52 02 00 00 00 02 00 00 30 00", "Session Number", nullptr},
        {"52 03 00 00 00 02 00 00 30 00", "Logical Block Address/Track/Session Number", nullptr},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.cdb);
        // No data is passed, so only the CDB fields are decoded.
        Decoded d = DecodeWithMaster(kDvdWriter, HexBytes(c.cdb));
        // The field spanning CDB bytes 2 through 5 begins at byte 2, bit 7.
        const CLSFieldWnd* field = FindField(d.cdbFields, 2, 7);
        ASSERT_NE(field, nullptr);
        EXPECT_EQ(field->m_strName, c.name);
        if (c.value != nullptr)
            EXPECT_EQ(field->m_strValue, c.value);
        else
            EXPECT_THAT(field->m_strValue, EndsWith(")"));
    }
}

TEST(ReadTrackInformation, BlankTrackWithNextWritableAddressPastItsStart) {
    // Each hex byte takes three characters, so byte n starts at index 3n.
    std::string data = kDvdPlusRTrack;
    // Index 18 is byte 6. Changing 01h to 41h sets the Blank bit while keeping data mode 1. The
    // track start at bytes 8–11 stays 0, while the Next Writable Address at bytes 12–15 is 012340h
    // (74,560).
    data.replace(18, 2, "41"); // Blank, Mode 1
    const Decoded d = DecodeWithMaster(kDvdWriter, HexBytes("52 01 00 00 00 01 00 00 30 00"), HexBytes(data));
    // A blank track whose writable address lies past its start is flagged on all three fields
    // involved.
    for (const char* name : {"Blank", "NWA_V", "Next Writable Address"}) {
        SCOPED_TRACE(name);
        const CLSFieldWnd* field = FieldNamed(d.dataFields, name);
        ASSERT_NE(field, nullptr);
        EXPECT_THAT(field->m_strMessage, HasSubstr("This is invalid return data."));
    }
    // The invisible track of a blank disc starts where it may be written.
    std::string invisible = data;
    // Index 24 is byte 8; 11 characters replace the four start-address bytes, so the track now
    // starts at 74,560, equal to its Next Writable Address.
    invisible.replace(24, 11, "00 01 23 40");
    // Track number FFh in the CDB asks for the invisible track.
    const Decoded sound =
        DecodeWithMaster(kDvdWriter, HexBytes("52 01 00 00 00 FF 00 00 30 00"), HexBytes(invisible));
    EXPECT_THAT(Findings(sound.dataFields), IsEmpty());
}

// --- GET PERFORMANCE -----------------------------------------------------------------------------

// A DVD writer with a DVD+R: nominal read performance 6,926 to 22,160 kB/s over the disc.
constexpr const char* kNominalRead =
    "00 00 00 14 00 00 00 00 00 00 00 00 00 00 1B 0E 00 23 05 3F 00 00 56 90";
// Its write speeds: 8x and 1x, both read at 16x.
constexpr const char* kWriteSpeeds = "00 00 00 24 00 00 00 00 "
                                     "00 00 00 00 00 23 05 3F 00 00 56 90 00 00 2B 48 "
                                     "00 00 00 00 00 23 05 3F 00 00 56 90 00 00 05 69";

TEST(GetPerformance, DvdWriterNominalReadAndWriteSpeeds) {
    // CDB byte 1 = 10h puts 10b, the 10% tolerance, in bits 4–3. Bytes 8–9 ask for one descriptor,
    // and byte 10 = 00h is the performance type. The data length 14h is one 16-byte descriptor
    // after the 8-byte header.
    const Decoded nominal =
        DecodeWithMaster(kDvdWriter, HexBytes("AC 10 00 00 00 00 00 00 00 01 00 00"), HexBytes(kNominalRead));
    EXPECT_EQ(nominal.name, "Get Performance - Performance (Read)");
    const CLSFieldWnd* end = FieldNamed(nominal.dataFields, "End Performance (kB/s)");
    ASSERT_NE(end, nullptr);
    // 5690h = 22,160 kB/s. Divided by 1x rates of 176.4 (CD), 1,385 (DVD) and 4,495.5 (BD), this
    // gives about 125.6, 16.0 and 4.9, and the CD value is rounded to 126.
    EXPECT_EQ(end->m_strValue, "22,160 (CD=126x DVD=16.0x BD=4.9x)");
    EXPECT_THAT(end->m_strMessage, StartsWith("NOTE:  Since we do not know"));
    // Faults is used rather than Findings because this field's message opens with a NOTE
    // paragraph.
    EXPECT_THAT(Faults(nominal.cdbFields) + Faults(nominal.dataFields), IsEmpty());

    const Decoded speeds =
        DecodeWithMaster(kDvdWriter, HexBytes("AC 00 00 00 00 00 00 00 00 02 03 00"), HexBytes(kWriteSpeeds));
    const auto writes = AllNamed(speeds.dataFields, "Write Speed (kB/s)");
    ASSERT_EQ(writes.size(), 2u);
    // 2B48h = 11,080 kB/s = 8 × 1,385, and 0569h = 1,385 is exactly DVD 1x.
    EXPECT_EQ(writes[0]->m_strValue, "00002B48h (11,080) (CD=63x DVD=8.0x BD=2.5x)");
    EXPECT_EQ(writes[1]->m_strValue, "00000569h (1,385) (CD=8x DVD=1.0x BD=0.3x)");
    EXPECT_EQ(writes[1]->m_nHighlight, Shade2);
    EXPECT_THAT(Faults(speeds.cdbFields) + Faults(speeds.dataFields), IsEmpty());
}

TEST(GetPerformance, WriteSpeedFaults) {
    const struct {
        const char* second; // the second descriptor's last eight bytes
        bool duplicate;
        bool dvdWarning;
    } cases[] = {
        {"00 00 56 90 00 00 2B 48", true, false},
        {"00 00 56 90 00 00 0A 90", false, true},  // 2,704
        {"00 00 56 90 00 00 0A D2", false, false}, // 2,770
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.second);
        // 3 × 24 characters keep the 8-byte header and the first descriptor, 24 bytes in all. The
        // second descriptor's first eight bytes are fixed and its last eight vary per case.
        const std::string data =
            std::string(kWriteSpeeds).substr(0, 3 * 24) + "00 00 00 00 00 23 05 3F " + c.second;
        const Decoded d =
            DecodeWithMaster(kDvdWriter, HexBytes("AC 00 00 00 00 00 00 00 00 02 03 00"), HexBytes(data));
        int duplicates = 0;
        for (const CLSFieldWnd& field : d.dataFields) {
            const bool marked =
                field.m_strMessage.find("Duplicate descriptor detected.") != std::string::npos;
            duplicates += marked ? 1 : 0;
            if (c.duplicate) {
                // For an exact copy of the first descriptor, every field from byte 24 on carries
                // the duplicate note, and no field of the header or first descriptor does.
                EXPECT_EQ(marked, field.m_nStartByte >= 24) << field.m_strName;
            }
        }
        EXPECT_EQ(duplicates > 0, c.duplicate);
        const auto writes = AllNamed(d.dataFields, "Write Speed (kB/s)");
        ASSERT_EQ(writes.size(), 2u);
        // 0A90h (2,704) draws the 2.4x remark, while 0AD2h (2,770 = 2 × 1,385) is a whole DVD
        // speed and does not.
        EXPECT_EQ(writes[1]->m_strMessage.find("a 2.4x write should return 3,324.") != std::string::npos,
                  c.dvdWarning);
    }
}

TEST(GetPerformance, ToleranceOtherThanTenPercentIsReserved) {
    // Tolerance bits 00b in CDB byte 1 give the reserved-value warning, and every data field gets
    // the note that the device should have rejected the command.
    const Decoded d =
        DecodeWithMaster(kDvdWriter, HexBytes("AC 00 00 00 00 00 00 00 00 01 00 00"), HexBytes(kNominalRead));
    const CLSFieldWnd* tolerance = FieldNamed(d.cdbFields, "Tolerance");
    ASSERT_NE(tolerance, nullptr);
    EXPECT_THAT(tolerance->m_strMessage, StartsWith("WARNING:  As of the creation of this product"));
    ASSERT_FALSE(d.dataFields.IsEmpty());
    for (const CLSFieldWnd& field : d.dataFields)
        EXPECT_THAT(field.m_strMessage, HasSubstr("The device should be rejecting this command"))
            << field.m_strName;

    // Bytes 8–9 are 0000h, so zero descriptors are requested; only the CDB is decoded.
    const Decoded zero = DecodeWithMaster(kDvdWriter, HexBytes("AC 10 00 00 00 00 00 00 00 00 00 00"));
    EXPECT_THAT(Findings(zero.cdbFields), HasSubstr("a few older CD/DVD drives hang"));
}

// The length 08h leaves 4 bytes after the header, fewer than one 16-byte descriptor. Each leftover
// byte, 8 through 11, gets its own warning field.
TEST(GetPerformance, NonConformingDataIsMarkedByteForByte) {
    // Twelve bytes of write speed data: not a whole descriptor.
    const CLSFieldWndArray fields = DecodeDataAlone(
        DecodeGetPerformance, "AC 00 00 00 00 00 00 00 00 01 03 00", "00 00 00 08 00 00 00 00 00 00 00 00");
    const auto marks = AllNamed(
        fields, "WARNING!!! Get Performance returned data does not conform to device specifications");
    ASSERT_EQ(marks.size(), 4u);
    EXPECT_EQ(marks[0]->m_nStartByte, 8);
    EXPECT_EQ(marks[3]->m_nEndByte, 11);
    EXPECT_EQ(marks[0]->m_nHighlight, Error);

    // Defect status: the bitmap from byte 18, DS #1 in bit 0.
    const CLSFieldWndArray defects =
        DecodeDataAlone(DecodeGetPerformance, "AC 00 00 00 00 00 00 00 00 01 02 00",
                        "00 00 00 0F 00 00 00 00 00 00 00 00 00 00 FF FF 10 00 81");
    const CLSFieldWnd* first = FieldNamed(defects, "DS #1");
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(first->m_strValue, "1");
    EXPECT_EQ(first->m_nStartBit, 0);
    EXPECT_EQ(ValueOf(defects, "DS #2"), "0");
    EXPECT_EQ(ValueOf(defects, "DS #8"), "1");
}

} // namespace
