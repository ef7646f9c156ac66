// Every VPD page the decoder names or decodes, one row each, in lookup order: the SPC pages of
// every device, then the pages whose meaning the device type's command set gives, then the
// vendor pages of the drive families, then the vendor-specific range.
#include "common/VpdPages.h"
#include "disklens/Format.h"
#include "tables/DeviceTypes.h"
#include "tables/DriveFamilies.h"
#include "tables/PageNames.h"

#include <cstring>
#include <iterator>

namespace DatabaseEngine {

namespace {

constexpr uint32_t kAll = kAllDeviceTypes;
constexpr uint32_t kBlock = DeviceTypes({0x00, 0x14}); // direct access, host managed zoned
constexpr uint32_t kSequentialAccess = DeviceTypes({0x01});
constexpr uint32_t kHitachiDisk = DeviceTypes({0x00});
constexpr uint32_t kTape = DeviceTypes({0x01});

// clang-format off
constexpr VpdPageRow kVpdPages[] = {
    // SPC: every device type.
    {0x00, 0x00, kAll, FamilyNone, "Supported VPD Pages", VpdShortHeader, nullptr, DecodeSupportedVpdPages},
    {0x01, 0x7F, kAll, FamilyNone, "ASCII Information", VpdShortHeader, nullptr, DecodeAsciiInformationPage},
    {0x80, 0x80, kAll, FamilyNone, "Unit Serial Number", VpdShortHeader, nullptr, DecodeUnitSerialNumberPage},
    {0x81, 0x81, kAll, FamilyNone, "Implemented Operating Definitions", VpdLongHeader, nullptr,
     DecodeImplementedOperatingDefinitionsPage},
    {0x82, 0x82, kAll, FamilyNone, "ASCII Implemented Operating Definition", VpdLongHeader, nullptr,
     DecodeAsciiOperatingDefinitionPage},
    {0x83, 0x83, kAll, FamilyNone, "Device Identification", VpdLongHeader, nullptr,
     DecodeDeviceIdentificationPage},
    {0x84, 0x84, kAll, FamilyNone, "Software Interface Identification", VpdShortHeader, nullptr,
     DecodeSoftwareInterfaceIdentificationPage},
    {0x85, 0x85, kAll, FamilyNone, "Management Network Addresses", VpdLongHeader, nullptr,
     DecodeManagementNetworkAddressesPage},
    {0x86, 0x86, kAll, FamilyNone, "Extended INQUIRY Data", VpdShortHeader, nullptr,
     DecodeExtendedInquiryDataPage},
    {0x87, 0x87, kAll, FamilyNone, "Mode Page Policy", VpdLongHeader, nullptr, DecodeModePagePolicyPage},
    {0x88, 0x88, kAll, FamilyNone, "SCSI Ports", VpdLongHeader, nullptr, DecodeScsiPortsPage},
    {0x89, 0x89, kAll, FamilyNone, "ATA Information", VpdLongHeader, nullptr, DecodeAtaInformationPage},
    {0x8A, 0x8A, kAll, FamilyNone, "Power Condition", VpdLongHeader, nullptr, DecodePowerConditionPage},
    {0x8B, 0x8B, kAll, FamilyNone, "Device Constituents", VpdLongHeader, nullptr, DecodeDeviceConstituentsPage},
    {0x8C, 0x8C, kAll, FamilyNone, "CFA Profile Information", VpdLongHeader, nullptr, DecodeCfaProfileInformationPage},
    {0x8D, 0x8D, kAll, FamilyNone, "Power Consumption", VpdLongHeader, nullptr, DecodePowerConsumptionPage},
    {0x8F, 0x8F, kAll, FamilyNone, "Third-party Copy", VpdLongHeader, nullptr, DecodeThirdPartyCopyPage},
    {0x90, 0x90, kAll, FamilyNone, "Protocol Specific Logical Unit Information", VpdLongHeader, nullptr,
     DecodeProtocolSpecificLogicalUnitPage},
    {0x91, 0x91, kAll, FamilyNone, "Protocol Specific Port Information", VpdLongHeader, nullptr, DecodeProtocolSpecificPortPage},
    {0x92, 0x92, kAll, FamilyNone, "SCSI Feature Sets", VpdLongHeader, nullptr, DecodeScsiFeatureSetsPage},

    // SBC and ZBC: direct-access and host managed zoned block devices.
    {0xB0, 0xB0, kBlock, FamilyNone, "Block Limits", VpdLongHeader, kBlockLimits, nullptr},
    {0xB1, 0xB1, kBlock, FamilyNone, "Block Device Characteristics", VpdLongHeader,
     kBlockDeviceCharacteristics, DecodeBlockDeviceCharacteristicsTail},
    {0xB2, 0xB2, kBlock, FamilyNone, "Logical Block Provisioning", VpdLongHeader,
     kLogicalBlockProvisioning, DecodeProvisioningGroupDescriptor},
    {0xB3, 0xB3, kBlock, FamilyNone, "Referrals", VpdLongHeader, kReferrals, nullptr},
    {0xB4, 0xB4, kBlock, FamilyNone, "Supported Block Lengths and Protection Types", VpdLongHeader, nullptr,
     DecodeSupportedBlockLengthsPage},
    {0xB5, 0xB5, kBlock, FamilyNone, "Block Device Characteristics Extension", VpdLongHeader,
     kBlockDeviceCharacteristicsExtension, nullptr},
    {0xB6, 0xB6, kBlock, FamilyNone, "Zoned Block Device Characteristics", VpdLongHeader,
     kZonedBlockDeviceCharacteristics, DecodeZonedBlockDeviceCharacteristicsTail},
    {0xB7, 0xB7, kBlock, FamilyNone, "Block Limits Extension", VpdLongHeader, kBlockLimitsExtension,
     DecodeBlockLimitsExtensionTail},
    {0xB8, 0xB8, kBlock, FamilyNone, "Format Presets", VpdLongHeader, nullptr, DecodeFormatPresetsPage},
    {0xB9, 0xB9, kBlock, FamilyNone, "Concurrent Positioning Ranges", VpdLongHeader, nullptr,
     DecodeConcurrentPositioningRangesPage},

    // SSC: sequential-access devices.
    {0xB0, 0xB0, kSequentialAccess, FamilyNone, "Sequential-Access Device Capabilities", VpdLongHeader,
     kSequentialAccessCapabilities, DecodeSequentialAccessCapabilitiesTail},
    {0xB1, 0xB1, kSequentialAccess, FamilyNone, "Manufacturer-Assigned Serial Number", VpdLongHeader, nullptr,
     DecodeManufacturerSerialNumberPage},
    {0xB2, 0xB2, kSequentialAccess, FamilyNone, "TapeAlert Supported Flags", VpdLongHeader, nullptr,
     DecodeTapeAlertSupportedFlagsPage},
    {0xB3, 0xB3, kSequentialAccess, FamilyNone, "Automation Device Serial Number", VpdLongHeader, nullptr,
     DecodeAutomationDeviceSerialNumberPage},
    {0xB4, 0xB4, kSequentialAccess, FamilyNone, "Data Transfer Device Element Address", VpdLongHeader, nullptr,
     DecodeDataTransferDeviceElementPage},

    // Hitachi Ultrastar disks: every page that nothing above names is theirs.
    {0xD1, 0xD1, kHitachiDisk, FamilyHitachiHus, "Hitachi Ultrastar Page %02Xh", VpdLongHeader,
     kHitachiSerialNumbers, nullptr},
    {0xD2, 0xD2, kHitachiDisk, FamilyHitachiHus, "Hitachi Ultrastar Page %02Xh", VpdLongHeader,
     kHitachiCardInformation, nullptr},
    {0x00, 0xFF, kHitachiDisk, FamilyHitachiHus, "Hitachi Ultrastar Page %02Xh", VpdLongHeader, nullptr, nullptr},

    // Quantum DLT7000 tape drives.
    {0xC0, 0xC0, kTape, FamilyDlt7000, "DLT 7000 Firmware Build Information Page", VpdLongHeader,
     kDltFirmwareBuild, nullptr},
    {0xC1, 0xC1, kTape, FamilyDlt7000, "DLT 7000 Subsystem Components Revision Page", VpdLongHeader,
     kDltSubsystemComponents, nullptr},

    // Tandberg tape drives.
    {0xF0, 0xF0, kTape, FamilyTandberg, "Tandberg ADC Code Page", VpdLongHeader, kTandbergAdcCode, nullptr},

    // HP Ultrium tape drives: eight revision level pages of one layout.
    {0xC0, 0xC0, kTape, FamilyHpUltrium, "HP Ultrium Firmware Revision Levels", VpdLongHeader, nullptr,
     DecodeHpUltriumRevisionLevels},
    {0xC1, 0xC1, kTape, FamilyHpUltrium, "HP Ultrium Hardware Revision Levels", VpdLongHeader, nullptr,
     DecodeHpUltriumRevisionLevels},
    {0xC2, 0xC2, kTape, FamilyHpUltrium, "HP Ultrium PCA Revision Levels", VpdLongHeader, nullptr,
     DecodeHpUltriumRevisionLevels},
    {0xC3, 0xC3, kTape, FamilyHpUltrium, "HP Ultrium Mechanism Revision Levels", VpdLongHeader, nullptr,
     DecodeHpUltriumRevisionLevels},
    {0xC4, 0xC4, kTape, FamilyHpUltrium, "HP Ultrium Head Assembly Revision Levels", VpdLongHeader, nullptr,
     DecodeHpUltriumRevisionLevels},
    {0xC5, 0xC5, kTape, FamilyHpUltrium, "HP Ultrium Auto-Changer Interface Revision Levels", VpdLongHeader,
     nullptr, DecodeHpUltriumRevisionLevels},
    {0xC6, 0xC6, kTape, FamilyHpUltrium, "HP Ultrium ARM Firmware Revision Levels", VpdLongHeader, nullptr,
     DecodeHpUltriumRevisionLevels},
    {0xC7, 0xC7, kTape, FamilyHpUltrium, "HP Ultrium HI Glue Logic Levels", VpdLongHeader, nullptr,
     DecodeHpUltriumRevisionLevels},

    // Any other device: the vendor-specific range has a name but no layout.
    {0xC0, 0xFF, kAll, FamilyNone, "Vendor Specific VPD Page", VpdLongHeader, nullptr, nullptr},
};
// clang-format on

constexpr bool RowsAreWellFormed() {
    for (const VpdPageRow& row : kVpdPages) {
        if (row.firstPage > row.lastPage || row.name == nullptr)
            return false;
    }
    return true;
}
static_assert(RowsAreWellFormed(), "every VPD page row covers at least one page and has a name");

} // namespace

const VpdPageRow* FindVpdPage(const CLSDatabase& context, uint8_t page) {
    const DriveFamily family = DriveFamilyOf(context);
    for (const VpdPageRow& row : kVpdPages) {
        if (page >= row.firstPage && page <= row.lastPage &&
            HasDeviceType(row.deviceTypes, context.m_nDeviceType) &&
            (row.family == FamilyNone || row.family == family))
            return &row;
    }
    return nullptr;
}

std::string GetVpdPageName(const CLSDatabase& context, uint8_t page) {
    const VpdPageRow* row = FindVpdPage(context, page);
    if (row == nullptr)
        return {};
    return std::strchr(row->name, '%') != nullptr ? StringPrintf(row->name, page) : std::string(row->name);
}

void SetVpdPageNameText(const CLSDatabase& context, CLSFieldWnd* field, uint8_t page) {
    if (field != nullptr)
        SetNameText(field, page, 2, GetVpdPageName(context, page));
}

} // namespace DatabaseEngine
