// The media changer command set (SMC-3): command names, CDB layouts and the element status data
// of READ ELEMENT STATUS. Block devices send their MOVE MEDIUM ATTACHED and READ ELEMENT STATUS
// ATTACHED here as well, so no row asks for a device type.
#include "common/LengthRules.h"
#include "common/ModeParameters.h"
#include "common/OtherCommandsShared.h"
#include "disklens/FieldOps.h"
#include "disklens/FieldTable.h"
#include "disklens/Plugins.h"
#include "tables/OperationCodes.h"
#include "tables/ProtocolIdentifiers.h"

namespace DatabaseEngine {

namespace {

constexpr uint8_t kOpenAccessDoor = 0x0C;

constexpr ValueName kElementTypeNames[] = {
    {0x0, "All Element Types Reported"}, {0x1, "Medium Transport Element"}, {0x2, "Storage Element"},
    {0x3, "Import/Export Element"},      {0x4, "Data Transfer Element"},    kValueNameEnd,
};

constexpr ValueName kMediumTypeNames[] = {
    {0x0, "Unspecified"},
    {0x1, "Data Medium"},
    {0x2, "Cleaning Medium"},
    {0x3, "Diagnostics Medium"},
    {0x4, "WORM Medium"},
    {0x5, "Microcode Image Medium"},
    kValueNameEnd,
};

// Each primary-tag action has its alternate-tag twin; 2h is the twin of 1h.
constexpr ValueName kSendActionCodeNames[] = {
    {0x0, "Translate - search all defined volume tags"},
    {0x1, "Translate - search only primary volume tags"},
    {0x2, "Translate - search only alternate volume tags"},
    {0x4, "Translate - search all defined tags - ignore sequence numbers"},
    {0x5, "Translate - search primary tags - ignore sequence numbers"},
    {0x6, "Translate - search alternate tags - ignore sequence numbers"},
    {0x8, "Assert - as the primary volume tag - if tag now undefined"},
    {0x9, "Assert - as the alternate volume tag - if tag now undefined"},
    {0xA, "Replace - the primary volume tag - current tag ignored"},
    {0xB, "Replace - the alternate volume tag - current tag ignored"},
    {0xC, "Undefine - the primary volume tag - current tag ignored"},
    {0xD, "Undefine - the alternate volume tag - current tag ignored"},
    kValueNameEnd,
};

constexpr ValueName kImportExportActionNames[] = {
    {0x0, "Open Import/Export Element"},
    {0x1, "Close Import/Export Element"},
    kValueNameEnd,
};

// The six-byte CDB of the optical libraries' vendor command keeps the logical unit number where
// SCSI-2 put it, in byte 1 bits 7-5.
constexpr FieldTableEntry kOpenAccessDoorCdb[] = {
    {1, 7, 1, 5, "LUN", Hex, nullptr},
    {4, 0, 4, 0, "1", Binary, nullptr},
    kFieldTableEnd,
};

constexpr FieldTableEntry kOpenCloseImportExportCdb[] = {
    {2, 7, 3, 0, "Element Address", Hex, nullptr},
    {4, 4, 4, 0, "Action Code", Enumerated, kImportExportActionNames},
    kFieldTableEnd,
};

constexpr FieldTableEntry kPositionToElementCdb[] = {
    {2, 7, 3, 0, "Medium Transport Address", HexDecimal, nullptr},
    {4, 7, 5, 0, "Destination Address", HexDecimal, nullptr},
    {8, 0, 8, 0, "Invert", Binary, nullptr},
    kFieldTableEnd,
};

constexpr FieldTableEntry kInitializeWithRangeCdb[] = {
    {1, 1, 1, 1, "Fast", Binary, nullptr},
    {1, 0, 1, 0, "Range", Binary, nullptr},
    {2, 7, 3, 0, "Starting Element Address", Hex, nullptr},
    {6, 7, 7, 0, "Number of Elements", Hex, nullptr},
    kFieldTableEnd,
};

constexpr FieldTableEntry kReportVolumeTypesCdb[] = {
    {7, 7, 8, 0, "Allocation Length", HexDecimal, nullptr},
    kFieldTableEnd,
};

constexpr FieldTableEntry kReadAttributeCdb[] = {
    {1, 4, 1, 0, "Service Action", Hex, nullptr},
    {2, 7, 3, 0, "Element Address", Hex, nullptr},
    {4, 3, 4, 0, "Element Type Code", Enumerated, kElementTypeNames},
    {5, 7, 5, 0, "Volume Number", Hex, nullptr},
    {7, 7, 7, 0, "Partition Number", Hex, nullptr},
    {8, 7, 9, 0, "First Attribute ID", Hex, nullptr},
    {10, 7, 13, 0, "Allocation Length", HexDecimal, nullptr},
    kFieldTableEnd,
};

constexpr FieldTableEntry kWriteAttributeCdb[] = {
    {1, 4, 1, 0, "Service Action", Hex, nullptr},
    {2, 7, 3, 0, "Element Address", Hex, nullptr},
    {4, 7, 4, 0, "Obsolete", Hex, nullptr},
    {5, 7, 5, 0, "Volume Number", Hex, nullptr},
    {7, 7, 7, 0, "Partition Number", Hex, nullptr},
    {10, 7, 13, 0, "Parameter List Length", HexDecimal, nullptr},
    kFieldTableEnd,
};

constexpr FieldTableEntry kReportElementInformationCdb[] = {
    {1, 4, 1, 0, "Service Action", Hex, nullptr},
    {2, 7, 2, 0, "Page Code", Hex, nullptr},
    {3, 5, 3, 5, "NEV", Binary, nullptr},
    {3, 4, 3, 4, "CDATA", Binary, nullptr},
    {3, 3, 3, 0, "Element Type Code", Enumerated, kElementTypeNames},
    {6, 7, 9, 0, "Starting Element Address", HexDecimal, nullptr},
    {10, 7, 13, 0, "Allocation Length", HexDecimal, nullptr},
    {14, 7, 14, 0, "Number of Elements", HexDecimal, nullptr},
    kFieldTableEnd,
};

constexpr FieldTableEntry kReportVolumeInformationCdb[] = {
    {1, 4, 1, 0, "Service Action", Hex, nullptr},
    {2, 7, 2, 0, "Page Code", Hex, nullptr},
    {3, 5, 3, 5, "NVIV", Binary, nullptr},
    {3, 4, 3, 4, "CDATA", Binary, nullptr},
    {3, 2, 3, 0, "Medium Type", Enumerated, kMediumTypeNames},
    {4, 7, 5, 0, "Requested Volume Type", Hex, nullptr},
    {6, 7, 9, 0, "Starting Element Address", HexDecimal, nullptr},
    {10, 7, 13, 0, "Allocation Length", HexDecimal, nullptr},
    {14, 7, 14, 0, "Number Of Volumes", HexDecimal, nullptr},
    kFieldTableEnd,
};

constexpr FieldTableEntry kDataTransferElementInquiryCdb[] = {
    {1, 4, 1, 0, "Service Action", Hex, nullptr},
    {2, 7, 3, 0, "Data Transfer Element Address", Hex, nullptr},
    {4, 0, 4, 0, "EVPD", Binary, nullptr},
    {5, 7, 5, 0, "Page Code", Hex, nullptr},
    {6, 7, 9, 0, "Allocation Length", HexDecimal, nullptr},
    kFieldTableEnd,
};

constexpr FieldTableEntry kMoveVolumeByDescriptorCdb[] = {
    {1, 4, 1, 0, "Service Action", Hex, nullptr},
    {3, 0, 3, 0, "Invert", Binary, nullptr},
    {6, 7, 9, 0, "Parameter List Length", HexDecimal, nullptr},
    kFieldTableEnd,
};

constexpr FieldTableEntry kMoveMediumCdb[] = {
    {2, 7, 3, 0, "Medium Transport Address", HexDecimal, nullptr},
    {4, 7, 5, 0, "Source Address", HexDecimal, nullptr},
    {6, 7, 7, 0, "Destination Address", HexDecimal, nullptr},
    {10, 0, 10, 0, "Invert", Binary, nullptr},
    kFieldTableEnd,
};

constexpr FieldTableEntry kExchangeMediumCdb[] = {
    {2, 7, 3, 0, "Medium Transport Address", HexDecimal, nullptr},
    {4, 7, 5, 0, "Source Address", HexDecimal, nullptr},
    {6, 7, 7, 0, "First Destination Address", HexDecimal, nullptr},
    {8, 7, 9, 0, "Second Destination Address", HexDecimal, nullptr},
    {10, 1, 10, 1, "INV1", Binary, nullptr},
    {10, 0, 10, 0, "INV2", Binary, nullptr},
    kFieldTableEnd,
};

constexpr FieldTableEntry kReadElementStatusCdb[] = {
    {1, 4, 1, 4, "VolTag", Binary, nullptr},
    {1, 3, 1, 0, "Element Type Code", Enumerated, kElementTypeNames},
    {2, 7, 3, 0, "Starting Element Address", HexDecimal, nullptr},
    {4, 7, 5, 0, "Number of Elements", HexDecimal, nullptr},
    {6, 1, 6, 1, "CURDATA", Binary, nullptr},
    {6, 0, 6, 0, "DVCID", Binary, nullptr},
    {7, 7, 9, 0, "Allocation Length", HexDecimal, nullptr},
    kFieldTableEnd,
};

constexpr FieldTableEntry kRequestVolumeElementAddressCdb[] = {
    {1, 4, 1, 4, "VolTag", Binary, nullptr},
    {1, 3, 1, 0, "Element Type Code", Enumerated, kElementTypeNames},
    {2, 7, 3, 0, "Starting Element Address", HexDecimal, nullptr},
    {4, 7, 5, 0, "Number of Elements to Report", HexDecimal, nullptr},
    {7, 7, 9, 0, "Allocation Length", HexDecimal, nullptr},
    kFieldTableEnd,
};

constexpr FieldTableEntry kSendVolumeTagCdb[] = {
    {1, 3, 1, 0, "Element Type Code", Enumerated, kElementTypeNames},
    {2, 7, 3, 0, "Element Address", HexDecimal, nullptr},
    {5, 4, 5, 0, "Send Action Code", Enumerated, kSendActionCodeNames},
    {8, 7, 9, 0, "Parameter List Length", HexDecimal, nullptr},
    kFieldTableEnd,
};

// ---- READ ELEMENT STATUS data ----

constexpr FieldTableEntry kElementStatusHeader[] = {
    {0, 7, 1, 0, "First Element Address Reported", HexDecimal, nullptr},
    {2, 7, 3, 0, "Number of Elements Available", HexDecimal, nullptr},
    {4, 7, 4, 0, "Reserved", Hex, nullptr},
    {5, 7, 7, 0, "Byte Count of Report Available", HexDecimal, nullptr},
    kFieldTableEnd,
};

constexpr FieldTableEntry kElementStatusPageHeader[] = {
    {0, 7, 0, 4, "Reserved", Hex, nullptr},
    {0, 3, 0, 0, "Element Type Code", Enumerated, kElementTypeNames},
    {1, 7, 1, 7, "PVOLTAG", Binary, nullptr},
    {1, 6, 1, 6, "AVOLTAG", Binary, nullptr},
    {1, 5, 1, 0, "Reserved", Hex, nullptr},
    {2, 7, 3, 0, "Element Descriptor Length", HexDecimal, nullptr},
    {4, 7, 4, 0, "Reserved", Hex, nullptr},
    {5, 7, 7, 0, "Byte Count of Descriptor Data Available", HexDecimal, nullptr},
    kFieldTableEnd,
};

// Bytes 9-11 of every element descriptor.
#define DISKLENS_ELEMENT_DESCRIPTOR_TAIL                                                                     \
    {9, 7, 9, 7, "SVALID", Binary, nullptr}, {9, 6, 9, 6, "INVERT", Binary, nullptr},                        \
        {9, 5, 9, 4, "Reserved", Hex, nullptr}, {9, 3, 9, 3, "ED", Binary, nullptr},                         \
        {9, 2, 9, 0, "Medium Type", Enumerated, kMediumTypeNames}, {                                         \
        10, 7, 11, 0, "Source Storage Element Address", HexDecimal, nullptr                                  \
    }

#define DISKLENS_ELEMENT_SENSE                                                                               \
    {3, 7, 3, 0, "Reserved", Hex, nullptr}, {4, 7, 4, 0, "Additional Sense Code", Hex, nullptr}, {           \
        5, 7, 5, 0, "Additional Sense Code Qualifier", Hex, nullptr                                          \
    }

constexpr FieldTableEntry kMediumTransportElement[] = {
    {0, 7, 1, 0, "Element Address", HexDecimal, nullptr},
    {2, 7, 2, 3, "Reserved", Hex, nullptr},
    {2, 2, 2, 2, "EXCEPT", Binary, nullptr},
    {2, 1, 2, 1, "Reserved", Binary, nullptr},
    {2, 0, 2, 0, "FULL", Binary, nullptr},
    DISKLENS_ELEMENT_SENSE,
    {6, 7, 8, 0, "Reserved", Hex, nullptr},
    DISKLENS_ELEMENT_DESCRIPTOR_TAIL,
    kFieldTableEnd,
};

constexpr FieldTableEntry kStorageElement[] = {
    {0, 7, 1, 0, "Element Address", HexDecimal, nullptr},
    {2, 7, 2, 4, "Reserved", Hex, nullptr},
    {2, 3, 2, 3, "ACCESS", Binary, nullptr},
    {2, 2, 2, 2, "EXCEPT", Binary, nullptr},
    {2, 1, 2, 1, "Reserved", Binary, nullptr},
    {2, 0, 2, 0, "FULL", Binary, nullptr},
    DISKLENS_ELEMENT_SENSE,
    {6, 7, 8, 0, "Reserved", Hex, nullptr},
    DISKLENS_ELEMENT_DESCRIPTOR_TAIL,
    kFieldTableEnd,
};

constexpr FieldTableEntry kImportExportElement[] = {
    {0, 7, 1, 0, "Element Address", HexDecimal, nullptr},
    {2, 7, 2, 7, "OIR", Binary, nullptr},
    {2, 6, 2, 6, "CMC", Binary, nullptr},
    {2, 5, 2, 5, "INENAB", Binary, nullptr},
    {2, 4, 2, 4, "EXENAB", Binary, nullptr},
    {2, 3, 2, 3, "ACCESS", Binary, nullptr},
    {2, 2, 2, 2, "EXCEPT", Binary, nullptr},
    {2, 1, 2, 1, "IMPEXP", Binary, nullptr},
    {2, 0, 2, 0, "FULL", Binary, nullptr},
    DISKLENS_ELEMENT_SENSE,
    {6, 7, 8, 0, "Reserved", Hex, nullptr},
    DISKLENS_ELEMENT_DESCRIPTOR_TAIL,
    kFieldTableEnd,
};

constexpr FieldTableEntry kDataTransferElement[] = {
    {0, 7, 1, 0, "Element Address", HexDecimal, nullptr},
    {2, 7, 2, 4, "Reserved", Hex, nullptr},
    {2, 3, 2, 3, "ACCESS", Binary, nullptr},
    {2, 2, 2, 2, "EXCEPT", Binary, nullptr},
    {2, 1, 2, 1, "Reserved", Binary, nullptr},
    {2, 0, 2, 0, "FULL", Binary, nullptr},
    DISKLENS_ELEMENT_SENSE,
    {6, 7, 6, 7, "NOT BUS", Binary, nullptr},
    {6, 6, 6, 6, "Reserved", Binary, nullptr},
    {6, 5, 6, 5, "ID VALID", Binary, nullptr},
    {6, 4, 6, 4, "LU VALID", Binary, nullptr},
    {6, 3, 6, 3, "Reserved", Binary, nullptr},
    {6, 2, 6, 0, "LUN", HexDecimal, nullptr},
    {7, 7, 7, 0, "SCSI Bus Address", HexDecimal, nullptr},
    {8, 7, 8, 0, "Reserved", Hex, nullptr},
    DISKLENS_ELEMENT_DESCRIPTOR_TAIL,
    kFieldTableEnd,
};

#undef DISKLENS_ELEMENT_DESCRIPTOR_TAIL
#undef DISKLENS_ELEMENT_SENSE

// Indexed by element type code; type 0 and the reserved codes have no descriptor layout.
constexpr const FieldTableEntry* kElementDescriptors[] = {nullptr, kMediumTransportElement, kStorageElement,
                                                          kImportExportElement, kDataTransferElement};

constexpr FieldTableEntry kPrimaryVolumeTag[] = {
    {0, 7, 31, 0, "Primary Volume Tag Identification", Ascii, nullptr},
    {32, 7, 32, 0, "VIQ", Hex, nullptr},
    {33, 7, 33, 0, "Reserved", Hex, nullptr},
    {34, 7, 35, 0, "Volume Sequence Number", Hex, nullptr},
    kFieldTableEnd,
};

constexpr FieldTableEntry kAlternateVolumeTag[] = {
    {0, 7, 31, 0, "Alternate Volume Tag Identification", Ascii, nullptr},
    {32, 7, 32, 0, "VIQ", Hex, nullptr},
    {33, 7, 33, 0, "Reserved", Hex, nullptr},
    {34, 7, 35, 0, "Volume Sequence Number", Hex, nullptr},
    kFieldTableEnd,
};

// SMC-3 gives the identification descriptor the header of an SPC designation descriptor, so the
// protocol identifier, PIV and association that libraries fill in are fields, not reserved bits.
constexpr FieldTableEntry kIdentificationHeader[] = {
    {0, 7, 0, 4, "Protocol Identifier", Enumerated, kProtocolIdentifierNames},
    {0, 3, 0, 0, "Code Set", Hex, nullptr},
    {1, 7, 1, 7, "PIV", Binary, nullptr},
    {1, 6, 1, 6, "Reserved", Binary, nullptr},
    {1, 5, 1, 4, "Association", Hex, nullptr},
    {1, 3, 1, 0, "Identifier Type", Hex, nullptr},
    {2, 7, 2, 0, "Reserved", Hex, nullptr},
    {3, 7, 3, 0, "Identifier Length", HexDecimal, nullptr},
    kFieldTableEnd,
};

constexpr int32_t kElementDescriptorLength = 12;
constexpr int32_t kVolumeTagLength = 36;
constexpr int32_t kIdentificationHeaderLength = 4;

// One element descriptor of `length` bytes at r; no field reaches into the next descriptor.
void DecodeElementDescriptor(const CLSDatabase& c, CLSFieldWndArray& fields, uint8_t type, uint8_t flags,
                             int64_t r, int64_t length, int32_t shade) {
    const int64_t n = c.m_nDataLength;
    const int64_t end = r + length;
    const auto at = [&](const FieldTableEntry* table, int64_t base) {
        DecodeFieldTable(c, fields, table, 1, static_cast<int32_t>(base), shade, LimitFrom(end, base));
    };
    if (type < std::size(kElementDescriptors) && kElementDescriptors[type] != nullptr)
        at(kElementDescriptors[type], r);
    int64_t t = kElementDescriptorLength;
    if (flags & 0x80) {
        at(kPrimaryVolumeTag, r + t);
        t += kVolumeTagLength;
    }
    if (flags & 0x40) {
        at(kAlternateVolumeTag, r + t);
        t += kVolumeTagLength;
    }
    int64_t u = t;
    if (length >= t + kIdentificationHeaderLength) {
        at(kIdentificationHeader, r + t);
        u = t + kIdentificationHeaderLength;
        const int64_t lengthAt = r + t + 3;
        const int64_t identifierLength = lengthAt < n ? c.ByteAt(1, lengthAt) : 0;
        const int64_t first = r + t + kIdentificationHeaderLength;
        if (identifierLength != 0 && first + identifierLength - 1 < n) {
            AddClippedRange(fields, c, "Identifier", HexAscii, first, first + identifierLength - 1, end,
                            shade);
            u = std::min(length, t + kIdentificationHeaderLength + identifierLength);
        }
    }
    if (length - u > 0 && end - 1 < n)
        AddClippedRange(fields, c, "Vendor Specific", Hex, r + u, end - 1, end, shade);
}

void DecodeElementStatusData(const CLSDatabase& c, CLSFieldWndArray& fields) {
    DecodeFieldTable(c, fields, kElementStatusHeader, 1);
    const int64_t n = c.m_nDataLength;
    if (n < 9)
        return;
    const int64_t reportEnd = static_cast<int64_t>(c.ReadAt(1, 5, 3)) + 8;
    const uint32_t pages = static_cast<uint32_t>(c.ReadAt(1, 2, 2));
    int64_t g = 8;
    int32_t shade = Shade1;
    for (uint32_t i = 0; g + 7 < reportEnd && i < pages; ++i) {
        DecodeFieldTable(c, fields, kElementStatusPageHeader, 1, static_cast<int32_t>(g), shade);
        if (g + 7 >= n)
            return;
        const uint8_t type = c.ByteAt(1, g);
        const uint8_t flags = c.ByteAt(1, g + 1);
        const int64_t length = static_cast<int64_t>(c.ReadAt(1, g + 2, 2));
        const int64_t bytes = static_cast<int64_t>(c.ReadAt(1, g + 5, 3));
        if (length == 0)
            return;
        g += 8;
        shade = NextShade(shade);
        const int64_t count = bytes / length;
        // Descriptors past the data would add nothing; stop there rather than count them out.
        for (int64_t d = 0, r = g; d < count && r < n; ++d, r += length) {
            DecodeElementDescriptor(c, fields, type, flags, r, length, shade);
            shade = NextShade(shade);
        }
        g += bytes;
    }
}

void DecodeReadElementStatus(CLSDatabase& context, CLSFieldWndArray& fields, int isData) {
    if (isData == 0) {
        AddOperationCodeFields(context, fields);
        DecodeFieldTable(context, fields, kReadElementStatusCdb, 0);
        return;
    }
    DecodeElementStatusData(context, fields);
}

// The CDB layouts of the commands whose data this decoder leaves alone.
struct ChangerCdbLayout {
    uint8_t operationCode;
    const FieldTableEntry* layout;
};

constexpr ChangerCdbLayout kChangerCdbLayouts[] = {
    {0x1B, kOpenCloseImportExportCdb},
    {0x2B, kPositionToElementCdb},
    {0x37, kInitializeWithRangeCdb},
    {0x44, kReportVolumeTypesCdb},
    {0x8C, kReadAttributeCdb},
    {0x8D, kWriteAttributeCdb},
    {0xA5, kMoveMediumCdb},
    {0xA6, kExchangeMediumCdb},
    {0xA7, kMoveMediumCdb},
    {0xB5, kRequestVolumeElementAddressCdb},
    {0xB6, kSendVolumeTagCdb},
};

void DecodeChangerCdb(CLSDatabase& context, CLSFieldWndArray& fields, int isData) {
    if (isData != 0)
        return;
    AddOperationCodeFields(context, fields);
    for (const ChangerCdbLayout& row : kChangerCdbLayouts) {
        if (row.operationCode == context.ByteAt(0, 0))
            DecodeFieldTable(context, fields, row.layout, 0);
    }
}

// A CDB with one fixed layout, named by the row's service action.
template <const FieldTableEntry* Layout>
void DecodeServiceActionCdb(CLSDatabase& context, CLSFieldWndArray& fields, int isData) {
    if (isData != 0)
        return;
    AddOperationCodeFields(context, fields);
    DecodeFieldTable(context, fields, Layout, 0);
}

// INITIALIZE ELEMENT STATUS has no parameters.
void DecodeOperationCodeOnly(CLSDatabase& context, CLSFieldWndArray& fields, int isData) {
    if (isData == 0)
        AddOperationCodeFields(context, fields);
}

void DecodeOpenAccessDoor(CLSDatabase& context, CLSFieldWndArray& fields, int isData) {
    if (isData != 0)
        return;
    AddOperationCodeFields(context, fields);
    if (context.IsIdeOrPlasmonVendor())
        DecodeFieldTable(context, fields, kOpenAccessDoorCdb, 0);
}

// clang-format off
constexpr OperationCodeEntry kChangerOperationCodes[] = {
    {0x07, kAnyServiceAction, NoData, "Initialize Element Status", kAllDeviceTypes, nullptr, nullptr, DecodeOperationCodeOnly},
    // The optical libraries' OPEN ACCESS DOOR: named by CompleteCommandName for those vendors only.
    {kOpenAccessDoor, kAnyServiceAction, DirectionNotGiven, nullptr, kAllDeviceTypes, nullptr, nullptr, DecodeOpenAccessDoor},
    {0x15, kAnyServiceAction, DataOut, "Mode Select (6)", kAllDeviceTypes, nullptr, ParameterListLength6, DecodeModeCommand},
    {0x1A, kAnyServiceAction, DataIn, "Mode Sense (6)", kAllDeviceTypes, ModeSensePageName, ModeSense6Lengths, DecodeModeCommand},
    {0x1B, kAnyServiceAction, NoData, "Open/Close Import/Export Element", kAllDeviceTypes, nullptr, nullptr, DecodeChangerCdb},
    {0x2B, kAnyServiceAction, NoData, "Position to Element", kAllDeviceTypes, nullptr, nullptr, DecodeChangerCdb},
    {0x37, kAnyServiceAction, NoData, "Initialize Element Status With Range", kAllDeviceTypes, nullptr, nullptr, DecodeChangerCdb},
    {0x44, kAnyServiceAction, DataIn, "Report Volume Types Supported", kAllDeviceTypes, nullptr, nullptr, DecodeChangerCdb},
    {0x55, kAnyServiceAction, DataOut, "Mode Select (10)", kAllDeviceTypes, nullptr, ParameterListLength10, DecodeModeCommand},
    {0x5A, kAnyServiceAction, DataIn, "Mode Sense (10)", kAllDeviceTypes, ModeSensePageName, ModeSense10Lengths, DecodeModeCommand},
    {0x8C, kAnyServiceAction, DataIn, "Read Attribute", kAllDeviceTypes, nullptr, nullptr, DecodeChangerCdb},
    {0x8D, kAnyServiceAction, DataOut, "Write Attribute", kAllDeviceTypes, nullptr, nullptr, DecodeChangerCdb},
    {0x9E, 0x10, DataIn, "Report Element Information", kAllDeviceTypes, nullptr, nullptr, DecodeServiceActionCdb<kReportElementInformationCdb>},
    {0x9E, 0x11, DataIn, "Report Volume Information (16)", kAllDeviceTypes, nullptr, nullptr, DecodeServiceActionCdb<kReportVolumeInformationCdb>},
    {0xA3, 0x06, DataIn, "Request Data Transfer Element Inquiry", kAllDeviceTypes, nullptr, nullptr, DecodeServiceActionCdb<kDataTransferElementInquiryCdb>},
    {0xA4, 0x1E, DataOut, "Move Volume By Descriptor", kAllDeviceTypes, nullptr, nullptr, DecodeServiceActionCdb<kMoveVolumeByDescriptorCdb>},
    {0xA5, kAnyServiceAction, NoData, "Move Medium", kAllDeviceTypes, nullptr, nullptr, DecodeChangerCdb},
    {0xA6, kAnyServiceAction, NoData, "Exchange Medium", kAllDeviceTypes, nullptr, nullptr, DecodeChangerCdb},
    {0xA7, kAnyServiceAction, NoData, "Move Medium Attached", kAllDeviceTypes, nullptr, nullptr, DecodeChangerCdb},
    {0xB4, kAnyServiceAction, DataIn, "Read Element Status Attached", kAllDeviceTypes, nullptr, nullptr, DecodeReadElementStatus},
    {0xB5, kAnyServiceAction, DataIn, "Request Volume Element Address", kAllDeviceTypes, nullptr, nullptr, DecodeChangerCdb},
    {0xB6, kAnyServiceAction, DataOut, "Send Volume Tag", kAllDeviceTypes, nullptr, nullptr, DecodeChangerCdb},
    {0xB8, kAnyServiceAction, DataIn, "Read Element Status", kAllDeviceTypes, nullptr, nullptr, DecodeReadElementStatus},
    kOperationCodeTableEnd,
};
// clang-format on

} // namespace

const OperationCodeEntry* CLSPluginType8::OperationCodes() const {
    return kChangerOperationCodes;
}

void CLSPluginType8::CompleteCommandName() {
    if (m_strCommandName.empty() && m_nCdbLength >= 6 && m_pCdb[0] == kOpenAccessDoor &&
        IsIdeOrPlasmonVendor())
        m_strCommandName = "Open Access Door";
}

int32_t CLSPluginType8::DecodeCommand(CLSFieldWndArray& fields, int isData, uint32_t /*id*/) {
    return DecodeByTable(fields, isData);
}

} // namespace DatabaseEngine
