// SECURITY PROTOCOL IN and OUT: the protocol and page dispatch, the tape data encryption pages
// with their algorithm and key-associated data descriptors, the IEEE 1667 framing, and realistic
// answers of a tape drive and a self-encrypting disk that must decode without a finding.
#include "disklens/Format.h"
#include "support/DecodeFixture.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <map>
#include <vector>

using namespace DatabaseEngine;
using namespace DiskLensTest;
using ::testing::ElementsAre;
using ::testing::HasSubstr;

namespace {

const Device kLtoDrive{"IBM", "ULT3580-TD6", 1, BusSas};
const Device kSedSsd{"ATA", "Samsung SSD 860", 0, BusSata};

constexpr const char* kCapabilitiesCdb = "A2 20 00 10 00 00 00 00 04 00 00 00";
// An LTO-6 drive's Data Encryption Capabilities page: one AES-256-GCM algorithm, hardware
// encryption and decryption, U-KAD up to 32 bytes and A-KAD up to 12, raw reads refused.
constexpr const char* kCapabilities = "0010 0028 09 00 0000000000000000 000000000000"
                                      " 01 00 0014 9A 04 0020 000C 0020 09 00 0000 00000000 00010014";

std::vector<std::string> ValuesNamed(const CLSFieldWndArray& fields, const std::string& name) {
    std::vector<std::string> out;
    for (const CLSFieldWnd& field : fields) {
        if (field.m_strName == name)
            out.push_back(field.m_strValue);
    }
    return out;
}

// Every field lies inside its buffer and no bit belongs to two fields.
void ExpectSoundLayout(const CLSFieldWndArray& fields, int32_t length) {
    std::map<int32_t, uint8_t> claimed;
    for (const CLSFieldWnd& field : fields) {
        SCOPED_TRACE(field.m_strName);
        ASSERT_LE(field.m_nStartByte, field.m_nEndByte);
        ASSERT_LT(field.m_nEndByte, length) << "field ends past the data";
        for (int32_t byte = field.m_nStartByte; byte <= field.m_nEndByte; ++byte) {
            const int high = byte == field.m_nStartByte ? field.m_nStartBit : 7;
            const int low = byte == field.m_nEndByte ? field.m_nEndBit : 0;
            const auto mask = static_cast<uint8_t>(((1u << (high + 1)) - 1) & ~((1u << low) - 1));
            EXPECT_EQ(claimed[byte] & mask, 0) << "byte " << byte << " claimed twice";
            claimed[byte] |= mask;
        }
    }
}

struct Sample {
    const char* name;
    Device device;
    const char* cdb;
    std::string data;
};

std::vector<Sample> Samples() {
    return {
        // The LTO drive lists security protocol information and tape data encryption.
        {"LTO supported protocol list", kLtoDrive, "A2 00 00 00 00 00 00 00 04 00 00 00",
         "000000000000 0002 00 20"},
        {"LTO tape data encryption in support page", kLtoDrive, "A2 20 00 00 00 00 00 00 04 00 00 00",
         "0000 000E 0000 0001 0010 0011 0012 0020 0021"},
        {"LTO tape data encryption out support page", kLtoDrive, "A2 20 00 01 00 00 00 00 04 00 00 00",
         "0001 0002 0010"},
        {"LTO data encryption capabilities", kLtoDrive, kCapabilitiesCdb, kCapabilities},
        {"LTO supported key formats", kLtoDrive, "A2 20 00 11 00 00 00 00 04 00 00 00", "0011 0002 00 01"},
        // Encrypting with the key set from this I_T nexus; the volume's U-KAD names the key, the
        // A-KAD the cartridge it was written for.
        {"LTO data encryption status with U-KAD and A-KAD", kLtoDrive, "A2 20 00 20 00 00 00 00 04 00 00 00",
         "0020 0038 00 02 02 01 00000003 10 00 0000 00000000 00000000"
         " 00 01 0010 4241434B55502D4B45592D3030303031"
         " 01 03 000C 564F4C3030314C3620202020"},
        // The next block on tape was written encrypted with algorithm 1; its U-KAD comes along.
        {"LTO next block encryption status", kLtoDrive, "A2 20 00 21 00 00 00 00 04 00 00 00",
         "0021 0020 0000000000000400 15 01 00 00 00 01 0010 4241434B55502D4B45592D3030303031"},
        {"LTO data encryption management capabilities", kLtoDrive, "A2 20 00 12 00 00 00 00 04 00 00 00",
         "0012 000C 01 07 00 07 0000000000000000"},
        // Set Data Encryption for all I_T nexuses: a 256-bit key and a U-KAD naming it.
        {"LTO set data encryption with a 32-byte key and U-KAD", kLtoDrive,
         "B5 20 00 10 00 00 00 00 00 48 00 00",
         "0010 0044 40 00 02 02 01 00 00 00000000000000 0020"
         " 000102030405060708090A0B0C0D0E0F101112131415161718191A1B1C1D1E1F"
         " 00 00 0010 4241434B55502D4B45592D3030303031"},
        // A self-encrypting SATA SSD behind SAT: TCG Opal's protocols 01h and 02h.
        {"SED supported protocol list", kSedSsd, "A2 00 00 00 00 00 00 00 02 00 00 00",
         "000000000000 0003 00 01 02"},
    };
}

TEST(SecurityProtocolSamples, RealisticAnswersDecodeWithoutFindings) {
    for (const Sample& sample : Samples()) {
        SCOPED_TRACE(sample.name);
        const Bytes data = HexBytes(sample.data);
        const Decoded decoded = DecodeWithMaster(sample.device, HexBytes(sample.cdb), data);
        EXPECT_EQ(decoded.dataLength, static_cast<int32_t>(data.size()));
        EXPECT_EQ(Findings(decoded.cdbFields), "");
        EXPECT_EQ(Findings(decoded.dataFields), "");
        ExpectSoundLayout(decoded.dataFields, decoded.dataLength);
        EXPECT_EQ(CoveredLength(decoded.dataFields), decoded.dataLength);
    }
}

TEST(SecurityProtocolSamples, CutAnswersNeverShowAFieldPastTheData) {
    for (const Sample& sample : Samples()) {
        const Bytes data = HexBytes(sample.data);
        for (size_t size = 0; size < data.size(); ++size) {
            SCOPED_TRACE(std::string(sample.name) + " cut to " + std::to_string(size));
            const Bytes cut(data.begin(), data.begin() + static_cast<ptrdiff_t>(size));
            const Decoded decoded = DecodeWithMaster(sample.device, HexBytes(sample.cdb), cut);
            ExpectSoundLayout(decoded.dataFields, decoded.dataLength);
            EXPECT_EQ(Findings(decoded.dataFields), "");
        }
    }
}

TEST(SecurityProtocolSamples, NamesReadAsTheStandardsName) {
    const auto samples = Samples();
    auto decode = [&](size_t i) {
        return DecodeWithMaster(samples[i].device, HexBytes(samples[i].cdb), HexBytes(samples[i].data));
    };
    EXPECT_THAT(ValuesNamed(decode(9).dataFields, "Supported Security Protocol"),
                ElementsAre("00h (Security Protocol Information)", "01h (Defined by the TCG)",
                            "02h (Defined by the TCG)"));

    const Decoded support = decode(1);
    EXPECT_EQ(FieldNamed(support.cdbFields, "Security Protocol")->m_strValue, "20h (Tape Data Encryption)");
    EXPECT_EQ(FieldNamed(support.cdbFields, "Security Protocol Specific")->m_strValue,
              "0000h (Tape Data Encryption In Support Page)");
    const auto pages = ValuesNamed(support.dataFields, "SPIN Supported Page");
    ASSERT_EQ(pages.size(), 7u);
    EXPECT_EQ(pages[2], "0010h (Data Encryption Capabilities Page)");
    EXPECT_THAT(ValuesNamed(decode(2).dataFields, "SPOUT Supported Page"),
                ElementsAre("0010h (Set Data Encryption Page)"));

    const Decoded capabilities = decode(3);
    EXPECT_EQ(FieldNamed(capabilities.dataFields, "Security Algorithm Code")->m_strValue,
              "00010014h (GCM-128-AES-256)");
    EXPECT_EQ(FieldNamed(capabilities.dataFields, "ENCRYPT_C")->m_strValue, "02h (Hardware capable)");
    EXPECT_EQ(FieldNamed(capabilities.dataFields, "Algorithm Index")->m_nHighlight, Shade2);

    const Decoded status = decode(5);
    EXPECT_THAT(ValuesNamed(status.dataFields, "Key Descriptor Type"),
                ElementsAre("00h (U-KAD - Unauthenticated key-associated data)",
                            "01h (A-KAD - Authenticated key-associated data)"));
    std::vector<int32_t> shades;
    for (const CLSFieldWnd& field : status.dataFields) {
        if (field.m_strName == "Key Descriptor")
            shades.push_back(field.m_nHighlight);
    }
    EXPECT_THAT(shades, ElementsAre(Shade2, Shade1));

    const Decoded set = decode(8);
    EXPECT_EQ(FieldNamed(set.cdbFields, "Security Protocol Specific")->m_strValue,
              "0010h (Set Data Encryption Page)");
    EXPECT_EQ(FieldNamed(set.cdbFields, "Transfer Length")->m_strValue, "00000048h (72)");
    const CLSFieldWnd* key = FieldNamed(set.dataFields, "Key");
    ASSERT_NE(key, nullptr);
    EXPECT_EQ(key->m_nStartByte, 20);
    EXPECT_EQ(key->m_nEndByte, 51);
    EXPECT_EQ(FieldNamed(set.dataFields, "Scope")->m_strValue, "02h (All I_T Nexus)");
    EXPECT_EQ(FieldNamed(set.dataFields, "Key Descriptor")->m_nStartByte, 56);
}

TEST(SecurityProtocolCdb, EachProtocolShowsItsOwnCdb) {
    struct Case {
        const char* what;
        Device device;
        const char* cdb;
        std::vector<std::pair<std::string, std::string>> fields;
        bool dataFields;
    };
    const Case cases[] = {
        // TCG Level 0 Discovery on a self-encrypting disk: the CDB only.
        {"TCG discovery",
         kSedSsd,
         "A2 01 00 01 00 00 00 00 02 00 00 00",
         {{"Security Protocol", "01h (Defined by the TCG)"},
          {"Security Protocol Specific", "0001h"},
          {"INC_512", "0b"},
          {"Allocation Length", "00000200h (512)"}},
         false},
        {"IEEE 1667 probe",
         kSedSsd,
         "B5 EE 00 01 00 00 00 00 00 10 00 00",
         {{"Security Protocol", "EEh (Authentication in Host Attachments of Transient Storage Devices)"},
          {"Silo Index", "00h"},
          {"Function ID", "01h"},
          {"Transfer Length", "00000010h (16)"}},
         true},
        {"vendor protocol",
         kLtoDrive,
         "A2 F1 12 34 80 00 00 00 00 01 00 00",
         {{"Security Protocol", "F1h (Vendor Specific)"},
          {"Security Protocol Specific", "1234h"},
          {"INC_512", "1b"},
          {"Allocation Length", "00000001h (1)"}},
         false},
        {"certificate data",
         kLtoDrive,
         "A2 00 00 01 00 00 00 00 04 00 00 00",
         {{"Security Protocol Specific", "0001h (Certificate Data)"}},
         true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const Decoded decoded = DecodeWithMaster(c.device, HexBytes(c.cdb), HexBytes("0000 0010 0000 0000"));
        for (const auto& [name, value] : c.fields) {
            const CLSFieldWnd* field = FieldNamed(decoded.cdbFields, name);
            ASSERT_NE(field, nullptr) << name;
            EXPECT_EQ(field->m_strValue, value);
        }
        EXPECT_EQ(Findings(decoded.cdbFields), "");
        EXPECT_EQ(decoded.dataFields.GetCount() != 0, c.dataFields);
    }
    // A CDB of nine bytes is too short to carry the allocation length: nothing at all.
    const Decoded shortCdb =
        DecodeWithTypeAll(kLtoDrive, HexBytes("A2 20 00 10 00 00 00 00 04"), HexBytes(kCapabilities));
    EXPECT_EQ(shortCdb.cdbFields.GetCount(), 0);
    EXPECT_EQ(shortCdb.dataFields.GetCount(), 0);
}

TEST(SecurityProtocolData, SupportedProtocolsAndSupportEntriesFollowLengthAndData) {
    struct Case {
        const char* what;
        const char* cdb;
        const char* data;
        const char* name;
        std::vector<std::string> values;
    };
    const Case cases[] = {
        {"protocol list",
         "A2 00 00 00 00 00 00 00 04 00 00 00",
         "000000000000 0003 00 20 EE",
         "Supported Security Protocol",
         {"00h (Security Protocol Information)", "20h (Tape Data Encryption)",
          "EEh (Authentication in Host Attachments of Transient Storage Devices)"}},
        // L = 6 over ten bytes: three entries, the last at bytes 8-9.
        {"in support page",
         "A2 20 00 00 00 00 00 00 04 00 00 00",
         "0000 0006 0000 0010 0020",
         "SPIN Supported Page",
         {"0000h (Tape Data Encryption In Support Page)", "0010h (Data Encryption Capabilities Page)",
          "0020h (Data Encryption Status Page)"}},
        // An odd length leaves a half entry out.
        {"odd in support page",
         "A2 20 00 00 00 00 00 00 04 00 00 00",
         "0000 0003 0030 00",
         "SPIN Supported Page",
         {"0030h (Random Number Page)"}},
        {"key formats",
         "A2 20 00 11 00 00 00 00 04 00 00 00",
         "0011 0002 00 02",
         "Supported Key Formats List",
         {"00h (KEY field contains key to encrypt or decrypt data)",
          "02h (KEY field contains key wrapped by device server public key)"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const Decoded decoded = DecodeWithMaster(kLtoDrive, HexBytes(c.cdb), HexBytes(c.data));
        EXPECT_EQ(ValuesNamed(decoded.dataFields, c.name), c.values);
        ExpectSoundLayout(decoded.dataFields, decoded.dataLength);
    }
    const Decoded support = DecodeWithMaster(kLtoDrive, HexBytes(cases[1].cdb), HexBytes(cases[1].data));
    std::vector<int32_t> starts;
    for (const CLSFieldWnd& field : support.dataFields) {
        if (field.m_strName == "SPIN Supported Page")
            starts.push_back(field.m_nStartByte);
    }
    EXPECT_THAT(starts, ElementsAre(4, 6, 8));
}

TEST(SecurityProtocolData, AlgorithmCodesNamedVendorRestrictedOrUnknown) {
    constexpr const char* kRestricted =
        "ERROR:  Firmware bug detected.  The device should not be using a \"Restricted\" value.";
    struct Case {
        const char* code;
        const char* value;
        bool error;
        bool warning;
    };
    const Case cases[] = {
        {"80010014", "80010014h (AES-GCM with a 16 byte MAC)", false, false},
        {"80010500", "80010500h (Vendor Specific)", false, false},
        {"00F900FF", "00F900FFh (Vendor Specific)", false, false},
        {"00001234", "00001234h (Restricted)", true, false},
        {"0000FFFF", "0000FFFFh (Restricted)", true, false},
        {"12345678", "12345678h", false, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.code);
        std::string data = kCapabilities;
        data.replace(data.size() - 8, 8, c.code);
        const Decoded decoded = DecodeWithMaster(kLtoDrive, HexBytes(kCapabilitiesCdb), HexBytes(data));
        const CLSFieldWnd* code = FieldNamed(decoded.dataFields, "Security Algorithm Code");
        ASSERT_NE(code, nullptr);
        EXPECT_EQ(code->m_strValue, c.value);
        EXPECT_EQ(code->m_strMessage.find(kRestricted) != std::string::npos, c.error);
        EXPECT_EQ(code->m_strMessage.find("WARNING:  The returned value is not recognized.") !=
                      std::string::npos,
                  c.warning);
        EXPECT_EQ(code->m_nHighlight, c.error ? Error : c.warning ? Warning : Shade2);
    }
}

TEST(SecurityProtocolData, MetadataKadMustBeSixtyFourBytes) {
    constexpr const char* kLengthError =
        "ERROR:  Firmware bug detected.  The device should be returning 64 in this field.";
    const std::string header = "0020 %s 00 02 02 01 00000003 10 00 0000 00000000 00000000 03 03 00";
    struct Case {
        size_t length;
        bool error;
    };
    for (const Case& c : {Case{60, true}, Case{64, false}}) {
        SCOPED_TRACE(c.length);
        std::string data = header;
        data.replace(data.find("%s"), 2, StringPrintf("%04zX", 20 + 4 + c.length));
        data += StringPrintf(" %02zX ", c.length) + std::string(2 * c.length, 'A');
        const Decoded decoded =
            DecodeWithMaster(kLtoDrive, HexBytes("A2 20 00 20 00 00 00 00 04 00 00 00"), HexBytes(data));
        const CLSFieldWnd* length = FieldNamed(decoded.dataFields, "Key Descriptor Length");
        ASSERT_NE(length, nullptr);
        EXPECT_EQ(length->m_strMessage, c.error ? kLengthError : "");
        EXPECT_EQ(ValuesNamed(decoded.dataFields, "Key Descriptor").size(), c.error ? 1u : 0u);
        EXPECT_EQ(FieldNamed(decoded.dataFields, "Key Signature") != nullptr, !c.error);
        if (c.error) {
            EXPECT_EQ(Findings(decoded.dataFields), std::string("Key Descriptor Length: ") + kLengthError);
            EXPECT_EQ(FieldNamed(decoded.dataFields, "Key Descriptor")->m_nEndByte, 24 + 4 + 59);
        }
        ExpectSoundLayout(decoded.dataFields, decoded.dataLength);
    }
}

TEST(SecurityProtocolData, TransientStorageStatusAndSiloData) {
    struct Case {
        const char* cdb;
        const char* status; // "" for OUT data
        size_t chunks;
    };
    const Case cases[] = {
        {"A2 EE 00 01 00 00 00 00 00 20 00 00", "FEh (No Probe)", 3},
        {"A2 EE 01 02 00 00 00 00 00 20 00 00", "00h (Success)", 3},
        {"A2 EE 01 02 00 00 00 00 00 20 00 00", "7Fh", 3},
        {"B5 EE 00 01 00 00 00 00 00 20 00 00", "", 3},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.cdb) + " " + c.status);
        std::string status = std::string(c.status).substr(0, 2);
        const Bytes data =
            HexBytes("00000012 000000 " + (status.empty() ? "00" : status) + " 01000000 12345678 9A");
        const Decoded decoded = DecodeWithTypeAll(kSedSsd, HexBytes(c.cdb), data);
        const CLSFieldWnd* code = FieldNamed(decoded.dataFields, "Status Code");
        EXPECT_EQ(code != nullptr ? code->m_strValue : "", c.status);
        const auto silo = ValuesNamed(decoded.dataFields, "Unrecognized Silo Data");
        ASSERT_EQ(silo.size(), c.chunks);
        EXPECT_EQ(silo.back(), "9Ah");
        EXPECT_EQ(FieldNamed(decoded.dataFields, "Unrecognized Silo Data")->m_nStartByte, 8);
    }
}

TEST(SecurityProtocolLengths, DataTrimsAsTheDecodersExpect) {
    struct Case {
        const char* what;
        const char* cdb;
        size_t sent;
        int32_t kept;
    };
    const Case cases[] = {
        // INC_512: the allocation length counts 512-byte blocks, and no page length applies.
        {"INC_512", "A2 20 00 10 80 00 00 00 00 01 00 00", 1024, 512},
        // Tape data encryption pages end after their page length.
        {"page length", "A2 20 00 10 00 00 00 00 04 00 00 00", 100, 44},
        // A protocol without a known length field keeps what the allocation length allows.
        {"TCG allocation length", "A2 01 00 01 00 00 00 00 00 40 00 00", 100, 64},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Bytes data = HexBytes(kCapabilities);
        data.resize(c.sent, 0);
        const Decoded decoded = DecodeWithMaster(kLtoDrive, HexBytes(c.cdb), data);
        EXPECT_EQ(decoded.dataLength, c.kept);
        ExpectSoundLayout(decoded.dataFields, decoded.dataLength);
    }
}

} // namespace
