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
extern const ValueName kCodeSetNames[];        // how a designator's bytes are coded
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

// Repeated descriptors alternate between the two shades.
inline int32_t NextShade(int32_t highlight) {
    return highlight == Shade1 ? Shade2 : Shade1;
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

// Pages B0h-BFh, whose meaning depends on the device type (block or stream).
void DecodeDeviceTypeVpdPage(CLSFieldWndArray& fields, const CLSDatabase& context, uint8_t page);

// Vendor pages of the drive families the decoder knows (C0h-FFh).
void DecodeVendorVpdPage(CLSFieldWndArray& fields, const CLSDatabase& context, uint8_t page);
// The operating-state layout that Hitachi Ultrastar drives return in an ASCII information page.
void DecodeHitachiOperatingState(CLSFieldWndArray& fields, const CLSDatabase& context);

} // namespace DatabaseEngine
