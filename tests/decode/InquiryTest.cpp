#include "common/Inquiry.h"

#include "disklens/FieldOps.h"
#include "support/DecodeFixture.h"

#include <algorithm>
#include <gtest/gtest.h>
#include <string>
#include <vector>

using namespace DatabaseEngine;
using DiskLensTest::Bytes;
using DiskLensTest::Context;
using DiskLensTest::FieldNamed;
using DiskLensTest::HexBytes;
using DiskLensTest::NameValues;
using Lines = std::vector<std::string>;

namespace {

const std::string kEvpdIgnored =
    "ERROR:  Firmware bug detected.  This device is ignoring the EVPD request as specified in the CDB.\n"
    "Instead, it appears to be returning standard Inquiry data (which we are showing you).";
const std::string kCmdDtIgnored =
    "ERROR:  Firmware bug detected.  This device is ignoring the CmdDt request as specified in the CDB.\n"
    "Instead, it appears to be returning standard Inquiry data.";
const std::string kBothBits =
    "ERROR:  Software bug detected.  The CDB is not properly constructed.  It is invalid to set both the\n"
    "CmdDt bit and the EVPD bit.";
const std::string kUnexpectedCdbSize =
    "ERROR:  Firmware bug detected.  An unexpected CDB length has been encountered.  A value of 6, 10, 12,\n"
    "or 16 is expected.";
const std::string kAdditionalLengthError =
    "ERROR:  Firmware bug detected.  The device is returning an invalid \"Additional Length\" field which\n"
    "is not in conformance to the device command specifications.  SPC states that \"The standard INQUIRY\n"
    "data shall contain at least 36 bytes.\"";
const std::string kAdditionalLengthWarning =
    "WARNING.  The device is returning an \"Additional Length\" value that would indicate that the device\n"
    "returns an odd number of bytes to an Inquiry CDB (add five to the \"Additional Length\" to determine "
    "the\n"
    "total Inquiry data length).  Inquiry data transfers normally return an even number of bytes.";
const std::string kDescriptorUnknown =
    "ERROR:  Firmware bug detected.  The value given for this Version Descriptor is not in our database and\n"
    "is either a firmware bug or you are running an older version of linkSCAN that does not yet recognize\n"
    "this value.  Please refer to the latest t10 specifications to validate this field.";
const std::string kDescriptorDuplicate =
    "ERROR:  Firmware bug detected.  Duplicate Version Descriptor returned.";
const std::string kVersionWarning =
    "WARNING:  The device is returning an Inquiry Version that is lower than \"Version Descriptors\"\n"
    "would indicate.  The device vendor may have implemented the firmware this way for backwards\n"
    "compatibility issues.";
const std::string kEmptyAscii =
    "ERROR:  Firmware bug detected.  This field contains an empty ASCII field.  The "
    "field should not be empty.";

const Bytes kStandardCdb = HexBytes("12 00 00 00 60 00");
const Bytes kEvpdCdb = HexBytes("12 01 83 00 60 00");

void Put(Bytes& data, size_t offset, const std::string& text, size_t width) {
    for (size_t i = 0; i < width; ++i)
        data[offset + i] = static_cast<uint8_t>(i < text.size() ? text[i] : ' ');
}

// Standard INQUIRY data: bytes 0-7 from `header`, the identification strings padded with spaces,
// `bytes36` in bytes 36-55 (zeros when empty), version descriptors from byte 58, zero elsewhere.
Bytes StandardData(const std::string& header, const std::string& vendor, const std::string& product,
                   const std::string& revision, const std::string& bytes36 = {},
                   const std::vector<uint16_t>& descriptors = {}, size_t length = 96) {
    Bytes data(std::max<size_t>(length, 96), 0);
    const Bytes head = HexBytes(header);
    std::copy(head.begin(), head.end(), data.begin());
    Put(data, 8, vendor, 8);
    Put(data, 16, product, 16);
    Put(data, 32, revision, 4);
    if (!bytes36.empty())
        Put(data, 36, bytes36, 20);
    for (size_t i = 0; i < descriptors.size(); ++i) {
        data[58 + 2 * i] = static_cast<uint8_t>(descriptors[i] >> 8);
        data[59 + 2 * i] = static_cast<uint8_t>(descriptors[i]);
    }
    data.resize(length);
    return data;
}

// A context for one device on one bus.
Context Device(Bytes cdb, Bytes data, int32_t deviceType = 0, int32_t busType = BusScsi) {
    Context context(std::move(cdb), std::move(data));
    context.m_nDeviceType = deviceType;
    context.m_nBusType = busType;
    return context;
}

CLSFieldWndArray DecodeData(CLSDatabase& context) {
    CLSFieldWndArray fields;
    DecodeInquiry(fields, context, 1);
    return fields;
}

// "name: message" for every field that carries a finding.
Lines Findings(const CLSFieldWndArray& fields) {
    Lines out;
    for (const auto& f : fields) {
        if (!f.m_strMessage.empty())
            out.push_back(f.m_strName + ": " + f.m_strMessage);
    }
    return out;
}

std::string MessageOf(const CLSFieldWndArray& fields, const std::string& name) {
    const CLSFieldWnd* field = FieldNamed(fields, name);
    return field != nullptr ? field->m_strMessage : "<no field " + name + ">";
}

// ---------------------------------------------------------------------------------------------
// Realistic responses: what real devices return decodes without a single finding.

struct RealDevice {
    const char* what;
    int32_t deviceType;
    int32_t busType;
    Bytes data;
    Lines expected; // a few "name=value" lines that must appear
};

std::vector<RealDevice> RealDevices() {
    return {
        {"SAS disk, SPC-4",
         0,
         BusSas,
         StandardData("00 00 06 12 8B 01 10 02", "SEAGATE", "ST600MM0006", "B001", "S0M0ABCD0000B1234567",
                      {0x00A2, 0x0460, 0x04C0, 0x0C60}),
         {"Version=06h (The device complies to the SPC-4 standard)", "Additional Length=8Bh (139)",
          "MultiP=1b", "CmdQue=1b", "Vendor ID=SEAGATE", "Vendor Specific=S0M0ABCD0000B1234567",
          "Version Descriptor 2=0460h (SPC-4 (no version claimed))",
          "Version Descriptor 5=0000h (Version "
          "Descriptor Not Supported or No Standard "
          "Identified)"}},
        {"SATA disk behind libata",
         0,
         BusSata,
         StandardData("00 00 05 02 5B 00 00 02", "ATA", "ST2000DM008-2FR1", "0001", {},
                      {0x0060, 0x0320, 0x0300}),
         {"Peripheral Device Type=00h (Direct-access device (e.g., magnetic disk))", "Vendor ID=ATA",
          "Product ID=ST2000DM008-2FR1", "Vendor Specific=(empty string)",
          "Version Descriptor 3=0300h (SPC-3 (no version claimed))"}},
        {"ATAPI DVD writer on an ATAPI bus",
         5,
         BusAtapi,
         StandardData("05 80 00 32 5B 00 00 00", "HL-DT-ST", "DVDRAM GH24NSD1", "LG00", "2015/10/19 10:00",
                      {0x02A0, 0x0260, 0x15E0}),
         {"Peripheral Device Type=05h (CD/DVD/BD device)", "RMB=1b", "ATAPI Transport Version=3h",
          "Response Data Format=2h", "Product ID=DVDRAM GH24NSD1",
          "Version Descriptor 1=02A0h (MMC-3 (no version claimed))"}},
    };
}

TEST(InquiryRealDevices, DecodeWithoutFindings) {
    for (RealDevice& device : RealDevices()) {
        SCOPED_TRACE(device.what);
        Context context = Device(kStandardCdb, device.data, device.deviceType, device.busType);
        const CLSFieldWndArray fields = DecodeData(context);
        EXPECT_EQ(CoveredLength(fields), 96);
        EXPECT_EQ(Findings(fields), Lines{});
        for (const auto& f : fields) {
            EXPECT_NE(f.m_nHighlight, Error) << f.m_strName;
            EXPECT_NE(f.m_nHighlight, Warning) << f.m_strName;
        }
        const Lines lines = NameValues(fields);
        for (const std::string& line : device.expected)
            EXPECT_NE(std::find(lines.begin(), lines.end(), line), lines.end()) << line;
    }
}

// Every prefix of a response, under every request, stays inside the data and never fails.
TEST(InquiryRealDevices, TruncatedDataStaysInsideTheBuffer) {
    const Bytes cmdDt = HexBytes("00 03 05 00 00 06 12 03 FF FF FF 07");
    for (const Bytes& cdb :
         {kStandardCdb, kEvpdCdb, HexBytes("12 02 12 00 60 00"), HexBytes("12 03 00 00 60 00")}) {
        for (const Bytes& full : {RealDevices()[0].data, RealDevices()[2].data, cmdDt}) {
            for (size_t n = 0; n <= full.size(); ++n) {
                Context context =
                    Device(cdb, Bytes(full.begin(), full.begin() + static_cast<long>(n)), 5, BusAtapi);
                if (n == 0)
                    context.m_pData = nullptr;
                CLSFieldWndArray fields;
                if ((cdb[1] & 1) != 0 && IsVpdResponse(context))
                    continue; // VPD pages are decoded elsewhere
                DecodeInquiry(fields, context, 1);
                for (const auto& f : fields)
                    ASSERT_LT(f.m_nEndByte, static_cast<int32_t>(n))
                        << f.m_strName << " with " << n << " bytes";
            }
            // A negative length holds nothing, whatever the buffer behind it.
            Context context = Device(cdb, full, 5, BusAtapi);
            context.m_nDataLength = -1;
            if ((cdb[1] & 1) != 0)
                continue;
            CLSFieldWndArray fields;
            EXPECT_EQ(DecodeInquiry(fields, context, 1), 0);
            EXPECT_FALSE(InquiryLengthRule(context).hasNewLength);
        }
    }
}

// ---------------------------------------------------------------------------------------------
// CDB

TEST(InquiryCdb, FieldsAndRequestErrors) {
    {
        Context context(kStandardCdb);
        CLSFieldWndArray fields;
        EXPECT_EQ(DecodeInquiry(fields, context, 0), 6);
        EXPECT_EQ(NameValues(fields), (Lines{"Operation Code=12h", "Vendor Specific=00b", "Reserved=0h",
                                             "NACA=0b", "FLAG=0b", "LINK=0b", "CmdDt=0b", "EVPD=0b",
                                             "Page or Operation Code=00h", "Allocation Length=0060h (96)"}));
        EXPECT_EQ(Findings(fields), Lines{});
    }
    struct Named {
        std::string cdb;
        std::string value;
    };
    for (const Named& c :
         {Named{"12 01 83 00 60 00", "83h (Device Identification)"},
          Named{"12 01 9E 00 60 00", "9Eh"}, // no such page
          Named{"12 02 1A 00 60 00", "1Ah (Mode Sense (6))"}, Named{"12 00 28 00 60 00", "28h"}}) {
        Context context(HexBytes(c.cdb));
        context.m_nDeviceType = 0;
        CLSFieldWndArray fields;
        DecodeInquiry(fields, context, 0);
        EXPECT_EQ(FieldNamed(fields, "Page or Operation Code")->m_strValue, c.value) << c.cdb;
    }
    {
        Context context(HexBytes("12 03 00 00 60 00"),
                        StandardData("00 00 05 02 5B 00 00 02", "A", "B", "C"));
        CLSFieldWndArray fields;
        DecodeInquiry(fields, context, 0);
        EXPECT_EQ(Findings(fields), (Lines{"CmdDt: " + kBothBits, "EVPD: " + kBothBits}));
        EXPECT_EQ(FieldNamed(fields, "CmdDt")->m_nHighlight, Error);
        EXPECT_TRUE(DecodeData(context).IsEmpty()) << "no data form fits a CDB with both bits";
    }
}

// ---------------------------------------------------------------------------------------------
// Choosing between a VPD page and standard data

TEST(InquiryDataForm, IsVpdResponse) {
    const Bytes standard = StandardData("00 00 05 02 5B 00 00 02", "ATA", "ST2000DM008-2FR1", "0001");
    Bytes binaryStandard = standard; // standard data whose bytes 8-35 are not text
    binaryStandard[20] = 0x01;
    struct Case {
        const char* what;
        std::string cdb;
        Bytes data;
        bool vpd;
    };
    const Case cases[] = {
        {"EVPD clear", "12 00 00 00 60 00", HexBytes("00 00 00 04 00 80 83 86"), false},
        {"CmdDt set", "12 02 00 00 60 00", HexBytes("00 00 00 04 00 80 83 86"), false},
        {"fewer than 4 bytes", "12 01 83 00 60 00", HexBytes("00 83 00"), true},
        {"vendor page C0h", "12 01 C0 00 60 00", standard, true},
        {"page as requested", "12 01 83 00 60 00",
         HexBytes("00 83 00 0C 01 03 00 08 50 00 C5 00 12 34 56 78"), true},
        {"standard data instead of 83h", "12 01 83 00 60 00", standard, false},
        {"8 bytes of something else", "12 01 83 00 60 00", HexBytes("00 00 00 04 00 80 83 86"), false},
        {"binary data, VERSION in byte 2", "12 01 83 00 60 00", binaryStandard, false},
        {"page 00h with CCh fill in byte 2", "12 01 00 00 60 00", HexBytes("00 00 CC 03 00 80 83"), true},
        {"page 00h", "12 01 00 00 60 00", HexBytes("00 00 00 03 00 80 83"), true},
        {"page 80h of one byte", "12 01 80 00 60 00", HexBytes("00 80 00 01 20"), false},
        {"page 80h of 8 bytes", "12 01 80 00 60 00", HexBytes("00 80 00 08 31 32 33 34 35 36 37 38"), true},
    };
    for (const Case& c : cases) {
        Context context(HexBytes(c.cdb), c.data);
        EXPECT_EQ(IsVpdResponse(context), c.vpd) << c.what;
    }
}

TEST(InquiryDataForm, StandardDataForEvpdCarriesTheEvpdError) {
    Context context = Device(
        kEvpdCdb, StandardData("00 00 05 02 1F 00 00 02", "SEAGATE", "ST600MM0006", "B001", {}, {}, 36));
    ASSERT_FALSE(IsVpdResponse(context));
    const CLSFieldWndArray fields = DecodeData(context);
    ASSERT_NE(FieldNamed(fields, "Vendor ID"), nullptr);
    for (const auto& f : fields) {
        EXPECT_EQ(f.m_strMessage, kEvpdIgnored) << f.m_strName;
        EXPECT_EQ(f.m_nHighlight, Error) << f.m_strName;
    }
}

// ---------------------------------------------------------------------------------------------
// Length rule

TEST(InquiryLengths, RuleByDataForm) {
    struct Case {
        const char* what;
        std::string cdb;
        Bytes data;
        bool set;
        uint32_t m, l, newLength;
    };
    const Case cases[] = {
        {"standard", "12 00 00 00 60 00", HexBytes("00 00 05 02 5B 00 00 02"), true, 96, 96, 96},
        {"standard, allocation 36", "12 00 00 00 24 00", HexBytes("00 00 05 02 5B 00 00 02"), true, 36, 96,
         36},
        {"standard, Additional Length 0", "12 00 00 00 60 00", HexBytes("00 00 02 02 00"), true, 96, 36, 36},
        {"standard, 4 bytes", "12 00 00 00 60 00", HexBytes("00 00 05 02"), false, 0, 0, 0},
        {"allocation length 16 bits", "12 00 00 01 00 00", HexBytes("00 00 06 12 8B"), true, 256, 144, 144},
        {"VPD page", "12 01 80 00 FF 00", HexBytes("00 80 00 14"), true, 255, 24, 24},
        {"VPD page length with CCh fill", "12 01 00 00 FF 00", HexBytes("00 00 CC 06"), true, 255, 10, 10},
        {"VPD, 3 bytes", "12 01 C0 00 FF 00", HexBytes("00 C0 00"), false, 0, 0, 0},
        {"CmdDt", "12 02 12 00 FF 00", HexBytes("00 03 05 00 00 06"), true, 255, 12, 12},
        {"CmdDt, 5 bytes", "12 02 12 00 FF 00", HexBytes("00 03 05 00 00"), false, 0, 0, 0},
        {"CDB of 4 bytes", "12 00 00 00", HexBytes("00 00 05 02 5B"), false, 0, 0, 0},
    };
    for (const Case& c : cases) {
        Context context(HexBytes(c.cdb), c.data);
        const InquiryLengths lengths = InquiryLengthRule(context);
        EXPECT_EQ(lengths.hasAllocation, c.set) << c.what;
        EXPECT_EQ(lengths.hasAnnounced, c.set) << c.what;
        EXPECT_EQ(lengths.hasNewLength, c.set) << c.what;
        if (c.set) {
            EXPECT_EQ(lengths.allocation, c.m) << c.what;
            EXPECT_EQ(lengths.announced, c.l) << c.what;
            EXPECT_EQ(lengths.newLength, c.newLength) << c.what;
        }
    }
}

// ---------------------------------------------------------------------------------------------
// Standard data

TEST(InquiryStandard, AdditionalLengthChecks) {
    struct Case {
        const char* what;
        uint8_t additionalLength;
        int32_t busType;
        std::string message;
        int32_t highlight;
    };
    const Case cases[] = {
        {"31 on SCSI", 0x1F, BusScsi, "", None},
        {"30 on SCSI", 0x1E, BusScsi, kAdditionalLengthError, Error},
        {"0 on ATA", 0x00, BusAta, kAdditionalLengthError, Error},
        {"32 on ATAPI", 0x20, BusAtapi, kAdditionalLengthWarning, Warning},
        {"32 on SATA", 0x20, BusSata, kAdditionalLengthWarning, Warning},
        {"32 on ATA", 0x20, BusAta, kAdditionalLengthWarning, Warning},
        {"32 on SCSI", 0x20, BusScsi, "", None},
        {"33 on ATAPI", 0x21, BusAtapi, "", None},
    };
    for (const Case& c : cases) {
        Bytes data = StandardData("00 00 05 02 00 00 00 02", "ATA", "DISK", "1.0", {}, {}, 36);
        data[4] = c.additionalLength;
        Context context = Device(kStandardCdb, data, 0, c.busType);
        const CLSFieldWndArray fields = DecodeData(context);
        const CLSFieldWnd* field = FieldNamed(fields, "Additional Length");
        ASSERT_NE(field, nullptr) << c.what;
        EXPECT_EQ(field->m_strMessage, c.message) << c.what;
        EXPECT_EQ(field->m_nHighlight, c.highlight) << c.what;
        EXPECT_EQ(Findings(fields).size(), c.message.empty() ? 0u : 1u) << c.what;
    }
}

TEST(InquiryStandard, VersionDescriptors) {
    struct Case {
        const char* what;
        std::vector<uint16_t> descriptors;
        Lines values;   // Version Descriptor 1, 2, 3
        Lines messages; // their findings
    };
    const Case cases[] = {
        {"duplicate",
         {0x0060, 0x0060, 0x0000},
         {"0060h (SAM-3 (no version claimed))", "0060h (SAM-3 (no version claimed))",
          "0000h (Version Descriptor Not Supported or No Standard Identified)"},
         {"", kDescriptorDuplicate, ""}},
        {"duplicate that is not adjacent",
         {0x0460, 0x04C0, 0x0460},
         {"0460h (SPC-4 (no version claimed))", "04C0h (SBC-3 (no version claimed))",
          "0460h (SPC-4 (no version claimed))"},
         {"", "", kDescriptorDuplicate}},
        {"zeros are never duplicates", {0x0000, 0x0000, 0x0000}, {}, {"", "", ""}},
        {"unknown value",
         {0x0001, 0x0001, 0x0000},
         {"0001h", "0001h"},
         {kDescriptorUnknown, kDescriptorUnknown + "\n\n" + kDescriptorDuplicate, ""}},
    };
    for (const Case& c : cases) {
        Context context = Device(
            kStandardCdb, StandardData("00 00 06 02 5B 00 00 02", "ACME", "DISK", "1.0", "", c.descriptors));
        const CLSFieldWndArray fields = DecodeData(context);
        for (size_t i = 0; i < 3; ++i) {
            const std::string name = "Version Descriptor " + std::to_string(i + 1);
            const CLSFieldWnd* field = FieldNamed(fields, name);
            ASSERT_NE(field, nullptr) << c.what;
            if (i < c.values.size()) {
                EXPECT_EQ(field->m_strValue, c.values[i]) << c.what << ", " << name;
            }
            EXPECT_EQ(field->m_strMessage, c.messages[i]) << c.what << ", " << name;
            EXPECT_EQ(field->m_nHighlight, c.messages[i].empty() ? (i % 2 == 0 ? Shade2 : Shade1) : Error)
                << c.what << ", " << name;
        }
    }
}

TEST(InquiryStandard, VersionBelowDescriptors) {
    struct Case {
        const char* what;
        std::string header;
        uint16_t descriptor;
        size_t length;
        bool warns;
    };
    const Case cases[] = {
        {"SPC-2 device listing SPC-3", "00 00 04 02 5B 00 00 02", 0x0300, 96, true},
        {"SPC-3 device listing SPC-3", "00 00 05 02 5B 00 00 02", 0x0300, 96, false},
        {"SPC-3 device listing SPC-4 revision", "00 00 05 02 5B 00 00 02", 0x0466, 96, true},
        {"SPC device listing SPC-2", "00 00 03 02 5B 00 00 02", 0x0277, 96, true},
        {"SPC-2 device listing SPC-2", "00 00 04 02 5B 00 00 02", 0x0260, 96, false},
        {"SPC-4 device listing SPC-4", "00 00 06 02 5B 00 00 02", 0x0460, 96, false},
        {"SPC-2 device listing SBC-3", "00 00 04 02 5B 00 00 02", 0x04C0, 96, false},
        {"Additional Length too short for descriptors", "00 00 04 02 36 00 00 02", 0x0300, 96, false},
        {"data of 73 bytes", "00 00 04 02 5B 00 00 02", 0x0300, 73, false},
    };
    for (const Case& c : cases) {
        Context context = Device(kStandardCdb, StandardData(c.header, "ACME", "DISK", "1.0", "",
                                                            {0x0000, c.descriptor}, c.length));
        const CLSFieldWndArray fields = DecodeData(context);
        EXPECT_EQ(MessageOf(fields, "Version"), c.warns ? kVersionWarning : "") << c.what;
        EXPECT_EQ(FieldNamed(fields, "Version")->m_nHighlight, c.warns ? Warning : None) << c.what;
    }
}

TEST(InquiryStandard, IdentificationStringsMustBeText) {
    Bytes data = StandardData("00 00 05 02 1F 00 00 02", "", "DISK\x01", "1.0", {}, {}, 36);
    Context context = Device(kStandardCdb, data);
    const CLSFieldWndArray fields = DecodeData(context);
    EXPECT_EQ(MessageOf(fields, "Vendor ID"), kEmptyAscii);
    EXPECT_EQ(
        MessageOf(fields, "Product ID"),
        "ERROR:  Firmware bug detected.  This field shall be ASCII graphic codes (i.e. codes 20h - 7Eh)");
    EXPECT_EQ(MessageOf(fields, "Product Revision Level"), "");
}

TEST(InquiryStandard, BytesBeyond95) {
    const Bytes base = StandardData("00 00 06 02 C3 00 00 02", "ACME", "DISK", "1.0");
    struct Chunk {
        int32_t start, end, format, highlight;
    };
    auto tail = [](const CLSFieldWndArray& fields) {
        std::vector<Chunk> out;
        for (const auto& f : fields) {
            if (f.m_nStartByte >= 96)
                out.push_back({f.m_nStartByte, f.m_nEndByte, f.m_nFormat, f.m_nHighlight});
        }
        return out;
    };
    {
        Context context = Device(kStandardCdb, base);
        EXPECT_EQ(CoveredLength(DecodeData(context)), 96);
    }
    {
        Bytes data = base;
        for (int i = 96; i < 200; ++i)
            data.push_back(static_cast<uint8_t>(i % 2 == 0 ? 'A' + i % 26 : 0));
        Context context = Device(kStandardCdb, data);
        const auto chunks = tail(DecodeData(context));
        ASSERT_EQ(chunks.size(), 1u);
        EXPECT_EQ(chunks[0].start, 96);
        EXPECT_EQ(chunks[0].end, 199);
        EXPECT_EQ(chunks[0].format, Ascii);
        EXPECT_EQ(chunks[0].highlight, Shade1);

        data[150] = 0x01;
        context = Device(kStandardCdb, data);
        const auto hex = tail(DecodeData(context));
        ASSERT_EQ(hex.size(), 13u);
        for (size_t i = 0; i < hex.size(); ++i) {
            EXPECT_EQ(hex[i].start, 96 + 8 * static_cast<int32_t>(i));
            EXPECT_EQ(hex[i].end, 103 + 8 * static_cast<int32_t>(i));
            EXPECT_EQ(hex[i].format, Hex);
            EXPECT_EQ(hex[i].highlight, i % 2 == 0 ? Shade1 : Shade2);
        }
    }
    {
        // Text of 99 bytes or fewer is shown as hex, and the last chunk is cut short.
        Bytes data = base;
        data.insert(data.end(), {'A', 'B', 'C'});
        Context context = Device(kStandardCdb, data);
        const auto chunks = tail(DecodeData(context));
        ASSERT_EQ(chunks.size(), 1u);
        EXPECT_EQ(chunks[0].end, 98);
        EXPECT_EQ(chunks[0].format, Hex);
    }
}

TEST(InquiryStandard, LayoutByDeviceAndBus) {
    const Bytes data = StandardData("05 80 00 32 5B 00 00 00", "HL-DT-ST", "DVDRAM GH24NSD1", "LG00");
    struct Case {
        int32_t deviceType, busType;
        bool atapi;
    };
    for (const Case c : {Case{5, BusAtapi, true}, Case{5, BusSata, true}, Case{5, BusUnknown, true},
                         Case{5, BusScsi, false}, Case{5, BusIscsi, false}, Case{0, BusAtapi, false}}) {
        Context context = Device(kStandardCdb, data, c.deviceType, c.busType);
        const CLSFieldWndArray fields = DecodeData(context);
        EXPECT_EQ(FieldNamed(fields, "ATAPI Transport Version") != nullptr, c.atapi)
            << c.deviceType << "/" << c.busType;
        EXPECT_EQ(FieldNamed(fields, "BQue") != nullptr, !c.atapi);
        EXPECT_EQ(FieldNamed(fields, "Peripheral Qualifier") != nullptr, !c.atapi);
        if (c.atapi) {
            EXPECT_EQ(CoveredLength(fields), 96);
            for (const auto& f : fields) {
                if (f.m_nStartByte == 6 || f.m_nStartByte == 7) {
                    EXPECT_EQ(f.m_strName, "Reserved");
                }
            }
        }
    }
}

TEST(InquiryStandard, Bytes36To55) {
    // A SAF-TE enclosure processor names itself in bytes 44-49.
    Bytes safte = StandardData("03 00 02 02 33 00 00 00", "ESG-SHV", "SCA HSBP M17", "1.0",
                               std::string("ABCDEFG\x02SAF-TE1.00\0\0", 20));
    Context context = Device(kStandardCdb, safte, 3);
    CLSFieldWndArray fields = DecodeData(context);
    Lines safteFields;
    for (const auto& f : fields) {
        if (f.m_nStartByte >= 36 && f.m_nStartByte <= 55) {
            safteFields.push_back(f.m_strName + "=" + f.m_strValue);
            EXPECT_EQ(f.m_nHighlight, Shade2) << f.m_strName;
        }
    }
    EXPECT_EQ(safteFields,
              (Lines{"Enclosure Unique Identifier=ABCDEFG", "Channel Identifier=02h",
                     "SAF-TE Interface Identification String=SAF-TE",
                     "SAF-TE Specification Revision Level=1.00", "Reserved=00h", "Reserved=00h"}));

    // Other devices: one vendor specific text field, also when the data ends inside it.
    for (size_t length : {56u, 40u, 37u}) {
        context = Device(kStandardCdb, StandardData("00 00 05 02 33 00 00 02", "ACME", "DISK", "1.0",
                                                    "SERIAL0123456789ABCD", {}, length));
        fields = DecodeData(context);
        const CLSFieldWnd* field = FieldNamed(fields, "Vendor Specific");
        ASSERT_NE(field, nullptr) << length;
        EXPECT_EQ(field->m_nStartByte, 36);
        EXPECT_EQ(field->m_nEndByte, static_cast<int32_t>(std::min<size_t>(length, 56) - 1));
        EXPECT_EQ(field->m_nFormat, Ascii);
        EXPECT_EQ(field->m_strValue,
                  std::string("SERIAL0123456789ABCD").substr(0, std::min<size_t>(length, 56) - 36));
    }
}

// ---------------------------------------------------------------------------------------------
// CmdDt data

TEST(InquiryCmdDt, SupportDataAndUsageMap) {
    // INQUIRY supported in conformance with a standard; its CDB uses byte 1 bits 1..0, all of
    // bytes 2-4 and the NACA, FLAG and LINK bits of the CONTROL byte.
    Context context(HexBytes("12 02 12 00 FF 00"), HexBytes("00 03 05 00 00 06 12 03 FF FF FF 07"));
    const CLSFieldWndArray fields = DecodeData(context);
    EXPECT_EQ(Findings(fields), Lines{});
    const Lines lines = NameValues(fields);
    ASSERT_GE(lines.size(), 9u);
    EXPECT_EQ(
        Lines(lines.begin(), lines.begin() + 9),
        (Lines{"Peripheral Qualifier=000b",
               "Peripheral Device Type=00h (Direct-access device (e.g., magnetic disk))", "Reserved=00h",
               "Support=03h (The device server supports the tested SCSI operation code in conformance "
               "with a SCSI standard)",
               "Version=05h (The device complies to ANSI INCITS 408-2005 (SPC-3))", "Reserved=00h",
               "Reserved=00h", "CDB Size=06h (6)", "Operation Code=12h (Inquiry)"}));
    EXPECT_EQ(FieldNamed(fields, "Operation Code")->m_nHighlight, Shade1);
    // Byte 7 = 03h: bits 0 and 1 set, bit 0 first.
    ASSERT_EQ(lines.size(), 9u + 5 * 8);
    std::string byte7;
    for (size_t i = 9; i < 17; ++i) {
        const CLSFieldWnd& f = fields[static_cast<int32_t>(i)];
        EXPECT_EQ(f.m_nStartByte, 7);
        EXPECT_EQ(f.m_nStartBit, static_cast<int32_t>(i - 9));
        EXPECT_EQ(f.m_nEndBit, f.m_nStartBit);
        EXPECT_EQ(f.m_nHighlight, f.m_strName == "1" ? Shade1 : None);
        byte7 += f.m_strName;
    }
    EXPECT_EQ(byte7, "11000000");
    EXPECT_EQ(CoveredLength(fields), 12);
}

TEST(InquiryCmdDt, Checks) {
    const Bytes cdb = HexBytes("12 02 28 00 FF 00");
    {
        // Standard data in reply to CmdDt: bytes 3 and 4 are response data format and length.
        Context context(cdb, StandardData("00 00 05 02 5B 00 00 02", "ATA", "DISK", "1.0"));
        const CLSFieldWndArray fields = DecodeData(context);
        ASSERT_EQ(fields.GetCount(), 8);
        for (const auto& f : fields)
            EXPECT_EQ(f.m_strMessage, kCmdDtIgnored) << f.m_strName;
        EXPECT_EQ(FieldNamed(fields, "Operation Code"), nullptr) << "no usage bits for ignored CmdDt";
    }
    struct Case {
        const char* what;
        std::string data;
        std::string cdbSizeMessage;
        int32_t usageBytes; // bytes from 6 that the usage map shows
    };
    const Case cases[] = {
        {"10-byte CDB", "00 03 05 00 00 0A 28 FA FF FF FF FF 00 FF FF 07", "", 10},
        {"odd CDB size", "00 03 05 00 00 08 28 FA FF FF FF FF 00 FF", kUnexpectedCdbSize, 8},
        {"variable length CDB", "00 03 05 00 00 20 7F 00", "", 2},
        {"usage data cut short", "00 03 05 00 00 0A 28 FA FF", "", 3},
        {"not supported, nothing after byte 5", "00 01 05 00 00 00", "", 0},
    };
    for (const Case& c : cases) {
        Context context(cdb, HexBytes(c.data));
        const CLSFieldWndArray fields = DecodeData(context);
        EXPECT_EQ(MessageOf(fields, "CDB Size"), c.cdbSizeMessage) << c.what;
        EXPECT_EQ(CoveredLength(fields), 6 + c.usageBytes) << c.what;
        int32_t bitFields = 0;
        for (const auto& f : fields)
            bitFields += f.m_nStartByte > 6 ? 1 : 0;
        EXPECT_EQ(bitFields, c.usageBytes > 1 ? 8 * (c.usageBytes - 1) : 0) << c.what;
    }
}

// ---------------------------------------------------------------------------------------------
// Through the common decoder and the dispatcher: trimming, coverage and the reserved-field check
// see the same data.

TEST(InquiryThroughDecoders, RealDevicesStayFree) {
    for (RealDevice& device : RealDevices()) {
        SCOPED_TRACE(device.what);
        DiskLensTest::Device identity;
        identity.deviceType = device.deviceType;
        identity.busType = device.busType;
        // The device returns more than the 96 bytes asked for; the CDB's allocation length wins.
        Bytes data = device.data;
        data.resize(255, 0xCC);
        Context context = Device(kStandardCdb, device.data, device.deviceType, device.busType);
        const int32_t direct = DecodeData(context).GetCount();
        for (const auto& decoded : {DiskLensTest::DecodeWithTypeAll(identity, kStandardCdb, data),
                                    DiskLensTest::DecodeWithMaster(identity, kStandardCdb, data)}) {
            EXPECT_EQ(decoded.name, "Inquiry");
            EXPECT_EQ(decoded.dataLength, 96);
            EXPECT_EQ(decoded.expectedLength, 96);
            EXPECT_EQ(DiskLensTest::Findings(decoded.cdbFields), "");
            EXPECT_EQ(DiskLensTest::Findings(decoded.dataFields), "");
            EXPECT_EQ(CoveredLength(decoded.dataFields), 96);
            // Every bit of bytes 0-95 has a field of its own, so coverage adds nothing.
            EXPECT_EQ(decoded.dataFields.GetCount(), direct);
        }
    }
}

TEST(InquiryThroughDecoders, NamesAndTrimming) {
    DiskLensTest::Device disk;
    // Standard data announcing 36 bytes, asked for 96: 36 decoded, nothing beyond.
    Bytes data = StandardData("00 00 05 02 1F 00 00 02", "ACME", "DISK", "1.0", "", {}, 96);
    auto decoded = DiskLensTest::DecodeWithMaster(disk, kStandardCdb, data);
    EXPECT_EQ(decoded.dataLength, 36);
    EXPECT_EQ(CoveredLength(decoded.dataFields), 36);
    EXPECT_EQ(DiskLensTest::Findings(decoded.dataFields), "");

    // CmdDt: the command name carries the suffix; the usage map reaches the end of the data.
    decoded = DiskLensTest::DecodeWithMaster(disk, HexBytes("12 02 12 00 FF 00"),
                                             HexBytes("00 03 05 00 00 06 12 03 FF FF FF 07 CC CC"));
    EXPECT_EQ(decoded.name, "Inquiry - CmdDt");
    EXPECT_EQ(decoded.dataLength, 12);
    EXPECT_EQ(CoveredLength(decoded.dataFields), 12);
    EXPECT_EQ(DiskLensTest::Findings(decoded.dataFields), "");

    // A non-zero reserved bit in standard data is caught by the dispatcher's check (byte 1 bit 6
    // is LU_CONG since SPC-5; bits 3-0 stay reserved).
    data = StandardData("00 08 05 02 5B 00 00 02", "ACME", "DISK", "1.0");
    decoded = DiskLensTest::DecodeWithMaster(disk, kStandardCdb, data);
    EXPECT_EQ(DiskLensTest::Findings(decoded.dataFields),
              "Reserved: ERROR:  This reserved field contains non-zero data.  Reserved fields should always "
              "be zero.");
}

} // namespace
