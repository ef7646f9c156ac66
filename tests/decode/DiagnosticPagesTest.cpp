// RECEIVE DIAGNOSTIC RESULTS and SEND DIAGNOSTIC: the CDBs, when data is decoded at all, and the
// pages: supported pages, SES configuration and enclosure status/control, translate address and
// the Tandberg vendor page.
#include "DiagnosticTestSupport.h"
#include "support/DiagnosticSamples.h"
#include "tables/PageNames.h"

#include <cstring>
#include <gmock/gmock.h>
#include <gtest/gtest.h>

using namespace DatabaseEngine;
using namespace DiskLensTest;
using ::testing::ElementsAre;
using ::testing::IsEmpty;

namespace {

namespace S = DiagnosticSamples;

const Device kSes{S::kSesVendor, S::kSesProduct, S::kSesDeviceType};
const Device kDisk{"SEAGATE", "ST4000NM0023", 0};
const Device kTandberg{"TANDBERG", "LTO-6 HH", 1};
const Device kOtherTape{"IBM", "ULT3580-TD5", 1};

constexpr const char* kOrderError =
    "ERROR:  Firmware bug detected.  The values should be in ascending order.";

// "start-end" bytes of every field of this name, for checking where a layout put things.
std::vector<std::string> Spans(const CLSFieldWndArray& fields, const std::string& name) {
    std::vector<std::string> out;
    for (const auto& field : fields) {
        if (field.m_strName == name)
            out.push_back(std::to_string(field.m_nStartByte) + "-" + std::to_string(field.m_nEndByte));
    }
    return out;
}

// A configuration page with one enclosure descriptor of `descriptorLength`, whose bytes after
// the fixed 40 are vendor specific, and no element types.
Bytes ConfigurationPage(uint8_t descriptorLength) {
    Bytes page = HexBytes("01 00 00 00 00 00 00 07");
    Bytes descriptor = HexBytes("11 00 00 00 50 0A 0B 81 23 45 67 BF");
    descriptor[3] = descriptorLength;
    for (const char* text : {"LSI     ", "SAS2X28         ", "0717"})
        descriptor.insert(descriptor.end(), text, text + std::strlen(text));
    for (size_t i = descriptor.size(); i < size_t{descriptorLength} + 4; ++i)
        descriptor.push_back(static_cast<uint8_t>(0xA0 + i));
    page.insert(page.end(), descriptor.begin(), descriptor.end());
    page[3] = static_cast<uint8_t>(page.size() - 4);
    return page;
}

} // namespace

TEST(DiagnosticSamples, SoundDevicesDecodeWithoutFindings) {
    struct Case {
        const char* what;
        Device device;
        const char* cdb;
        const char* data;
        const char* name;
        int32_t dataFields; // at least this many
    };
    const Case cases[] = {
        {"SES supported pages", kSes, S::kSesSupportedPagesCdb, S::kSesSupportedPages,
         "Receive Diagnostic Results", 9},
        {"SES configuration", kSes, S::kSesConfigurationCdb, S::kSesConfiguration,
         "Receive Diagnostic Results", 30},
        {"SES enclosure status", kSes, S::kSesEnclosureStatusCdb, S::kSesEnclosureStatus,
         "Receive Diagnostic Results", 100},
        {"SES enclosure control", kSes, S::kSesEnclosureControlCdb, S::kSesEnclosureControl,
         "Send Diagnostic", 100},
        {"disk short self-test", kDisk, S::kShortSelfTestCdb, "", "Send Diagnostic", 0},
        {"disk microcode download", kDisk, S::kDownloadMicrocodeCdb, "", "Write Buffer", 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const Decoded decoded = DecodeWithMaster(c.device, HexBytes(c.cdb), HexBytes(c.data));
        EXPECT_EQ(decoded.name, c.name);
        EXPECT_GE(decoded.dataFields.GetCount(), c.dataFields);
        ExpectSound(decoded);
    }
}

TEST(DiagnosticCdb, FieldsAndPageName) {
    const Decoded receive = DecodeWithMaster(kSes, HexBytes("1C 01 02 10 00 00"));
    EXPECT_THAT(NameValues(receive.cdbFields),
                ::testing::IsSupersetOf({"PCV=1b", "Page Code=02h (Enclosure Status/Control)",
                                         "Allocation Length=1000h (4,096)"}));

    const Decoded selfTest = DecodeWithMaster(kDisk, HexBytes(S::kShortSelfTestCdb));
    EXPECT_THAT(
        NameValues(selfTest.cdbFields),
        ::testing::IsSupersetOf({"Self-Test Code=01h (Background short self-test)", "PF=0b", "SelfTest=0b",
                                 "DevOffL=0b", "UnitOffL=0b", "Parameter List Length=0000h (0)"}));
}

// The data gets fields only when the CDB says it is a diagnostic page that holds something.
TEST(DiagnosticData, OnlyWhenTheCdbSaysItIsAPage) {
    struct Case {
        const char* what;
        const char* cdb;
        const char* data;
        bool decoded;
    };
    const Case cases[] = {
        {"RECEIVE with PCV set", "1C 01 01 04 00 00", S::kSesConfiguration, true},
        {"RECEIVE with PCV zero", "1C 00 01 04 00 00", S::kSesConfiguration, false},
        {"SEND with PF set", "1D 10 00 00 60 00", S::kSesEnclosureControl, true},
        {"SEND without PF", "1D 00 00 00 60 00", S::kSesEnclosureControl, false},
        {"SEND with PF and only a header", "1D 10 00 00 03 00", "02 00 00", false},
        {"page length zero", "1C 01 02 00 08 00", "02 00 00 00 00 00 00 01", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const Decoded decoded = DecodeWithMaster(kSes, HexBytes(c.cdb), HexBytes(c.data));
        EXPECT_EQ(!decoded.dataFields.IsEmpty(), c.decoded);
        EXPECT_FALSE(decoded.cdbFields.IsEmpty());
    }
}

TEST(SupportedDiagnosticPages, NamesAndAscendingOrder) {
    const Decoded sound =
        DecodeWithMaster(kSes, HexBytes(S::kSesSupportedPagesCdb), HexBytes(S::kSesSupportedPages));
    EXPECT_THAT(ValuesOf(sound.dataFields, "Supported Page"),
                ElementsAre("00h (Supported Diagnostic Pages)", "01h (Configuration)",
                            "02h (Enclosure Status/Control)", "05h (Threshold In/Out)",
                            "07h (Element Descriptor)", "0Ah (Device Element Status)"));
    EXPECT_EQ(sound.dataFields[0].m_strValue, "00h (Supported Diagnostic Pages)");
    std::vector<int32_t> shades;
    for (const auto& field : sound.dataFields) {
        if (field.m_strName == "Supported Page")
            shades.push_back(field.m_nHighlight);
    }
    EXPECT_THAT(shades, ElementsAre(Shade1, Shade2, Shade1, Shade2, Shade1, Shade2)); // even bytes Shade1

    const Decoded unordered =
        DecodeWithMaster(kSes, HexBytes("1C 01 00 00 40 00"), HexBytes("00 00 00 03 00 02 01"));
    ASSERT_EQ(Findings(unordered.dataFields), std::string("Supported Page: ") + kOrderError);
    EXPECT_EQ(FieldNamed(unordered.dataFields, "Supported Page")->m_strMessage, "");
    for (const auto& field : unordered.dataFields) {
        if (!field.m_strMessage.empty()) {
            EXPECT_EQ(field.m_nStartByte, 6); // the entry 01h after 02h
        }
    }
}

TEST(ConfigurationPage, EnclosureAndTypeDescriptorsWithTheirTexts) {
    const Decoded decoded =
        DecodeWithMaster(kSes, HexBytes(S::kSesConfigurationCdb), HexBytes(S::kSesConfiguration));
    ExpectSound(decoded);
    const CLSFieldWndArray& fields = decoded.dataFields;
    EXPECT_EQ(fields[0].m_strValue, "01h (Configuration)");
    EXPECT_THAT(NameValues(fields),
                ::testing::IsSupersetOf(
                    {"Number of Subenclosures=00h", "Generation Code=00000001h (1)",
                     "Relative Enclosure Service Process Identifier=1h",
                     "Number of Enclosure Service Processes=1h", "Enclosure Descriptor Length=24h (36)",
                     "Enclosure Logical Identifier=500A0B81234567BFh", "Enclosure Vendor Identification=LSI",
                     "Product Identification=SAS2X28", "Product Revision Level=0717"}));
    EXPECT_THAT(
        ValuesOf(fields, "Element Type"),
        ElementsAre("02h (Power Supply)", "03h (Cooling)", "04h (Temperature Sensor)", "17h (Array Device)"));
    EXPECT_THAT(ValuesOf(fields, "Type Descriptor Text Length"),
                ElementsAre("0Ch (12) - \"Power Supply\"", "07h (7) - \"Cooling\"",
                            "12h (18) - \"Temperature Sensor\"", "0Bh (11) - \"Drive Slots\""));
    EXPECT_THAT(Spans(fields, "Type Descriptor Text"), ElementsAre("64-75", "76-82", "83-100", "101-111"));
    EXPECT_EQ(FieldNamed(fields, "Vendor Specific Enclosure Information"), nullptr);
}

TEST(ConfigurationPage, DescriptorLengthDecidesTheVendorSpecificBytes) {
    struct Case {
        uint8_t descriptorLength;
        std::vector<std::string> vendorSpecific;
        bool revisionLevel;
    };
    const Case cases[] = {
        {36, {}, true},
        {40, {"48-51"}, true},
        // Shorter than the fixed part: the fields it cannot hold are left out rather than read
        // from what follows.
        {30, {}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.descriptorLength));
        Bytes page = ConfigurationPage(c.descriptorLength);
        page.insert(page.end(), {0x02, 0x01, 0x00, 0x00}); // bytes after the descriptor
        page[3] = static_cast<uint8_t>(page.size() - 4);
        const Decoded decoded = DecodeWithMaster(kSes, HexBytes("1C 01 01 01 00 00"), page);
        EXPECT_EQ(Spans(decoded.dataFields, "Vendor Specific Enclosure Information"), c.vendorSpecific);
        EXPECT_EQ(FieldNamed(decoded.dataFields, "Product Revision Level") != nullptr, c.revisionLevel);
        EXPECT_THAT(OverlappingBits(decoded.dataFields), IsEmpty());
        EXPECT_TRUE(FieldsInside(decoded.dataFields, decoded.dataLength));
    }
}

// SES counts the type descriptor headers over every subenclosure, not only the primary one.
TEST(ConfigurationPage, SecondarySubenclosuresAddTheirElementTypes) {
    Bytes page = HexBytes("01 01 00 00 00 00 00 02");
    for (int e = 0; e < 2; ++e) {
        Bytes descriptor = ConfigurationPage(36);
        descriptor.erase(descriptor.begin(), descriptor.begin() + 8);
        descriptor[1] = static_cast<uint8_t>(e); // subenclosure identifier
        descriptor[2] = 1;                       // one element type each
        page.insert(page.end(), descriptor.begin(), descriptor.end());
    }
    for (const char* header : {"02 01 00 00", "03 02 01 00"}) {
        const Bytes bytes = HexBytes(header);
        page.insert(page.end(), bytes.begin(), bytes.end());
    }
    page[3] = static_cast<uint8_t>(page.size() - 4);
    const Decoded decoded = DecodeWithMaster(kSes, HexBytes("1C 01 01 01 00 00"), page);
    ExpectSound(decoded);
    EXPECT_THAT(ValuesOf(decoded.dataFields, "Element Type"),
                ElementsAre("02h (Power Supply)", "03h (Cooling)"));
    EXPECT_THAT(ValuesOf(decoded.dataFields, "Subenclosure Identifier"),
                ElementsAre("00h", "01h", "00h", "01h"));
}

TEST(EnclosureStatusPage, StatusAndControlElements) {
    const Decoded status =
        DecodeWithMaster(kSes, HexBytes(S::kSesEnclosureStatusCdb), HexBytes(S::kSesEnclosureStatus));
    ExpectSound(status);
    EXPECT_THAT(NameValues(status.dataFields),
                ::testing::IsSupersetOf({"Page Code=02h (Enclosure Status/Control)", "Invop=0b", "Crit=1b",
                                         "Page Length=005Ch (92)"}));
    const std::vector<std::string> codes = ValuesOf(status.dataFields, "Element Status Code");
    ASSERT_EQ(codes.size(), 22u); // (page length - 4) / 4
    EXPECT_EQ(codes[0], "00h (Unsupported)");
    EXPECT_EQ(codes[1], "01h (OK)");
    EXPECT_EQ(codes[2], "02h (Critical)");
    EXPECT_EQ(codes[21], "05h (Not installed)");
    EXPECT_THAT(Spans(status.dataFields, "Element Type-Specific Status Information").front(), "9-11");
    const CLSFieldWnd* first = FieldNamed(status.dataFields, "PrdFail");
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(first->m_nHighlight, Shade1);

    const Decoded control =
        DecodeWithMaster(kSes, HexBytes(S::kSesEnclosureControlCdb), HexBytes(S::kSesEnclosureControl));
    ExpectSound(control);
    EXPECT_EQ(FieldNamed(control.dataFields, "Invop"), nullptr);
    EXPECT_EQ(FieldNamed(control.dataFields, "Element Status Code"), nullptr);
    EXPECT_EQ(ValuesOf(control.dataFields, "Select").size(), 22u);
    EXPECT_EQ(ValuesOf(control.dataFields, "Select").back(), "1b");
    EXPECT_EQ(ValuesOf(control.dataFields, "Element Type-Specific Control Information").back(), "000200h");
}

// SES-2 defines bit 5 of the common status byte (DISABLED) and status code 8; a device that
// reports them is sound.
TEST(EnclosureStatusPage, CurrentSesFieldsAreNotReserved) {
    const Decoded decoded = DecodeWithMaster(kSes, HexBytes("1C 01 02 00 10 00"),
                                             HexBytes("02 00 00 0C 00 00 00 01 21 00 00 00 08 00 00 00"));
    ExpectSound(decoded);
    EXPECT_THAT(ValuesOf(decoded.dataFields, "Disabled"), ElementsAre("1b", "0b"));
    EXPECT_THAT(ValuesOf(decoded.dataFields, "Element Status Code"),
                ElementsAre("01h (OK)", "08h (No Access Allowed)"));
}

// The page length ends the page even when the data runs on (a device that pads its answer), and
// the data ends it when the allocation length cut the page short.
TEST(DiagnosticPageWalk, StopsAtThePageOrTheData) {
    struct Case {
        const char* what;
        const char* data;
        std::vector<std::string> elements; // spans of "Element Status Code"
    };
    const Case cases[] = {
        {"padding after the page", "02 00 00 08 00 00 00 01 01 00 00 00 01 00 00 00 01 00 00 00", {"8-8"}},
        {"page cut by the allocation length", "02 00 00 10 00 00 00 01 01 00 00 00 01 00", {"8-8", "12-12"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const Decoded decoded = DecodeWithMaster(kSes, HexBytes("1C 01 02 00 40 00"), HexBytes(c.data));
        EXPECT_EQ(Spans(decoded.dataFields, "Element Status Code"), c.elements);
        EXPECT_TRUE(FieldsInside(decoded.dataFields, decoded.dataLength));
        EXPECT_EQ(Findings(decoded.dataFields), "");
    }
}

TEST(TranslateAddressPage, LayoutByDirectionAndFormat) {
    struct Case {
        const char* what;
        Device device;
        const char* cdb;
        const char* data;
        std::vector<std::string> fields; // name=value lines expected among the data fields
        const char* addressField;
        std::vector<std::string> addressSpans;
        std::vector<std::string> dataSpans;
    };
    const Case cases[] = {
        {"output: short block to physical sector",
         kDisk,
         "1D 10 00 00 0E 00",
         "40 00 00 0A 00 05 00 12 34 56 00 00 00 00",
         {"Page Code=40h (Translate Address Output)", "Supplied Format=00h (Short block format)",
          "Translate Format=05h (Physical sector format)", "Short Block Address=00123456h"},
         "Short Block Address",
         {"6-9"},
         {}},
        {"input: two physical sector addresses",
         kDisk,
         "1C 01 40 00 20 00",
         "40 00 00 12 00 05 00 01 F4 03 00 00 00 2A 00 01 F4 03 00 00 00 2B",
         {"Page Code=40h (Translate Address Input)", "Translate Format=05h (Physical sector format)",
          "Cylinder Number=0001F4h (500)", "Head Number=03h (3)", "Sector Number=0000002Ah (42)"},
         "Sector Number",
         {"10-13", "18-21"},
         {}},
        {"input: vendor specific format stays as data",
         kDisk,
         "1C 01 40 00 20 00",
         "40 00 00 0A 00 06 11 22 33 44 55 66 77 88",
         {"Translate Format=06h (Vendor Specific)"},
         "Sector Number",
         {},
         {"6-9", "10-13"}},
        {"not a disk: a plain page",
         kOtherTape,
         "1C 01 40 00 20 00",
         "40 00 00 06 00 05 00 01 F4 03",
         {"Page Code=40h"},
         "Translate Format",
         {},
         {"4-7", "8-9"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const Decoded decoded = DecodeWithMaster(c.device, HexBytes(c.cdb), HexBytes(c.data));
        ExpectSound(decoded);
        EXPECT_THAT(NameValues(decoded.dataFields), ::testing::IsSupersetOf(c.fields));
        EXPECT_EQ(Spans(decoded.dataFields, c.addressField), c.addressSpans);
        EXPECT_EQ(Spans(decoded.dataFields, "Data"), c.dataSpans);
    }
}

TEST(VendorDiagnosticPage, TandbergResultPageOnlyOnTandbergDrives) {
    const Bytes page = HexBytes("98 00 00 0C 07 01 58 00 00 01 51 80 00 01 52 00");
    const Decoded tandberg = DecodeWithMaster(kTandberg, HexBytes("1C 01 98 00 20 00"), page);
    ExpectSound(tandberg);
    EXPECT_THAT(NameValues(tandberg.dataFields),
                ::testing::IsSupersetOf({"Page Code=98h (Tandberg Stand Alone Diagnostic Result Page)",
                                         "First Failing Activity ID (AID) Number=07h",
                                         "Result From the Last SAD=01h (Failure)", "Tape Format=58h",
                                         "Timestamp for Last Completed SAD=00015180h (86,400)"}));
    EXPECT_EQ(FieldNamed(tandberg.dataFields, "Data"), nullptr);

    const Decoded other = DecodeWithMaster(kOtherTape, HexBytes("1C 01 98 00 20 00"), page);
    ExpectSound(other);
    EXPECT_EQ(other.dataFields[0].m_strValue, "98h (Vendor Specific)");
    EXPECT_EQ(FieldNamed(other.dataFields, "Result From the Last SAD"), nullptr);
    EXPECT_EQ(Spans(other.dataFields, "Data"), (std::vector<std::string>{"4-7", "8-11", "12-15"}));
}

TEST(DiagnosticPageNames, ComeFromTheRegistryRows) {
    const CLSDatabase disk = [] {
        CLSDatabase context;
        context.m_nDeviceType = 0;
        return context;
    }();
    EXPECT_EQ(GetDiagnosticPageName(disk, 0x02, 0), "Enclosure Status/Control");
    EXPECT_EQ(GetDiagnosticPageName(disk, 0x41, 1), "Device Status");
    EXPECT_EQ(GetDiagnosticPageName(disk, 0x30, 0), "");
    EXPECT_EQ(GetDiagnosticPageName(disk, 0xC5, 1), "Vendor Specific");
}
