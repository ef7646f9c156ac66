// Fixed-layout pages of SPC and SAT: implemented operating definitions (81h), software interface
// identification (84h), management network addresses (85h), extended INQUIRY data (86h), mode
// page policy (87h), ATA information (89h), power condition (8Ah), device constituents (8Bh), CFA
// profile information (8Ch), power consumption (8Dh), third-party copy (8Fh) and SCSI feature sets
// (92h).
#include "common/CdbOnlyTables.h"
#include "common/InquiryData.h"
#include "common/VpdPages.h"
#include "disklens/FieldOps.h"

#include <algorithm>

namespace DatabaseEngine {

namespace {

constexpr FieldTableEntry kImplementedOperatingDefinitions[] = {
    {4, 7, 4, 7, "Reserved", Binary, nullptr},
    {4, 6, 4, 0, "Current operating definition", Enumerated, kOperatingDefinitionNames},
    {5, 7, 5, 7, "SavImp", Binary, nullptr},
    {5, 6, 5, 0, "Default operating definition", Enumerated, kOperatingDefinitionNames},
    kFieldTableEnd,
};

constexpr FieldTableEntry kSupportedOperatingDefinition[] = {
    {0, 7, 0, 7, "SavImp", Binary, nullptr},
    {0, 6, 0, 0, "Supported operating definition list", Enumerated, kOperatingDefinitionNames},
    kFieldTableEnd,
};

constexpr ValueName kServiceTypeNames[] = {
    {0, "Unspecified"}, {1, "Storage Configuration Service"},
    {2, "Diagnostics"}, {3, "Status"},
    {4, "Logging"},     {5, "Code Download"},
    kValueNameEnd,
};

constexpr FieldTableEntry kNetworkServiceDescriptor[] = {
    {0, 7, 0, 7, "Reserved", Binary, nullptr},
    {0, 6, 0, 5, "Association", Enumerated, kAssociationNames},
    {0, 4, 0, 0, "Service Type", Enumerated, kServiceTypeNames},
    {1, 7, 1, 0, "Reserved", Hex, nullptr},
    {2, 7, 3, 0, "Network Address Length", HexDecimal, nullptr},
    kFieldTableEnd,
};

// SPC-6 extended INQUIRY data. CRD_SUP and CBCS are obsolete in SPC-5 but keep their bits.
constexpr FieldTableEntry kExtendedInquiryData[] = {
    {4, 7, 4, 6, "Activate Microcode", Binary, nullptr},
    {4, 5, 4, 3, "SPT", Binary, nullptr},
    {4, 2, 4, 2, "GRD_CHK", Binary, nullptr},
    {4, 1, 4, 1, "APP_CHK", Binary, nullptr},
    {4, 0, 4, 0, "REF_CHK", Binary, nullptr},
    {5, 7, 5, 6, "Reserved", Hex, nullptr},
    {5, 5, 5, 5, "UASK_SUP", Binary, nullptr},
    {5, 4, 5, 4, "GROUP_SUP", Binary, nullptr},
    {5, 3, 5, 3, "PRIOR_SUP", Binary, nullptr},
    {5, 2, 5, 2, "HEADSUP", Binary, nullptr},
    {5, 1, 5, 1, "ORDSUP", Binary, nullptr},
    {5, 0, 5, 0, "SIMPSUP", Binary, nullptr},
    {6, 7, 6, 4, "Reserved", Hex, nullptr},
    {6, 3, 6, 3, "WU_SUP", Binary, nullptr},
    {6, 2, 6, 2, "CRD_SUP", Binary, nullptr},
    {6, 1, 6, 1, "NV_SUP", Binary, nullptr},
    {6, 0, 6, 0, "V_SUP", Binary, nullptr},
    {7, 7, 7, 6, "Reserved", Hex, nullptr},
    {7, 5, 7, 5, "NO_PI_CHK", Binary, nullptr},
    {7, 4, 7, 4, "P_I_I_SUP", Binary, nullptr},
    {7, 3, 7, 1, "Reserved", Hex, nullptr},
    {7, 0, 7, 0, "LUICLR", Binary, nullptr},
    {8, 7, 8, 5, "LU_COLL_TYPE", Hex, nullptr},
    {8, 4, 8, 4, "R_SUP", Binary, nullptr},
    {8, 3, 8, 3, "RTD_SUP", Binary, nullptr},
    {8, 2, 8, 2, "Reserved", Binary, nullptr},
    {8, 1, 8, 1, "HSSRELEF", Binary, nullptr},
    {8, 0, 8, 0, "CBCS", Binary, nullptr},
    {9, 7, 9, 4, "Reserved", Hex, nullptr},
    {9, 3, 9, 0, "Multi I_T Nexus Microcode Download", Hex, nullptr},
    {10, 7, 11, 0, "Extended Self-Test Completion Minutes", HexDecimal, nullptr},
    {12, 7, 12, 7, "POA_SUP", Binary, nullptr},
    {12, 6, 12, 6, "HRA_SUP", Binary, nullptr},
    {12, 5, 12, 5, "VSA_SUP", Binary, nullptr},
    {12, 4, 12, 4, "DMS_VALID", Binary, nullptr},
    {12, 3, 12, 0, "Reserved", Hex, nullptr},
    {13, 7, 13, 0, "Maximum Supported Sense Data Length", HexDecimal, nullptr},
    {14, 7, 14, 7, "IBS", Binary, nullptr},
    {14, 6, 14, 6, "IAS", Binary, nullptr},
    {14, 5, 14, 3, "Reserved", Hex, nullptr},
    {14, 2, 14, 2, "SAC", Binary, nullptr},
    {14, 1, 14, 1, "NRD1", Binary, nullptr},
    {14, 0, 14, 0, "NRD0", Binary, nullptr},
    {15, 7, 16, 0, "Maximum Inquiry Change Logs", HexDecimal, nullptr},
    {17, 7, 18, 0, "Maximum Mode Page Change Logs", HexDecimal, nullptr},
    {19, 7, 19, 7, "DM_MD_4", Binary, nullptr},
    {19, 6, 19, 6, "DM_MD_5", Binary, nullptr},
    {19, 5, 19, 5, "DM_MD_6", Binary, nullptr},
    {19, 4, 19, 4, "DM_MD_7", Binary, nullptr},
    {19, 3, 19, 3, "DM_MD_D", Binary, nullptr},
    {19, 2, 19, 2, "DM_MD_E", Binary, nullptr},
    {19, 1, 19, 1, "DM_MD_F", Binary, nullptr},
    {19, 0, 19, 0, "Reserved", Binary, nullptr},
    kFieldTableEnd,
};

// Bytes after the last defined field, up to the page's fixed 64 bytes.
constexpr int32_t kExtendedInquiryReservedFrom = 20;

constexpr ValueName kModePagePolicyNames[] = {
    {0, "Shared"}, {1, "Per target port"}, {2, "Per initiator port"}, {3, "Per I_T nexus"}, kValueNameEnd,
};

constexpr FieldTableEntry kModePagePolicyDescriptor[] = {
    {0, 7, 0, 6, "Reserved", Hex, nullptr},
    {0, 5, 0, 0, "Policy Page Code", Hex, nullptr},
    {1, 7, 1, 0, "Policy Subpage Code", Hex, nullptr},
    {2, 7, 2, 7, "MLUS", Binary, nullptr},
    {2, 6, 2, 2, "Reserved", Hex, nullptr},
    {2, 1, 2, 0, "Mode Page Policy", Enumerated, kModePagePolicyNames},
    {3, 7, 3, 0, "Reserved", Hex, nullptr},
    kFieldTableEnd,
};

constexpr ValueName kAtaCommandCodeNames[] = {
    {0xEC, "Identify Device"},
    {0xA1, "Identify Packet Device"},
    {0x00, "Other Device Types"},
    kValueNameEnd,
};

constexpr FieldTableEntry kAtaInformation[] = {
    {4, 7, 7, 0, "Reserved", Hex, nullptr},
    {8, 7, 15, 0, "SAT Vendor Identification", Ascii, nullptr},
    {16, 7, 31, 0, "SAT Product Identification", Ascii, nullptr},
    {32, 7, 35, 0, "SAT Product Revision Level", Ascii, nullptr},
    {56, 7, 56, 0, "Command Code", Enumerated, kAtaCommandCodeNames},
    {57, 7, 59, 0, "Reserved", Hex, nullptr},
    kFieldTableEnd,
};

constexpr ValueName kTransportIdentifierNames[] = {
    {0x00, "PATA"},
    {0x34, "SATA"},
    kValueNameEnd,
};

// The ATA device signature: for SATA the Register Device to Host FIS that the device sent.
constexpr FieldTableEntry kAtaDeviceSignature[] = {
    {0, 7, 0, 0, "Transport Identifier", Enumerated, kTransportIdentifierNames},
    {1, 7, 1, 7, "Reserved", Binary, nullptr},
    {1, 6, 1, 6, "Interrupt/Reserved", Binary, nullptr},
    {1, 5, 1, 4, "Reserved", Hex, nullptr},
    {1, 3, 1, 0, "PM Port/Reserved", Hex, nullptr},
    {2, 7, 2, 0, "Status", Hex, nullptr},
    {3, 7, 3, 0, "Error", Hex, nullptr},
    {4, 7, 4, 0, "LBA Low", Hex, nullptr},
    {5, 7, 5, 0, "LBA Mid", Hex, nullptr},
    {6, 7, 6, 0, "LBA High", Hex, nullptr},
    {7, 7, 7, 0, "Device", Hex, nullptr},
    {8, 7, 8, 0, "LBA Low Exp", Hex, nullptr},
    {9, 7, 9, 0, "LBA Mid Exp", Hex, nullptr},
    {10, 7, 10, 0, "LBA High Exp", Hex, nullptr},
    {11, 7, 11, 0, "Reserved", Hex, nullptr},
    {12, 7, 12, 0, "Sector Count", Hex, nullptr},
    {13, 7, 13, 0, "Sector Count Exp", Hex, nullptr},
    {14, 7, 19, 0, "Reserved", Hex, nullptr},
    kFieldTableEnd,
};

constexpr int32_t kAtaSignatureOffset = 36;
constexpr int32_t kIdentifyDataOffset = 60;
constexpr int32_t kIdentifyDataLength = 512;
constexpr uint32_t kAtaInformationPageLength = 0x238; // SAT: signature and IDENTIFY data, always

constexpr const char* kAtaInformationLengthError =
    "ERROR:  Firmware bug detected.  The SAT specifications defines the Page Length as being 238h bytes\n"
    "in length.";

constexpr FieldTableEntry kPowerCondition[] = {
    {4, 7, 4, 2, "Reserved", Hex, nullptr},
    {4, 1, 4, 1, "Standby_Y", Binary, nullptr},
    {4, 0, 4, 0, "Standby_Z", Binary, nullptr},
    {5, 7, 5, 3, "Reserved", Hex, nullptr},
    {5, 2, 5, 2, "Idle_C", Binary, nullptr},
    {5, 1, 5, 1, "Idle_B", Binary, nullptr},
    {5, 0, 5, 0, "Idle_A", Binary, nullptr},
    {6, 7, 7, 0, "Stopped Condition Recovery Time", HexDecimal, nullptr},
    {8, 7, 9, 0, "Standby_Z Condition Recovery Time", HexDecimal, nullptr},
    {10, 7, 11, 0, "Standby_Y Condition Recovery Time", HexDecimal, nullptr},
    {12, 7, 13, 0, "Idle_A Condition Recovery Time", HexDecimal, nullptr},
    {14, 7, 15, 0, "Idle_B Condition Recovery Time", HexDecimal, nullptr},
    {16, 7, 17, 0, "Idle_C Condition Recovery Time", HexDecimal, nullptr},
    kFieldTableEnd,
};

constexpr FieldTableEntry kSoftwareInterfaceIdentifier[] = {
    {0, 7, 5, 0, "Software Interface Identifier", Hex, nullptr},
    kFieldTableEnd,
};
constexpr int32_t kSoftwareInterfaceIdentifierSize = 6;

// Device constituents (8Bh): one descriptor per constituent, with its own standard INQUIRY
// identification and a list of constituent specific descriptors.
constexpr FieldTableEntry kConstituentDescriptor[] = {
    {0, 7, 1, 0, "Constituent Type", Hex, nullptr},
    {2, 7, 2, 0, "Constituent Device Type", Enumerated, kPeripheralDeviceTypeNames},
    {3, 7, 3, 0, "Reserved", Hex, nullptr},
    {4, 7, 11, 0, "T10 Vendor Identification", Ascii, nullptr},
    {12, 7, 27, 0, "Product Identification", Ascii, nullptr},
    {28, 7, 31, 0, "Product Revision Level", Ascii, nullptr},
    {32, 7, 33, 0, "Reserved", Hex, nullptr},
    {34, 7, 35, 0, "Constituent Descriptor Length", HexDecimal, nullptr},
    kFieldTableEnd,
};
constexpr int32_t kConstituentHeaderSize = 36;

constexpr FieldTableEntry kCfaProfileDescriptor[] = {
    {0, 7, 0, 0, "CFA Profile Supported", Hex, nullptr},
    {1, 7, 1, 0, "Reserved", Hex, nullptr},
    {2, 7, 3, 0, "Sequential Write Data Size", HexDecimal, nullptr},
    kFieldTableEnd,
};

constexpr ValueName kPowerConsumptionUnitNames[] = {
    {0, "Gigawatts"},  {1, "Megawatts"},  {2, "Kilowatts"}, {3, "Watts"},
    {4, "Milliwatts"}, {5, "Microwatts"}, kValueNameEnd,
};

constexpr FieldTableEntry kPowerConsumptionDescriptor[] = {
    {0, 7, 0, 0, "Power Consumption Identifier", Hex, nullptr},
    {1, 7, 1, 3, "Reserved", Hex, nullptr},
    {1, 2, 1, 0, "Power Consumption Units", Enumerated, kPowerConsumptionUnitNames},
    {2, 7, 3, 0, "Power Consumption Value", HexDecimal, nullptr},
    kFieldTableEnd,
};

constexpr ValueName kThirdPartyCopyDescriptorTypeNames[] = {
    {0x0000, "Block Device ROD Token Limits"},
    {0x0001, "Supported Commands"},
    {0x0004, "Parameter Data"},
    {0x0008, "Supported Descriptors"},
    {0x000C, "Supported CSCD Descriptor IDs"},
    {0x0106, "ROD Token Features"},
    {0x0108, "Supported ROD Types"},
    {0x8001, "General Copy Operations"},
    {0x9101, "Stream Copy Operations"},
    {0xC001, "Held Data"},
    kValueNameEnd,
};

constexpr FieldTableEntry kThirdPartyCopyDescriptor[] = {
    {0, 7, 1, 0, "Third-party Copy Descriptor Type", Enumerated, kThirdPartyCopyDescriptorTypeNames},
    {2, 7, 3, 0, "Third-party Copy Descriptor Length", HexDecimal, nullptr},
    kFieldTableEnd,
};

constexpr FieldTableEntry kSupportedFeatureSet[] = {
    {0, 7, 1, 0, "SCSI Feature Set Code", Hex, nullptr},
    kFieldTableEnd,
};

} // namespace

void DecodeSoftwareInterfaceIdentificationPage(CLSFieldWndArray& fields, const CLSDatabase& context) {
    const int32_t last = std::min<int32_t>(context.m_nDataLength - 1, context.ByteAt(1, 3) + 3);
    AddFixedDescriptors(fields, context, kSoftwareInterfaceIdentifier, kSoftwareInterfaceIdentifierSize, 4,
                        last);
}

void DecodeDeviceConstituentsPage(CLSFieldWndArray& fields, const CLSDatabase& context) {
    const int32_t last = VpdLastPageByte(context);
    int32_t highlight = Shade1;
    for (int32_t p = 4; p + kConstituentHeaderSize - 1 <= last;) {
        DecodeFieldTable(context, fields, kConstituentDescriptor, 1, p, highlight);
        const auto length = static_cast<int32_t>(context.ReadAt(1, p + 34, 2));
        const int32_t first = p + kConstituentHeaderSize;
        AddByteRange(fields, context, "Constituent Specific Descriptors", Hex, first,
                     std::min(first + length - 1, last), highlight);
        p = first + length;
        highlight = NextShade(highlight);
    }
}

void DecodeCfaProfileInformationPage(CLSFieldWndArray& fields, const CLSDatabase& context) {
    AddFixedDescriptors(fields, context, kCfaProfileDescriptor, 4, 4, VpdLastPageByte(context));
}

void DecodePowerConsumptionPage(CLSFieldWndArray& fields, const CLSDatabase& context) {
    AddFixedDescriptors(fields, context, kPowerConsumptionDescriptor, 4, 4, VpdLastPageByte(context));
}

void DecodeThirdPartyCopyPage(CLSFieldWndArray& fields, const CLSDatabase& context) {
    const int32_t last = VpdLastPageByte(context);
    int32_t highlight = Shade1;
    for (int32_t p = 4; p + 3 <= last;) {
        DecodeFieldTable(context, fields, kThirdPartyCopyDescriptor, 1, p, highlight);
        const auto length = static_cast<int32_t>(context.ReadAt(1, p + 2, 2));
        AddByteRange(fields, context, "Third-party Copy Descriptor Parameters", Hex, p + 4,
                     std::min(p + 3 + length, last), highlight);
        p += 4 + length;
        highlight = NextShade(highlight);
    }
}

void DecodeScsiFeatureSetsPage(CLSFieldWndArray& fields, const CLSDatabase& context) {
    const int32_t last = VpdLastPageByte(context);
    AddByteRange(fields, context, "Reserved", Hex, 4, std::min(7, last), Shade1);
    AddFixedDescriptors(fields, context, kSupportedFeatureSet, 2, 8, last);
}

void DecodeImplementedOperatingDefinitionsPage(CLSFieldWndArray& fields, const CLSDatabase& context) {
    DecodeFieldTable(context, fields, kImplementedOperatingDefinitions, 1, 0, Shade1);
    const int32_t length = context.m_nDataLength;
    if (length < 4)
        return;
    const int64_t pageLength = VpdPageLength(context);
    if (pageLength <= 2)
        return;
    for (int32_t i = 6; i < length && i < pageLength + 4; ++i)
        DecodeFieldTable(context, fields, kSupportedOperatingDefinition, 1, i, Shade2);
}

void DecodeManagementNetworkAddressesPage(CLSFieldWndArray& fields, const CLSDatabase& context) {
    const int32_t length = context.m_nDataLength;
    if (length < 4)
        return;
    const int64_t pageLength = VpdPageLength(context);
    if (pageLength < 1)
        return;
    int32_t highlight = Shade1;
    for (int32_t p = 4; p + 3 < length && p < pageLength + 4;) {
        DecodeFieldTable(context, fields, kNetworkServiceDescriptor, 1, p, highlight);
        const auto addressLength = static_cast<int32_t>(context.ReadAt(1, p + 2, 2));
        if (addressLength > 0 && addressLength < pageLength + 4)
            AddByteRange(fields, context, "Network Address", Ascii, p + 4, p + addressLength + 3, highlight);
        p += addressLength + 4;
        highlight = NextShade(highlight);
    }
}

void DecodeExtendedInquiryDataPage(CLSFieldWndArray& fields, const CLSDatabase& context) {
    if (context.m_nDataLength < 4)
        return;
    DecodeFieldTable(context, fields, kExtendedInquiryData, 1, 0, Shade1);
    AddRepeatedFields(fields, context, kExtendedInquiryReservedFrom, 63, "Reserved", 8, Shade1);
}

void DecodeModePagePolicyPage(CLSFieldWndArray& fields, const CLSDatabase& context) {
    const int32_t length = context.m_nDataLength;
    if (length <= 3)
        return;
    const int64_t descriptors = VpdPageLength(context) / 4;
    int32_t highlight = Shade1;
    for (int64_t i = 0; i < descriptors && 4 + 4 * i < length; ++i) {
        DecodeFieldTable(context, fields, kModePagePolicyDescriptor, 1, static_cast<int32_t>(4 + 4 * i),
                         highlight);
        highlight = NextShade(highlight);
    }
}

void DecodeAtaInformationPage(CLSFieldWndArray& fields, const CLSDatabase& context) {
    DecodeFieldTable(context, fields, kAtaInformation, 1, 0, Shade1);
    DecodeFieldTable(context, fields, kAtaDeviceSignature, 1, kAtaSignatureOffset, Shade2);
    AddRepeatedFields(fields, context, kIdentifyDataOffset, kIdentifyDataOffset + kIdentifyDataLength - 1,
                      "Identify Data", 8, Shade2);
    if (context.m_nDataLength >= 4 && VpdPageLength(context) != kAtaInformationPageLength) {
        if (CLSFieldWnd* pageLength = FindField(fields, 2, 7))
            AttachError(*pageLength, kAtaInformationLengthError);
    }
}

void DecodePowerConditionPage(CLSFieldWndArray& fields, const CLSDatabase& context) {
    DecodeFieldTable(context, fields, kPowerCondition, 1, 0, Shade1);
}

} // namespace DatabaseEngine
