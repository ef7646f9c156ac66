// READ and SEND DISC STRUCTURE: the CDB, the structure lengths MMC fixes, the capability list and
// its length conventions, and the DVD, BD and AACS structures. QEMU's CD drives answer only the
// capability list (and refuse the rest for a CD medium); everything else is built from MMC-6 and
// the disc format books, each fixture naming the device it imitates.
#include "LogPageFixture.h"
#include "disklens/Database.h"
#include "disklens/Format.h"
#include "support/DecodeFixture.h"
#include "support/FakeDeviceQuery.h"
#include "types/MultimediaCommands.h"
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

const Device kDvdWriter{"HL-DT-ST", "DVDRAM GH24NSD1", 5, BusSata};
const Device kQemuCd{"QEMU", "QEMU CD-ROM", 5, BusScsi};

// QEMU's scsi-cd and ATAPI CD answer to READ DISC STRUCTURE format FFh (a CD medium loaded).
constexpr const char* kQemuCapabilityList = "00 12 00 00 00 40 08 04 01 40 00 08 03 40 00 C0 04 40 08 04";
constexpr const char* kQemuCapabilityCdb = "AD 00 00 00 00 00 00 FF 10 00 00 00";

const CLSFieldWnd* FieldAt(const CLSFieldWndArray& fields, int32_t startByte, int32_t startBit = 7) {
    for (const CLSFieldWnd& field : fields) {
        if (field.m_nStartByte == startByte && field.m_nStartBit == startBit)
            return &field;
    }
    return nullptr;
}

// No finding and no bit that two fields claim, in the CDB and in the data.
void ExpectSound(const Decoded& d) {
    EXPECT_THAT(Findings(d.cdbFields) + Findings(d.dataFields), IsEmpty());
    EXPECT_THAT(OverlappingBits(d.cdbFields), IsEmpty());
    EXPECT_THAT(OverlappingBits(d.dataFields), IsEmpty());
}

// A structure of `total` bytes: the Data Structure Length for it, the header bytes and `body` at 4.
Bytes Structure(size_t total, const Bytes& body = {}, uint8_t byte3 = 0) {
    Bytes data(total, 0);
    const size_t length = total - 2;
    data[0] = static_cast<uint8_t>(length >> 8);
    data[1] = static_cast<uint8_t>(length);
    data[3] = byte3;
    std::copy(body.begin(), body.end(), data.begin() + 4);
    return data;
}

void Put(Bytes& data, size_t at, const Bytes& bytes) {
    std::copy(bytes.begin(), bytes.end(), data.begin() + static_cast<std::ptrdiff_t>(at));
}

void PutText(Bytes& data, size_t at, const std::string& text) {
    std::copy(text.begin(), text.end(), data.begin() + static_cast<std::ptrdiff_t>(at));
}

// A pressed single-layer DVD-ROM (a film) in a DVD writer: book type DVD-ROM part version 1,
// 120 mm, 10.08 Mbps, embossed data zone from PSN 30000h to 26053Fh.
Bytes DvdRomPhysicalFormat() {
    return Structure(2052, HexBytes("01 02 01 00 00 03 00 00 00 26 05 3F 00 00 00 00 00"));
}

TEST(DiscStructure, TitlesAndFormatNames) {
    EXPECT_EQ(DecodeWithMaster(kDvdWriter, HexBytes("AD 00 00 00 00 00 00 00 08 04 00 00")).name,
              "Read Disc Structure (DVD) - Physical Format Information");
    EXPECT_EQ(DecodeWithMaster(kDvdWriter, HexBytes("AD 01 00 00 00 00 00 00 10 04 00 00")).name,
              "Read Disc Structure (BD) - Disc Information from PIC");
    EXPECT_EQ(DecodeWithMaster(kDvdWriter, HexBytes("AD 01 00 00 00 00 00 11 10 04 00 00")).name,
              "Read Disc Structure (BD)");
    EXPECT_EQ(DiscStructureFormatName(true, 0xC1), "NWA Information");
    EXPECT_EQ(DiscStructureFormatName(false, 0x31), "Read MTA ECC Block from DVD+MRW disc");
    EXPECT_EQ(DiscStructureFormatName(true, 0x31), "");

    const Decoded send = DecodeWithMaster(kDvdWriter, HexBytes("BF 01 00 00 00 00 00 30 01 84 00 00"));
    EXPECT_EQ(send.name, "Send Disc Structure (BD)");
    EXPECT_EQ(ValueOf(send.cdbFields, "Format Code"), "30h (Send a PAC)");
}

TEST(DiscStructure, ShortCdbGetsNoFields) {
    CLSFieldWndArray fields;
    Context context(HexBytes("AD 00 00 00 00 00 00 00 08 04"), DvdRomPhysicalFormat());
    DecodeReadDiscStructure(context, fields, 0);
    DecodeReadDiscStructure(context, fields, 1);
    DecodeSendDiscStructure(context, fields, 0);
    EXPECT_TRUE(fields.IsEmpty());
}

TEST(DiscStructure, DvdRomPhysicalFormatInformation) {
    const Decoded d =
        DecodeWithMaster(kDvdWriter, HexBytes("AD 00 00 00 00 00 00 00 08 04 00 00"), DvdRomPhysicalFormat());
    ExpectSound(d);
    EXPECT_EQ(ValueOf(d.dataFields, "Part Version"), "1h (ECMA-267/268)");
    EXPECT_EQ(ValueOf(d.dataFields, "Disk Category"), "00h (DVD-ROM)");
    EXPECT_EQ(ValueOf(d.dataFields, "Maximum Read Rate"), "02h (10.08 Mbps)");
    const auto chunks = AllNamed(d.dataFields, "Media Specific");
    ASSERT_FALSE(chunks.empty());
    EXPECT_EQ(chunks.front()->m_nStartByte, 21);
    EXPECT_EQ(chunks.back()->m_nEndByte, 2051);
}

TEST(DiscStructure, StructureLengthChecks) {
    const struct {
        const char* cdb;
        Bytes data;
        const char* finding; // nullptr: none
    } cases[] = {
        {"AD 00 00 00 00 00 00 00 08 04 00 00", DvdRomPhysicalFormat(), nullptr},
        {"AD 00 00 00 00 00 00 00 08 04 00 00",
         [] {
             Bytes d = DvdRomPhysicalFormat();
             d[1] = 0x00;
             return d;
         }(),
         "The returned \"Data Structure Length\" is incorrect.  It should be 0802h"},
        // The BCA of a DVD has no fixed length, but it is never empty.
        {"AD 00 00 00 00 00 00 03 00 40 00 00", Structure(16), nullptr},
        {"AD 00 00 00 00 00 00 03 00 40 00 00", HexBytes("00 00 00 00"),
         "The returned \"Data Structure Length\" is invalid."},
        // A BD's BCA is 64 bytes.
        {"AD 01 00 00 00 00 00 03 00 44 00 00", Structure(68), nullptr},
        {"AD 01 00 00 00 00 00 03 00 44 00 00", Structure(36),
         "The returned \"Data Structure Length\" is incorrect.  It should be 0042h"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.cdb << " / " << c.data.size());
        const Decoded d = DecodeWithMaster(kDvdWriter, HexBytes(c.cdb), c.data);
        const CLSFieldWnd* length = FieldNamed(d.dataFields, "Data Structure Length");
        ASSERT_NE(length, nullptr);
        if (c.finding == nullptr) {
            ExpectSound(d);
        } else {
            EXPECT_THAT(length->m_strMessage, HasSubstr(c.finding));
            EXPECT_EQ(length->m_nHighlight, Error);
        }
    }
}

TEST(DiscStructure, QemuCapabilityListFollowsTheHeaderConvention) {
    const Decoded d = DecodeWithMaster(kQemuCd, HexBytes(kQemuCapabilityCdb), HexBytes(kQemuCapabilityList));
    EXPECT_EQ(d.name, "Read Disc Structure (DVD) - Disc Structure Capability List");
    const auto codes = AllNamed(d.dataFields, "Format Code");
    ASSERT_EQ(codes.size(), 4u);
    EXPECT_EQ(codes[0]->m_strValue, "00h (Physical Format Information)");
    EXPECT_EQ(codes[2]->m_strValue, "03h (Burst Cutting Area (BCA))");
    EXPECT_EQ(codes[1]->m_nHighlight, Shade2);
    // Lengths 4 above the table (0804h for 00h) are QEMU's convention: only the missing FFh
    // descriptor is reported.
    EXPECT_EQ(Findings(d.dataFields), "Data Structure Length: WARNING:  The drive should return support for "
                                      "the \"Disc Structure Capability "
                                      "List\" structure (Format Code FFh).");

    // Under that convention a descriptor of 00h that gives the bare 0800h is the odd one out.
    const Decoded odd =
        DecodeWithMaster(kQemuCd, HexBytes(kQemuCapabilityCdb),
                         HexBytes("00 16 00 00 00 40 08 04 01 40 00 08 03 40 00 C0 04 40 08 04 00 40 08 00"));
    const CLSFieldWnd* last = FieldAt(odd.dataFields, 22);
    ASSERT_NE(last, nullptr);
    EXPECT_THAT(last->m_strMessage,
                HasSubstr("The returned \"Structure Length (Obsolete)\" is incorrect.  It should be 0804h"));
    EXPECT_THAT(FieldAt(odd.dataFields, 6)->m_strMessage, IsEmpty());
}

TEST(DiscStructure, CapabilityDescriptorChecks) {
    // 9 payload bytes: two whole descriptors and a length that is no multiple of 4.
    const Decoded ragged = DecodeWithMaster(kDvdWriter, HexBytes("AD 00 00 00 00 00 00 FF 00 20 00 00"),
                                            HexBytes("00 0B 00 00 00 40 08 04 FF 40 00 00 00"));
    EXPECT_THAT(FieldNamed(ragged.dataFields, "Data Structure Length")->m_strMessage,
                HasSubstr("The returned \"Data Structure Length\" is invalid."));
    EXPECT_EQ(AllNamed(ragged.dataFields, "Format Code").size(), 2u);

    // SDS and RDS both clear; 04h readable only through SEND; 17h, which only SEND knows.
    const Decoded d =
        DecodeWithMaster(kDvdWriter, HexBytes("AD 00 00 00 00 00 00 FF 00 20 00 00"),
                         HexBytes("00 12 00 00 00 00 08 04 04 80 00 00 17 80 00 00 FF 40 00 00"));
    for (int bit : {7, 6})
        EXPECT_THAT(FieldAt(d.dataFields, 5, bit)->m_strMessage,
                    HasSubstr("Both the \"SDS\" and \"RDS\" bits are not set."));
    EXPECT_EQ(FieldAt(d.dataFields, 8)->m_strValue, "04h (Disc Manufacturing Information)");
    EXPECT_EQ(FieldAt(d.dataFields, 12)->m_strValue, "17h (Scramble Content Allocation Information)");
    EXPECT_THAT(FieldAt(d.dataFields, 8, 7)->m_strMessage, IsEmpty());

    // A code neither list knows is questioned, not failed.
    const Decoded unknown = DecodeWithMaster(kDvdWriter, HexBytes("AD 00 00 00 00 00 00 FF 00 20 00 00"),
                                             HexBytes("00 0A 00 00 77 40 00 00 FF 40 00 00"));
    EXPECT_THAT(FieldAt(unknown.dataFields, 4)->m_strMessage,
                HasSubstr("WARNING:  The returned value is not"));
    EXPECT_EQ(FieldAt(unknown.dataFields, 4)->m_nHighlight, Warning);
}

// A DVD+RW drive with a DVD+RW loaded, lengths with the 4-byte header counted.
TEST(DiscStructure, DvdPlusRwDriveCapabilityListIsSound) {
    const Decoded d = DecodeWithMaster(kDvdWriter, HexBytes("AD 00 00 00 00 00 00 FF 00 40 00 00"),
                                       HexBytes("00 2A 00 00 "
                                                "00 40 08 04 01 40 00 08 03 40 00 00 04 40 08 04 "
                                                "05 C0 00 08 0F C0 00 16 11 40 01 04 30 C0 00 00 "
                                                "C0 C0 00 08 FF 40 00 00"));
    ExpectSound(d);
    EXPECT_EQ(AllNamed(d.dataFields, "Format Code").size(), 10u);
}

TEST(DiscStructure, BdCapabilityListIsCheckedAgainstBdReadFeature) {
    // A BD-ROM drive whose BD Read feature (version 1) says it reads the BCA.
    CFakeDeviceQuery fake;
    fake.m_mapFeatures[0x0040] = HexBytes("01 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 "
                                          "00 00 00 00 00 00");
    Context context(HexBytes("AD 01 00 00 00 00 00 FF 00 20 00 00"),
                    HexBytes("00 0A 00 00 00 40 10 04 09 40 00 08"));
    fake.Install(context);
    CLSFieldWndArray fields;
    DecodeReadDiscStructure(context, fields, 1);
    const CLSFieldWnd* length = FieldNamed(fields, "Data Structure Length");
    ASSERT_NE(length, nullptr);
    EXPECT_THAT(length->m_strMessage,
                HasSubstr("return support for the \"Burst Cutting Area (BCA)\" structure "
                          "(Format Code 03h)."));
    EXPECT_THAT(length->m_strMessage, HasSubstr("WARNING:  The drive should return support for the \"Disc "
                                                "Structure Capability List\""));
    ASSERT_EQ(fake.m_arrAsked.size(), 1u);
    EXPECT_EQ(fake.m_arrAsked[0].m_nFeature, 0x0040);

    // Without the BCA Read bit nothing is expected of 03h.
    fake.m_mapFeatures[0x0040][0] = 0x00;
    CLSFieldWndArray quiet;
    DecodeReadDiscStructure(context, quiet, 1);
    EXPECT_THAT(FieldNamed(quiet, "Data Structure Length")->m_strMessage, Not(HasSubstr("BCA")));
}

TEST(DiscStructure, CapabilityListMustBeAnsweredWithoutMedium) {
    const struct {
        const char* sense;
        const char* data;
        bool finding;
    } cases[] = {
        // QEMU's scsi-cd without a medium: NOT READY, MEDIUM NOT PRESENT.
        {"70 00 02 00 00 00 00 0A 00 00 00 00 3A 00 00 00 00 00", "", true},
        // QEMU's answer with a BD media type: INVALID FIELD IN CDB.
        {"70 00 05 00 00 00 00 0A 00 00 00 00 24 00 00 00 00 00", "", false},
        // Too short to hold an additional sense code.
        {"70 00 02 00 00 00 00 05 00 00 00 00 3A", "", false},
        // Descriptor format: the code is in byte 2.
        {"72 02 3A 00 00 00 00 00 00 00 00 00 00 00", "", true},
        {"", "00 02 00 00", true},
        {"", kQemuCapabilityList, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.sense) + " / " + c.data);
        const Decoded d =
            DecodeWithMaster(kQemuCd, HexBytes(kQemuCapabilityCdb), HexBytes(c.data), HexBytes(c.sense));
        const CLSFieldWnd* format = FieldNamed(d.cdbFields, "Format Code");
        ASSERT_NE(format, nullptr);
        EXPECT_EQ(format->m_strMessage.find("SHALL be returned regardless of media presence") !=
                      std::string::npos,
                  c.finding);
    }
}

TEST(DiscStructure, DiscControlBlocks) {
    // A DVD+RW drive asked for the session DCB ("SDC") returns the write-inhibit DCB instead.
    Bytes dcb = Structure(132);
    PutText(dcb, 4, "WDC");
    dcb[11] = 0x05;
    PutText(dcb, 12, "PHILIPS");
    const Decoded d = DecodeWithMaster(kDvdWriter, HexBytes("AD 00 53 44 43 00 00 30 00 84 00 00"), dcb);
    EXPECT_THAT(ValueOf(d.cdbFields, "Address"), EndsWith(" (SDC)"));
    const CLSFieldWnd* descriptor = FieldNamed(d.dataFields, "Content Descriptor");
    EXPECT_THAT(descriptor->m_strMessage, HasSubstr("does not match the requested"));
    EXPECT_THAT(ValueOf(d.dataFields, "Vendor ID"), EndsWith("h (PHILIPS)"));
    EXPECT_EQ(FieldNamed(d.dataFields, "Unknown Content Descriptor Actions")->m_strMessage,
              "Bit 0 = 1b - Not Allowed - Recording within the user data area\n"
              "Bit 1 = 0b - Allowed - Reading DCBs\n"
              "Bit 2 = 1b - Not Allowed - Formatting of the medium\n"
              "Bit 3 = 0b - Allowed - Modification of this DCB");
    EXPECT_NE(FieldNamed(d.dataFields, "WDCB Password"), nullptr);

    // The list of DCBs: three readable, two recordable.
    Bytes list = Structure(68);
    Put(list, 4, HexBytes("FF FF FF FF"));
    list[45] = 3;
    list[47] = 2;
    PutText(list, 48, "SDC\0WDC\0DVD\0SDC\0WDC");
    const Decoded l = DecodeWithMaster(kDvdWriter, HexBytes("AD 00 FF FF FF FF 00 30 00 44 00 00"), list);
    ExpectSound(l);
    const struct {
        const char* name;
        int32_t start;
        int32_t shade;
    } entries[] = {{"Readable DCB 0", 48, Shade2},
                   {"Readable DCB 1", 52, Shade1},
                   {"Readable DCB 2", 56, Shade2},
                   {"Recordable DCB 0", 60, Shade1},
                   {"Recordable DCB 1", 64, Shade2}};
    for (const auto& e : entries) {
        const CLSFieldWnd* field = FieldNamed(l.dataFields, e.name);
        ASSERT_NE(field, nullptr) << e.name;
        EXPECT_EQ(field->m_nStartByte, e.start);
        EXPECT_EQ(field->m_nEndByte, e.start + 3);
        EXPECT_EQ(field->m_nHighlight, e.shade);
    }
}

// The disc information of a BD-R SL (three DI units in its block) and of a BD-ROM.
Bytes BdDiscInformation(const char* type, int units) {
    Bytes data = Structure(4100);
    for (int i = 0; i < units; ++i) {
        const size_t at = 4 + 112 * static_cast<size_t>(i);
        Put(data, at, HexBytes("44 49 01 03 00 00 70 00"));
        data[at + 5] = static_cast<uint8_t>(i);
        PutText(data, at + 8, type);
        data[at + 11] = 0x01;
        PutText(data, at + 100, "VERBAT");
        PutText(data, at + 106, "IMe");
        Put(data, at + 109, HexBytes("7D 93 01"));
    }
    return data;
}

TEST(DiscStructure, BdDiscInformationUnits) {
    const Bytes cdb = HexBytes("AD 01 00 00 00 00 00 00 10 04 00 00");
    const Decoded r = DecodeWithMaster(kDvdWriter, cdb, BdDiscInformation("BDR", 3));
    ExpectSound(r);
    const auto headers = AllNamed(r.dataFields, "Disc Information Identifier");
    ASSERT_EQ(headers.size(), 3u);
    EXPECT_EQ(headers[0]->m_nHighlight, Shade1);
    EXPECT_EQ(headers[1]->m_nHighlight, Shade2);
    EXPECT_EQ(headers[2]->m_nHighlight, Shade1);
    EXPECT_EQ(ValueOf(r.dataFields, "Timestamp"), "7D93h (March 2009)");
    const auto unused = AllNamed(r.dataFields, "Unused DI Data");
    ASSERT_FALSE(unused.empty());
    EXPECT_EQ(unused.front()->m_nStartByte, 340);
    EXPECT_EQ(unused.back()->m_nEndByte, 3587);
    EXPECT_EQ(unused.front()->m_nHighlight, Shade2);
    const auto brake = AllNamed(r.dataFields, "Emergency Brake (EB) Data");
    ASSERT_FALSE(brake.empty());
    EXPECT_EQ(brake.front()->m_nStartByte, 3588);
    EXPECT_EQ(brake.back()->m_nEndByte, 4099);
    EXPECT_EQ(brake.front()->m_nHighlight, Shade1);

    const Decoded rom = DecodeWithMaster(kDvdWriter, cdb, BdDiscInformation("BDO", 1));
    EXPECT_EQ(AllNamed(rom.dataFields, "Disc Information Identifier").size(), 1u);
    EXPECT_EQ(FieldNamed(rom.dataFields, "Timestamp"), nullptr);
    const auto romUnused = AllNamed(rom.dataFields, "Unused DI Data");
    ASSERT_FALSE(romUnused.empty());
    EXPECT_EQ(romUnused.front()->m_nStartByte, 56);
    EXPECT_EQ(romUnused.back()->m_nEndByte, 2051);

    // An unknown disc type stops the walk before its unit: only the header is laid out.
    CLSFieldWndArray fields;
    Context context(cdb, BdDiscInformation("BDX", 1));
    DecodeReadDiscStructure(context, fields, 1);
    EXPECT_EQ(fields.GetCount(), 3);
}

TEST(DiscStructure, BdTimestampMonths) {
    const struct {
        const char* stamp;
        const char* value;
    } cases[] = {
        {"7D 91", "7D91h (January 2009)"},
        {"7D 9C", "7D9Ch (December 2009)"},
        {"7D 90", "7D90h (Invalid Month 0, 2009)"},
        {"7D 9D", "7D9Dh (Invalid Month 13, 2009)"},
        {"00 00", "0000h"},
    };
    for (const auto& c : cases) {
        Bytes data = BdDiscInformation("BDW", 1);
        Put(data, 113, HexBytes(c.stamp));
        const Decoded d = DecodeWithMaster(kDvdWriter, HexBytes("AD 01 00 00 00 00 00 00 10 04 00 00"), data);
        EXPECT_EQ(ValueOf(d.dataFields, "Timestamp"), c.value);
    }
}

// A BD-ROM's BCA: a disc identification unit from Sony, then three units of other content.
TEST(DiscStructure, BdBurstCuttingArea) {
    Bytes data = Structure(68);
    Put(data, 4, HexBytes("04 1C 00 01 00 00 00 00 12 34 56 78 9A BC DE F0"));
    Put(data, 20, HexBytes("09 11 22 33 44 55 66 77 88 99 AA BB CC DD EE FF"));
    data[36] = 0x0A;
    data[52] = 0x0B;
    const Decoded d = DecodeWithMaster(kDvdWriter, HexBytes("AD 01 00 00 00 00 00 03 00 44 00 00"), data);
    ExpectSound(d);
    EXPECT_EQ(ValueOf(d.dataFields, "Disc Manufacturer Code"), "0001h (Sony\t)");
    EXPECT_EQ(AllNamed(d.dataFields, "Content Code").size(), 4u);
    EXPECT_EQ(AllNamed(d.dataFields, "BCA Data").size(), 45u);
    EXPECT_EQ(AllNamed(d.dataFields, "Data Unit Sequence Number")[3]->m_nHighlight, Shade2);
}

// A DVD-RAM (version 2.1) formatted with one group and 35 zones.
TEST(DiscStructure, DvdRamDiscDefinitionStructure) {
    Bytes data = Structure(2052);
    Put(data, 4, HexBytes("0A 0A 00 00 00 00 00 2C 00 01 00 23"));
    Put(data, 84, HexBytes("00 03 10 00 00 03 3F FF 00 03 40 00"));
    for (int zone = 0; zone < 35; ++zone) {
        const uint32_t lsn = 0x4000u * static_cast<uint32_t>(zone);
        Put(data, 260 + 4 * static_cast<size_t>(zone),
            {static_cast<uint8_t>(lsn >> 24), static_cast<uint8_t>(lsn >> 16), static_cast<uint8_t>(lsn >> 8),
             static_cast<uint8_t>(lsn)});
    }
    const Decoded d = DecodeWithMaster(kDvdWriter, HexBytes("AD 00 00 00 00 00 00 08 08 04 00 00"), data);
    ExpectSound(d);
    EXPECT_EQ(ValueOf(d.dataFields, "Number of Zones"), "0023h");
    EXPECT_EQ(ValueOf(d.dataFields, "Start LSN for Zone34"), "00088000h");
    EXPECT_EQ(AllNamed(d.dataFields, "Reserved").back()->m_nEndByte, 2051);
}

// An AACS BD-ROM's media key block, pack 0: type and version, host and drive revocation lists,
// verify media key, media key data and the end record with its signature.
TEST(DiscStructure, AacsMediaKeyBlockPackZero) {
    Bytes data = HexBytes("00 EA 00 01");
    Bytes body = HexBytes("10 00 00 0C 00 03 10 03 00 00 00 2A");
    const auto revocation = [](uint8_t type) {
        Bytes r = HexBytes("00 00 00 3C 00 00 00 01 00 00 00 01 00 00 01 02 03 04 05 06");
        r[0] = type;
        r.resize(60, 0x5A);
        return r;
    };
    for (uint8_t type : {uint8_t{0x21}, uint8_t{0x20}}) {
        const Bytes r = revocation(type);
        body.insert(body.end(), r.begin(), r.end());
    }
    Bytes verify = HexBytes("81 00 00 14");
    verify.resize(20, 0x11);
    Bytes keys = HexBytes("05 00 00 24");
    keys.resize(36, 0x22);
    Bytes end = HexBytes("02 00 00 2C");
    end.resize(44, 0x33);
    for (const Bytes* r : {&verify, &keys, &end})
        body.insert(body.end(), r->begin(), r->end());
    data.insert(data.end(), body.begin(), body.end());
    // The pack is padded with zeros after the end record.
    data.resize(252, 0);
    data[1] = 0xFA;

    const Decoded d = DecodeWithMaster(kDvdWriter, HexBytes("AD 01 00 00 00 00 00 83 01 00 00 00"), data);
    ExpectSound(d);
    EXPECT_EQ(d.name, "Read Disc Structure (BD) - AACS Media Key Block");
    EXPECT_EQ(ValueOf(d.dataFields, "Total Packs"), "01h (1)");
    EXPECT_EQ(AllNamed(d.dataFields, "Record Type").size(), 7u);
    EXPECT_EQ(ValueOf(d.dataFields, "Record Type"), "10h (Type and Version)");
    EXPECT_EQ(ValueOf(d.dataFields, "Host ID"), "010203040506h");
    EXPECT_NE(FieldNamed(d.dataFields, "Drive ID"), nullptr);
    EXPECT_NE(FieldNamed(d.dataFields, "Number of Entries in Signature Block 1"), nullptr);
    EXPECT_EQ(AllNamed(d.dataFields, "Media Key Data").size(), 2u);
    EXPECT_EQ(AllNamed(d.dataFields, "Signature Data").back()->m_nEndByte, 235);
    EXPECT_EQ(AllNamed(d.dataFields, "Record Type").back()->m_nStartByte, 236);
}

TEST(DiscStructure, MediaKeyBlockRecordsStayInsideTheirLength) {
    const struct {
        const char* records; // after the header
        const char* absent;  // a field that would reach into the next record
    } cases[] = {
        {"10 00 00 08 00 00 00 03 02 00 00 04", "Version Number"},
        {"81 00 00 0C 00 00 00 00 00 00 00 00 02 00 00 04", "Verification Data"},
        {"21 00 00 14 00 00 00 01 00 00 00 01 00 00 01 02 03 04 05 06 02 00 00 04", "Signature"},
        // Shorter than its own header: the walk cannot go on.
        {"05 00 00 02 02 00 00 04", "Media Key Data"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.records);
        const Bytes records = HexBytes(c.records);
        const Decoded d = DecodeWithMaster(kDvdWriter, HexBytes("AD 01 00 00 00 00 00 83 01 00 00 00"),
                                           Structure(4 + records.size(), records, 1));
        EXPECT_THAT(OverlappingBits(d.dataFields), IsEmpty());
        EXPECT_EQ(FieldNamed(d.dataFields, c.absent), nullptr);
    }
}

TEST(DiscStructure, OtherMediaKeyBlockPacksAreShownRaw) {
    Bytes data = Structure(36, {}, 4);
    const Decoded d = DecodeWithMaster(kDvdWriter, HexBytes("AD 01 00 00 00 02 00 83 01 00 00 00"), data);
    const auto chunks = AllNamed(d.dataFields, "Media Key Block of AACS");
    ASSERT_EQ(chunks.size(), 4u);
    for (const CLSFieldWnd* chunk : chunks) {
        EXPECT_THAT(chunk->m_strMessage, HasSubstr("This data\nis for Media Key Block Pack 2."));
        EXPECT_EQ(chunk->m_nHighlight, Shade1);
    }
}

TEST(DiscStructure, DvdStructuresLayOutTheirUnits) {
    // A DVD-R's pre-recorded lead-in: physical data, then the manufacturer ID in two fields.
    Bytes leadIn = Structure(44);
    Put(leadIn, 4, HexBytes("01 00 C1 23 05 3F 20 00"));
    Put(leadIn, 12, HexBytes("02 11 22 33 44 55 66 00"));
    Put(leadIn, 20, HexBytes("03 54 59 47 30 33 00 00"));
    Put(leadIn, 28, HexBytes("04 20 20 20 20 20 20 00"));
    Put(leadIn, 36, HexBytes("05 00 00 00 00 00 01 00"));
    const Decoded l = DecodeWithMaster(kDvdWriter, HexBytes("AD 00 00 00 00 00 00 0E 00 2C 00 00"), leadIn);
    ExpectSound(l);
    EXPECT_EQ(ValueOf(l.dataFields, "Track Pitch"), "01h (0.74 um)");
    EXPECT_EQ(ValueOf(l.dataFields, "Manufacturer ID"), "TYG03");
    EXPECT_EQ(AllNamed(l.dataFields, "Field ID")[1]->m_nHighlight, Shade2);

    // A DVD+R DL's ADIP (book type E1h) keeps the tail of block 5 for the control data zone.
    Bytes adip = Structure(260, HexBytes("E1 02 21 00"));
    PutText(adip, 23, "MKM-003 ");
    PutText(adip, 31, "R02");
    const Decoded a = DecodeWithMaster(kDvdWriter, HexBytes("AD 00 00 00 00 00 00 11 01 04 00 00"), adip);
    ExpectSound(a);
    EXPECT_EQ(ValueOf(a.dataFields, "Part Version"), "1h (ECMA-364)");
    EXPECT_EQ(AllNamed(a.dataFields, "Extended Information Block 5").back()->m_nEndByte, 251);
    EXPECT_EQ(AllNamed(a.dataFields, "Reserved for use in the control data zone").size(), 1u);
}

TEST(DiscStructure, SendDiscStructureLayouts) {
    const Decoded stamp =
        DecodeWithMaster(kDvdWriter, HexBytes("BF 00 00 00 00 00 00 0F 00 16 00 00"),
                         HexBytes("00 14 00 00 00 00 00 00 32 30 30 39 30 33 31 35 31 32 33 30 "
                                  "34 35"));
    EXPECT_EQ(ValueOf(stamp.dataFields, "Year"), "2009");
    EXPECT_EQ(ValueOf(stamp.dataFields, "Second"), "45");
    EXPECT_THAT(Findings(stamp.dataFields), IsEmpty());

    const Decoded boundary = DecodeWithMaster(kDvdWriter, HexBytes("BF 00 00 00 00 00 00 20 00 0C 00 00"),
                                              HexBytes("00 0A 00 00 00 00 00 00 00 1E 00 00"));
    EXPECT_EQ(ValueOf(boundary.dataFields, "L0 Data Zone Capacity"), "001E0000h (1,966,080)");
    // On a BD, 20h is no structure of SEND DISC STRUCTURE.
    const Decoded bd = DecodeWithMaster(kDvdWriter, HexBytes("BF 01 00 00 00 00 00 20 00 0C 00 00"),
                                        HexBytes("00 0A 00 00 00 00 00 00 00 1E 00 00"));
    EXPECT_EQ(FieldNamed(bd.dataFields, "L0 Data Zone Capacity"), nullptr);
}

} // namespace
