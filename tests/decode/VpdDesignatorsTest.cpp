// Designation descriptors and the pages made of them: device identification (83h), SCSI ports (88h)
// and protocol specific logical unit information (90h).
#include "VpdTestSupport.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

using namespace DatabaseEngine;
using namespace DiskLensTest;
using ::testing::ElementsAre;
using ::testing::HasSubstr;
using ::testing::IsEmpty;
using ::testing::StartsWith;

namespace {

constexpr const char* kUnknownCompany =
    "ERROR:  Firmware bug detected.  The value given for this IEEE OUI is not in our database and is likely\n"
    "due to a firmware bug.  Please refer to the IEEE OUI web site to validate this field.";
constexpr const char* kUnlistedEui64 =
    "WARNING:  This IEEE COMPANY_ID is not in our copy of the IEEE registry.  It may have been assigned\n"
    "since; if not, the EUI-64 is not unique worldwide.  Please refer to the IEEE OUI web site to validate\n"
    "this field.";
constexpr const char* kLocalEui64 =
    "WARNING:  This IEEE COMPANY_ID is locally administered (bit 1 of its first byte is set) and is no\n"
    "company ID the IEEE assigned: the EUI-64 is not unique worldwide.";
constexpr const char* kNaaZero =
    "ERROR:  Firmware bug detected.  A Name Address Authority (NAA) value of 0h is invalid.";
constexpr const char* kZeroRelativePort = "ERROR:  Firmware bug detected.  This value should not be zero.";

const Device kDisk{"SEAGATE", "ST4000NM0023", 0};

// Device identification of a SAS disk: logical unit NAA and T10 vendor ID designators, then the
// target port's NAA and relative port, then the target device's NAA and SCSI name string.
Bytes SasDiskDeviceIdentification() {
    return Join({HexBytes("00 83 00 64"), HexBytes("01 03 00 08 50 00 C5 00 12 34 56 78"),
                 HexBytes("02 01 00 18"), Text("SEAGATE ST4000NM0023    "),
                 HexBytes("61 93 00 08 50 00 C5 00 12 34 56 79"), HexBytes("61 94 00 04 00 00 00 01"),
                 HexBytes("61 A3 00 08 50 00 C5 00 12 34 56 7B"), HexBytes("63 A8 00 18"),
                 Text("naa.5000C5001234567B"), HexBytes("00 00 00 00")});
}

// What libata returns for a SATA disk: the serial number as a vendor specific designator, a T10
// vendor ID designator "ATA" + model + serial, and the disk's world wide name.
Bytes LibataDeviceIdentification() {
    return Join({HexBytes("00 83 00 6C"), HexBytes("02 00 00 14"), Text("     WD-WCC4N1234567"),
                 HexBytes("02 01 00 44"), Text("ATA     "), Text("WDC WD40EFRX-68N32N0                    "),
                 Text("     WD-WCC4N1234567"), HexBytes("01 03 00 08 50 01 4E E0 05 9C 3A 1B")});
}

// One designator decoded on its own, its identifier bytes at data byte 0.
struct DesignatorDecode {
    Context context;
    CLSFieldWndArray fields;
    DesignatorDecode(int32_t type, Bytes bytes, int32_t length = -1)
        : context(HexBytes("12 01 83 00 FF 00"), std::move(bytes)) {
        DecodeDesignator(fields, context, 0, length < 0 ? context.m_nDataLength : length, type, Shade2);
    }
    const CLSFieldWnd* Named(const std::string& name) const { return FieldNamed(fields, name); }
};

// The two-port SCSI ports page of a dual-ported SAS disk.
Bytes SasDiskScsiPorts() {
    return Join({HexBytes("00 88 00 30"),
                 HexBytes("00 00 00 01 00 00 00 00 00 00 00 0C 61 93 00 08 50 00 C5 00 12 34 56 79"),
                 HexBytes("00 00 00 02 00 00 00 00 00 00 00 0C 61 93 00 08 50 00 C5 00 12 34 56 7A")});
}

} // namespace

TEST(DeviceIdentificationPage, SasDisk) {
    const VpdDecode page(0x83, SasDiskDeviceIdentification(), kDisk);
    EXPECT_THAT(page.Findings(), IsEmpty());

    // Logical unit NAA: the protocol identifier means nothing without PIV, so it is bare hex.
    EXPECT_EQ(page.ValueOf("Protocol Identifier", 0), "00h");
    EXPECT_EQ(page.ValueOf("Code Set", 0), "01h (Binary Values)");
    EXPECT_EQ(page.ValueOf("Designator Type", 0), "03h (NAA)");
    EXPECT_EQ(page.ValueOf("NAA", 0), "05h (IEEE Registered)");
    EXPECT_THAT(page.ValueOf("IEEE COMPANY_ID", 0), StartsWith("000C50h (Seagate"));
    EXPECT_EQ(page.ValueOf("Vendor Specific Identifier", 0), "012345678h");

    EXPECT_EQ(page.ValueOf("Vendor ID"), "SEAGATE");
    EXPECT_EQ(page.ValueOf("Vendor Specific Identifier", 1), "ST4000NM0023");

    // Target port designators carry PIV and association 1: the protocol is named.
    EXPECT_EQ(page.ValueOf("Protocol Identifier", 2), "06h (SAS Serial SCSI Protocol)");
    EXPECT_EQ(page.ValueOf("Association", 2),
              "01h (The IDENTIFIER field is associated with the target port that received the request)");
    EXPECT_EQ(page.ValueOf("Relative Target Port Identifier"), "0001h");
    EXPECT_EQ(page.ValueOf("Protocol Identifier", 4), "06h (SAS Serial SCSI Protocol)");

    EXPECT_EQ(page.ValueOf("Code Set", 5), "03h (UTF-8 codes)");
    EXPECT_EQ(page.ValueOf("SCSI Name String"), "naa.5000C5001234567B");

    // Descriptors alternate shades, header and designator alike.
    const int32_t shades[] = {Shade1, Shade2, Shade1, Shade2, Shade1, Shade2};
    for (int i = 0; i < 6; ++i)
        EXPECT_EQ(page.Named("Designator Length", i)->m_nHighlight, shades[i]) << i;
    EXPECT_EQ(page.Named("Relative Target Port Identifier")->m_nHighlight, Shade2);
}

TEST(DeviceIdentificationPage, LibataSataDisk) {
    const VpdDecode page(0x83, LibataDeviceIdentification(), {"ATA", "WDC WD40EFRX-68N", 0});
    EXPECT_THAT(page.Findings(), IsEmpty());
    EXPECT_EQ(page.ValueOf("Designator Type", 0), "00h (Vendor Specific)");
    EXPECT_EQ(page.Named("Identifier")->m_nStartByte, 8);
    EXPECT_EQ(page.Named("Identifier")->m_nEndByte, 27);
    EXPECT_EQ(page.ValueOf("Vendor ID"), "ATA");
    // Model and serial number as they stand in IDENTIFY DEVICE, padded with spaces.
    EXPECT_EQ(page.ValueOf("Vendor Specific Identifier", 0),
              "WDC WD40EFRX-68N32N0" + std::string(25, ' ') + "WD-WCC4N1234567");
    EXPECT_THAT(page.ValueOf("IEEE COMPANY_ID"), StartsWith("0014EEh (Western Digital"));
}

TEST(DeviceIdentificationPage, ProtocolIdentifierNamedOnlyForPortsAndTargetsWithPiv) {
    struct Case {
        const char* header;
        const char* value;
    };
    const Case cases[] = {
        {"61 94 00 04", "06h (SAS Serial SCSI Protocol)"}, // PIV, target port
        {"51 A4 00 04", "05h (Internet SCSI (iSCSI))"},    // PIV, target device
        {"61 14 00 04", "06h"},                            // no PIV
        {"61 84 00 04", "06h"},                            // PIV, but the logical unit
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.header);
        const VpdDecode page(0x83,
                             Join({HexBytes("00 83 00 08"), HexBytes(c.header), HexBytes("00 00 00 02")}));
        EXPECT_EQ(page.ValueOf("Protocol Identifier"), c.value);
    }
}

TEST(Designators, CompanyIdentifierIsLookedUp) {
    struct Case {
        const char* name;
        int32_t type;
        const char* bytes;
        const char* companyPrefix;     // nullptr: a finding
        const char* warning = nullptr; // the finding's text when it is a warning, else the error
    };
    const Case cases[] = {
        {"NAA 5", DesignatorNaa, "50 00 C5 00 12 34 56 78", "000C50h (Seagate"},
        {"NAA 5 with 000000h, which IEEE assigned", DesignatorNaa, "50 00 00 00 12 34 56 78",
         "000000h (XEROX"},
        {"NAA 5 with an OUI nobody holds", DesignatorNaa, "5A BC DE F0 12 34 56 78", nullptr},
        {"NAA 2", DesignatorNaa, "2A BC 00 0C 50 12 34 56", "000C50h (Seagate"},
        {"NAA 6", DesignatorNaa, "60 00 C5 00 12 34 56 78 00 00 00 00 00 00 00 01", "000C50h (Seagate"},
        {"EUI-64", DesignatorEui64, "00 0C 50 11 22 33 44 55", "000C50h (Seagate"},
        // An EUI-64's company ID outside the registry copy is a warning, never a firmware bug.
        {"EUI-64 with 000000h", DesignatorEui64, "00 00 00 11 22 33 44 55", nullptr, kUnlistedEui64},
        {"EUI-64 with an OUI nobody holds", DesignatorEui64, "F4 FF FE 11 22 33 44 55", nullptr,
         kUnlistedEui64},
        {"EUI-64 in the CID quadrant", DesignatorEui64, "1A 2B 3C 11 22 33 44 55", nullptr, kUnlistedEui64},
        // QEMU's default: 52h has the locally administered bit set.
        {"EUI-64, locally administered", DesignatorEui64, "52 54 00 00 00 00 00 01", nullptr, kLocalEui64},
        {"EUI-64 with directory", DesignatorEui64, "00 0C 50 11 22 33 44 55 00 00 00 07", "000C50h (Seagate"},
        {"EUI-64 extended", DesignatorEui64, "45 58 54 45 4E 53 4E 31 00 0C 50 11 22 33 44 55",
         "000C50h (Seagate"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const DesignatorDecode designator(c.type, HexBytes(c.bytes));
        const CLSFieldWnd* company = designator.Named("IEEE COMPANY_ID");
        ASSERT_NE(company, nullptr);
        if (c.companyPrefix != nullptr) {
            EXPECT_THAT(company->m_strValue, StartsWith(c.companyPrefix));
            EXPECT_EQ(company->m_strMessage, "");
            EXPECT_EQ(company->m_nHighlight, Shade2);
        } else if (c.warning != nullptr) {
            EXPECT_EQ(company->m_strMessage, c.warning);
            EXPECT_EQ(company->m_nHighlight, Warning);
        } else {
            EXPECT_EQ(company->m_strMessage, kUnknownCompany);
            EXPECT_EQ(company->m_nHighlight, Error);
        }
    }
}

TEST(Designators, LayoutByTypeAndLength) {
    const DesignatorDecode naa2(DesignatorNaa, HexBytes("2A BC 00 0C 50 12 34 56"));
    EXPECT_EQ(naa2.Named("Vendor Specific Identifier A")->m_strValue, "ABCh");
    EXPECT_EQ(naa2.Named("Vendor Specific Identifier B")->m_strValue, "123456h");

    const DesignatorDecode naa6(DesignatorNaa, HexBytes("60 00 C5 00 12 34 56 78 00 00 00 00 00 00 00 01"));
    EXPECT_EQ(naa6.Named("Vendor Specific Identifier Extension")->m_strValue, "0000000000000001h");

    const DesignatorDecode directory(DesignatorEui64, HexBytes("00 0C 50 11 22 33 44 55 00 00 00 07"));
    EXPECT_EQ(directory.Named("Directory ID")->m_strValue, "00000007h");

    const DesignatorDecode extended(DesignatorEui64,
                                    HexBytes("45 58 54 45 4E 53 4E 31 00 0C 50 11 22 33 44 55"));
    EXPECT_EQ(extended.Named("Identifier Extension")->m_strValue, "EXTENSN1");
    EXPECT_EQ(extended.Named("IEEE COMPANY_ID")->m_nStartByte, 8);

    // EUI-64 designators are 8, 12 or 16 bytes; any other length has no layout.
    EXPECT_EQ(DesignatorDecode(DesignatorEui64, HexBytes("00 0C 50 11 22 33 44 55 66 77")).fields.GetCount(),
              0);

    const DesignatorDecode md5(DesignatorMd5LogicalUnit, Bytes(16, 0xAB));
    EXPECT_EQ(md5.Named("Identifier")->m_nEndByte, 15);
    const DesignatorDecode group(DesignatorTargetPortGroup, HexBytes("00 00 00 02"));
    EXPECT_EQ(group.Named("Identifier")->m_strValue, "00000002h");
}

TEST(Designators, NaaZeroIsInvalidOtherNaaValuesAreShownWhole) {
    const DesignatorDecode zero(DesignatorNaa, HexBytes("00 11 22 33 44 55 66 77"));
    EXPECT_EQ(zero.Named("NAA")->m_strValue, "00h (Name Not Present)");
    EXPECT_EQ(zero.Named("NAA")->m_strMessage, kNaaZero);

    const DesignatorDecode local(DesignatorNaa, HexBytes("31 22 33 44 55 66 77 88"));
    EXPECT_EQ(local.Named("NAA")->m_strValue, "03h (Locally Assigned)");
    EXPECT_EQ(local.Named("NAA")->m_strMessage, "");
    EXPECT_EQ(local.Named("NAA Specific")->m_strValue, "122334455667788h");
    EXPECT_EQ(local.Named("NAA Specific")->m_nEndByte, 7);
}

// Designator lengths that run past the data or the designator: nothing is read past the data (the
// asan preset checks that), and no field reaches into the next descriptor.
TEST(Designators, LengthsPastTheDataOrTheDesignator) {
    // A SCSI name string of 64 bytes of which nine arrived.
    const DesignatorDecode name(DesignatorScsiNameString, Text("iqn.2004-"), 0x40);
    EXPECT_EQ(name.Named("SCSI Name String")->m_strValue, "iqn.2004-");

    // Value texts are UTF-8: a well-formed name stays as it is, bytes that are not UTF-8 become the
    // Latin-1 characters of their codes.
    EXPECT_EQ(DesignatorDecode(DesignatorScsiNameString, Text("iqn.caf\xC3\xA9"))
                  .Named("SCSI Name String")
                  ->m_strValue,
              "iqn.caf\xC3\xA9");
    EXPECT_EQ(DesignatorDecode(DesignatorScsiNameString, Text("iqn.\xE9t\xE9"))
                  .Named("SCSI Name String")
                  ->m_strValue,
              "iqn.\xC3\xA9t\xC3\xA9");
    EXPECT_EQ(DesignatorDecode(DesignatorScsiNameString, Text("x\xED\xA0\x80"))
                  .Named("SCSI Name String")
                  ->m_strValue,
              "x\xC3\xAD\xC2\xA0\xC2\x80"); // a UTF-16 surrogate is not UTF-8

    // Locally assigned NAA of 16 bytes, five arrived: the NAA specific bytes stop at the data.
    const DesignatorDecode local(DesignatorNaa, HexBytes("31 22 33 44 55"), 16);
    EXPECT_EQ(local.Named("NAA Specific")->m_nEndByte, 4);
    EXPECT_EQ(local.Named("NAA Specific")->m_strValue, "122334455h");

    // An NAA 6 designator given the length of an NAA 5: the extension would be the next descriptor.
    const DesignatorDecode shortNaa6(DesignatorNaa,
                                     HexBytes("60 00 C5 00 12 34 56 78 01 03 00 08 50 00 C5 00"), 8);
    EXPECT_EQ(shortNaa6.Named("Vendor Specific Identifier Extension"), nullptr);
    EXPECT_NE(shortNaa6.Named("Vendor Specific Identifier"), nullptr);

    // A designator without identifier bytes has no fields.
    EXPECT_EQ(DesignatorDecode(DesignatorT10VendorId, Text("SEAGATE "), 0).fields.GetCount(), 0);

    // Through the page: a T10 vendor ID designator of 48 bytes in a page cut after ten of them.
    const VpdDecode page(0x83, Join({HexBytes("00 83 00 34 02 01 00 30"), Text("SEAGATE ST")}));
    EXPECT_EQ(page.ValueOf("Vendor ID"), "SEAGATE");
    EXPECT_EQ(page.ValueOf("Vendor Specific Identifier"), "ST");
    EXPECT_EQ(page.Named("Vendor Specific Identifier")->m_nEndByte, 17);
    EXPECT_EQ(page.Named("Designator Length", 1), nullptr);

    // A descriptor header cut short is left out.
    const VpdDecode cutHeader(0x83, HexBytes("00 83 00 10 01 03"));
    EXPECT_EQ(cutHeader.Named("Code Set"), nullptr);

    // A zero-length designator is followed directly by the next descriptor.
    const VpdDecode empty(0x83, HexBytes("00 83 00 0C 01 03 00 00 61 94 00 04 00 00 00 01"));
    EXPECT_EQ(empty.ValueOf("Relative Target Port Identifier"), "0001h");
    EXPECT_THAT(empty.Findings(), IsEmpty());
}

TEST(ScsiPortsPage, DualPortedSasDisk) {
    const VpdDecode page(0x88, SasDiskScsiPorts(), kDisk);
    EXPECT_THAT(page.Findings(), IsEmpty());
    EXPECT_EQ(page.ValueOf("Relative Port Identifier", 0), "0001h");
    EXPECT_EQ(page.ValueOf("Relative Port Identifier", 1), "0002h");
    EXPECT_EQ(page.ValueOf("Target Port Descriptors Length", 0), "000Ch");
    EXPECT_EQ(page.ValueOf("Protocol Identifier", 1), "06h (SAS Serial SCSI Protocol)");
    EXPECT_EQ(page.ValueOf("Identifier", 1), "5000C5001234567Ah");
    EXPECT_EQ(page.Named("Identifier", 1)->m_nEndByte, 51);
    EXPECT_EQ(page.Named("Relative Port Identifier", 0)->m_nHighlight, Shade1);
    EXPECT_EQ(page.Named("Relative Port Identifier", 1)->m_nHighlight, Shade2);
}

TEST(ScsiPortsPage, InitiatorTransportIdAndBrokenPorts) {
    // A port that reports the initiator's SAS TransportID (24 bytes).
    const VpdDecode withTransportId(
        0x88, Join({HexBytes("00 88 00 30 00 00 00 01 00 00 00 18"),
                    HexBytes("06 00 00 00 50 06 05 B0 00 11 22 33 00 00 00 00 00 00 00 00 00 00 00 00"),
                    HexBytes("00 00 00 0C 61 93 00 08 50 00 C5 00 12 34 56 79")}));
    EXPECT_THAT(withTransportId.Findings(), IsEmpty());
    EXPECT_EQ(withTransportId.Named("Initiator Port TransportID")->m_nStartByte, 12);
    EXPECT_EQ(withTransportId.Named("Initiator Port TransportID")->m_nEndByte, 35);
    EXPECT_EQ(withTransportId.ValueOf("Identifier"), "5000C50012345679h");

    // Ports are numbered from 1.
    Bytes zero = SasDiskScsiPorts();
    zero[7] = 0x00;
    const VpdDecode zeroPort(0x88, zero, kDisk);
    EXPECT_THAT(zeroPort.Findings(),
                ElementsAre(std::string("Relative Port Identifier@6: ") + kZeroRelativePort));

    // Target port descriptors announced as 40h bytes, one descriptor arrived: the walk stops at the data.
    Bytes cut = SasDiskScsiPorts();
    cut[3] = 0x50;
    cut[15] = 0x40;
    cut.resize(28);
    const VpdDecode cutPorts(0x88, cut, kDisk);
    for (const auto& field : cutPorts.fields)
        EXPECT_LT(field.m_nEndByte, 28) << field.m_strName;
    EXPECT_EQ(cutPorts.ValueOf("Identifier"), "5000C50012345679h");
}

TEST(ProtocolSpecificLogicalUnitPage, SasAndOtherProtocols) {
    const VpdDecode sas(0x90,
                        HexBytes("00 90 00 18 00 01 06 00 00 00 00 04 00 00 00 00"
                                 "00 02 06 00 00 00 00 04 01 00 00 00"),
                        kDisk);
    EXPECT_THAT(sas.Findings(), IsEmpty());
    EXPECT_EQ(sas.ValueOf("Protocol Identifier", 0), "06h (SAS Serial SCSI Protocol)");
    EXPECT_EQ(sas.ValueOf("TLR Control Supported", 0), "0b");
    EXPECT_EQ(sas.ValueOf("TLR Control Supported", 1), "1b");
    EXPECT_EQ(sas.Named("TLR Control Supported", 1)->m_nHighlight, Shade2);

    const VpdDecode fibre(0x90, HexBytes("00 90 00 10 00 01 00 00 00 00 00 08 11 22 33 44 55 66 77 88"),
                          kDisk);
    EXPECT_EQ(fibre.ValueOf("Protocol Identifier"), "00h (Fibre Channel)");
    EXPECT_EQ(fibre.ValueOf("Per logical unit SCSI transport protocol specific", 0), "11223344h");
    EXPECT_EQ(fibre.ValueOf("Per logical unit SCSI transport protocol specific", 1), "55667788h");

    const VpdDecode zero(0x90, HexBytes("00 90 00 0C 00 00 06 00 00 00 00 04 00 00 00 00"), kDisk);
    EXPECT_THAT(zero.Findings(),
                ElementsAre(std::string("Relative Port Identifier@4: ") + kZeroRelativePort));
}

TEST(VpdThroughTheDecoders, SasDeviceIdentificationThroughTheDispatcher) {
    const Decoded decoded = DecodeWithMaster({"SEAGATE", "ST4000NM0023", 0, BusSas},
                                             HexBytes("12 01 83 00 FF 00"), SasDiskDeviceIdentification());
    EXPECT_EQ(decoded.name, "Inquiry - Device Identification");
    EXPECT_EQ(decoded.dataLength, 0x68);
    EXPECT_EQ(Findings(decoded.dataFields), "");
    const CLSFieldWnd* name = FieldNamed(decoded.dataFields, "SCSI Name String");
    ASSERT_NE(name, nullptr);
    EXPECT_EQ(name->m_strValue, "naa.5000C5001234567B");
}
