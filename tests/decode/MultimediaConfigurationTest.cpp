// GET CONFIGURATION: the feature header, the descriptor walk and its catalogue, the checks against
// the defining revision and the drive's other answers, and whole replies of three kinds of drive.
// The small replies below imitate a DVD writer (current profile DVD+R unless said otherwise).
#include "disklens/FieldOps.h"
#include "disklens/Format.h"
#include "disklens/Plugins.h"
#include "support/ConfigurationSamples.h"
#include "support/DecodeFixture.h"
#include "support/FakeDeviceQuery.h"
#include "types/MultimediaCommands.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

using namespace DatabaseEngine;
using namespace DiskLensTest;
using namespace DiskLensTest::ConfigurationSamples;
using ::testing::HasSubstr;
using ::testing::IsEmpty;
using ::testing::Not;

namespace {

// Devices for the whole-reply cases, each pairing a sample reply's vendor and product strings with
// a bus; the third value is the same 5 that Walk puts in m_nDeviceType.
const Device kDvdWriter{kDvdWriterVendor, kDvdWriterProduct, 5, BusSata};
const Device kBdWriter{kBdWriterVendor, kBdWriterProduct, 5, BusSata};
const Device kOldCdRom{kOldCdRomVendor, kOldCdRomProduct, 5, BusAtapi};
// Every case pairs its data with this CDB; decoded through the dispatcher it gives the title Get
// Configuration - All Feature Descriptors, as RealisticRepliesDecodeWithoutFindings checks.
const char* const kAllFeatures = kAllFeaturesCdb;

// A reply: the feature header with its length worked out, then the descriptors.
Bytes Reply(uint16_t currentProfile, const std::string& descriptors) {
    // The data length counts the four header bytes after itself plus the descriptors, so an 8-byte
    // descriptor gives 8 + 4 = 12, printed as 0000000C.
    const size_t length = HexBytes(descriptors).size() + 4;
    // Four length bytes, two zero bytes, then the current profile; profile 001Bh with an 8-byte
    // descriptor becomes 0000000C 0000 001B followed by that descriptor.
    return HexBytes(StringPrintf("%08zX 0000 %04X ", length, currentProfile) + descriptors);
}

// The data fields of the decoder alone, as the dispatcher would get them before its own checks.
struct Walked {
    // Holds the CDB and data the decoder reads, plus the product and device type its
    // drive-specific checks consult.
    Context context;
    // Only what DecodeGetConfiguration itself produces; At, MessageAt, FieldNamed and AllNamed
    // search this array.
    CLSFieldWndArray fields;
};

// Decodes data as a reply to the all-features CDB without going through the dispatcher; product
// feeds the product-specific checks, and hook, when given, answers the decoder's questions to the
// drive.
std::unique_ptr<Walked> Walk(const Bytes& data, const std::string& product = "DVDRAM GH24NSD1",
                             CFakeDeviceQuery* hook = nullptr) {
    auto w = std::make_unique<Walked>();
    w->context = Context(HexBytes(kAllFeatures), data);
    w->context.m_strProductId = product;
    w->context.m_nDeviceType = 5;
    // Without a hook the decoder cannot fetch the profile list, and
    // Multi110AgainstTheProfilesTheDriveLists expects the MULTI110 check to stay silent in that
    // case.
    if (hook != nullptr)
        hook->Install(w->context);
    DecodeGetConfiguration(w->context, w->fields, 1);
    return w;
}

// Returns the first field that starts exactly at the given byte and bit, or nullptr; a field that
// begins at the top of a byte starts at bit 7.
const CLSFieldWnd* At(const CLSFieldWndArray& fields, int32_t byte, int32_t bit) {
    for (const CLSFieldWnd& field : fields) {
        if (field.m_nStartByte == byte && field.m_nStartBit == bit)
            return &field;
    }
    return nullptr;
}

std::string MessageAt(const CLSFieldWndArray& fields, int32_t byte, int32_t bit) {
    const CLSFieldWnd* field = At(fields, byte, bit);
    // The marker differs from every expected message, the empty one included, so a field that
    // never appeared fails the comparison instead of passing as quiet.
    return field != nullptr ? field->m_strMessage.str() : "<missing>";
}

// The ERROR and WARNING paragraphs of a list; the Data Block Type lines are neither.
std::string Problems(const CLSFieldWndArray& fields) {
    std::string out;
    for (const CLSFieldWnd& field : fields) {
        // A substring match, so a marker anywhere in a multi-paragraph message counts; each
        // matching field adds one line of name and message.
        if (field.m_strMessage.find("ERROR:") != std::string::npos ||
            field.m_strMessage.find("WARNING:") != std::string::npos)
            out += field.m_strName + ": " + field.m_strMessage + "\n";
    }
    return out;
}

// No bit of the data is claimed twice and no field runs past the data.
void ExpectNoOverlap(const CLSFieldWndArray& fields, int32_t dataLength) {
    // One byte of bit flags per data byte; bit b of claimed[i] is set once some field has covered
    // bit b of byte i.
    std::vector<uint8_t> claimed(static_cast<size_t>(dataLength), 0);
    for (const CLSFieldWnd& field : fields) {
        // An ASSERT in a void helper returns from it at the first field ending past the data, so
        // claimed is never indexed beyond its size.
        ASSERT_LT(field.m_nEndByte, dataLength) << field.m_strName;
        for (int32_t byte = field.m_nStartByte; byte <= field.m_nEndByte; ++byte) {
            // A field runs from its start bit in its first byte down to its end bit in its last,
            // taking whole bytes in between: byte 12 bit 7 to byte 13 bit 0 claims sixteen bits,
            // while byte 12 bit 0 to byte 12 bit 0 claims one.
            const int high = byte == field.m_nStartByte ? field.m_nStartBit : 7;
            const int low = byte == field.m_nEndByte ? field.m_nEndBit : 0;
            for (int bit = low; bit <= high; ++bit) {
                const auto mask = static_cast<uint8_t>(1u << bit);
                // Checked before marking, so a second field covering the same bit is reported with
                // its name, byte and bit.
                EXPECT_EQ(claimed[static_cast<size_t>(byte)] & mask, 0)
                    << field.m_strName << " claims byte " << byte << " bit " << bit << " twice";
                claimed[static_cast<size_t>(byte)] |= mask;
            }
        }
    }
}

// Full expected texts compared with EXPECT_EQ, so line breaks and double spaces must match the
// decoder's wording exactly.
constexpr const char* kMultipleOfFour =
    "ERROR:  Firmware bug detected.  Feature Descriptors shall be a multiple of four bytes.";
constexpr const char* kNotUnique = "ERROR:  Firmware bug detected.  The drive is NOT returning a unique "
                                   "Serial Number.  Both MMC and\nMt. Fuji "
                                   "define this field as being unique.";

// The CDB alone: bytes 2-3 give starting feature 0108h, named from the feature catalogue, and
// bytes 7-8 give allocation length 0010h, shown as 16.
TEST(GetConfiguration, CdbNamesTheRequest) {
    const Decoded d = DecodeWithMaster(kDvdWriter, HexBytes("46 02 01 08 00 00 00 00 10 00"));
    EXPECT_EQ(d.name, "Get Configuration - Drive Serial Number");
    EXPECT_THAT(ValueOf(d.cdbFields, "Requested Type"), HasSubstr("Exactly one Feature Header"));
    EXPECT_EQ(ValueOf(d.cdbFields, "Starting Feature Number"), "0108h (Drive Serial Number)");
    EXPECT_EQ(ValueOf(d.cdbFields, "Allocation Length"), "0010h (16)");
    EXPECT_THAT(Problems(d.cdbFields), IsEmpty());
}

// Three whole replies, each decoded through the dispatcher with its own device, must give no ERROR
// or WARNING and must show every bit exactly once.
TEST(GetConfiguration, RealisticRepliesDecodeWithoutFindings) {
    const struct {
        const char* drive;
        Device device;
        const char* reply;
        const char* currentText;
    } cases[] = {
        {"DVD writer", kDvdWriter, kDvdWriterReply, "001Bh (DVD+R)"},
        {"BD-RE drive", kBdWriter, kBdWriterReply, "0043h (BD-RE)"},
        {"old CD-ROM", kOldCdRom, kOldCdRomReply, "0008h (CD-ROM)"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.drive);
        const Bytes data = HexBytes(c.reply);
        const Decoded d = DecodeWithMaster(c.device, HexBytes(kAllFeatures), data);
        EXPECT_EQ(d.name, "Get Configuration - All Feature Descriptors");
        // A data length equal to the supplied size means no byte of the sample was left out as
        // lying beyond the expected length.
        EXPECT_EQ(d.dataLength, static_cast<int32_t>(data.size()));
        EXPECT_EQ(ValueOf(d.dataFields, "Current Profile"), c.currentText);
        EXPECT_THAT(Problems(d.dataFields), IsEmpty());
        // Together with the covered-length check below, this holds each sample to every byte shown
        // and no bit shown twice.
        ExpectNoOverlap(d.dataFields, d.dataLength);
        EXPECT_EQ(CoveredLength(d.dataFields), d.dataLength) << "every byte is shown";
    }

    // A few values of the writer's reply, the kind a reader looks for.
    const Decoded d = DecodeWithMaster(kDvdWriter, HexBytes(kAllFeatures), HexBytes(kDvdWriterReply));
    EXPECT_EQ(ValueOf(d.dataFields, "Physical Interface Standard"), "00000007h (Serial ATAPI)");
    EXPECT_EQ(ValueOf(d.dataFields, "Loading Mechanism Type"), "01h (Tray type loading mechanism)");
    EXPECT_EQ(ValueOf(d.dataFields, "Serial Number"), "KZ8E3HF2334");
    EXPECT_EQ(ValueOf(d.dataFields, "Link Size"), "10h");
    EXPECT_EQ(AllNamed(d.dataFields, "Profile Number").size(), 13u);
    EXPECT_EQ(AllNamed(d.dataFields, "Profile Number")[1]->m_strValue, "001Bh (DVD+R)");
    EXPECT_EQ(ValueOf(d.dataFields, "Year"), "12");
}

// The header's findings sit on the field at byte 0 bit 7, where the Feature Header Data Length
// begins; when one field carries several findings, they are joined by a blank line.
TEST(GetConfiguration, HeaderAndWalkLengths) {
    const std::string invalid =
        "ERROR:  Firmware bug detected.  The returned \"Feature Header Data Length\" is "
        "invalid.";
    const std::string tooSmall =
        "ERROR:  Firmware bug detected.  The returned \"Feature Header Data Length\" is "
        "too small for the available return data.";
    // A length of 0 is below the header's own four bytes, so both the invalid and the too-small
    // texts are expected; in the last case the second descriptor announces 08h more bytes where
    // only four remain.
    const struct {
        const char* name;
        const char* data;
        std::string lengthMessage;
        size_t featureCodes;
    } cases[] = {
        {"header only", "00 00 00 04 00 00 00 08", "", 0},
        // Below the header's own four bytes, and so below the eight that came.
        {"length 0", "00 00 00 00 00 00 00 08", invalid + "\n\n" + tooSmall, 0},
        // Two descriptors, the announced length covering only the first.
        {"beyond the announced length", "00 00 00 0C 00 00 00 08 00 1D 01 00 01 00 03 00 01 05 03 00",
         tooSmall, 3},
        {"last descriptor runs past the data", "00 00 00 10 00 00 00 08 00 1D 01 00 00 10 01 08 00 00 08 00",
         tooSmall, 2},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const auto w = Walk(HexBytes(c.data));
        EXPECT_EQ(MessageAt(w->fields, 0, 7), c.lengthMessage);
        // The Feature Code count shows how far the walk went: descriptors present in the data are
        // walked even when the announced length covers fewer of them.
        EXPECT_EQ(AllNamed(w->fields, "Feature Code").size(), c.featureCodes);
        // Checked against the bytes supplied, not the announced length, since fields may lie past
        // what the header announced.
        ExpectNoOverlap(w->fields, static_cast<int32_t>(w->context.data.size()));
    }
}

// The catalogue row is chosen from a descriptor's code, version and additional length; findings
// sit on byte 10 bit 5, where the first descriptor's version begins after the eight-byte header,
// and on byte 11 bit 7, its additional length.
TEST(GetConfiguration, CatalogueRowsVersionsAndLengths) {
    // Builds the expected warning for an unsupported code and version by putting text such as
    // 0001h Version 03h between the two fixed parts.
    const auto versionWarning = [](const char* codeAndVersion) {
        return std::string(
                   "WARNING:  The version of linkSCAN you are running does not include decoding support for "
                   "Feature Code\n") +
               codeAndVersion +
               ".  We will attempt to decode the feature using the information available within our "
               "CDB\ndatabase.  This is either a firmware bug (firmware returning an invalid Version number) "
               "or you "
               "are running\nan older version of linkSCAN that does not support decoding this descriptor.";
    };
    const std::string versionWarning0001 = versionWarning("0001h Version 03h");
    const std::string coreV5Length =
        "ERROR:  Firmware bug detected.  The returned \"Additional Length\" is incorrect.  The Mt. Fuji "
        "v5\nspecification states that Feature Code 0001h Version 01h shall return an \"Additional Length\" "
        "of 08h.";
    // Version is bits 5 to 2 of descriptor byte 2: 0Fh gives 0011b, version 3; 07h gives 0001b,
    // version 1; 01h gives version 0. For 0001h version 3 the additional length picks the row: 08h
    // decodes with the version 2 layout, which has INQ2, and 04h with version 0, which lacks it.
    const struct {
        const char* name;
        const char* descriptor;
        std::string versionMessage;
        std::string lengthMessage;
        const char* presentField; // a field of the row that decodes it
        const char* absentField;  // one that row does not have
    } cases[] = {
        {"0001h v3 length 8 uses v2", "00 01 0F 08 00 00 00 07 02 00 00 00", versionWarning0001, "", "INQ2",
         nullptr},
        {"0001h v3 length 4 uses v0", "00 01 0F 04 00 00 00 07", versionWarning0001, "",
         "Physical Interface Standard", "INQ2"},
        {"0001h v1 length 4", "00 01 07 04 00 00 00 07", "", coreV5Length, "Physical Interface Standard",
         "DBEvent"},
        {"length not a multiple of four", "01 08 03 05 41 42 43 44 45", "", kMultipleOfFour, "Serial Number",
         nullptr},
        {"vendor unique code", "FF 10 0D 04 12 34 56 78", "", "", "Vendor Unique Feature Code",
         "Feature Code"},
        {"code the catalogue lacks", "01 20 01 04 00 00 00 01", versionWarning("0120h Version 00h"), "",
         "Data", nullptr},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const auto w = Walk(Reply(0x001B, c.descriptor));
        EXPECT_EQ(MessageAt(w->fields, 10, 5), c.versionMessage);
        EXPECT_EQ(MessageAt(w->fields, 11, 7), c.lengthMessage);
        // presentField shows which row decoded the descriptor, and absentField rules out the
        // neighbouring one.
        EXPECT_NE(FieldNamed(w->fields, c.presentField), nullptr);
        // A null absentField means the case names no field to rule out.
        if (c.absentField != nullptr) {
            EXPECT_EQ(FieldNamed(w->fields, c.absentField), nullptr);
        }
        ExpectNoOverlap(w->fields, static_cast<int32_t>(w->context.data.size()));
    }

    // The vendor's bytes are shown as they are; the code as a plain number.
    const auto vendor = Walk(Reply(0x001B, "FF 10 0D 04 12 34 56 78"));
    EXPECT_EQ(ValueOf(vendor->fields, "Vendor Unique Feature Code"), "FF10h");
    EXPECT_EQ(AllNamed(vendor->fields, "Data").size(), 4u);
    EXPECT_THAT(Problems(vendor->fields), IsEmpty());
}

// Byte 13 is descriptor byte 5 after the eight-byte header, set to 40h here; version 0 of 002Bh
// leaves it reserved, and the message names the revision that defines that layout.
TEST(GetConfiguration, ReservedFieldsNameTheDefiningRevision) {
    // DVD+R feature version 0 (MMC-5) with a bit set in byte 5; and the tail of a Random Writable
    // version 0 descriptor that came with the version 1 length.
    const auto w = Walk(Reply(0x001B, "00 2B 01 04 01 40 00 00"));
    const CLSFieldWnd* reserved = At(w->fields, 13, 7);
    ASSERT_NE(reserved, nullptr);
    EXPECT_EQ(reserved->m_strName, "Reserved");
    EXPECT_EQ(reserved->m_strMessage, "ERROR:  Firmware bug detected.  Feature Code 002Bh Version 00h, as "
                                      "defined in the MMC-5\nspecification, "
                                      "has defined this field as reserved.  The data should be zero.  This "
                                      "bug is often\ncaused by the device "
                                      "firmware returning an incorrect Version.");

    // The dispatcher's own reserved check passes it by; the descriptor header's reserved bits are
    // its to judge.
    const Decoded d =
        DecodeWithMaster(kDvdWriter, HexBytes(kAllFeatures), Reply(0x001B, "00 2B 81 04 01 40 00 00"));
    // Collects every non-empty message in field order; exactly two are expected: the generic
    // reserved error for the high bit set in descriptor byte 2 (81h), then the revision message on
    // byte 5.
    std::vector<std::string> messages;
    for (const CLSFieldWnd& field : d.dataFields) {
        if (!field.m_strMessage.empty())
            messages.push_back(field.m_strMessage);
    }
    ASSERT_EQ(messages.size(), 2u);
    EXPECT_EQ(messages[0], kReservedFieldError);
    EXPECT_THAT(messages[1], HasSubstr("MMC-5\nspecification"));
}

// Each body goes into a 0108h descriptor whose additional length is the body size; flagged bodies
// must carry exactly kNotUnique on the Serial Number field, and the others no message at all.
TEST(GetConfiguration, SerialNumbersThatAreNotUnique) {
    const struct {
        const char* serial; // the descriptor's body
        bool flagged;
    } cases[] = {
        {"41 42 43 44 31 32 33 34 46 49 52 4D 57 41 52 45", true},  // ABCD1234FIRMWARE
        {"61 62 63 64 31 32 33 34 66 69 72 6D 77 61 72 65", true},  // abcd1234firmware
        {"20 20 30 30 30 31 20 20", true},                          // "  0001  "
        {"20 20 20 20", true},                                      // blanks
        {"30 30 30 32", false},                                     // 0002
        {"41 42 43 44 31 32 33 46 49 52 4D 57 41 52 45 20", false}, // one character short
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.serial);
        const Bytes body = HexBytes(c.serial);
        // A 16-byte body gives additional length 10h, so the descriptor starts 01 08 03 10.
        const std::string descriptor =
            StringPrintf("01 08 03 %02X ", static_cast<unsigned>(body.size())) + c.serial;
        const auto w = Walk(Reply(0x001B, descriptor));
        const CLSFieldWnd* serial = FieldNamed(w->fields, "Serial Number");
        ASSERT_NE(serial, nullptr);
        EXPECT_EQ(serial->m_strMessage, c.flagged ? kNotUnique : "");
    }

    // No serial number at all: the finding goes on the length.
    const auto empty = Walk(Reply(0x001B, "01 08 03 00"));
    EXPECT_EQ(MessageAt(empty->fields, 11, 7), kNotUnique);
    EXPECT_EQ(FieldNamed(empty->fields, "Serial Number"), nullptr);

    // A control character fails the ASCII rule first; the placeholder check then stays quiet.
    const auto control = Walk(Reply(0x001B, "01 08 03 04 30 30 30 01"));
    const CLSFieldWnd* serial = FieldNamed(control->fields, "Serial Number");
    ASSERT_NE(serial, nullptr);
    EXPECT_EQ(serial->m_nHighlight, Error);
    EXPECT_THAT(serial->m_strMessage, Not(HasSubstr("unique")));
}

// In this descriptor the data block type mask is at descriptor bytes 4-5 (data byte 12), the link
// size count at byte 7, the sizes from byte 8 (data bytes 16-17), and the pad fills to the
// descriptor's end (18-19).
TEST(GetConfiguration, LinkSizesPadBytesAndDataBlockTypes) {
    // Incremental Streaming Writable v3, two link sizes, two non-zero pad bytes.
    const auto w = Walk(Reply(0x001B, "00 21 0C 08 01 01 00 02 07 10 AA 55"));
    const CLSFieldWnd* link = FieldNamed(w->fields, "Link Size");
    const CLSFieldWnd* pad = FieldNamed(w->fields, "Pad");
    ASSERT_NE(link, nullptr);
    ASSERT_NE(pad, nullptr);
    EXPECT_EQ(link->m_nStartByte, 16);
    EXPECT_EQ(link->m_nEndByte, 17);
    EXPECT_EQ(pad->m_nStartByte, 18);
    EXPECT_EQ(pad->m_nEndByte, 19);
    const std::string padError = "ERROR:  Firmware bug detected.  The pad bytes should be all zeros.";
    // One pad message per non-zero pad byte, joined by a blank line: AAh and 55h give it twice.
    EXPECT_EQ(pad->m_strMessage, padError + "\n\n" + padError);
    // Mask 0101h has bits 0 and 8 set, giving one line each from kDataBlockTypeNames[0] and [8];
    // these lines are neither ERROR nor WARNING, so Problems ignores them.
    EXPECT_EQ(
        MessageAt(w->fields, 12, 7),
        "Bit 0:  Block Size = 2352 - Raw data 2352 bytes of raw data\nBit 8:  Block Size = 2048 - Mode 1 "
        "(ISO/IEC 10149): 2048 bytes of user data\n");
    ExpectNoOverlap(w->fields, static_cast<int32_t>(w->context.data.size()));

    // A link-size count larger than the descriptor stops at its end.
    const auto big = Walk(Reply(0x001B, "00 21 0C 04 01 01 00 09 00 1D 01 00"));
    EXPECT_EQ(FieldNamed(big->fields, "Link Size"), nullptr);
    EXPECT_EQ(AllNamed(big->fields, "Feature Code").size(), 2u);
    ExpectNoOverlap(big->fields, static_cast<int32_t>(big->context.data.size()));

    // CD Track at Once, Data Type Supported 0101h.
    const auto tao = Walk(Reply(0x0009, "00 2D 08 04 5F 00 01 01"));
    EXPECT_EQ(
        MessageAt(tao->fields, 14, 7),
        "Bit 0:  Block Size = 2352 - Raw data 2352 bytes of raw data\nBit 8:  Block Size = 2048 - Mode 1 "
        "(ISO/IEC 10149): 2048 bytes of user data\n");
}

// Each profile is named by its ordinal; no third name appears although two zero bytes remain in
// the body, and those bytes raise no finding.
TEST(GetConfiguration, ListsInsideDescriptors) {
    // OSSC: two profile numbers, named by ordinal.
    const auto ossc = Walk(Reply(0x0043, "01 42 01 08 80 02 00 43 00 41 00 00"));
    EXPECT_EQ(ValueOf(ossc->fields, "Profile Number 1"), "0043h (BD-RE)");
    EXPECT_EQ(ValueOf(ossc->fields, "Profile Number 2"), "0041h (BD-R Sequential Recording)");
    EXPECT_EQ(FieldNamed(ossc->fields, "Profile Number 3"), nullptr);
    EXPECT_THAT(Problems(ossc->fields), IsEmpty());

    // Disc Control Blocks: one entry per four bytes.
    const auto dcb = Walk(Reply(0x001A, "01 0A 01 08 46 44 43 01 57 44 43 01"));
    EXPECT_EQ(AllNamed(dcb->fields, "Supported DCB entry").size(), 2u);
    ExpectNoOverlap(dcb->fields, static_cast<int32_t>(dcb->context.data.size()));
}

// The MULTI110 bit is judged against the profile list the fake returns for feature 0000h; the
// finding sits on byte 12 bit 0, the lowest bit of the descriptor's first body byte.
TEST(GetConfiguration, Multi110AgainstTheProfilesTheDriveLists) {
    const std::string cleared = "00 1F 05 04 00 00 01 00";
    const std::string multi110Error =
        "ERROR:  Firmware bug detected.  Based on the known capabilities of this "
        "device, the MULTI110 field\nshould be set to 1";
    CFakeDeviceQuery writer;
    writer.m_mapFeatures[0x0000] = HexBytes(kDvdWriterProfiles);
    EXPECT_EQ(MessageAt(Walk(Reply(0x001B, cleared), "DVDRAM GH24NSD1", &writer)->fields, 12, 0),
              multi110Error);
    // The decoder asks exactly once, and its question is for the profile list.
    EXPECT_EQ(writer.m_arrAsked.size(), 1u);
    EXPECT_EQ(writer.m_arrAsked[0].m_nKind, QueryProfileList);

    // Set as it should be; no hook; a drive without DVD-RAM.
    EXPECT_EQ(MessageAt(Walk(Reply(0x001B, "00 1F 05 04 01 00 01 00"), "X", &writer)->fields, 12, 0), "");
    EXPECT_EQ(MessageAt(Walk(Reply(0x001B, cleared))->fields, 12, 0), "");
    // A second fake with its own profile list, so the query recorded by writer stays as checked
    // above.
    CFakeDeviceQuery noRam;
    noRam.m_mapFeatures[0x0000] = HexBytes("00 1B 01 00 00 14 00 00 00 11 00 00 00 10 00 00");
    EXPECT_EQ(MessageAt(Walk(Reply(0x001B, cleared), "X", &noRam)->fields, 12, 0), "");

    // The whole writer reply through the dispatcher with the hook: nothing to find.
    CLSPluginMaster master;
    master.SetDeviceInfo(kDvdWriter.vendor, kDvdWriter.product, 5, BusSata);
    // Answer receives writer as its context pointer, which lets the decoder's drive question reach
    // this fake.
    master.SetDeviceQuery(&CFakeDeviceQuery::Answer, &writer);
    const Bytes cdb = HexBytes(kAllFeatures);
    const Bytes data = HexBytes(kDvdWriterReply);
    master.SetBuffers(cdb.data(), static_cast<int32_t>(cdb.size()), data.data(),
                      static_cast<int32_t>(data.size()), nullptr, 0, 0);
    std::string name;
    const uint32_t id = master.Identify(name);
    CLSFieldWndArray fields;
    master.Decode(fields, 1, id);
    EXPECT_THAT(Problems(fields), IsEmpty());
}

// The interface check depends on the product: a lower-case BC-5500S padded with blanks is still
// flagged when the standard is 00000002h instead of the 00000007h that the reply test shows as
// Serial ATAPI, while CR-177 with the same value is not.
TEST(GetConfiguration, SerialAtapiDrivesThatSayOtherwise) {
    const auto wrong = Walk(Reply(0x0008, "00 01 0B 08 00 00 00 02 01 00 00 00"), "  bc-5500s ");
    // Byte 12 is descriptor byte 4, where the four-byte Physical Interface Standard begins.
    EXPECT_EQ(MessageAt(wrong->fields, 12, 7),
              "ERROR:  Firmware bug detected.  The drive should be returning a \"Serial ATAPI\" interface.");
    EXPECT_EQ(
        MessageAt(Walk(Reply(0x0008, "00 01 0B 08 00 00 00 07 01 00 00 00"), "BC-5500S")->fields, 12, 7), "");
    EXPECT_EQ(MessageAt(Walk(Reply(0x0008, "00 01 0B 08 00 00 00 02 01 00 00 00"), "CR-177")->fields, 12, 7),
              "");
}

// Full is 8 header bytes and a 12-byte Random Readable descriptor; keeping 17 bytes ends the data
// at byte 16, which is descriptor byte 8.
TEST(GetConfiguration, CutDescriptorsAreShownNotJudged) {
    // The allocation length ends the reply inside Random Readable's Blocking field: its first byte
    // is data, not a reserved byte.
    const Bytes full = Reply(0x0008, "00 10 01 08 00 00 08 00 FF 10 01 00");
    const Bytes cut(full.begin(), full.begin() + 17);
    const auto w = Walk(cut);
    // Too little remains for Blocking, so its first byte is shown as a plain Data field and
    // nothing judges it.
    EXPECT_EQ(FieldNamed(w->fields, "Blocking"), nullptr);
    const CLSFieldWnd* last = At(w->fields, 16, 7);
    ASSERT_NE(last, nullptr);
    EXPECT_EQ(last->m_strName, "Data");
    EXPECT_THAT(Problems(w->fields), IsEmpty());
    // The limit is 17 rather than full.size(), because only the kept bytes are data.
    ExpectNoOverlap(w->fields, 17);
}

// The whole text must match: ? takes exactly one character, * any run including none, a bracket
// class takes ! or ^ for negation and a leading ] as a literal, a backslash escapes the next
// character, and an unclosed [ matches itself.
TEST(GlobMatch, WholeTextPatterns) {
    const struct {
        const char* pattern;
        const char* text;
        bool match;
    } cases[] = {
        {"", "", true},
        {"", "a", false},
        {"????????firmware", "abcd1234firmware", true},
        {"????????firmware", "abcd123firmware", false},
        {"0001", "0001", true},
        {"0001", "00010", false},
        {"a*c", "abbbc", true},
        {"a*c", "ac", true},
        {"a*c", "acb", false},
        {"*a*b", "xaxaxb", true},
        {"[a-c]x", "bx", true},
        {"[a-c]x", "dx", false},
        {"[!a-c]x", "dx", true},
        {"[^a-c]x", "ax", false},
        {"[]]", "]", true},
        {"[a\\]]", "]", true},
        {"\\*", "*", true},
        {"\\*", "a", false},
        {"[ab", "[ab", true},
        {"?", "", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.pattern) + " / " + c.text);
        EXPECT_EQ(GlobMatch(c.pattern, c.text), c.match);
    }
}

} // namespace
