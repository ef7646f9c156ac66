/*
 * Checks the disklens-cli command line from outside. Each test builds an argument list and runs it
 * through Cli, then inspects the returned status, standard output and standard error. Decode tests
 * compare the JSON, text and grid forms against a reference decode from DecodeWithMaster or
 * against exact expected strings. Replay and demo tests run list, send and capture against the
 * devices in ReplayFile() or the built-in demo set, and several of them write temporary files
 * through TempDir. FailureText is called directly to check how it chooses its message from the
 * error code, the SCSI status and the sense bytes.
 */
#include "Cli.h"

#include "CliTestSupport.h"
#include "CommandTable.h"
#include "Output.h"
#include "disklens/device/HexBytes.h"
#include "support/ChangerSamples.h"
#include "support/ConfigurationSamples.h"
#include "support/DecodeFixture.h"
#include "support/DiagnosticSamples.h"
#include "support/ModeSenseSamples.h"
#include "support/VettedCdbCases.h"

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <map>
#include <nlohmann/json.hpp>
#include <set>
#include <sstream>

using namespace DiskLensCli;
using namespace DiskLensCli::Testing;
using DeviceAccess::FormatHexBytes;
using nlohmann::json;

namespace {

// A text decode of a standard INQUIRY with its data has a CDB section, a data section and a
// closing summary line.
TEST(CliDecode, TextForm) {
    const CliRun run = Cli({"decode", "--cdb", "12 00 00 00 24 00", "--data", kInquiryData});
    EXPECT_EQ(run.status, ExitDecoded) << run.err;
    // rfind with a start position of 0 can only match at offset 0, so this checks that the output
    // begins with the CDB heading.
    EXPECT_EQ(run.out.rfind("CDB - Inquiry\n", 0), 0u);
    EXPECT_NE(run.out.find("\n  0.7-0.0"), std::string::npos);
    EXPECT_NE(run.out.find("Operation Code"), std::string::npos);
    EXPECT_NE(run.out.find("\nData - Inquiry\n"), std::string::npos);
    EXPECT_NE(run.out.find(" errors, "), std::string::npos);
    // The text form always ends on a newline, so output pasted after it starts on a fresh line.
    EXPECT_EQ(run.out.back(), '\n');
}

TEST(CliDecode, GridForm) {
    // A six-byte all-zero CDB with no data is enough to get the grid layout with its byte column.
    const CliRun run = Cli({"decode", "--cdb", "00 00 00 00 00 00", "--grid"});
    EXPECT_EQ(run.status, ExitDecoded) << run.err;
    EXPECT_NE(run.out.find("Byte  |"), std::string::npos);
    // The grid has one row per CDB byte, so a six-byte CDB ends at the row labelled 5.
    EXPECT_NE(run.out.find("    5 |"), std::string::npos);
    EXPECT_NE(run.out.find("Operation Code: 00h"), std::string::npos);
    EXPECT_EQ(run.out.find("\x1b["), std::string::npos); // no colour unless asked for
}

// The JSON fields must be exactly the fields the engine produces for the same device, CDB and
// data, in the same order and with the same values.
TEST(CliDecode, JsonMatchesTheEngineFieldForField) {
    struct Case {
        const char* what;
        const char* cdb;
        std::string data;
        // Device type and bus type are passed as decimal text on the command line, so they are
        // converted with std::to_string.
        int type;
        int bus;
    };
    const Case cases[] = {
        {"standard inquiry", "12 00 00 00 24 00", kInquiryData, 0, 11},
        {"vpd 83h", "12 01 83 00 FF 00", "00 83 00 0C 01 03 00 08 50 00 C5 00 12 34 56 78", 0, 10},
        {"log sense 0Dh", "4D 00 4D 00 00 00 00 01 00 00", "0D 00 00 0C 00 00 03 02 00 1C 00 01 03 02 00 41",
         0, 1},
        {"fixed sense", "03 00 00 00 12 00", "70 00 03 00 00 10 00 0A 00 00 00 00 11 00 00 00 00 00", 0, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const CliRun run =
            Cli({"decode", "--cdb", c.cdb, "--data", c.data, "--type", std::to_string(c.type), "--bus",
                 std::to_string(c.bus), "--vendor", "ACME", "--product", "DISK", "--json"});
        ASSERT_EQ(run.status, ExitDecoded) << run.err;
        // The output is parsed twice: json sorts object keys, while ordered_json keeps them in the
        // order they were written, and only that second parse can show the key order.
        const json j = json::parse(run.out);
        const nlohmann::ordered_json ordered = nlohmann::ordered_json::parse(run.out);
        std::vector<std::string> keys;
        for (const auto& item : ordered.items())
            keys.push_back(item.key());
        // This pins both the set and the order of the top-level keys, so adding, removing or
        // reordering a key breaks this check.
        EXPECT_EQ(keys, (std::vector<std::string>{"schemaVersion", "command", "decoderId", "direction",
                                                  "expectedLength", "dataLength", "device", "cdb", "data",
                                                  "senseData", "errors", "warnings"}));
        EXPECT_EQ(j["schemaVersion"], 2);
        // DecodeWithMaster decodes the same bytes for the same vendor, product, type and bus, and
        // serves as the reference the CLI must match.
        const DiskLensTest::Decoded engine = DiskLensTest::DecodeWithMaster(
            {"ACME", "DISK", c.type, c.bus}, DiskLensTest::HexBytes(c.cdb), DiskLensTest::HexBytes(c.data));
        EXPECT_EQ(j["command"], engine.name);
        EXPECT_EQ(j["dataLength"], engine.dataLength);
        // Each pair holds a JSON list name and a pointer to the engine's matching field list, so
        // one loop covers both the CDB and the data fields.
        for (const auto& [list, fields] :
             {std::pair{"cdb", &engine.cdbFields}, std::pair{"data", &engine.dataFields}}) {
            // ASSERT stops the case before the loop indexes past the end of a shorter JSON list.
            ASSERT_EQ(j[list]["fields"].size(), static_cast<size_t>(fields->GetCount()));
            for (int i = 0; i < fields->GetCount(); ++i) {
                const json& f = j[list]["fields"][static_cast<size_t>(i)];
                const auto& e = (*fields)[i];
                EXPECT_EQ(f["name"], e.m_strName);
                EXPECT_EQ(f["value"], e.m_strValue.view());
                EXPECT_EQ(f["message"], e.m_strMessage);
                EXPECT_EQ(f["startByte"], e.m_nStartByte);
                EXPECT_EQ(f["endBit"], e.m_nEndBit);
                EXPECT_EQ(f["highlight"], e.m_nHighlight);
                // Each field object has exactly ten members; six are compared here, so any new
                // member must be added to this count on purpose.
                EXPECT_EQ(f.size(), 10u);
            }
        }
    }
}

// A write error counter page of about `size` bytes: as many 12-byte parameters with an 8-byte
// counter as fit.
std::vector<uint8_t> ErrorCounterPage(size_t size) {
    // Four header bytes, followed by 12-byte parameters: a two-byte parameter code, the byte 02h,
    // a length of 8 and an 8-byte counter whose last two bytes repeat the code, so every counter
    // differs.
    std::vector<uint8_t> page = {0x02, 0x00, 0x00, 0x00};
    // The loop adds a parameter only while it still fits. For size 8192: (8192 - 4) / 12 rounds
    // down to 682 parameters, giving 4 + 682 × 12 = 8188 bytes.
    for (uint16_t code = 0; page.size() + 12 <= size; ++code) {
        const uint8_t parameter[12] = {
            static_cast<uint8_t>(code >> 8), static_cast<uint8_t>(code), 0x02, 8, 0, 0, 0, 0, 0, 0,
            static_cast<uint8_t>(code >> 8), static_cast<uint8_t>(code)};
        page.insert(page.end(), std::begin(parameter), std::end(parameter));
    }
    // The page length in bytes 2 and 3 counts only what follows the header, big-endian. For 8188
    // bytes that is 8184 = 1FF8h, so byte 2 is 1Fh and byte 3 is F8h.
    page[2] = static_cast<uint8_t>((page.size() - 4) >> 8);
    page[3] = static_cast<uint8_t>(page.size() - 4);
    return page;
}

// The streamed JSON is the tree's own layout byte for byte, whatever a device puts in its strings:
// quotes and backslashes, control characters, Latin-1 text made UTF-8, and bytes that are not
// UTF-8 at all (replaced, as the tree's dump replaces them). A large page takes the writer across
// the slices it hands on.
TEST(CliDecode, StreamedJsonIsTheTreeLaidOutTheSameWay) {
    struct Case {
        const char* what;
        std::vector<uint8_t> cdb;
        std::vector<uint8_t> data;
    };
    // Two small answers and one large page, so the streamed writer is checked both within a single
    // slice and across many.
    const Case cases[] = {
        {"standard inquiry", DiskLensTest::HexBytes("12 00 00 00 24 00"),
         DiskLensTest::HexBytes(kInquiryData)},
        {"vpd 83h", DiskLensTest::HexBytes("12 01 83 00 FF 00"),
         DiskLensTest::HexBytes("00 83 00 0C 01 03 00 08 50 00 C5 00 12 34 56 78")},
        {"log sense 02h of 8 KiB", DiskLensTest::HexBytes("4D 00 42 00 00 00 00 20 00 00"),
         ErrorCounterPage(8192)},
    };
    // Each string covers one escaping path: quotes and backslashes, ASCII controls, valid two-byte
    // UTF-8, invalid lead and continuation bytes, a sequence cut off at the end, a long plain run
    // before special characters, and the empty string.
    const char* awkward[] = {
        "say \"hi\" C:\\path/x",
        "tab\tline\nfeed\rbell\x07esc\x1B del\x7F",
        "micro \xC2\xB5s \xC2\xA9",
        "broken \xC3 and \xFF\xFE end",
        "cut short at the end \xE2\x82",
        "a run of plain text longer than sixteen characters, then a quote \" and a control \x01",
        "",
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Engine::Full decodes the bytes into a CommandDecode whose strings are then overwritten
        // before it is printed.
        CommandDecode decode = DecodeOneCommand({"ACME", "DISK", 0, 11}, c.cdb, c.data, {}, 0, Engine::Full);
        // Awkward strings spread over the whole list, so a large page has them on both sides of
        // the slice boundaries.
        const int count = decode.data.fields.GetCount();
        // At least three fields are needed because the last two are rewritten below and the loop
        // also writes field 0.
        ASSERT_GE(count, 3);
        // The step is count / 40, with a floor of 1, so about forty fields get awkward strings
        // however long the page is. With 100 fields the step is 2 and fields 0, 2, 4 and so on are
        // changed.
        for (int i = 0; i < count; i += std::max(1, count / 40)) {
            // k counts the changed fields and wraps over the seven strings, so each string appears
            // several times across a large page.
            const size_t k = static_cast<size_t>(i / std::max(1, count / 40)) % std::size(awkward);
            decode.data.fields[i].m_strValue = awkward[k];
            // The message takes the string at the mirrored index, so a value and its message
            // usually differ and neither masks the other.
            decode.data.fields[i].m_strMessage = awkward[std::size(awkward) - 1 - k];
        }
        decode.command = awkward[2];
        decode.device.vendor = awkward[1];
        // Strings longer than a slice, one through the writer's escaping and one through the tree.
        decode.data.fields[count - 1].m_strValue = std::string(100000, 'x') + "\"";
        decode.data.fields[count - 2].m_strValue = std::string(100000, 'y') + "\x01";
        std::ostringstream streamed;
        // PrintJson writes straight to the stream; the expected text is the tree from ToJson
        // dumped with two-space indent, ensure_ascii off and invalid UTF-8 replaced, plus one
        // trailing newline.
        PrintJson(streamed, decode);
        EXPECT_EQ(streamed.str(),
                  ToJson(decode).dump(2, ' ', false, nlohmann::ordered_json::error_handler_t::replace) +
                      "\n");
    }
}

// Control characters are escaped wherever they sit: the plain-text scan takes eight bytes at a
// time, so each kind is tried at every offset of such a word and across its end.
TEST(CliDecode, TerminalTextEscapesControlsAtEveryOffset) {
    // Each raw sequence is paired with how TerminalText must show it: C0 controls and DEL as \xNN,
    // the UTF-8 encodings of C1 controls 80h and 9Bh as the single code, while a printable
    // two-byte character and plain ASCII pass unchanged.
    const struct {
        const char* raw;
        const char* shown;
    } cases[] = {
        {"\x1B", "\\x1B"},     {"\x01", "\\x01"},     {"\x1F", "\\x1F"},        {"\x7F", "\\x7F"},
        {"\xC2\x9B", "\\x9B"}, {"\xC2\x80", "\\x80"}, {"\xC2\xB5", "\xC2\xB5"}, {" ~", " ~"},
    };
    for (const auto& c : cases) {
        // With head lengths 0 to 17 and a tail that brings the padding to 20, each sequence starts
        // at every position of two eight-byte words and at positions 16 and 17, so it also
        // straddles each word end.
        for (size_t at = 0; at < 18; ++at) {
            const std::string head(at, 'a');
            const std::string tail(20 - at, 'b');
            EXPECT_EQ(TerminalText(head + c.raw + tail), head + c.shown + tail) << "offset " << at;
        }
    }
}

TEST(CliDecode, DisksGoToTheBlockDecoder) {
    // READ CAPACITY (10) on a type 0 device must be decoded by the block decoder, which the JSON
    // reports as decoderId 1.
    const CliRun capacity = Cli({"decode", "--json", "--type", "0", "--cdb", "25 00 00 00 00 00 00 00 00 00",
                                 "--data", "00 3F FF FF 00 00 02 00"});
    ASSERT_EQ(capacity.status, ExitDecoded) << capacity.err;
    const json c = json::parse(capacity.out);
    EXPECT_EQ(c["decoderId"], 1);
    EXPECT_EQ(c["command"], "Read Capacity (10)");
    // 003FFFFFh is 4,194,303; with the 512-byte block length in the last four data bytes that is
    // about 2 Gbytes, which the value text rounds to 2.00.
    EXPECT_EQ(c["data"]["fields"][0]["value"], "003FFFFFh (4,194,303) - 2.00 Gbytes");

    const CliRun smart =
        Cli({"decode", "--json", "--type", "0", "--cdb", "A1 08 0E D0 01 00 4F C2 00 B0 00 00"});
    ASSERT_EQ(smart.status, ExitDecoded) << smart.err;
    const json s = json::parse(smart.out);
    EXPECT_EQ(s["decoderId"], 1);
    EXPECT_EQ(s["command"], "ATA Pass-Through (12) - SMART Read Data");
}

// A DVD writer's answers: a pressed audio CD's TOC in MSF form, and its write speeds (8x, 1x).
TEST(CliDecode, MultimediaAddressesAndSpeedsReachTheJson) {
    const json toc =
        json::parse(Cli({"decode", "--json", "--type", "5", "--cdb", "43 02 00 00 00 00 00 00 14 00",
                         "--data", "00 12 01 01 00 10 01 00 00 00 02 00 00 10 AA 00 00 0A 02 00"})
                        .out);
    EXPECT_EQ(toc["command"], "Read TOC/PMA/ATIP - TOC");
    std::vector<std::string> starts, controls;
    // Fields are picked by name, so the checks do not depend on where the decoder places them in
    // the list.
    for (const auto& field : toc["data"]["fields"]) {
        if (field["name"] == "Track Start Address")
            starts.push_back(field["value"]);
        if (field["name"] == "CONTROL Q Sub-channel field")
            controls.push_back(field["value"]);
    }
    // An MSF address converts to LBA as (minutes × 60 + seconds) × 75 + frames − 150. 00:02:00
    // gives 150 − 150 = 0, and 10:02:00 gives 602 × 75 − 150 = 45,000.
    EXPECT_EQ(starts,
              (std::vector<std::string>{"00:02:00 (MSF) or 0 (LBA)", "10:02:00 (MSF) or 45,000 (LBA)"}));
    ASSERT_EQ(controls.size(), 2u);
    EXPECT_EQ(controls[0], "00h (2 audio channels without pre-emphasis + Digital copy prohibited)");
    EXPECT_EQ(toc["errors"], 0) << toc.dump(1);

    const json speeds = json::parse(
        Cli({"decode", "--json", "--type", "5", "--cdb", "AC 00 00 00 00 00 00 00 00 02 03 00", "--data",
             "00 00 00 24 00 00 00 00 00 00 00 00 00 23 05 3F 00 00 56 90 00 00 2B 48 "
             "00 00 00 00 00 23 05 3F 00 00 56 90 00 00 05 69"})
            .out);
    std::vector<json> writes;
    for (const auto& field : speeds["data"]["fields"]) {
        if (field["name"] == "Write Speed (kB/s)")
            writes.push_back(field);
    }
    ASSERT_EQ(writes.size(), 2u);
    // 0569h is 5 × 256 + 6 × 16 + 9 = 1,385 kB/s; without knowing the media, the value lists the
    // multiple for CD, DVD and BD.
    EXPECT_EQ(writes[1]["value"], "00000569h (1,385) (CD=8x DVD=1.0x BD=0.3x)");
    // Highlight 2 goes with the note that explains why the media type is unknown.
    EXPECT_EQ(writes[1]["highlight"], 2);
    EXPECT_NE(writes[1]["message"].get<std::string>().find("NOTE:  Since we do not know"), std::string::npos);
    EXPECT_EQ(speeds["errors"], 0) << speeds.dump(1);
}

TEST(CliDecode, MultimediaDrivesListTheirFeatures) {
    namespace samples = DiskLensTest::ConfigurationSamples;
    // A GET CONFIGURATION reply listing all feature descriptors from the shared samples must
    // decode with no errors and no warnings.
    const CliRun run = Cli({"decode", "--json", "--type", "5", "--bus", "11", "--cdb",
                            samples::kAllFeaturesCdb, "--data", samples::kDvdWriterReply});
    ASSERT_EQ(run.status, ExitDecoded) << run.err;
    const json j = json::parse(run.out);
    EXPECT_EQ(j["command"], "Get Configuration - All Feature Descriptors");
    EXPECT_EQ(j["errors"], 0) << j.dump(1);
    EXPECT_EQ(j["warnings"], 0) << j.dump(1);
    // A set of the value texts lets each feature be looked up without knowing its position or how
    // many fields describe it.
    std::set<std::string> values;
    for (const json& f : j["data"]["fields"])
        values.insert(f["value"].get<std::string>());
    EXPECT_TRUE(values.count("001Bh (DVD+R)")) << "the current profile";
    for (const char* feature : {"0000h (Profile List)", "0001h (Core)", "001Fh (DVD Read)",
                                "0108h (Drive Serial Number)", "010Ch (Firmware Information)"})
        EXPECT_TRUE(values.count(feature)) << feature;
}

TEST(CliDecode, SenseIsShownAsItsOwnSectionInEveryForm) {
    // ILLEGAL REQUEST, INVALID FIELD IN CDB, field pointer to CDB byte 2; and a second sense whose
    // additional sense length of 0 is a finding of its own.
    const std::string sense = "70 00 05 00 00 00 00 0A 00 00 00 00 24 00 00 C0 00 02";
    const std::string cdb = "12 00 00 00 24 00";

    const CliRun text = Cli({"decode", "--cdb", cdb, "--sense", sense});
    ASSERT_EQ(text.status, ExitDecoded) << text.err;
    // The searches below start from this offset, so a match has to come from the sense section and
    // not from the CDB section above it.
    const size_t section = text.out.find("\nSense Data\n");
    ASSERT_NE(section, std::string::npos) << text.out;
    EXPECT_NE(text.out.find("Sense Key", section), std::string::npos) << text.out;
    EXPECT_NE(text.out.find("Field Pointer", section), std::string::npos) << text.out;
    EXPECT_NE(text.out.find("Invalid field in CDB", section), std::string::npos) << text.out;

    const CliRun grid = Cli({"decode", "--cdb", cdb, "--sense", sense, "--grid"});
    ASSERT_EQ(grid.status, ExitDecoded) << grid.err;
    const size_t gridSection = grid.out.find("\nSense Data\n");
    ASSERT_NE(gridSection, std::string::npos) << grid.out;
    // The last row of the sense section is labelled 17, the index of the eighteenth byte.
    EXPECT_NE(grid.out.find("   17 |", gridSection), std::string::npos) << grid.out;

    const CliRun jsonRun = Cli({"decode", "--cdb", cdb, "--sense", sense, "--json"});
    ASSERT_EQ(jsonRun.status, ExitDecoded) << jsonRun.err;
    const json j = json::parse(jsonRun.out);
    // The JSON carries the sense bytes in the same spaced hex text they were given in.
    EXPECT_EQ(j["senseData"]["bytes"], sense);
    // Field for field what REQUEST SENSE returning these bytes decodes to.
    const DiskLensTest::Decoded engine = DiskLensTest::DecodeWithMaster(
        {"", "", 0, 1}, DiskLensTest::HexBytes("03 00 00 00 FC 00"), DiskLensTest::HexBytes(sense));
    ASSERT_EQ(j["senseData"]["fields"].size(), static_cast<size_t>(engine.dataFields.GetCount()));
    for (int i = 0; i < engine.dataFields.GetCount(); ++i) {
        EXPECT_EQ(j["senseData"]["fields"][static_cast<size_t>(i)]["name"], engine.dataFields[i].m_strName);
        EXPECT_EQ(j["senseData"]["fields"][static_cast<size_t>(i)]["value"],
                  engine.dataFields[i].m_strValue.view());
    }
    // Without sense the section is empty in JSON and absent from text.
    const CliRun without = Cli({"decode", "--cdb", cdb, "--json"});
    EXPECT_TRUE(json::parse(without.out)["senseData"]["fields"].empty());
    EXPECT_EQ(Cli({"decode", "--cdb", cdb}).out.find("Sense Data"), std::string::npos);

    // The sense decoder's findings count with the others.
    const json broken =
        json::parse(Cli({"decode", "--cdb", cdb, "--sense", "70 00 05 00 00 00 00 00", "--json"}).out);
    EXPECT_EQ(broken["errors"], 1);
    bool flagged = false;
    for (const auto& field : broken["senseData"]["fields"])
        flagged = flagged || (field["name"] == "Additional Sense Length" && field["highlight"] == 3);
    EXPECT_TRUE(flagged) << broken.dump(1);
}

TEST(CliDecode, DvdRomPhysicalFormatNamesItsEcmaStandard) {
    // A pressed single-layer DVD-ROM: book type 01h (DVD-ROM, part version 1), 2052 bytes.
    std::vector<uint8_t> data(2052, 0);
    // The first two bytes, 0802h = 2050, give the length that follows them, so 2050 + 2 = 2052
    // fills the buffer.
    const uint8_t head[] = {0x08, 0x02, 0x00, 0x00, 0x01, 0x02, 0x01, 0x00,
                            0x00, 0x03, 0x00, 0x00, 0x00, 0x26, 0x05, 0x3F};
    std::copy(std::begin(head), std::end(head), data.begin());
    const json j = json::parse(Cli({"decode", "--json", "--type", "5", "--cdb",
                                    "AD 00 00 00 00 00 00 00 08 04 00 00", "--data", FormatHexBytes(data)})
                                   .out);
    EXPECT_EQ(j["command"], "Read Disc Structure (DVD) - Physical Format Information");
    EXPECT_EQ(j["errors"], 0) << j.dump(1);
    // found makes the test fail if no field is named Part Version, rather than passing because the
    // inner check never ran.
    bool found = false;
    for (const json& f : j["data"]["fields"]) {
        if (f["name"] == "Part Version") {
            found = true;
            EXPECT_EQ(f["value"], "1h (ECMA-267/268)");
        }
    }
    EXPECT_TRUE(found);
}

TEST(CliDecode, OfflineBusIsParallelScsiUnlessAsked) {
    // A SCSI DVD's standard INQUIRY with CmdQue set: valid in SPC form, a reserved bit in ATAPI form.
    const std::string dvd = "05 80 05 32 1F 00 00 02 41 43 4D 45 20 20 20 20 "
                            "44 56 44 2D 52 4F 4D 20 20 20 20 20 20 20 20 20 31 2E 30 30";
    const json scsi = json::parse(
        Cli({"decode", "--cdb", "12 00 00 00 24 00", "--data", dvd, "--type", "5", "--json"}).out);
    // With no --bus the JSON reports bus type 1, and the help text below must state that default.
    EXPECT_EQ(scsi["device"]["busType"], 1);
    EXPECT_EQ(scsi["errors"], 0) << scsi.dump(1);
    const json atapi = json::parse(
        Cli({"decode", "--cdb", "12 00 00 00 24 00", "--data", dvd, "--type", "5", "--bus", "2", "--json"})
            .out);
    EXPECT_EQ(atapi["device"]["busType"], 2);
    EXPECT_GT(atapi["errors"], 0);
    const CliRun help = Cli({"decode", "--help"});
    EXPECT_NE(help.out.find("default 1 parallel SCSI"), std::string::npos) << help.out;
}

// The full engine's dispatcher checks the CDB length, while the common engine does not.
TEST(CliDecode, CommonEngineSkipsTheDispatcherChecks) {
    // Twelve bytes with operation code 00h, which is a six-byte command, so the last six bytes are
    // padding and one of them is nonzero.
    const std::string cdb = "00 00 00 00 00 00 00 00 00 00 00 01";
    const json full = json::parse(Cli({"decode", "--cdb", cdb, "--json"}).out);
    const json common = json::parse(Cli({"decode", "--cdb", cdb, "--json", "--engine", "common"}).out);
    // The full engine adds a trailing CDB Padding field and counts it as one error; the common
    // engine ends its CDB list on another field.
    EXPECT_EQ(full["cdb"]["fields"].back()["name"], "CDB Padding");
    EXPECT_EQ(full["errors"], 1);
    EXPECT_NE(common["cdb"]["fields"].back()["name"], "CDB Padding");
}

// The full engine walks the mode pages, with the page shades alternating; the viewer's common
// decoder stops after the header and the block descriptors.
TEST(CliDecode, ModePagesOnlyThroughTheFullEngine) {
    // A SAS disk's MODE SENSE from the shared samples, decoded on bus 10 by the default engine and
    // then by the common engine.
    const std::vector<std::string> args = {"decode",
                                           "--cdb",
                                           DiskLensTest::kSasDiskModeSenseCdb,
                                           "--data",
                                           DiskLensTest::kSasDiskModeSenseData,
                                           "--bus",
                                           "10",
                                           "--json"};
    const json full = json::parse(Cli(args).out);
    std::vector<std::string> withCommon = args;
    // The second run is the same argument list with --engine common added at the end.
    withCommon.insert(withCommon.end(), {"--engine", "common"});
    const json common = json::parse(Cli(withCommon).out);
    EXPECT_EQ(full["errors"], 0);
    EXPECT_EQ(full["warnings"], 0);
    std::vector<int> pageShades;
    for (const json& f : full["data"]["fields"]) {
        if (f["name"] == "Number of Blocks") {
            EXPECT_EQ(f["value"], "45DD2FB0h (1,172,123,568) - 558.91 Gbytes");
            EXPECT_EQ(f["highlight"], 2);
        }
        if (f["name"] == "Page Code")
            pageShades.push_back(f["highlight"]);
        // Fields in the first eight bytes belong to the mode parameter header and carry no shade.
        if (f["startByte"] < 8) {
            EXPECT_EQ(f["highlight"], 0);
        }
    }
    // Twelve pages are expected, and their Page Code fields alternate highlight 1 and 2, starting
    // with 1.
    ASSERT_EQ(pageShades.size(), 12u);
    for (size_t i = 0; i < pageShades.size(); ++i)
        EXPECT_EQ(pageShades[i], i % 2 == 0 ? 1 : 2) << i;
    // The common decoder stops before byte 16 and ends on the block descriptor's Block Length
    // field.
    for (const json& f : common["data"]["fields"])
        EXPECT_LT(f["startByte"], 16) << f["name"];
    EXPECT_EQ(common["data"]["fields"].back()["name"], "Block Length");
}

TEST(CliDecode, DataFileBinaryOrHex) {
    const TempDir dir;
    // The length 8 is passed explicitly because the bytes contain NULs, and a string built from a
    // plain C string would stop at the first one.
    const std::string binary = dir.Write("inquiry.bin", std::string("\x00\x00\x05\x02\x1F\x00\x00\x02", 8));
    // Lines may carry an offset and a colon before the bytes, and # starts a comment line.
    const std::string hex = dir.Write("inquiry.txt", "# captured\n0000: 00 00 05 02\n0004: 1F 00 00 02\n");
    // A byte order mark from an editor, and a comment in another language.
    const std::string bom =
        dir.Write("bom.txt", "\xEF\xBB\xBF# Antwort der Platte, gek\xC3\xBCrzt\n00 00 05 02 1F 00 00 02\n");
    // hexdump -C without its text column, with the final offset line.
    const std::string dump = dir.Write("dump.txt", "00000000  00 00 05 02 1f 00 00 02\n00000008\n");
    // All four files, binary, offset-prefixed hex, hex with a BOM and a UTF-8 comment, and hexdump
    // form, must give the same eight bytes.
    for (const std::string& file : {binary, hex, bom, dump}) {
        const CliRun run = Cli({"decode", "--cdb", "12 00 00 00 08 00", "--data-file", file, "--json"});
        ASSERT_EQ(run.status, ExitDecoded) << run.err;
        EXPECT_EQ(json::parse(run.out)["data"]["bytes"], "00 00 05 02 1F 00 00 02");
    }
}

TEST(CliDecode, JsonNamesListedCommandsAndAccessStates) {
    // A SAS disk's supported operation codes (all commands) and a dual-controller ALUA array's
    // target port groups: the names come with the values, not only in the viewer.
    const json codes = json::parse(Cli({"decode", "--cdb", "A3 0C 00 00 00 00 00 00 00 40 00 00", "--data",
                                        "00 00 00 18  00 00 00 00 00 00 00 06  12 00 00 00 00 00 00 06"
                                        "  A3 00 00 0C 00 01 00 0C",
                                        "--vendor", "SEAGATE", "--product", "ST4000NM0025", "--json"})
                                       .out);
    std::vector<std::string> opcodes;
    for (const auto& field : codes["data"]["fields"]) {
        if (field["name"] == "Operation Code")
            opcodes.push_back(field["value"]);
    }
    EXPECT_EQ(opcodes, (std::vector<std::string>{"00h (Test Unit Ready)", "12h (Inquiry)",
                                                 "A3h (Report Supported Operation Codes)"}));
    EXPECT_EQ(codes["errors"], 0);

    // REPORT TARGET PORT GROUPS with two groups; the field values must carry the state names, not
    // only the codes.
    const json groups = json::parse(Cli({"decode", "--cdb", "A3 0A 00 00 00 00 00 00 04 00 00 00", "--data",
                                         "00 00 00 20  80 8F 00 01 00 02 00 02  00 00 00 01  00 00 00 02"
                                         "  02 8F 00 02 00 02 00 02  00 00 00 03  00 00 00 04",
                                         "--json"})
                                        .out);
    std::vector<std::string> states;
    for (const auto& field : groups["data"]["fields"]) {
        if (field["name"] == "Asymmetric Access State")
            states.push_back(field["value"]);
    }
    EXPECT_EQ(states, (std::vector<std::string>{"00h (Active/optimized)", "02h (Standby)"}));
    EXPECT_EQ(groups["errors"], 0);
    EXPECT_EQ(groups["warnings"], 0);
}

TEST(CliDecode, JsonNamesTapeEncryptionAlgorithmsAndTrimsIncrementsOf512) {
    // An LTO-6 drive's Data Encryption Capabilities page with one AES-256-GCM algorithm descriptor.
    const std::string capabilities =
        "00 10 00 28 09 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00"
        " 01 00 00 14 9A 04 00 20 00 0C 00 20 09 00 00 00 00 00 00 00 00 01 00 14";
    const json page =
        json::parse(Cli({"decode", "--cdb", "A2 20 00 10 00 00 00 00 04 00 00 00", "--data", capabilities,
                         "--type", "1", "--vendor", "IBM", "--product", "ULT3580-TD6", "--json"})
                        .out);
    // Assigning through operator[] overwrites, so a name that appears more than once keeps the
    // value of its last field.
    std::map<std::string, std::string> values;
    for (const auto& field : page["data"]["fields"])
        values[field["name"]] = field["value"];
    EXPECT_EQ(values["Security Algorithm Code"], "00010014h (GCM-128-AES-256)");
    EXPECT_EQ(values["ENCRYPT_C"], "02h (Hardware capable)");
    EXPECT_EQ(values["DECRYPT_C"], "02h (Hardware capable)");
    EXPECT_EQ(page["errors"], 0);
    EXPECT_EQ(page["warnings"], 0);

    // INC_512 with an allocation length of one: 512 bytes of the 600 sent are the answer.
    std::string data;
    for (int i = 0; i < 600; ++i)
        data += "00 ";
    const json blocks = json::parse(Cli({"decode", "--cdb", "A2 20 00 10 80 00 00 00 00 01 00 00", "--data",
                                         data, "--type", "1", "--json"})
                                        .out);
    EXPECT_EQ(blocks["dataLength"], 512);
}

TEST(CliDecode, JsonShowsCapabilitiesSpeedTextsWithoutACrossCheck) {
    // A SATA DVD writer's page 2Ah with four write speed descriptors; offline there is no drive to
    // ask for its features, so the page is laid out with its speed texts and nothing is judged.
    const std::string capabilities =
        "00 36 00 00 00 00 00 00 2A 2E 3F 36 F3 7F 29 23 1B 90 01 00 08 00 1B 90 00 00 1B 90 1B 90 00 01"
        " 00 00 00 00 1B 90 00 04 00 00 1B 90 00 00 16 0D 00 00 10 8A 00 00 0B 06";
    // MODE SENSE (10) for page 2Ah on type 5 with the full engine named explicitly.
    const json page = json::parse(Cli({"decode", "--engine", "full", "--json", "--type", "5", "--cdb",
                                       "5A 00 2A 00 00 00 00 10 00 00", "--data", capabilities})
                                      .out);
    // emplace does not replace an existing key, so for repeated names the map keeps the first
    // field, the opposite of the map in the encryption test.
    std::map<std::string, json> fields;
    for (const auto& field : page["data"]["fields"])
        fields.emplace(field["name"].get<std::string>(), field);
    EXPECT_EQ(fields["OBSOLETE - Maximum Read Speed (kBps)"]["value"],
              "1B90h (7,056) (CD=40x DVD=5.1x BD=1.6x)");
    EXPECT_EQ(fields["OBSOLETE - Current Write Speed (kBps)"]["message"].get<std::string>().rfind(
                  "NOTE:  Since we do not know if there is CD, DVD, or Blu-ray media", 0),
              0u);
    // No message on the supported write speeds shows that no cross-check against drive features
    // was made.
    EXPECT_EQ(fields["Write Speed Supported (kBps)"]["message"], "");
    EXPECT_EQ(page["errors"], 0);
    EXPECT_EQ(page["warnings"], 0);
}

// 261 zero bytes in hex text, a CDB the parser must refuse as longer than the longest it accepts.
std::string LongCdb() {
    std::string text;
    for (int i = 0; i < 261; ++i)
        text += "00 ";
    return text;
}

TEST(CliDecode, BadInputIsOneClearLineAndStatusTwo) {
    const TempDir dir;
    // An invalid digit in a data file: the error has to name the file.
    const std::string badHexFile = dir.Write("bad.txt", "12 3G\n");
    // Text, not binary: taking it for bytes would decode the characters themselves.
    const std::string controlFile = dir.Write("control.txt", "00 00 05 02\n\x1B[2J 1F 00\n");
    // In "00 00 ä", the first six characters are two bytes and their separators, so the stray
    // UTF-8 character starts at column 7.
    const std::string strayFile = dir.Write("stray.txt", "00 00 \xC3\xA4 05 02\n");
    struct Case {
        std::vector<std::string> args;
        const char* mentions;
    };
    // A case with an empty mentions string must succeed; every other case must fail with usage
    // status and name the given text in the error.
    const Case cases[] = {
        {{"decode", "--cdb", "12 0"}, ""},
        {{"decode", "--cdb", "120"}, "\"120\""},
        // A first token longer than a byte is an offset only when it counts the bytes before it.
        {{"decode", "--cdb", "120 00"}, "\"120\" is not a hexadecimal byte at line 1, column 1"},
        {{"decode", "--cdb", "1200 00 00 60 00"}, "\"1200\" is not a hexadecimal byte at line 1, column 1"},
        {{"decode", "--cdb", "12 00 00 00 60 00", "--data-file", controlFile},
         "control character 1Bh at line 2"},
        {{"decode", "--cdb", "12 00 00 00 60 00", "--data-file", strayFile}, "line 1, column 7"},
        {{"decode", "--cdb", "12 ZZ"}, "\"ZZ\""},
        {{"decode", "--cdb", ""}, "no bytes"},
        {{"decode", "--cdb", "# nothing"}, "no bytes"},
        {{"decode", "--cdb", LongCdb()}, "longer than the longest CDB"},
        {{"decode", "--cdb", "00", "--data-file", dir.Path("missing.bin")}, "cannot be read"},
        {{"decode", "--cdb", "00", "--data-file", badHexFile}, "bad.txt"},
        {{"decode", "--cdb", "00", "--data", "00", "--data-file", badHexFile}, "excludes"},
        {{"decode", "--cdb", "00", "--engine", "fast"}, "fast"},
        {{"decode", "--cdb", "00", "--type", "40"}, "40"},
        {{"decode"}, "--cdb"},
        {{"frobnicate"}, "frobnicate"},
        {{}, "a command is required"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(JoinArgs(c.args));
        const CliRun run = Cli(c.args);
        // "12 0" is the only case here that succeeds: the lone digit 0 is taken as a byte.
        if (std::string(c.mentions).empty()) {
            EXPECT_EQ(run.status, ExitDecoded); // a single hex digit is a byte, as sg3_utils takes it
            continue;
        }
        // Every refused input ends with the usage status, and the message goes to standard error.
        EXPECT_EQ(run.status, ExitUsage);
        EXPECT_NE(run.err.find(c.mentions), std::string::npos) << run.err;
    }
}

TEST(CliGlobal, HelpAndVersion) {
    // Global --help and --version succeed; the version line begins with the program name and a
    // space.
    const CliRun help = Cli({"--help"});
    EXPECT_EQ(help.status, ExitDecoded);
    EXPECT_NE(help.out.find("decode"), std::string::npos);
    const CliRun version = Cli({"--version"});
    EXPECT_EQ(version.status, ExitDecoded);
    EXPECT_EQ(version.out.rfind("disklens-cli ", 0), 0u);
}

// The command line builds only the options its words name; every spelling of an option has to
// reach the parser all the same, and the help has to list what the arguments did not name.
TEST(CliDecode, EveryOptionSpellingReachesTheParser) {
    const TempDir dir;
    // The data file holds the same sample INQUIRY data in hex text.
    const std::string file = dir.Write("inquiry.txt", kInquiryData);
    const std::string cdb = "12 00 00 00 24 00";
    // status is ExitDecoded or ExitUsage; mentions is looked up in the output on success and in
    // the error text on failure.
    struct Case {
        std::vector<std::string> args;
        int status;
        const char* mentions; // in the output for status 0, in the error for status 2
    };
    // The cases mix --opt=value and --opt value, add explicit =true on flags, reject mutually
    // exclusive pairs in both spellings, and show that the error for --type=-2 names the value, so
    // it reached the type check.
    const Case cases[] = {
        {{"decode", "--cdb=" + cdb, "--data-file=" + file}, ExitDecoded, "ACME"},
        {{"decode", "--cdb", cdb, "--data=" + kInquiryData, "--json=true"}, ExitDecoded, "\"busType\": 1"},
        {{"decode", "--cdb", cdb, "--data", kInquiryData, "--bus=2", "--vendor=ACME", "--json"},
         ExitDecoded,
         "\"busType\": 2"},
        {{"decode", "--cdb", cdb, "--data=00", "--data-file", file}, ExitUsage, "excludes"},
        {{"decode", "--cdb", cdb, "--grid", "--json=true"}, ExitUsage, "excludes"},
        {{"decode", "--cdb", cdb, "--type=-2"}, ExitUsage, "-2"},
        {{"decode", "--cdb", cdb, "--engine=fast"}, ExitUsage, "fast"},
        // The top level's options go before the subcommand, and only there.
        {{"--demo", "decode", "--cdb", cdb, "--data", kInquiryData}, ExitDecoded, "ACME"},
        {{"decode", "--cdb", cdb, "--demo"}, ExitUsage, "--demo"},
        {{"decode", "--cdb", cdb, "--data-fil", file}, ExitUsage, "--data-fil"},
    };
    // SCOPED_TRACE shows the joined argument list in the failure message, so a failing case can be
    // told apart.
    for (const Case& c : cases) {
        SCOPED_TRACE(JoinArgs(c.args));
        const CliRun run = Cli(c.args);
        EXPECT_EQ(run.status, c.status) << run.err;
        // The text is checked in standard output on success and in standard error on failure, and
        // both are printed on mismatch.
        EXPECT_NE((c.status == ExitDecoded ? run.out : run.err).find(c.mentions), std::string::npos)
            << run.out << run.err;
    }
    const CliRun help = Cli({"decode", "--help"});
    // Every decode option must appear in the help text, along with the note on which options
    // exclude each other.
    for (const char* option : {"--data-file", "--sense", "--type", "--bus", "--vendor", "--product",
                               "--engine", "--json", "--grid", "Excludes: --data"}) {
        EXPECT_NE(help.out.find(option), std::string::npos) << option << '\n' << help.out;
    }
    // -h and a --help after other options must print exactly the same help as a bare --help.
    for (const std::vector<std::string>& args :
         {std::vector<std::string>{"decode", "-h"},
          std::vector<std::string>{"decode", "--cdb", "00", "--help"}}) {
        EXPECT_EQ(Cli(args).out, help.out);
    }
}

TEST(CliReplay, ListGroupsDevices) {
    // Each replay test writes the sample replay file to a temporary directory and passes its path
    // with --replay ahead of the subcommand.
    const TempDir dir;
    const std::string replay = dir.Write("replay.json", ReplayFile());
    // The text list groups devices under headings and numbers them across groups: the disk is [0]
    // and the tape is [1].
    const CliRun text = Cli({"--replay", replay, "list"});
    ASSERT_EQ(text.status, ExitDecoded) << text.err;
    EXPECT_NE(text.out.find("Hard Drives / Optical Drives\n  [0] ACME DISK"), std::string::npos) << text.out;
    EXPECT_NE(text.out.find("Tape Drives\n  [1] ACME TAPE"), std::string::npos) << text.out;

    const json list = json::parse(Cli({"--replay", replay, "list", "--json"}).out);
    ASSERT_EQ(list.size(), 2u);
    EXPECT_EQ(list[0]["group"], "Hard Drives / Optical Drives");
    EXPECT_EQ(list[0]["path"], "/dev/sda");
    EXPECT_EQ(list[0]["busType"], 11);
    EXPECT_EQ(list[1]["deviceType"], 1);
    // ordered_json keeps the member order, so this checks the order of the keys in each device
    // entry, not only their presence.
    const nlohmann::ordered_json ordered =
        nlohmann::ordered_json::parse(Cli({"--replay", replay, "list", "--json"}).out);
    std::vector<std::string> keys;
    for (const auto& item : ordered[0].items())
        keys.push_back(item.key());
    EXPECT_EQ(keys,
              (std::vector<std::string>{"index", "group", "displayName", "path", "deviceType", "busType",
                                        "vendor", "product", "revision", "portDevice", "address"}));
}

TEST(CliReplay, SendDecodesOrReportsTheFailure) {
    const TempDir dir;
    const std::string replay = dir.Write("replay.json", ReplayFile());
    struct Case {
        std::vector<std::string> args;
        int status;
        const char* failure;
    };
    // A device is chosen by list index or by path, and a command by name or number; the first two
    // cases reach the same INQUIRY of 36 bytes.
    const Case cases[] = {
        {{"send", "0", "inquiry", "--json"}, ExitDecoded, ""},
        {{"send", "/dev/sda", "1", "--json"}, ExitDecoded, ""},
        {{"send", "0", "log-pages", "--json"},
         ExitFailed,
         "The selected device does not support the request."},
        {{"send", "0", "4", "--json"},
         ExitFailed,
         "The command sent was not successful.  Detailed analysis is only available in linkSCAN."},
        {{"send", "1", "vpd-pages", "--json"},
         ExitFailed,
         "The selected device does not support the request."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.args[1] + " " + c.args[2]);
        // --replay and its file go before the subcommand, so each case's words are appended after
        // them.
        std::vector<std::string> args{"--replay", replay};
        args.insert(args.end(), c.args.begin(), c.args.end());
        const CliRun run = Cli(args);
        EXPECT_EQ(run.status, c.status) << run.err;
        // JSON is printed for failed sends too, with ok false and the failure message.
        const json j = json::parse(run.out);
        EXPECT_EQ(j["failure"], c.failure);
        EXPECT_EQ(j["ok"], c.status == ExitDecoded);
        if (c.status == ExitDecoded) {
            EXPECT_EQ(j["command"], "Inquiry");
            EXPECT_EQ(j["dataLength"], 36);
        }
    }
    // The text form puts the failure message first, then the status, then the sense key and
    // ASC/ASCQ read from the sense bytes.
    const CliRun text = Cli({"--replay", replay, "send", "0", "log-pages"});
    EXPECT_EQ(text.status, ExitFailed);
    EXPECT_NE(
        text.out.find("The selected device does not support the request.\n  Status: 02h (CHECK CONDITION)"),
        std::string::npos)
        << text.out;
    EXPECT_NE(text.out.find("Sense key: 5h"), std::string::npos) << text.out;
    EXPECT_NE(text.out.find("ASC/ASCQ: 2400h"), std::string::npos) << text.out;
}

TEST(CliReplay, FailureLinesReadTheSenseOnlyWhereItIsSenseData) {
    // A bridge that answers CHECK CONDITION with response code 00h: byte 2 holds 5, but no sense key.
    json file = json::parse(ReplayFile());
    // Response 1 is what the log-pages send gets back; its sense is replaced with bytes whose
    // response code is 00h.
    file["devices"][0]["responses"][1]["sense"] = "00 00 05 00 00 00 00 0A 00 00 00 00 24 00 00 00 00 00";
    // Fixed sense whose additional sense length stops before ASC: the key counts, the codes do not.
    file["devices"][0]["responses"][2]["sense"] = "70 00 02 00 00 00 00 04 00 00 00 00 3A 00";
    const TempDir dir;
    const std::string replay = dir.Write("replay.json", file.dump());

    const CliRun noSense = Cli({"--replay", replay, "send", "0", "log-pages"});
    EXPECT_EQ(noSense.status, ExitFailed);
    EXPECT_NE(noSense.out.find(DiskLensApp::kNotSuccessfulText), std::string::npos) << noSense.out;
    EXPECT_EQ(noSense.out.find("Sense key"), std::string::npos) << noSense.out;
    EXPECT_EQ(noSense.out.find("ASC/ASCQ"), std::string::npos) << noSense.out;
    // When the bytes are not sense data, they are still printed raw on a Sense line, with no key
    // or codes read from them.
    EXPECT_NE(noSense.out.find("  Sense: 00 00 05 00"), std::string::npos) << noSense.out;

    const CliRun shortSense = Cli({"--replay", replay, "send", "0", "temperature"});
    EXPECT_NE(shortSense.out.find("Sense key: 2h"), std::string::npos) << shortSense.out;
    EXPECT_EQ(shortSense.out.find("ASC/ASCQ"), std::string::npos) << shortSense.out;
}

TEST(CliDemo, SafteProcessorByAddressGetsTheSuffixInTheDecodeOnly) {
    // Device 2:0:6:0 is chosen by its address; in the decode the product carries the _SAFTE_
    // suffix.
    const CliRun run = Cli({"--demo", "send", "2:0:6:0", "inquiry", "--json"});
    ASSERT_EQ(run.status, ExitDecoded) << run.err;
    EXPECT_EQ(json::parse(run.out)["device"]["product"], "SCA HSBP M27_SAFTE_");
    const json list = json::parse(Cli({"--demo", "list", "--json"}).out);
    bool found = false;
    for (const json& device : list) {
        if (device["address"].is_object() && device["address"]["targetId"] == 6) {
            found = true;
            // The list shows the product without the suffix, and the unit is grouped under other
            // device types.
            EXPECT_EQ(device["product"], "SCA HSBP M27");
            EXPECT_EQ(device["group"], "Other Device Types");
        }
    }
    EXPECT_TRUE(found);
    // --demo and --replay cannot be used together, and combining them is a usage error.
    EXPECT_EQ(Cli({"--demo", "--replay", "x.json", "list"}).status, ExitUsage);
}

TEST(CliReplay, BadDevicesAndCommands) {
    const TempDir dir;
    const std::string replay = dir.Write("replay.json", ReplayFile());
    // The JSON object is never closed, so reading it must fail with an error that names the file.
    const std::string broken = dir.Write("broken.json", "{\"format\": \"disklens-replay\", \"version\": 1");
    // Index 7 and /dev/sdz match no device in the replay, and both are usage errors rather than
    // failed sends.
    EXPECT_EQ(Cli({"--replay", replay, "send", "7", "1"}).status, ExitUsage);
    EXPECT_EQ(Cli({"--replay", replay, "send", "/dev/sdz", "1"}).status, ExitUsage);
    const CliRun unknown = Cli({"--replay", replay, "send", "0", "format-unit"});
    EXPECT_EQ(unknown.status, ExitUsage);
    EXPECT_NE(unknown.err.find("format-unit"), std::string::npos);
    const CliRun malformed = Cli({"--replay", broken, "list"});
    EXPECT_EQ(malformed.status, ExitUsage);
    EXPECT_NE(malformed.err.find("broken.json"), std::string::npos) << malformed.err;
    EXPECT_EQ(Cli({"--replay", dir.Path("nothing.json"), "list"}).status, ExitUsage);
}

TEST(CliReplay, CaptureReadsBackTheSameDecodes) {
    const TempDir dir;
    const std::string replay = dir.Write("replay.json", ReplayFile());
    const std::string captured = dir.Path("captured.json");
    // Capture records the disk at index 0 and the tape at /dev/nst0 into a new replay file.
    const CliRun capture = Cli({"--replay", replay, "capture", "0", "/dev/nst0", "-o", captured});
    ASSERT_EQ(capture.status, ExitDecoded) << capture.err;
    // Commands 1 to 4 must give the same status and the same JSON whether sent to the original
    // replay or to the captured one.
    for (const char* command : {"1", "2", "3", "4"}) {
        SCOPED_TRACE(command);
        const CliRun before = Cli({"--replay", replay, "send", "0", command, "--json"});
        const CliRun after = Cli({"--replay", captured, "send", "0", command, "--json"});
        EXPECT_EQ(before.status, after.status);
        EXPECT_EQ(json::parse(before.out), json::parse(after.out));
    }
    EXPECT_EQ(json::parse(Cli({"--replay", captured, "list", "--json"}).out),
              json::parse(Cli({"--replay", replay, "list", "--json"}).out));
    // Index 9 matches no device, so the capture is refused with usage status.
    EXPECT_EQ(Cli({"--replay", replay, "capture", "9", "-o", captured}).status, ExitUsage);
}

TEST(CliSendCdb, RefusesWhatTheReadOnlySetRefusesAndDecodesTheRestInFull) {
    const TempDir dir;
    const std::string replay = dir.Write("replay.json", ReplayFile());
    for (const DiskLensTest::CdbCase& c : DiskLensTest::VettedCdbCases()) {
        // A case with no CDB bytes or no device type cannot be sent with --cdb to a device, so it
        // is skipped.
        if (c.m_abCdb.empty() || c.m_nDeviceType < 0)
            continue; // the option needs bytes, and every listed unit has a type
        SCOPED_TRACE(c.m_strName);
        // The disk at index 0, or a unit of the case's type from the sample devices.
        const std::string device = c.m_nDeviceType == 0 ? "0" : c.m_nDeviceType == 1 ? "1" : "";
        if (device.empty())
            continue;
        const CliRun run = Cli({"--replay", replay, "send", device, "--cdb", FormatHexBytes(c.m_abCdb)});
        // An allowed CDB may still fail on the device, so only the usage status is ruled out; a
        // refused one must fail with usage status and the refusal prefix at the start of the
        // error.
        if (c.m_bAllowed) {
            EXPECT_NE(run.status, ExitUsage) << run.err;
        } else {
            EXPECT_EQ(run.status, ExitUsage);
            EXPECT_EQ(run.err.rfind("disklens-cli: send: refused: ", 0), 0u) << run.err;
        }
    }
    // Recorded: decoded by the full engine, which names the command from the dispatcher.
    const CliRun inquiry = Cli({"--replay", replay, "send", "0", "--cdb", "12 00 00 00 F0 00", "--json"});
    ASSERT_EQ(inquiry.status, ExitDecoded) << inquiry.err;
    // A nonzero decoderId shows the recorded answer went through the dispatcher and not the common
    // decoder.
    EXPECT_NE(json::parse(inquiry.out)["decoderId"].get<uint32_t>(), 0u);
    // send needs either a command or --cdb, and giving both is a usage error as well.
    EXPECT_EQ(Cli({"--replay", replay, "send", "0"}).status, ExitUsage) << "a command or --cdb";
    EXPECT_EQ(Cli({"--replay", replay, "send", "0", "1", "--cdb", "00 00 00 00 00 00"}).status, ExitUsage);
}

TEST(CliCapture, WholeSetAndCommandFiles) {
    const TempDir dir;
    const std::string captured = dir.Path("whole.json");
    // all-safe captures the demo CD drive's full set, including what its own answers lead it to
    // ask for next.
    const CliRun whole = Cli({"--demo", "capture", "0", "--commands", "all-safe", "-o", captured});
    ASSERT_EQ(whole.status, ExitDecoded) << whole.err;
    std::ifstream in(captured);
    const json file = json::parse(in);
    // The CD drive's first round and what its lists call for, each CDB once.
    const json& responses = file["devices"][0]["responses"];
    EXPECT_GT(responses.size(), 40u);
    std::set<std::string> cdbs;
    for (const json& r : responses)
        EXPECT_TRUE(cdbs.insert(r["cdb"].get<std::string>()).second) << r["cdb"];
    EXPECT_TRUE(cdbs.count("46 02 00 00 00 00 00 04 00 00"))
        << "the profile list, as the device-query hook asks";

    // A command file holds one CDB per line in hex, and # lines are skipped, so this file gives
    // two responses.
    const std::string list =
        dir.Write("commands.txt", "# two commands\n12 00 00 00 60 00\n00 00 00 00 00 00\n");
    const CliRun listed = Cli({"--demo", "capture", "0", "--commands", list, "-o", dir.Path("listed.json")});
    ASSERT_EQ(listed.status, ExitDecoded) << listed.err;
    std::ifstream listedIn(dir.Path("listed.json"));
    EXPECT_EQ(json::parse(listedIn)["devices"][0]["responses"].size(), 2u);

    const std::string bad = dir.Write("bad.txt", "12 00 00 00 60 00\n1B 00 00 00 02 00\n");
    const CliRun refused = Cli({"--demo", "capture", "0", "--commands", bad, "-o", dir.Path("bad.json")});
    EXPECT_EQ(refused.status, ExitUsage);
    EXPECT_NE(refused.err.find("line 2: refused: operation code 1Bh"), std::string::npos) << refused.err;
    // The refusal happens before anything is written: no output file is left behind.
    EXPECT_FALSE(std::filesystem::exists(dir.Path("bad.json")));
}

TEST(CliReplay, DeviceStringsReachTheTerminalWithControlsEscaped) {
    const TempDir dir;
    // A vendor that would retitle the terminal and a product that would clear it, the second
    // with an 8-bit CSI too.
    const std::string vendor = "EVIL\x1b]0;owned\x07";
    const std::string product = "DISK\x1b[2J\u009b2J";
    std::string inquiry = "00 00 05 02 1F 00 00 02 45 56 49 4C 1B 5D 30 3B 44 49 53 4B 1B 5B 32 4A";
    // The strings fill bytes 8 to 23 of the INQUIRY answer, and the loop pads bytes 24 to 35 with
    // 07h so the answer is 36 bytes.
    for (int i = 24; i < 36; ++i)
        inquiry += " 07";
    json file = json::parse(ReplayFile());
    file["devices"][0]["vendor"] = vendor;
    file["devices"][0]["product"] = product;
    file["devices"][0]["responses"][0]["data"] = inquiry;
    const std::string replay = dir.Write("replay.json", file.dump());

    // Output is taken as terminal-safe when it has no byte below 20h other than newline, no DEL
    // and no UTF-8 encoded 9Bh.
    const auto terminalSafe = [](const std::string& text) {
        return std::none_of(
                   text.begin(), text.end(),
                   [](char c) { return (static_cast<unsigned char>(c) < 0x20 && c != '\n') || c == 0x7F; }) &&
               text.find("\xC2\x9B") == std::string::npos;
    };
    const CliRun list = Cli({"--replay", replay, "list"});
    // In the text list each escape byte shows as \xNN, with the rest of the string unchanged
    // around it.
    EXPECT_NE(list.out.find("[0] EVIL\\x1B]0;owned\\x07 DISK\\x1B[2J\\x9B2J"), std::string::npos) << list.out;
    const CliRun capture = Cli({"--replay", replay, "capture", "0", "-o", dir.Path("capture.json")});
    ASSERT_EQ(capture.status, ExitDecoded) << capture.err;
    EXPECT_NE(capture.out.find("captured [0] EVIL\\x1B"), std::string::npos) << capture.out;
    // The list, the capture report and both text forms of send must all pass the check.
    for (const CliRun& run : {list, capture, Cli({"--replay", replay, "send", "0", "inquiry"}),
                              Cli({"--replay", replay, "send", "0", "inquiry", "--grid"})})
        EXPECT_TRUE(terminalSafe(run.out)) << run.out;
    // JSON carries the strings as they are, escaped its own way.
    const json listed = json::parse(Cli({"--replay", replay, "list", "--json"}).out);
    // The JSON list carries the vendor unchanged, with control characters escaped by the JSON
    // writer and not by TerminalText.
    EXPECT_EQ(listed[0]["vendor"], vendor);
}

} // namespace

namespace {

TEST(FailureText, SenseKeyInEitherSenseFormat) {
    struct Case {
        const char* what;
        uint32_t errorCode;
        uint8_t status;
        const char* sense;
        const char* text;
    };
    // Only CHECK CONDITION (02h) with current sense in fixed (70h) or descriptor (72h) form and
    // sense key 5h yields the not-supported text, as does the invalid-function error code; every
    // other case gets the not-successful text.
    const Case cases[] = {
        {"invalid function", 1, 0x00, "", DiskLensApp::kNotSupportedText},
        {"fixed, illegal request", 0, 0x02, "70 00 05 00 00 00 00 0A 00 00 00 00 24 00",
         DiskLensApp::kNotSupportedText},
        {"descriptor, illegal request", 0, 0x02, "72 05 24 00 00 00 00 00", DiskLensApp::kNotSupportedText},
        {"descriptor, not ready", 0, 0x02, "72 02 3A 00 00 00 00 00", DiskLensApp::kNotSuccessfulText},
        {"fixed, not ready", 0, 0x02, "70 00 02 00 00 00 00 0A 00 00 00 00 3A 00",
         DiskLensApp::kNotSuccessfulText},
        {"illegal request without CHECK CONDITION", 0, 0x08, "70 00 05 00", DiskLensApp::kNotSuccessfulText},
        {"time-out", 121, 0x00, "", DiskLensApp::kNotSuccessfulText},
        {"one sense byte", 0, 0x02, "72", DiskLensApp::kNotSuccessfulText},
        // Byte 2 means a sense key only in sense data: response code 00h is none.
        {"response code 00h", 0, 0x02, "00 00 05 00 00 00 00 0A 00 00 00 00 24 00",
         DiskLensApp::kNotSuccessfulText},
        {"vendor specific response code", 0, 0x02, "7F 00 05 00 00 00 00 0A 00 00 00 00 24 00",
         DiskLensApp::kNotSuccessfulText},
        // A deferred error belongs to an earlier command: it says nothing of this one's support.
        {"deferred fixed, illegal request", 0, 0x02, "71 00 05 00 00 00 00 0A 00 00 00 00 24 00",
         DiskLensApp::kNotSuccessfulText},
        {"deferred descriptor, illegal request", 0, 0x02, "73 05 24 00 00 00 00 00",
         DiskLensApp::kNotSuccessfulText},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const DiskLensTest::Bytes sense = DiskLensTest::HexBytes(c.sense);
        // Empty sense is passed as a null pointer with length 0; otherwise the pointer is the
        // vector's data and its size.
        EXPECT_EQ(DiskLensApp::FailureText(c.errorCode, c.status, sense.empty() ? nullptr : sense.data(),
                                           static_cast<int32_t>(sense.size())),
                  c.text);
    }
}

} // namespace

// The SES configuration page names its element types and appends each type's text to the length
// that announced it.
TEST(CliDecode, SesConfigurationPageShowsTypesAndTexts) {
    namespace S = DiskLensTest::DiagnosticSamples;
    // The SES CDB, data, device type, vendor and product all come from the shared diagnostic
    // samples.
    const CliRun run = Cli({"decode", "--cdb", S::kSesConfigurationCdb, "--data", S::kSesConfiguration,
                            "--type", std::to_string(S::kSesDeviceType), "--vendor", S::kSesVendor,
                            "--product", S::kSesProduct, "--json"});
    ASSERT_EQ(run.status, ExitDecoded) << run.err;
    const json j = json::parse(run.out);
    std::vector<std::string> types, texts;
    for (const json& f : j["data"]["fields"]) {
        if (f["name"] == "Element Type")
            types.push_back(f["value"]);
        if (f["name"] == "Type Descriptor Text Length")
            texts.push_back(f["value"]);
    }
    EXPECT_EQ(types, (std::vector<std::string>{"02h (Power Supply)", "03h (Cooling)",
                                               "04h (Temperature Sensor)", "17h (Array Device)"}));
    // Each length is the byte count of the text shown after it: "Power Supply" is 12 characters,
    // 0Ch, and "Drive Slots" is 11 characters, 0Bh.
    EXPECT_EQ(texts,
              (std::vector<std::string>{"0Ch (12) - \"Power Supply\"", "07h (7) - \"Cooling\"",
                                        "12h (18) - \"Temperature Sensor\"", "0Bh (11) - \"Drive Slots\""}));
    EXPECT_EQ(j["errors"], 0);
    EXPECT_EQ(j["warnings"], 0);
}

// The same READ BUFFER bytes decode as SAF-TE only with the suffix the device layer gives a
// SAF-TE processor.
TEST(CliDecode, SafteSuffixInProductSelectsTheSafteLayout) {
    namespace S = DiskLensTest::DiagnosticSamples;
    // The lambda runs the same SAF-TE READ BUFFER with only the product changed and returns the
    // parsed JSON.
    auto decode = [](const std::string& product) {
        const CliRun run = Cli({"decode", "--cdb", S::kSafteSlotStatusCdb, "--data", S::kSafteSlotStatus,
                                "--type", "3", "--vendor", S::kSafteVendor, "--product", product, "--json"});
        EXPECT_EQ(run.status, ExitDecoded) << run.err;
        return json::parse(run.out);
    };
    // The lambda collects the field names of one list in order, for lookups with std::find and
    // std::count.
    auto names = [](const json& list) {
        std::vector<std::string> out;
        for (const json& f : list["fields"])
            out.push_back(f["name"]);
        return out;
    };
    const json safte = decode(S::kSafteProduct);
    const json plain = decode("SCA HSBP M18");
    const auto safteCdb = names(safte["cdb"]);
    const auto plainCdb = names(plain["cdb"]);
    // With the suffix the CDB is read as SAF-TE and names a buffer ID; without it the generic READ
    // BUFFER layout shows a buffer offset.
    EXPECT_NE(std::find(safteCdb.begin(), safteCdb.end(), "SAF-TE Buffer ID"), safteCdb.end());
    EXPECT_NE(std::find(plainCdb.begin(), plainCdb.end(), "Buffer Offset"), plainCdb.end());
    const auto safteData = names(safte["data"]);
    // Six Device Inserted fields, one per slot in the sample status.
    EXPECT_EQ(std::count(safteData.begin(), safteData.end(), "Device Inserted"), 6);
    // Without the suffix no data fields are decoded, and that still counts as no error.
    EXPECT_TRUE(plain["data"]["fields"].empty());
    EXPECT_EQ(safte["errors"], 0);
    EXPECT_EQ(plain["errors"], 0);
}

namespace {

// A tape library's element status: the volume tags, the element types, and shades that switch
// from the page header to its first descriptor.
TEST(CliDecode, ChangerElementStatusShowsTagsTypesAndShades) {
    namespace S = DiskLensTest::ChangerSamples;
    // READ ELEMENT STATUS of a tape library on type 8 with the full engine, using the library
    // samples.
    const CliRun run = Cli({"decode", "--engine", "full", "--json", "--type", "8", "--vendor",
                            S::kLibraryVendor, "--product", S::kLibraryProduct, "--cdb",
                            S::kReadElementStatusCdb, "--data", S::kReadElementStatus});
    ASSERT_EQ(run.status, ExitDecoded) << run.err;
    const json j = json::parse(run.out);
    EXPECT_EQ(j["errors"], 0);
    EXPECT_EQ(j["warnings"], 0);
    std::vector<std::string> tags, types;
    // Each stays -1 until the first matching field sets it, so the checks below see the first page
    // header and the first descriptor only.
    int firstPageHeader = -1, firstDescriptor = -1;
    for (const json& f : j["data"]["fields"]) {
        if (f["name"] == "Primary Volume Tag Identification")
            tags.push_back(f["value"]);
        if (f["name"] == "Element Type Code") {
            types.push_back(f["value"]);
            if (firstPageHeader < 0)
                firstPageHeader = f["highlight"];
        }
        if (f["name"] == "Element Address" && firstDescriptor < 0)
            firstDescriptor = f["highlight"];
    }
    // Four volume tags; the value must contain the tag text, so padding or extra wording around it
    // is allowed.
    ASSERT_EQ(tags.size(), 4u);
    EXPECT_NE(tags[0].find("ABC123L5"), std::string::npos) << tags[0];
    EXPECT_NE(tags[3].find("ABC124L5"), std::string::npos) << tags[3];
    EXPECT_EQ(types, (std::vector<std::string>{"02h (Storage Element)", "03h (Import/Export Element)",
                                               "04h (Data Transfer Element)"}));
    // Highlight switches from 1 on the element status page header to 2 on the first element
    // descriptor.
    EXPECT_EQ(firstPageHeader, 1);
    EXPECT_EQ(firstDescriptor, 2);
}

} // namespace

TEST(CliDecode, JsonOfACdDrivesRegionSettings) {
    // REPORT KEY of an RPC-II DVD writer set to region 2: four vendor resets and five user
    // changes left.
    const json report =
        json::parse(Cli({"decode", "--type", "5", "--cdb", "A4 00 00 00 00 00 00 00 00 08 08 00", "--data",
                         "00 06 00 00 25 FD 01 00", "--json"})
                        .out);
    EXPECT_EQ(report["command"], "Report Key - Drive Region Settings");
    // The expected length of 8 follows from the allocation length in the CDB, which is also the
    // length of the data given.
    EXPECT_EQ(report["expectedLength"], 8);
    std::string mask;
    for (const auto& field : report["data"]["fields"]) {
        if (field["name"] == "Region Mask")
            mask = field["value"];
    }
    // The mask byte FDh printed bit by bit is 11111101b, with one bit clear, the one for the
    // region set.
    EXPECT_EQ(mask, "11111101b");
}
