#include "common/CdbOnlyTables.h"

namespace DatabaseEngine {

namespace {

constexpr ValueName kPreventNames[] = {
    {0, "Medium removal allowed - 00b"},
    {1, "Medium removal not allowed - 01b"},
    {2, "Medium removal allowed - 10b"},
    {3, "Medium removal not allowed - 11b"},
    kValueNameEnd,
};

constexpr FieldTableEntry kNoFields[] = {kFieldTableEnd};

constexpr FieldTableEntry kReserve6[] = {
    {1, 4, 1, 1, "Obsolete", Hex, nullptr},
    {1, 0, 1, 0, "Extent", Binary, nullptr},
    {2, 7, 2, 0, "Reservation Identification", Hex, nullptr},
    {3, 7, 4, 0, "Parameter List Length", HexDecimal, nullptr},
    kFieldTableEnd,
};

constexpr FieldTableEntry kRelease6[] = {
    {1, 4, 1, 1, "Obsolete", Hex, nullptr},
    {1, 0, 1, 0, "Extent", Binary, nullptr},
    {2, 7, 2, 0, "Reservation Identification", Hex, nullptr},
    kFieldTableEnd,
};

constexpr FieldTableEntry kCopy[] = {
    {1, 0, 1, 0, "Pad", Binary, nullptr},
    {2, 7, 4, 0, "Parameter List Length", HexDecimal, nullptr},
    kFieldTableEnd,
};

constexpr FieldTableEntry kPreventAllow[] = {
    {4, 7, 4, 2, "Reserved", Hex, nullptr},
    {4, 1, 4, 0, "Prevent", Enumerated, kPreventNames},
    kFieldTableEnd,
};

constexpr FieldTableEntry kCompare[] = {
    {1, 0, 1, 0, "Pad", Binary, nullptr},
    {3, 7, 5, 0, "Parameter List Length", HexDecimal, nullptr},
    kFieldTableEnd,
};

constexpr FieldTableEntry kCopyAndVerify[] = {
    {1, 1, 1, 1, "BytChk", Binary, nullptr},
    {1, 0, 1, 0, "Pad", Binary, nullptr},
    {3, 7, 5, 0, "Parameter List Length", HexDecimal, nullptr},
    kFieldTableEnd,
};

constexpr FieldTableEntry kChangeDefinition[] = {
    {2, 0, 2, 0, "Save", Binary, nullptr},
    {3, 6, 3, 0, "Definition Parameter", Enumerated, kOperatingDefinitionNames},
    {8, 7, 8, 0, "Parameter Data Length", HexDecimal, nullptr},
    kFieldTableEnd,
};

constexpr FieldTableEntry kLogSelect[] = {
    {1, 1, 1, 1, "PCR", Binary, nullptr},
    {1, 0, 1, 0, "SP", Binary, nullptr},
    {2, 7, 2, 6, "PC", Enumerated, kPageControlNames},
    {2, 5, 2, 0, "Page Code", Hex, nullptr},
    {3, 7, 3, 0, "Sub-Page Code", Hex, nullptr},
    {4, 7, 6, 0, "Reserved", Hex, nullptr},
    {7, 7, 8, 0, "Parameter List Length", HexDecimal, nullptr},
    kFieldTableEnd,
};

constexpr FieldTableEntry kReserveRelease10[] = {
    {1, 4, 1, 4, "3rdPty", Binary, nullptr},
    {1, 1, 1, 1, "LongID", Binary, nullptr},
    {1, 0, 1, 0, "Extent", Binary, nullptr},
    {2, 7, 2, 0, "Reservation Identification", Hex, nullptr},
    {3, 7, 3, 0, "3rd Party Device ID", Hex, nullptr},
    {7, 7, 8, 0, "Parameter List Length", HexDecimal, nullptr},
    kFieldTableEnd,
};

constexpr FieldTableEntry kExtendedCopyLid4[] = {
    {1, 4, 1, 0, "Service Action", Hex, nullptr},
    {2, 7, 9, 0, "Reserved", Hex, nullptr},
    {10, 7, 13, 0, "Parameter List Length", HexDecimal, nullptr},
    kFieldTableEnd,
};

constexpr FieldTableEntry kCopyOperationAbort[] = {
    {1, 4, 1, 0, "Service Action", Hex, nullptr},
    {2, 7, 5, 0, "List Identifier", Hex, nullptr},
    {6, 7, 14, 0, "Reserved", Hex, nullptr},
    kFieldTableEnd,
};

constexpr FieldTableEntry kReceiveCopyWithListId[] = {
    {1, 4, 1, 0, "Service Action", Hex, nullptr},
    {2, 7, 5, 0, "List Identifier", Hex, nullptr},
    {6, 7, 9, 0, "Reserved", Hex, nullptr},
    {10, 7, 13, 0, "Allocation Length", HexDecimal, nullptr},
    kFieldTableEnd,
};

constexpr FieldTableEntry kReceiveCopyNoListId[] = {
    {1, 4, 1, 0, "Service Action", Hex, nullptr},
    {2, 7, 9, 0, "Reserved", Hex, nullptr},
    {10, 7, 13, 0, "Allocation Length", HexDecimal, nullptr},
    kFieldTableEnd,
};

constexpr FieldTableEntry kAccessControlIn[] = {
    {1, 4, 1, 0, "Service Action", Hex, nullptr},
    {2, 7, 9, 0, "Management Identifier Key", Hex, nullptr},
    {10, 7, 13, 0, "Allocation Length", HexDecimal, nullptr},
    kFieldTableEnd,
};

constexpr FieldTableEntry kAccessControlOut[] = {
    {1, 4, 1, 0, "Service Action", Hex, nullptr},
    {10, 7, 13, 0, "Parameter List Length", HexDecimal, nullptr},
    kFieldTableEnd,
};

constexpr FieldTableEntry kWriteAttribute[] = {
    {2, 7, 4, 0, "Restricted", Hex, nullptr},
    {5, 7, 5, 0, "Logical Volume Number", Hex, nullptr},
    {7, 7, 7, 0, "Partition Number", Hex, nullptr},
    {10, 7, 13, 0, "Parameter List Length", HexDecimal, nullptr},
    kFieldTableEnd,
};

constexpr FieldTableEntry kReportAliases[] = {
    {1, 4, 1, 0, "Service Action", Hex, nullptr},
    {6, 7, 9, 0, "Allocation Length", HexDecimal, nullptr},
    kFieldTableEnd,
};

constexpr FieldTableEntry kReportPriority[] = {
    {1, 4, 1, 0, "Service Action", Hex, nullptr},
    {2, 7, 2, 6, "Priority Reported", Binary, nullptr},
    {6, 7, 9, 0, "Allocation Length", HexDecimal, nullptr},
    kFieldTableEnd,
};

constexpr FieldTableEntry kManagementProtocolIn[] = {
    {1, 4, 1, 0, "Service Action", Hex, nullptr},
    {2, 7, 2, 0, "Management Protocol", Hex, nullptr},
    {3, 7, 5, 0, "Management Protocol Specific 1", Hex, nullptr},
    {6, 7, 9, 0, "Allocation Length", HexDecimal, nullptr},
    {10, 7, 10, 0, "Management Protocol Specific 2", Hex, nullptr},
    kFieldTableEnd,
};

constexpr FieldTableEntry kSetTargetPortGroups[] = {
    {1, 4, 1, 0, "Service Action", Hex, nullptr},
    {6, 7, 9, 0, "Parameter List Length", HexDecimal, nullptr},
    kFieldTableEnd,
};

constexpr FieldTableEntry kRemoveItNexus[] = {
    {1, 4, 1, 0, "Service Action", Hex, nullptr},
    {2, 7, 5, 0, "Reserved", Hex, nullptr},
    {6, 7, 9, 0, "Parameter List Length", HexDecimal, nullptr},
    kFieldTableEnd,
};

constexpr FieldTableEntry kSetPriority[] = {
    {1, 4, 1, 0, "Service Action", Hex, nullptr},
    {2, 7, 2, 6, "I_T_L Nexus to Set", Binary, nullptr},
    {6, 7, 9, 0, "Parameter List Length", HexDecimal, nullptr},
    kFieldTableEnd,
};

constexpr FieldTableEntry kManagementProtocolOut[] = {
    {1, 4, 1, 0, "Service Action", Hex, nullptr},
    {2, 7, 2, 0, "Management Protocol", Hex, nullptr},
    {3, 7, 5, 0, "Management Protocol Specific 1", Hex, nullptr},
    {6, 7, 9, 0, "Parameter List Length", HexDecimal, nullptr},
    {10, 7, 10, 0, "Management Protocol Specific 2", Hex, nullptr},
    kFieldTableEnd,
};

constexpr uint8_t kAny = 0xFF;

constexpr CdbOnlyLayout kLayouts[] = {
    {0x00, kAny, kNoFields},
    {0x01, kAny, kNoFields},
    {0x16, kAny, kReserve6},
    {0x17, kAny, kRelease6},
    {0x18, kAny, kCopy},
    {0x1E, kAny, kPreventAllow},
    {0x39, kAny, kCompare},
    {0x3A, kAny, kCopyAndVerify},
    {0x40, kAny, kChangeDefinition},
    {0x4C, kAny, kLogSelect},
    {0x56, kAny, kReserveRelease10},
    {0x57, kAny, kReserveRelease10},
    {0x83, 0x01, kExtendedCopyLid4},
    {0x83, 0x1C, kCopyOperationAbort},
    {0x84, 0x00, kReceiveCopyWithListId},
    {0x84, 0x01, kReceiveCopyWithListId},
    {0x84, 0x04, kReceiveCopyWithListId},
    {0x84, 0x05, kReceiveCopyWithListId},
    {0x84, 0x06, kReceiveCopyWithListId},
    {0x84, 0x03, kReceiveCopyNoListId},
    {0x84, 0x08, kReceiveCopyNoListId},
    {0x86, kAny, kAccessControlIn},
    {0x87, kAny, kAccessControlOut},
    {0x8D, kAny, kWriteAttribute},
    {0xA3, 0x0B, kReportAliases},
    {0xA3, 0x0E, kReportPriority},
    {0xA3, 0x10, kManagementProtocolIn},
    {0xA4, 0x0A, kSetTargetPortGroups},
    {0xA4, 0x0B, kSetTargetPortGroups},
    {0xA4, 0x0C, kRemoveItNexus},
    {0xA4, 0x0E, kSetPriority},
    {0xA4, 0x10, kManagementProtocolOut},
};

} // namespace

const ValueName kOperatingDefinitionNames[] = {
    {0x00, "Use current operating definition"},
    {0x01, "SCSI-1 operating definition"},
    {0x02, "CCS operating definition"},
    {0x03, "SCSI-2 operating definition"},
    {0x04, "SCSI-3 operating definition"},
    {0x3F, "Manufacturer default definition"},
    kValueNameEnd,
};

const ValueName kPageControlNames[] = {
    {0, "Current threshold values"},
    {1, "Current cumulative values"},
    {2, "Default threshold values"},
    {3, "Default cumulative values"},
    kValueNameEnd,
};

const FieldTableEntry* FindCdbOnlyTable(uint8_t operationCode, uint8_t serviceAction) {
    for (const CdbOnlyLayout& layout : kLayouts) {
        if (layout.operationCode == operationCode &&
            (layout.serviceAction == kAny || layout.serviceAction == (serviceAction & 0x1F)))
            return layout.table;
    }
    return nullptr;
}

bool DecodeCdbOnly(const CLSDatabase& context, CLSFieldWndArray& fields) {
    if (!context.Holds(0, 1))
        return false;
    const FieldTableEntry* table = FindCdbOnlyTable(context.m_pCdb[0], context.m_pCdb[1] & 0x1F);
    if (table == nullptr)
        return false;
    AddOperationCodeFields(context, fields);
    DecodeFieldTable(context, fields, table, 0, 0, None, -1);
    return true;
}

} // namespace DatabaseEngine
