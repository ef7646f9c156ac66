// The bodies of the VPD pages and what they share. Each body decoder reads the data buffer of the
// context (the page, from its header at byte 0) and appends its fields after the header's.
#pragma once

#include "disklens/Database.h"
#include "disklens/FieldTable.h"
#include "disklens/FieldWnd.h"
#include "tables/ProtocolIdentifiers.h"

#include <cstdint>

namespace DatabaseEngine {

// Value names shared by several pages.
extern const ValueName kAssociationNames[];    // what a designator or address belongs to
extern const ValueName kDesignatorTypeNames[]; // designator types of a designation descriptor

// The 16-bit page length of bytes 2-3 (0 when the data does not hold them).
inline uint32_t VpdPageLength(const CLSDatabase& context) {
    return static_cast<uint32_t>(context.ReadAt(1, 2, 2));
}

// The last byte that both the data and a page with a two-byte page length hold.
inline int32_t VpdLastPageByte(const CLSDatabase& context) {
    const int64_t pageEnd = int64_t{VpdPageLength(context)} + 3;
    const int64_t dataEnd = int64_t{context.m_nDataLength} - 1;
    return static_cast<int32_t>(pageEnd < dataEnd ? pageEnd : dataEnd);
}

// A data field over bytes first..last, or nothing (nullptr) when the range is empty. A range that
// runs past the data shows as not in memory, never read.
CLSFieldWnd* AddByteRange(CLSFieldWndArray& fields, const CLSDatabase& context, const char* name,
                          int32_t format, int32_t first, int32_t last, int32_t highlight);

// Descriptors of `size` bytes laid out by `layout` from data byte `first`, while a whole one fits
// up to byte `last`; the shades alternate from Shade1.
void AddFixedDescriptors(CLSFieldWndArray& fields, const CLSDatabase& context, const FieldTableEntry* layout,
                         int32_t size, int32_t first, int32_t last);

// "The returned "<field name>" is too large for the available return data."
void AttachTooLargeError(CLSFieldWnd& field);

// Warns when a serial number is empty, blank or one character repeated: such a drive cannot be
// told apart from its siblings. Only for a serial number field that the data holds.
void CheckUniqueSerialNumber(const CLSDatabase& context, CLSFieldWnd& field);

// Designation descriptor header (device identification and SCSI ports pages) at data byte `offset`.
void AddDesignationDescriptorHeader(CLSFieldWndArray& fields, const CLSDatabase& context, int32_t offset,
                                    int32_t highlight);

// ASCII information (01h-7Fh), unit serial number (80h), ASCII implemented operating definition (82h).
void DecodeAsciiInformationPage(CLSFieldWndArray& fields, const CLSDatabase& context);
void DecodeUnitSerialNumberPage(CLSFieldWndArray& fields, const CLSDatabase& context);
void DecodeAsciiOperatingDefinitionPage(CLSFieldWndArray& fields, const CLSDatabase& context);

// Fixed-layout SPC and SAT pages.
void DecodeImplementedOperatingDefinitionsPage(CLSFieldWndArray& fields, const CLSDatabase& context); // 81h
void DecodeManagementNetworkAddressesPage(CLSFieldWndArray& fields, const CLSDatabase& context);      // 85h
void DecodeExtendedInquiryDataPage(CLSFieldWndArray& fields, const CLSDatabase& context);             // 86h
void DecodeModePagePolicyPage(CLSFieldWndArray& fields, const CLSDatabase& context);                  // 87h
void DecodeAtaInformationPage(CLSFieldWndArray& fields, const CLSDatabase& context);                  // 89h
void DecodePowerConditionPage(CLSFieldWndArray& fields, const CLSDatabase& context);                  // 8Ah
void DecodeSoftwareInterfaceIdentificationPage(CLSFieldWndArray& fields, const CLSDatabase& context); // 84h
void DecodeDeviceConstituentsPage(CLSFieldWndArray& fields, const CLSDatabase& context);              // 8Bh
void DecodeCfaProfileInformationPage(CLSFieldWndArray& fields, const CLSDatabase& context);           // 8Ch
void DecodePowerConsumptionPage(CLSFieldWndArray& fields, const CLSDatabase& context);                // 8Dh
void DecodeThirdPartyCopyPage(CLSFieldWndArray& fields, const CLSDatabase& context);                  // 8Fh
void DecodeScsiFeatureSetsPage(CLSFieldWndArray& fields, const CLSDatabase& context);                 // 92h

// Device identification (83h).
void DecodeDeviceIdentificationPage(CLSFieldWndArray& fields, const CLSDatabase& context);

// SCSI ports (88h) and protocol specific logical unit information (90h).
void DecodeScsiPortsPage(CLSFieldWndArray& fields, const CLSDatabase& context);
void DecodeProtocolSpecificLogicalUnitPage(CLSFieldWndArray& fields, const CLSDatabase& context);
// Protocol specific port information (91h).
void DecodeProtocolSpecificPortPage(CLSFieldWndArray& fields, const CLSDatabase& context);

// Page 00h: the supported VPD page list.
void DecodeSupportedVpdPages(CLSFieldWndArray& fields, const CLSDatabase& context);

// SBC and ZBC pages of block devices: layouts, and what follows the layout.
extern const FieldTableEntry kBlockLimits[];                                                          // B0h
extern const FieldTableEntry kBlockDeviceCharacteristics[];                                           // B1h
void DecodeBlockDeviceCharacteristicsTail(CLSFieldWndArray& fields, const CLSDatabase& context);      // B1h
extern const FieldTableEntry kLogicalBlockProvisioning[];                                             // B2h
void DecodeProvisioningGroupDescriptor(CLSFieldWndArray& fields, const CLSDatabase& context);         // B2h
extern const FieldTableEntry kReferrals[];                                                            // B3h
void DecodeSupportedBlockLengthsPage(CLSFieldWndArray& fields, const CLSDatabase& context);           // B4h
extern const FieldTableEntry kBlockDeviceCharacteristicsExtension[];                                  // B5h
extern const FieldTableEntry kZonedBlockDeviceCharacteristics[];                                      // B6h
void DecodeZonedBlockDeviceCharacteristicsTail(CLSFieldWndArray& fields, const CLSDatabase& context); // B6h
extern const FieldTableEntry kBlockLimitsExtension[];                                                 // B7h
void DecodeBlockLimitsExtensionTail(CLSFieldWndArray& fields, const CLSDatabase& context);            // B7h
void DecodeFormatPresetsPage(CLSFieldWndArray& fields, const CLSDatabase& context);                   // B8h
void DecodeConcurrentPositioningRangesPage(CLSFieldWndArray& fields, const CLSDatabase& context);     // B9h

// SSC pages of sequential-access devices.
extern const FieldTableEntry kSequentialAccessCapabilities[];                                      // B0h
void DecodeSequentialAccessCapabilitiesTail(CLSFieldWndArray& fields, const CLSDatabase& context); // B0h
void DecodeManufacturerSerialNumberPage(CLSFieldWndArray& fields, const CLSDatabase& context);     // B1h
void DecodeTapeAlertSupportedFlagsPage(CLSFieldWndArray& fields, const CLSDatabase& context);      // B2h
void DecodeAutomationDeviceSerialNumberPage(CLSFieldWndArray& fields, const CLSDatabase& context); // B3h
void DecodeDataTransferDeviceElementPage(CLSFieldWndArray& fields, const CLSDatabase& context);    // B4h

// Vendor pages of the drive families the decoder knows.
extern const FieldTableEntry kDltFirmwareBuild[];                                         // DLT7000 C0h
extern const FieldTableEntry kDltSubsystemComponents[];                                   // DLT7000 C1h
void DecodeHpUltriumRevisionLevels(CLSFieldWndArray& fields, const CLSDatabase& context); // HP C0h-C7h
extern const FieldTableEntry kHitachiSerialNumbers[];                                     // Hitachi D1h
extern const FieldTableEntry kHitachiCardInformation[];                                   // Hitachi D2h
extern const FieldTableEntry kTandbergAdcCode[];                                          // Tandberg F0h
// The operating-state layout that Hitachi Ultrastar drives return in an ASCII information page.
void DecodeHitachiOperatingState(CLSFieldWndArray& fields, const CLSDatabase& context);

// One row per VPD page: which devices it belongs to, its name, its header form and its decoder.
// The name lookup and the decoder both take the first row that matches the page and the device.
enum VpdHeaderForm : uint8_t {
    VpdLongHeader,  // page length in bytes 2-3
    VpdShortHeader, // SPC-2 form kept by the oldest pages: byte 2 reserved, page length in byte 3
};
using VpdBodyFn = void (*)(CLSFieldWndArray& fields, const CLSDatabase& context);
struct VpdPageRow {
    uint8_t firstPage;
    uint8_t lastPage;
    uint32_t deviceTypes; // tables/DeviceTypes.h
    int32_t family;       // DriveFamily; FamilyNone: every device of those types
    const char* name;     // "%02X" in a name stands for the page code
    VpdHeaderForm header;
    const FieldTableEntry* layout; // decoded from byte 0 in Shade1, before `decode`
    VpdBodyFn decode;              // what a layout cannot say; nullptr: nothing more
};

// The row for `page` on the context's device, or nullptr when no row names or decodes it.
const VpdPageRow* FindVpdPage(const CLSDatabase& context, uint8_t page);

} // namespace DatabaseEngine
