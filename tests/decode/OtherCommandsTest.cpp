// REPORT LUNS, persistent reservations, READ ATTRIBUTE, READ MEDIA SERIAL NUMBER, third-party copy,
// the MAINTENANCE IN/OUT reports and the scanner CDBs: the edge cases of each layout, and realistic
// answers that must decode without a finding.
#include "support/DecodeFixture.h"

#include <cstdio>
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <map>
#include <vector>

using namespace DatabaseEngine;
using namespace DiskLensTest;
using ::testing::ElementsAre;
using ::testing::HasSubstr;
using ::testing::IsEmpty;

namespace {

// The third value is the device type the decoder is told: 0 for the disks and the array, 1 for the
// tape drive, 6 for the scanner. ScannerCommands relies on 6: the same CDB on a type 0 device does
// not decode as Get Window.
const Device kSasDisk{"SEAGATE", "ST4000NM0025", 0, BusSas};
const Device kArray{"DGC", "VRAID", 0, BusFibre};
const Device kLtoDrive{"IBM", "ULT3580-TD6", 1, BusSas};
const Device kScanner{"EPSON", "Perfection", 6, BusScsi};

// The exact finding a zero Relative Target Port Identifier must raise when it is required. Tests
// compare it whole, so any change to the decoder's wording must be made here too.
constexpr const char* kNotZero = "ERROR:  Firmware bug detected.  This value should not be zero.";
// Expected on the "Ignored" field of REPORT CAPABILITIES when TMV is clear but the type mask bytes
// are not zero.
constexpr const char* kTmvWarning =
    "WARNING:  Since the TMV bit is zero, this field is defined as being ignored.  Although\n"
    "not required, it is recommended the firmware return all zeros in this field.";

// Concatenates the parts in the given order. An empty list gives empty bytes, which the Samples
// loop relies on for its first Join.
Bytes Join(std::initializer_list<Bytes> parts) {
    Bytes out;
    for (const Bytes& part : parts)
        out.insert(out.end(), part.begin(), part.end());
    return out;
}

// The characters' raw bytes with no terminator, so "IBM     " stays eight bytes, matching its
// attribute length 0008.
Bytes Text(const std::string& text) {
    return Bytes(text.begin(), text.end());
}

// Returns pointers into `fields` in decode order, so they are valid only while that array, and the
// Decoded holding it, lives.
std::vector<const CLSFieldWnd*> FieldsNamed(const CLSFieldWndArray& fields, const std::string& name) {
    std::vector<const CLSFieldWnd*> out;
    for (const CLSFieldWnd& field : fields) {
        if (field.m_strName == name)
            out.push_back(&field);
    }
    return out;
}

// Every field lies inside its buffer and no bit belongs to two fields.
void ExpectSoundLayout(const CLSFieldWndArray& fields, int32_t length) {
    // For each byte, the bits some earlier field already covers. Bytes no field touches stay
    // absent.
    std::map<int32_t, uint8_t> claimed;
    for (const CLSFieldWnd& field : fields) {
        SCOPED_TRACE(field.m_strName);
        // ASSERT here returns from this helper only, so one bad field stops the overlap check but
        // not the calling test.
        ASSERT_LE(field.m_nStartByte, field.m_nEndByte);
        // End bytes are inclusive, so a field ending at byte `length` would read one byte past the
        // data.
        ASSERT_LT(field.m_nEndByte, length) << "field ends past the data";
        for (int32_t byte = field.m_nStartByte; byte <= field.m_nEndByte; ++byte) {
            // Bits run from 7 down to 0, and a field's start bit is its high bit. Only the first
            // and last bytes are partial; the bytes between are whole.
            const int high = byte == field.m_nStartByte ? field.m_nStartBit : 7;
            const int low = byte == field.m_nEndByte ? field.m_nEndBit : 0;
            // Example: a field from byte 3 bit 5 to byte 4 bit 2 gives 3Fh on byte 3, (1<<6)-1,
            // and FCh on byte 4, FFh with the low two bits cleared.
            const auto mask = static_cast<uint8_t>(((1u << (high + 1)) - 1) & ~((1u << low) - 1));
            // EXPECT rather than ASSERT, so every doubly claimed byte is reported. The mask is
            // still merged in below either way.
            EXPECT_EQ(claimed[byte] & mask, 0) << "byte " << byte << " claimed twice";
            claimed[byte] |= mask;
        }
    }
}

// A realistic answer, with the device it imitates.
struct Sample {
    // Shown in SCOPED_TRACE and in the cut-size traces.
    const char* name;
    Device device;
    // Kept as hex text and parsed at each decode.
    std::string cdb;
    Bytes data;
};

// The order of the returned samples matters: NamesAndStatesReadAsTheStandardsName takes entries 1,
// 2, 7 and 8 by index.
std::vector<Sample> Samples() {
    // A SAS disk's REPORT SUPPORTED OPERATION CODES, all commands with RCTD: every descriptor
    // carries a command timeouts descriptor (nominal and recommended timeouts in seconds).
    Bytes commands;
    // Each row gives the opcode, reserved, service action and reserved bytes, then whether the
    // service action is valid, then the CDB length.
    const char* list[][3] = {
        {"00 00 0000 00", "0", "0006"}, {"03 00 0000 00", "0", "0006"}, {"12 00 0000 00", "0", "0006"},
        {"1A 00 0000 00", "0", "0006"}, {"25 00 0000 00", "0", "000A"}, {"28 00 0000 00", "0", "000A"},
        {"2A 00 0000 00", "0", "000A"}, {"35 00 0000 00", "0", "000A"}, {"4D 00 0000 00", "0", "000A"},
        {"5A 00 0000 00", "0", "000A"}, {"88 00 0000 00", "0", "0010"}, {"9E 00 0010 00", "1", "0010"},
        {"A0 00 0000 00", "0", "000C"}, {"A3 00 000C 00", "1", "000C"},
    };
    for (const auto& row : list) {
        // Each descriptor is 20 bytes. Its flags byte is 03 (timeouts descriptor and valid service
        // action) or 02 (timeouts only), followed by a 12-byte command timeouts descriptor of
        // length 000Ah with timeouts 1 and 1Eh (30).
        commands = Join({commands, HexBytes(row[0]), HexBytes(row[1][0] == '1' ? "03" : "02"),
                         HexBytes(row[2]), HexBytes("000A 00 00 00000001 0000001E")});
    }
    // The four-byte header carries the command data length big-endian: 14 descriptors of 20 bytes
    // make 280, written as 01h 18h.
    Bytes allCommands = Join({HexBytes("00 00 00 00"), commands});
    allCommands[2] = static_cast<uint8_t>(commands.size() >> 8);
    allCommands[3] = static_cast<uint8_t>(commands.size());

    // A SAS TransportID is 24 bytes: protocol 06, three reserved bytes, the 8-byte SAS address and
    // 12 reserved bytes. That is the 00000018 additional length in the full-status descriptors.
    const Bytes sasTransportId1 = HexBytes("06 000000 5000C50012345671 000000000000000000000000");
    const Bytes sasTransportId2 = HexBytes("06 000000 5000C50087654322 000000000000000000000000");
    // Thirty-two characters, matching the 0020h length of attribute 0401h below.
    const Bytes serial = Text("A1B2C3D4E5F6G7H8I9J0K1L2M3N4O5P6");
    // Indexes: 0 report luns, 1 target port groups, 2 supported opcodes, 3 one command, 4 read
    // keys, 5 full status, 6 capabilities, 7 read attribute, 8 timestamp, 9 task management
    // functions.
    return {
        // A midrange FC array (EMC VNX) presenting LUNs 0 to 3 in peripheral device addressing.
        {"report luns of a four-LUN array", kArray, "A0 00 00 00 00 00 00 00 10 00 00 00",
         HexBytes("00000020 00000000 0000000000000000 0001000000000000 0002000000000000 0003000000000000")},
        // The same array's ALUA groups: the owning controller active/optimized, its peer standby.
        {"report target port groups of a dual-controller array", kArray,
         "A3 0A 00 00 00 00 00 00 04 00 00 00",
         HexBytes("00000020 80 8F 0001 00 02 00 02 0000 0001 0000 0002"
                  " 02 8F 0002 00 02 00 02 0000 0003 0000 0004")},
        {"supported operation codes of a SAS disk", kSasDisk, "A3 0C 80 00 00 00 00 00 10 00 00 00",
         allCommands},
        // READ (10) asked about on its own: the CDB usage map and the command timeouts descriptor.
        {"one command with its usage map", kSasDisk, "A3 0C 81 28 00 00 00 00 00 40 00 00",
         HexBytes("00 83 000A 28 FC FFFFFFFF 3F FFFF 04 000A 00 00 00000001 0000001E")},
        // A SAS disk shared by two cluster nodes, each registered through its own HBA.
        {"persistent reserve in read keys", kSasDisk, "5E 00 00 00 00 00 00 10 00 00",
         HexBytes("0000000C 00000010 1234ABCD00000001 1234ABCD00000002")},
        {"persistent reserve in read full status", kSasDisk, "5E 03 00 00 00 00 00 10 00 00",
         Join({HexBytes("0000000C 00000060"),
               HexBytes("1234ABCD00000001 00000000 01 05 00000000 0001 00000018"), sasTransportId1,
               HexBytes("1234ABCD00000002 00000000 00 00 00000000 0002 00000018"), sasTransportId2})},
        {"persistent reserve in report capabilities", kSasDisk, "5E 02 00 00 00 00 00 10 00 00",
         HexBytes("0008 9D 81 EA 01 0000")},
        // An LTO-6 cartridge's medium auxiliary memory: manufacturer, serial number, medium type.
        {"read attribute of an LTO cartridge", kLtoDrive, "8C 00 00 00 00 00 00 00 04 00 00 00 10 00 00 00",
         Join({HexBytes("00000038 0400 81 0008"), Text("IBM     "), HexBytes("0401 81 0020"), serial,
               HexBytes("0408 80 0001 00")})},
        // A SAS disk whose clock was set by SET TIMESTAMP (milliseconds since 1970).
        {"report timestamp", kSasDisk, "A3 0F 00 00 00 00 00 00 00 0C 00 00",
         HexBytes("000A 02 00 018BCFE56800 0000")},
        {"report supported task management functions", kSasDisk, "A3 0D 80 00 00 00 00 00 00 10 00 00",
         HexBytes("F8 07 00 0C 01 00 80 00 00000258 00000014")},
    };
}

// Every sample must decode with no finding in either the CDB or the data, and with a layout whose
// bits no two fields share.
TEST(OtherCommandsSamples, RealisticAnswersDecodeWithoutFindings) {
    for (const Sample& sample : Samples()) {
        SCOPED_TRACE(sample.name);
        const Decoded decoded = DecodeWithMaster(sample.device, HexBytes(sample.cdb), sample.data);
        // SetBuffers reports the data length it keeps. Each sample's data must be kept in full,
        // not clipped to the CDB's allocation length.
        EXPECT_EQ(decoded.dataLength, static_cast<int32_t>(sample.data.size()));
        EXPECT_EQ(Findings(decoded.cdbFields), "");
        EXPECT_EQ(Findings(decoded.dataFields), "");
        ExpectSoundLayout(decoded.dataFields, decoded.dataLength);
        // Every byte of the answer is explained by a named field, none by a generated "Reserved" alone.
        EXPECT_EQ(CoveredLength(decoded.dataFields), decoded.dataLength);
    }
}

// Every prefix from zero bytes up to one short of the whole answer. Lengths in the headers then
// promise more than is present.
TEST(OtherCommandsSamples, CutAnswersNeverShowAFieldPastTheData) {
    for (const Sample& sample : Samples()) {
        for (size_t size = 0; size < sample.data.size(); ++size) {
            SCOPED_TRACE(std::string(sample.name) + " cut to " + std::to_string(size));
            // A copy of the first `size` bytes, so the decoder's buffer is exactly that long.
            const Bytes cut(sample.data.begin(), sample.data.begin() + static_cast<ptrdiff_t>(size));
            const Decoded decoded = DecodeWithMaster(sample.device, HexBytes(sample.cdb), cut);
            // The layout check against the cut length is what proves no field runs past the data.
            ExpectSoundLayout(decoded.dataFields, decoded.dataLength);
            // Running out of data is not itself a finding. A cut answer must stay as quiet as the
            // whole one.
            EXPECT_EQ(Findings(decoded.dataFields), "");
        }
    }
}

TEST(OtherCommandsSamples, NamesAndStatesReadAsTheStandardsName) {
    const auto samples = Samples();
    // Byte 80h of the first group is PREF plus state 0; the second group's 02h is state 2. Each
    // group lists two ports, 0001/0002 and 0003/0004.
    const Decoded groups = DecodeWithMaster(samples[1].device, HexBytes(samples[1].cdb), samples[1].data);
    std::vector<std::string> states;
    for (const CLSFieldWnd* field : FieldsNamed(groups.dataFields, "Asymmetric Access State"))
        states.push_back(field->m_strValue);
    EXPECT_THAT(states, ElementsAre("00h (Active/optimized)", "02h (Standby)"));
    // Two groups of two target ports each.
    EXPECT_EQ(FieldsNamed(groups.dataFields, "Relative Target Port Identifier").size(), 4u);

    const Decoded codes = DecodeWithMaster(samples[2].device, HexBytes(samples[2].cdb), samples[2].data);
    // One Operation Code per descriptor of the fourteen-row list.
    const auto opcodes = FieldsNamed(codes.dataFields, "Operation Code");
    ASSERT_EQ(opcodes.size(), 14u);
    EXPECT_EQ(opcodes[0]->m_strValue, "00h (Test Unit Ready)");
    // The service action picks the name; a code no table knows yet stays bare.
    EXPECT_EQ(opcodes[13]->m_strValue, "A3h (Report Supported Operation Codes)");
    // Row 11 is 9Eh with service action 0010h flagged valid.
    EXPECT_THAT(opcodes[11]->m_strValue, ::testing::StartsWith("9Eh"));
    EXPECT_THAT(opcodes[11]->m_strValue, ::testing::Not(HasSubstr("Unrecognized")));
    // Every descriptor carries a timeouts descriptor because each flags byte has bit 1 set.
    EXPECT_EQ(FieldsNamed(codes.dataFields, "Recommended Command Timeout").size(), 14u);

    const Decoded attributes = DecodeWithMaster(samples[7].device, HexBytes(samples[7].cdb), samples[7].data);
    std::vector<std::string> values;
    for (const CLSFieldWnd* field : FieldsNamed(attributes.dataFields, "Attribute Value"))
        values.push_back(field->m_strValue);
    // The manufacturer's trailing spaces are dropped from the shown value. Medium type 00h reads
    // as Data Medium.
    EXPECT_THAT(values, ElementsAre("IBM", "A1B2C3D4E5F6G7H8I9J0K1L2M3N4O5P6", "00h (Data Medium)"));
    EXPECT_EQ(FieldNamed(attributes.dataFields, "Attribute Identifier")->m_strValue,
              "0400h (Medium manufacturer)");

    const Decoded timestamp = DecodeWithMaster(samples[8].device, HexBytes(samples[8].cdb), samples[8].data);
    // Origin byte 02h. The six timestamp bytes follow the reserved byte.
    EXPECT_EQ(FieldNamed(timestamp.dataFields, "Timestamp Origin")->m_strValue,
              "02h (Set Timestamp Command)");
    EXPECT_EQ(FieldNamed(timestamp.dataFields, "Timestamp")->m_strValue,
              "018BCFE56800h (1,700,000,000,000 msec)");
}

// Entries come only from the bytes both the LUN list length and the data allow.
TEST(ReportLuns, EntriesFollowTheListLengthAndTheData) {
    struct Case {
        const char* data;
        std::vector<std::string> luns;
    };
    // In order: both entries fit; a 20-byte answer cuts the second 8-byte entry; a length of 8
    // admits one entry although two are present; a bare header gives none.
    const Case cases[] = {
        {"00000010 00000000 0000000000000000 0001000000000000", {"LUN #0", "LUN #1"}},
        {"00000010 00000000 0000000000000000 00010000", {"LUN #0"}}, // 20 bytes: the second is cut
        {"00000008 00000000 0000000000000000 0001000000000000", {"LUN #0"}},
        {"00000010 00000000", {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.data);
        // DecodeWithTypeAll is given the array device and the REPORT LUNS CDB with the case's
        // bytes.
        const Decoded decoded =
            DecodeWithTypeAll(kArray, HexBytes("A0 00 00 00 00 00 00 00 10 00 00 00"), HexBytes(c.data));
        std::vector<std::string> names;
        for (const CLSFieldWnd& field : decoded.dataFields) {
            // An rfind at position 0 is a prefix test: it keeps only the per-entry "LUN #n"
            // fields.
            if (field.m_strName.view().rfind("LUN #", 0) == 0)
                names.push_back(field.m_strName);
        }
        EXPECT_EQ(names, c.luns);
    }
}

TEST(PersistentReserveIn, FullStatusRelativePortMustNotBeZeroUnlessAllTargetPorts) {
    struct Case {
        const char* flags; // byte 12: ALL_TG_PT and R_HOLDER
        const char* port;
        bool error;
    };
    // 01h is R_HOLDER alone and still errs. Only 02h, ALL_TG_PT, or a nonzero port lets a zero
    // pass.
    const Case cases[] = {
        {"00", "0000", true}, {"01", "0000", true}, {"02", "0000", false}, {"00", "0003", false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.flags) + " " + c.port);
        // Additional length 18h is one 24-byte descriptor whose TransportID length is zero, so the
        // descriptor ends right after the port and length fields.
        const Bytes data = HexBytes(std::string("0000000C 00000018 1234ABCD00000001 00000000 ") + c.flags +
                                    " 00 00000000 " + c.port + " 00000000");
        const Decoded decoded = DecodeWithMaster(kSasDisk, HexBytes("5E 03 00 00 00 00 00 10 00 00"), data);
        const CLSFieldWnd* port = FieldNamed(decoded.dataFields, "Relative Target Port Identifier");
        ASSERT_NE(port, nullptr);
        // The finding sits on the port field alone, and appears as the only finding of the answer.
        EXPECT_EQ(port->m_strMessage, c.error ? kNotZero : "");
        EXPECT_EQ(Findings(decoded.dataFields),
                  c.error ? std::string("Relative Target Port Identifier: ") + kNotZero : "");
    }
}

TEST(PersistentReserveIn, FullStatusShowsTheTransportIdOfEachProtocol) {
    // A Fibre Channel TransportID is one field; a SAS one shows its address.
    const Bytes data = HexBytes("0000000C 00000060"
                                " 0000000000000001 00000000 00 00 00000000 0001 00000018"
                                " 00 00000000000000 21000024FF123456 0000000000000000"
                                " 0000000000000002 00000000 00 00 00000000 0002 00000018"
                                " 06 000000 5000C50012345671 000000000000000000000000");
    // The data is a full-status answer with two 24-byte descriptors, each followed by its 24-byte
    // TransportID.
    const Decoded decoded = DecodeWithMaster(kSasDisk, HexBytes("5E 03 00 00 00 00 00 10 00 00"), data);
    EXPECT_EQ(Findings(decoded.dataFields), "");
    const auto transport = FieldsNamed(decoded.dataFields, "TransportID");
    // Only the Fibre Channel TransportID stays a single field. The SAS one is split into its
    // parts, among them SAS Address.
    ASSERT_EQ(transport.size(), 1u);
    // Header 8 plus the first 24-byte descriptor puts the FC TransportID at byte 32. Its protocol
    // byte is a field of its own, so the rest runs from 33 to 55.
    EXPECT_EQ(transport[0]->m_nStartByte, 33);
    EXPECT_EQ(transport[0]->m_nEndByte, 55);
    EXPECT_EQ(FieldNamed(decoded.dataFields, "SAS Address")->m_strValue, "5000C50012345671h");
    // Index 1 is the SAS TransportID's protocol byte; index 0 belongs to the FC one.
    EXPECT_EQ(FieldsNamed(decoded.dataFields, "Protocol Identifier")[1]->m_strValue,
              "06h (SAS Serial SCSI Protocol)");
}

TEST(PersistentReserveIn, CapabilitiesTypeMaskOnlyWithTmv) {
    struct Case {
        const char* bytes34;
        bool typeMask;
        bool warning;
    };
    // "80 00": a nonzero mask with TMV clear warns. "EA 01": TMV set, so the mask is decoded bit
    // by bit. "00 00": TMV clear and zero, shown as Ignored with no finding.
    const Case cases[] = {{"80 00", false, true}, {"EA 01", true, false}, {"00 00", false, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.bytes34);
        const Bytes data = HexBytes(std::string("0008 0D 81 ") + c.bytes34 + " 0000");
        Bytes flipped = data;
        // Byte 3 of the string is always overwritten: 81h sets TMV, 01h leaves it clear. TMV is
        // therefore set only in the case that expects type mask bits.
        flipped[3] = static_cast<uint8_t>(c.typeMask ? 0x81 : 0x01);
        const Decoded decoded =
            DecodeWithMaster(kSasDisk, HexBytes("5E 02 00 00 00 00 00 10 00 00"), flipped);
        EXPECT_EQ(FieldNamed(decoded.dataFields, "WR_EX_AR") != nullptr, c.typeMask);
        const CLSFieldWnd* ignored = FieldNamed(decoded.dataFields, "Ignored");
        EXPECT_EQ(ignored != nullptr, !c.typeMask);
        EXPECT_EQ(Findings(decoded.dataFields), c.warning ? std::string("Ignored: ") + kTmvWarning : "");
        if (c.warning) {
            // A warning finding also sets the field's highlight to Warning.
            EXPECT_EQ(ignored->m_nHighlight, Warning);
        }
    }
}

TEST(PersistentReserveOut, RegisterAndMoveNeedsARelativePort) {
    // Register and move, service action 07. Bytes 5 to 8 give a 48-byte parameter list: 24 bytes
    // of keys, flags, port and TransportID length, then a 24-byte SAS TransportID.
    const std::string cdb = "5F 07 00 00 00 00 00 00 30 00";
    const std::string list = "1234ABCD00000001 1234ABCD00000009 00 00 %s 00000018"
                             " 06 000000 5000C50012345671 000000000000000000000000";
    for (const auto& [port, error] :
         std::vector<std::pair<std::string, bool>>{{"0000", true}, {"0002", false}}) {
        SCOPED_TRACE(port);
        std::string hex = list;
        // Puts the four hex digits of the relative target port where %s stands.
        hex.replace(hex.find("%s"), 2, port);
        const Decoded decoded = DecodeWithMaster(kSasDisk, HexBytes(cdb), HexBytes(hex));
        EXPECT_EQ(Findings(decoded.dataFields),
                  error ? std::string("Relative Target Port Identifier: ") + kNotZero : "");
        // The TransportID after the port must still be split out whether or not the port errs.
        EXPECT_NE(FieldNamed(decoded.dataFields, "SAS Address"), nullptr);
        ExpectSoundLayout(decoded.dataFields, decoded.dataLength);
    }
}

TEST(ReadAttribute, ValuesShowAsTheirFormatAllows) {
    struct Case {
        const char* what;
        Bytes attribute;
        std::vector<std::string> values;
    };
    // Format byte 80h is read-only binary and 01h is ASCII. The 12-byte binary value shows as an
    // 8-byte and a 4-byte field. The 200-byte ASCII value gives 25 chunks, whose texts are left
    // unchecked.
    const Case cases[] = {
        {"medium type", HexBytes("0408 80 0001 01"), {"01h (Cleaning Medium)"}},
        {"short ASCII", Join({HexBytes("0800 01 0008"), Text("LTFS    ")}), {"LTFS"}},
        {"binary of 12 bytes",
         HexBytes("0220 00 000C 000000000000012C 00000001"),
         {"000000000000012Ch", "00000001h"}},
        {"ASCII of 200 bytes", Join({HexBytes("0806 01 00C8"), Bytes(200, 'A')}),
         std::vector<std::string>(25)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Bytes data = Join({HexBytes("00000000"), c.attribute});
        // The four-byte header's available data covers just the one attribute, so its length is
        // written big-endian into bytes 2 and 3.
        data[2] = static_cast<uint8_t>(c.attribute.size() >> 8);
        data[3] = static_cast<uint8_t>(c.attribute.size());
        const Decoded decoded =
            DecodeWithMaster(kLtoDrive, HexBytes("8C 00 00 00 00 00 00 00 00 00 00 00 10 00 00 00"), data);
        EXPECT_EQ(Findings(decoded.dataFields), "");
        const auto values = FieldsNamed(decoded.dataFields, "Attribute Value");
        ASSERT_EQ(values.size(), c.values.size());
        for (size_t i = 0; i < values.size(); ++i) {
            // An empty expected text means that chunk's value is not compared.
            if (!c.values[i].empty()) {
                EXPECT_EQ(values[i]->m_strValue, c.values[i]);
            }
            // Longer ASCII values come in chunks of eight bytes, never as one Ascii field.
            if (c.attribute.size() > 133) {
                // Only the 200-byte case qualifies: its attribute is 5 + 200 = 205 bytes. The
                // other cases are 6, 13 and 17.
                EXPECT_EQ(values[i]->m_nFormat, Hex);
            }
        }
    }
}

TEST(ReadAttribute, ListsNameTheirIdentifiersAndVolumes) {
    // Service action 01: a length of 6, then three two-byte identifiers.
    const Decoded list =
        DecodeWithMaster(kLtoDrive, HexBytes("8C 01 00 00 00 00 00 00 00 00 00 00 10 00 00 00"),
                         HexBytes("00000006 0400 0401 0408"));
    std::vector<std::string> names;
    for (const CLSFieldWnd* field : FieldsNamed(list.dataFields, "Attribute Identifier"))
        names.push_back(field->m_strValue);
    EXPECT_THAT(names, ElementsAre("0400h (Medium manufacturer)", "0401h (Medium serial number)",
                                   "0408h (Medium type)"));

    // Service action 03: available data 0002h, then the first partition number and the number of
    // partitions.
    const Decoded partitions = DecodeWithMaster(
        kLtoDrive, HexBytes("8C 03 00 00 00 00 00 00 00 00 00 00 10 00 00 00"), HexBytes("0002 00 02"));
    EXPECT_THAT(NameValues(partitions.dataFields),
                ElementsAre("Available Data=0002h (2)", "First Partition Number=00h",
                            "Number of Partitions Available=02h"));
    EXPECT_EQ(partitions.name, "Read Attribute - Partition List");
}

TEST(ReadMediaSerialNumber, LongSerialNumbersComeInFourByteChunks) {
    struct Case {
        size_t length;
        size_t fields;
    };
    // Forty bytes give ten 4-byte chunks, thirty-two bytes one field, and zero bytes none.
    for (const Case& c : {Case{40, 10}, Case{32, 1}, Case{0, 0}}) {
        SCOPED_TRACE(c.length);
        Bytes data = Join({HexBytes("00000000"), Bytes(c.length, '7')});
        // Only the low byte of the length is written, which holds for lengths under 256.
        data[3] = static_cast<uint8_t>(c.length);
        const Decoded decoded =
            DecodeWithMaster(kLtoDrive, HexBytes("AB 01 00 00 00 00 00 00 01 00 00 00"), data);
        const auto serial = FieldsNamed(decoded.dataFields, "Media Serial Number");
        ASSERT_EQ(serial.size(), c.fields);
        for (const CLSFieldWnd* field : serial)
            EXPECT_EQ(field->m_nHighlight, Shade1);
        if (c.fields == 10) {
            // The four-byte header is followed by 40 bytes, so the last chunk ends at byte 4 + 40
            // - 1.
            EXPECT_EQ(serial.back()->m_nEndByte, 43);
        }
    }
}

TEST(ReportSupportedOperationCodes, OneCommandShowsItsUsageMap) {
    // TEST UNIT READY: CDB size 6, only the CONTROL byte's NACA bit in use.
    const Decoded decoded = DecodeWithMaster(kSasDisk, HexBytes("A3 0C 01 00 00 00 00 00 00 20 00 00"),
                                             HexBytes("00 03 0006 00 00 00 00 00 04"));
    EXPECT_EQ(Findings(decoded.dataFields), "");
    const CLSFieldWnd* opcode = FieldNamed(decoded.dataFields, "Operation Code");
    ASSERT_NE(opcode, nullptr);
    EXPECT_EQ(opcode->m_strValue, "00h (Test Unit Ready)");
    EXPECT_EQ(opcode->m_nHighlight, Shade1);
    std::vector<std::string> bits;
    for (const CLSFieldWnd& field : decoded.dataFields) {
        if (field.m_nStartByte >= 5 && field.m_nFormat == Binary)
            bits.push_back(field.m_strName);
    }
    // The map bytes after the opcode, bytes 5 to 9, give five bytes of eight binary fields each.
    ASSERT_EQ(bits.size(), 40u);
    EXPECT_EQ(bits[34], "1"); // byte 9 bit 2
    EXPECT_EQ(FieldNamed(decoded.cdbFields, "Requested Operation Code")->m_strValue, "00h (Test Unit Ready)");

    // Data not available: no usage map at all; a map that the data cuts short is left out.
    for (const char* data : {"00 01 0006 00 00 00 00 00 04", "00 03 000A 28 FC FF FF"}) {
        // Support value 01h has no map at all. In the second answer the CDB size 000Ah promises
        // ten map bytes but only four follow, so the cut map is left out.
        const Decoded without =
            DecodeWithMaster(kSasDisk, HexBytes("A3 0C 02 28 00 00 00 00 00 20 00 00"), HexBytes(data));
        EXPECT_EQ(FieldNamed(without.dataFields, "Operation Code"), nullptr) << data;
    }
}

TEST(ReceiveRodTokenInformation, SenseDataSitsAtByte32) {
    const std::string cdb = "84 07 00 00 00 01 00 00 00 00 00 00 02 00 00 00";
    const std::string header =
        "0000002C 11 03 0000 00000000 02 %02X %02X 01 0000000000000000 0000 000000000000";
    // Writes the same length into both placeholders. The three-byte buffer holds two hex digits
    // and a terminator, so lengths must stay below 256.
    auto data = [&](int length) {
        std::string hex = header;
        char buf[3];
        snprintf(buf, sizeof buf, "%02X", length);
        hex.replace(hex.find("%02X"), 4, buf);
        hex.replace(hex.find("%02X"), 4, buf);
        return HexBytes(hex);
    };
    const Decoded plain = DecodeWithMaster(kSasDisk, HexBytes(cdb), Join({data(0), HexBytes("00000000")}));
    const CLSFieldWnd* length = FieldNamed(plain.dataFields, "ROD Token Descriptors Length");
    ASSERT_NE(length, nullptr);
    // With no sense data the descriptors length directly follows the 32-byte header.
    EXPECT_EQ(length->m_nStartByte, 32);
    EXPECT_EQ(length->m_nHighlight, Shade2);

    // Fixed-format sense data 70h, 18 bytes. Its sense key sits at sense byte 2.
    const Bytes sense = HexBytes("70 00 0A 00 00 00 00 0A 00 00 00 00 0D 00 00 00 00 00");
    const Decoded withSense =
        DecodeWithMaster(kSasDisk, HexBytes(cdb), Join({data(18), sense, HexBytes("00000000")}));
    const CLSFieldWnd* key = FieldNamed(withSense.dataFields, "Sense Key");
    ASSERT_NE(key, nullptr);
    // 32 + 2 = 34, the sense key inside sense data that starts at byte 32.
    EXPECT_EQ(key->m_nStartByte, 34);
    EXPECT_EQ(key->m_nHighlight, Shade1);
    // The 18 sense bytes push the descriptors length from 32 to 50.
    EXPECT_EQ(FieldNamed(withSense.dataFields, "ROD Token Descriptors Length")->m_nStartByte, 50);
    ExpectSoundLayout(withSense.dataFields, withSense.dataLength);
}

TEST(ExtendedCopy, BlockToBlockCopyBetweenTwoIdentifiedDisks) {
    // What ESXi sends a copy manager: two identification descriptor CSCDs (NAA designators of
    // block devices) and one block->block segment.
    const std::string cscd = " E4 00 0000 01 03 00 10 %s 00000000 00 000200";
    // Two 32-byte CSCDs that differ only in the last designator byte.
    std::string first = cscd, second = cscd;
    first.replace(first.find("%s"), 2, "600601601F2039001A2B3C4D5E6F7081");
    second.replace(second.find("%s"), 2, "600601601F2039001A2B3C4D5E6F7082");
    // List length 0040h covers the two CSCDs and 0000001Ch covers one 28-byte segment, for 16 + 64
    // + 28 = 108 bytes, the 6Ch in the CDB. Each CSCD ends with 000200h, a 512-byte block length.
    const Bytes list = HexBytes("01 20 0040 00000000 0000001C 00000000" + first + second +
                                " 02 00 0018 0000 0001 0000 0800 0000000000001000 0000000000200000");
    const Decoded decoded =
        DecodeWithMaster(kSasDisk, HexBytes("83 00 00 00 00 00 00 00 00 00 00 00 00 6C 00 00"), list);
    EXPECT_EQ(Findings(decoded.dataFields), "");
    ExpectSoundLayout(decoded.dataFields, decoded.dataLength);
    EXPECT_EQ(FieldsNamed(decoded.dataFields, "Disk Block Length").size(), 2u);
    EXPECT_EQ(FieldNamed(decoded.dataFields, "Descriptor Type Code")->m_strValue,
              "E4h (Identification Descriptor CSCD descriptor)");
    // Segment descriptor type 02h, block to block, asks for 0800h blocks.
    EXPECT_EQ(FieldNamed(decoded.dataFields, "Block Device Number of Blocks")->m_strValue, "0800h (2,048)");

    // A tape CSCD takes the stream layout, whose FIXED bit is no reserved bit.
    Bytes tape = list;
    // Byte 17 is the first CSCD's device type byte. 01h makes it a stream device.
    tape[17] = 0x01;
    // Byte 44 starts that CSCD's device-type-specific bytes (16 + 28). Under the stream layout 01h
    // there is the FIXED bit, so it must not be flagged as a nonzero reserved bit.
    tape[44] = 0x01;
    const Decoded stream =
        DecodeWithMaster(kSasDisk, HexBytes("83 00 00 00 00 00 00 00 00 00 00 00 00 6C 00 00"), tape);
    EXPECT_EQ(Findings(stream.dataFields), "");
    EXPECT_EQ(FieldNamed(stream.dataFields, "Fixed")->m_strValue, "1b");
}

TEST(ScannerCommands, OnlyScannersDecodeTheScannerCdbs) {
    const Bytes getWindow = HexBytes("25 01 00 00 00 02 00 00 30 00");
    // Only a CDB is given; the window identifier 02h and transfer length 30h come from its bytes.
    const Decoded scanner = DecodeWithTypeAll(kScanner, getWindow);
    EXPECT_EQ(scanner.name, "Get Window");
    EXPECT_THAT(NameValues(scanner.cdbFields), ::testing::IsSupersetOf({"Single=1b", "Window Identifier=02h",
                                                                        "Transfer Length=000030h (48)"}));
    // The same CDB bytes on a type 0 device with another vendor decode under no name.
    const Decoded disk = DecodeWithTypeAll(Device{"ACME", "DISK", 0, BusScsi}, getWindow);
    EXPECT_EQ(FieldNamed(disk.cdbFields, "Single"), nullptr);
    EXPECT_EQ(disk.name, "Unrecognized CDB - 25h");
}

} // namespace
