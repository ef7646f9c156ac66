// The storage array controller commands (SCC-2): the service actions of MAINTENANCE IN and OUT
// (A3h, A4h) that configure an array, and of operation codes BAh to BFh. Only the CDBs are laid
// out; the data of these commands is left alone. Block devices send these commands here too, so
// no row asks for a device type.
#include "disklens/FieldTable.h"
#include "disklens/Plugins.h"
#include "tables/OperationCodes.h"

namespace DatabaseEngine {

namespace {

constexpr ValueName kLogicalUnitTypeNames[] = {
    {0x0, "Physical logical unit - peripheral device"},
    {0x1, "Volume set"},
    {0x4, "Component logical unit - component device"},
    {0x5, "Redundancy group"},
    {0x6, "Spare"},
    {0x7, "LUN_Z"},
    kValueNameEnd,
};

constexpr ValueName kInstructionNames[] = {
    {0x0, "Turn selected component device off"},
    {0x1, "Turn selected component device on"},
    kValueNameEnd,
};

constexpr FieldTableEntry kA300Cdb[] = {
    {1, 4, 1, 0, "Service Action", Hex, nullptr},
    {4, 7, 5, 0, "LUN_P", Hex, nullptr},
    {6, 7, 9, 0, "Allocation Length", HexDecimal, nullptr},
    {10, 2, 10, 2, "Assign", Binary, nullptr},
    {10, 0, 10, 0, "RPTSEL", Binary, nullptr},
    kFieldTableEnd,
};

constexpr FieldTableEntry kA301Cdb[] = {
    {1, 4, 1, 0, "Service Action", Hex, nullptr},
    {4, 7, 5, 0, "LUN_C", Hex, nullptr},
    {6, 7, 9, 0, "Allocation Length", HexDecimal, nullptr},
    {10, 0, 10, 0, "RPTSEL", Binary, nullptr},
    kFieldTableEnd,
};

constexpr FieldTableEntry kA302Cdb[] = {
    {1, 4, 1, 0, "Service Action", Hex, nullptr},
    {4, 7, 5, 0, "LUN_C", Hex, nullptr},
    {6, 7, 9, 0, "Allocation Length", HexDecimal, nullptr},
    {10, 0, 10, 0, "RPTSEL", Binary, nullptr},
    kFieldTableEnd,
};

constexpr FieldTableEntry kA303Cdb[] = {
    {1, 4, 1, 0, "Service Action", Hex, nullptr},           {4, 7, 5, 0, "LUN_P", Hex, nullptr},
    {6, 7, 9, 0, "Allocation Length", HexDecimal, nullptr}, {10, 3, 10, 3, "RPTMBUS", Binary, nullptr},
    {10, 1, 10, 0, "Select Report", Binary, nullptr},       kFieldTableEnd,
};

constexpr FieldTableEntry kA304Cdb[] = {
    {1, 4, 1, 0, "Service Action", Hex, nullptr},
    {4, 7, 5, 0, "LUN_P", Hex, nullptr},
    {6, 7, 9, 0, "Allocation Length", HexDecimal, nullptr},
    {10, 3, 10, 3, "RPTMBUS", Binary, nullptr},
    {10, 0, 10, 0, "RPTSEL", Binary, nullptr},
    kFieldTableEnd,
};

constexpr FieldTableEntry kA305Cdb[] = {
    {1, 4, 1, 0, "Service Action", Hex, nullptr},
    {4, 7, 5, 0, "LUN", Hex, nullptr},
    {6, 7, 9, 0, "Allocation Length", HexDecimal, nullptr},
    {10, 1, 10, 1, "PORCLU", Binary, nullptr},
    kFieldTableEnd,
};

constexpr FieldTableEntry kA306Cdb[] = {
    {1, 4, 1, 0, "Service Action", Hex, nullptr},
    {3, 3, 3, 0, "Logical Unit Type", Enumerated, kLogicalUnitTypeNames},
    {4, 7, 5, 0, "LUN", Hex, nullptr},
    {6, 7, 9, 0, "Allocation Length", HexDecimal, nullptr},
    {10, 5, 10, 4, "Report States", Binary, nullptr},
    kFieldTableEnd,
};

constexpr FieldTableEntry kA307Cdb[] = {
    {1, 4, 1, 0, "Service Action", Hex, nullptr},
    {3, 3, 3, 0, "Logical Unit Type", Enumerated, kLogicalUnitTypeNames},
    {4, 7, 5, 0, "LUN", Hex, nullptr},
    {6, 7, 9, 0, "Allocation Length", HexDecimal, nullptr},
    kFieldTableEnd,
};

constexpr FieldTableEntry kA308Cdb[] = {
    {1, 4, 1, 0, "Service Action", Hex, nullptr},
    {6, 7, 9, 0, "Allocation Length", HexDecimal, nullptr},
    kFieldTableEnd,
};

constexpr FieldTableEntry kA309Cdb[] = {
    {1, 4, 1, 0, "Service Action", Hex, nullptr},
    {6, 7, 9, 0, "Allocation Length", HexDecimal, nullptr},
    kFieldTableEnd,
};

constexpr FieldTableEntry kA400Cdb[] = {
    {1, 4, 1, 0, "Service Action", Hex, nullptr},
    {2, 7, 2, 0, "Device Type", Hex, nullptr},
    {4, 7, 5, 0, "LUN", Hex, nullptr},
    {10, 6, 10, 6, "SETLUN", Binary, nullptr},
    {10, 1, 10, 1, "ADDPORC", Binary, nullptr},
    kFieldTableEnd,
};

constexpr FieldTableEntry kA401Cdb[] = {
    {1, 4, 1, 0, "Service Action", Hex, nullptr},
    {4, 7, 5, 0, "LUN_C", Hex, nullptr},
    {6, 7, 9, 0, "List Length", HexDecimal, nullptr},
    kFieldTableEnd,
};

constexpr FieldTableEntry kA402Cdb[] = {
    {1, 4, 1, 0, "Service Action", Hex, nullptr},
    {6, 7, 9, 0, "List Length", HexDecimal, nullptr},
    {10, 0, 10, 0, "Immed", Binary, nullptr},
    kFieldTableEnd,
};

constexpr FieldTableEntry kA403Cdb[] = {
    {1, 4, 1, 0, "Service Action", Hex, nullptr}, {4, 7, 5, 0, "OLD LUN", Hex, nullptr},
    {8, 7, 9, 0, "NEW LUN", Hex, nullptr},        {10, 1, 10, 1, "EXPORC", Binary, nullptr},
    {10, 0, 10, 0, "Immed", Binary, nullptr},     kFieldTableEnd,
};

constexpr FieldTableEntry kA404Cdb[] = {
    {1, 4, 1, 0, "Service Action", Hex, nullptr},
    {2, 7, 2, 0, "Component Device Instruction", Enumerated, kInstructionNames},
    {4, 7, 5, 0, "LUN_C", Hex, nullptr},
    {6, 7, 9, 0, "List Length", HexDecimal, nullptr},
    kFieldTableEnd,
};

constexpr FieldTableEntry kA405Cdb[] = {
    {1, 4, 1, 0, "Service Action", Hex, nullptr},
    {4, 7, 5, 0, "LUN", Hex, nullptr},
    {10, 1, 10, 1, "REMPORC", Binary, nullptr},
    kFieldTableEnd,
};

constexpr FieldTableEntry kA406Cdb[] = {
    {1, 4, 1, 0, "Service Action", Hex, nullptr},
    {4, 7, 5, 0, "LUN", Hex, nullptr},
    {6, 7, 9, 0, "List Length", HexDecimal, nullptr},
    {10, 1, 10, 1, "IDPORC", Binary, nullptr},
    kFieldTableEnd,
};

constexpr FieldTableEntry kA407Cdb[] = {
    {1, 4, 1, 0, "Service Action", Hex, nullptr},
    {2, 7, 2, 0, "Device Type", Hex, nullptr},
    {4, 7, 5, 0, "LUN", Hex, nullptr},
    {10, 1, 10, 1, "BRKPORC", Binary, nullptr},
    kFieldTableEnd,
};

constexpr FieldTableEntry kBA00Cdb[] = {
    {1, 4, 1, 0, "Service Action", Hex, nullptr},
    {4, 7, 5, 0, "LUN_R", Hex, nullptr},
    {6, 7, 9, 0, "Allocation Length", HexDecimal, nullptr},
    {10, 0, 10, 0, "RPTSEL", Binary, nullptr},
    kFieldTableEnd,
};

constexpr FieldTableEntry kBA01Cdb[] = {
    {1, 4, 1, 0, "Service Action", Hex, nullptr},
    {4, 7, 5, 0, "LUN_R", Hex, nullptr},
    {6, 7, 9, 0, "Allocation Length", HexDecimal, nullptr},
    {10, 0, 10, 0, "RPTSEL", Binary, nullptr},
    kFieldTableEnd,
};

constexpr FieldTableEntry kBB00Cdb[] = {
    {1, 4, 1, 0, "Service Action", Hex, nullptr},
    {4, 7, 5, 0, "LUN_R", Hex, nullptr},
    {10, 3, 10, 3, "DISCHK", Binary, nullptr},
    {10, 1, 10, 1, "ALLRG", Binary, nullptr},
    kFieldTableEnd,
};

constexpr FieldTableEntry kBB01Cdb[] = {
    {1, 4, 1, 0, "Service Action", Hex, nullptr},       {2, 7, 2, 0, "Redundancy Type Method", Hex, nullptr},
    {3, 3, 3, 0, "Granularity of Units", Hex, nullptr}, {4, 7, 5, 0, "LUN_R", Hex, nullptr},
    {6, 7, 9, 0, "List Length", Hex, nullptr},          {10, 7, 10, 6, "Create/Modify", Binary, nullptr},
    {10, 0, 10, 0, "Immed", Binary, nullptr},           kFieldTableEnd,
};

constexpr FieldTableEntry kBB02Cdb[] = {
    {1, 4, 1, 0, "Service Action", Hex, nullptr},
    {4, 7, 5, 0, "LUN_R", Hex, nullptr},
    kFieldTableEnd,
};

constexpr FieldTableEntry kBB03Cdb[] = {
    {1, 4, 1, 0, "Service Action", Hex, nullptr},
    {6, 7, 9, 0, "List Length", Hex, nullptr},
    {10, 5, 10, 4, "Rebuild", Binary, nullptr},
    {10, 0, 10, 0, "Immed", Binary, nullptr},
    kFieldTableEnd,
};

constexpr FieldTableEntry kBB04Cdb[] = {
    {1, 4, 1, 0, "Service Action", Hex, nullptr},
    {6, 7, 9, 0, "List Length", Hex, nullptr},
    {10, 5, 10, 4, "Rebuild", Binary, nullptr},
    {10, 0, 10, 0, "Immed", Binary, nullptr},
    kFieldTableEnd,
};

constexpr FieldTableEntry kBB05Cdb[] = {
    {1, 4, 1, 0, "Service Action", Hex, nullptr},
    {4, 7, 5, 0, "LUN_R", Hex, nullptr},
    {10, 1, 10, 1, "ALLRG", Binary, nullptr},
    {10, 0, 10, 0, "Immed", Binary, nullptr},
    kFieldTableEnd,
};

constexpr FieldTableEntry kBB06Cdb[] = {
    {1, 4, 1, 0, "Service Action", Hex, nullptr}, {4, 7, 5, 0, "LUN_R", Hex, nullptr},
    {10, 3, 10, 3, "CONTVER", Binary, nullptr},   {10, 1, 10, 1, "ALLRG", Binary, nullptr},
    {10, 0, 10, 0, "Immed", Binary, nullptr},     kFieldTableEnd,
};

constexpr FieldTableEntry kBC00Cdb[] = {
    {1, 4, 1, 0, "Service Action", Hex, nullptr},
    {4, 7, 5, 0, "LUN_S", Hex, nullptr},
    {6, 7, 9, 0, "Allocation Length", HexDecimal, nullptr},
    {10, 0, 10, 0, "RPTSEL", Binary, nullptr},
    kFieldTableEnd,
};

constexpr FieldTableEntry kBC01Cdb[] = {
    {1, 4, 1, 0, "Service Action", Hex, nullptr},
    {4, 7, 5, 0, "LUN_S", Hex, nullptr},
    {6, 7, 9, 0, "Allocation Length", HexDecimal, nullptr},
    {10, 1, 10, 1, "PORCSEL", Binary, nullptr},
    {10, 0, 10, 0, "RPTSEL", Binary, nullptr},
    kFieldTableEnd,
};

constexpr FieldTableEntry kBD00Cdb[] = {
    {1, 4, 1, 0, "Service Action", Hex, nullptr},
    {4, 7, 5, 0, "LUN_S", Hex, nullptr},
    {6, 7, 9, 0, "List Length", HexDecimal, nullptr},
    {10, 7, 10, 6, "Create/Modify", Binary, nullptr},
    {10, 5, 10, 4, "COVER", Binary, nullptr},
    {10, 0, 10, 0, "Immed", Binary, nullptr},
    kFieldTableEnd,
};

constexpr FieldTableEntry kBD01Cdb[] = {
    {1, 4, 1, 0, "Service Action", Hex, nullptr},
    {2, 7, 3, 0, "LUN_P/LUN_C", Hex, nullptr},
    {4, 7, 5, 0, "LUN_S", Hex, nullptr},
    {6, 7, 9, 0, "List Length", HexDecimal, nullptr},
    {10, 7, 10, 6, "Create/Modify", Binary, nullptr},
    {10, 5, 10, 4, "COVER", Binary, nullptr},
    {10, 1, 10, 1, "PORCSEL", Binary, nullptr},
    {10, 0, 10, 0, "Immed", Binary, nullptr},
    kFieldTableEnd,
};

constexpr FieldTableEntry kBD02Cdb[] = {
    {1, 4, 1, 0, "Service Action", Hex, nullptr},
    {4, 7, 5, 0, "LUN_S", Hex, nullptr},
    kFieldTableEnd,
};

constexpr FieldTableEntry kBE00Cdb[] = {
    {1, 4, 1, 0, "Service Action", Hex, nullptr},
    {4, 7, 5, 0, "LUN_V", Hex, nullptr},
    {6, 7, 9, 0, "Allocation Length", HexDecimal, nullptr},
    {10, 0, 10, 0, "RPTSEL", Binary, nullptr},
    kFieldTableEnd,
};

constexpr FieldTableEntry kBE01Cdb[] = {
    {1, 4, 1, 0, "Service Action", Hex, nullptr},
    {6, 7, 9, 0, "Allocation Length", HexDecimal, nullptr},
    kFieldTableEnd,
};

constexpr FieldTableEntry kBE02Cdb[] = {
    {1, 4, 1, 0, "Service Action", Hex, nullptr},
    {4, 7, 5, 0, "LUN_V", Hex, nullptr},
    {6, 7, 9, 0, "Allocation Length", HexDecimal, nullptr},
    kFieldTableEnd,
};

constexpr FieldTableEntry kBE03Cdb[] = {
    {1, 4, 1, 0, "Service Action", Hex, nullptr},
    {4, 7, 5, 0, "LUN_V", Hex, nullptr},
    {6, 7, 9, 0, "Allocation Length", HexDecimal, nullptr},
    kFieldTableEnd,
};

constexpr FieldTableEntry kBF00Cdb[] = {
    {1, 4, 1, 0, "Service Action", Hex, nullptr},
    {4, 7, 5, 0, "LUN_V", Hex, nullptr},
    {10, 3, 10, 3, "DISCHK", Binary, nullptr},
    {10, 1, 10, 1, "ALLVLU", Binary, nullptr},
    kFieldTableEnd,
};

constexpr FieldTableEntry kBF01Cdb[] = {
    {1, 4, 1, 0, "Service Action", Hex, nullptr},
    {4, 7, 5, 0, "LUN_V", Hex, nullptr},
    {10, 3, 10, 3, "DISWR", Binary, nullptr},
    {10, 1, 10, 1, "ALLVLU", Binary, nullptr},
    kFieldTableEnd,
};

constexpr FieldTableEntry kBF02Cdb[] = {
    {1, 4, 1, 0, "Service Action", Hex, nullptr},
    {3, 3, 3, 0, "Granularity of Units", Hex, nullptr},
    {4, 7, 5, 0, "LUN_V", Hex, nullptr},
    {6, 7, 9, 0, "List Length", HexDecimal, nullptr},
    {10, 7, 10, 6, "Create/Modify", Binary, nullptr},
    {10, 0, 10, 0, "Immed", Binary, nullptr},
    kFieldTableEnd,
};

constexpr FieldTableEntry kBF03Cdb[] = {
    {1, 4, 1, 0, "Service Action", Hex, nullptr},
    {4, 7, 5, 0, "LUN_V", Hex, nullptr},
    kFieldTableEnd,
};

constexpr FieldTableEntry kBF04Cdb[] = {
    {1, 4, 1, 0, "Service Action", Hex, nullptr}, {4, 7, 5, 0, "LUN_V", Hex, nullptr},
    {6, 7, 9, 0, "List Length", Hex, nullptr},    {10, 1, 10, 1, "ALLVLU", Binary, nullptr},
    {10, 0, 10, 0, "Immed", Binary, nullptr},     kFieldTableEnd,
};

constexpr FieldTableEntry kBF05Cdb[] = {
    {1, 4, 1, 0, "Service Action", Hex, nullptr},
    {4, 7, 5, 0, "LUN_V", Hex, nullptr},
    {6, 7, 9, 0, "List Length", HexDecimal, nullptr},
    {10, 3, 10, 3, "CONTVER", Binary, nullptr},
    {10, 2, 10, 1, "Verify Range", Binary, nullptr},
    {10, 0, 10, 0, "Immed", Binary, nullptr},
    kFieldTableEnd,
};

constexpr FieldTableEntry kBF06Cdb[] = {
    {1, 4, 1, 0, "Service Action", Hex, nullptr},
    {4, 7, 5, 0, "LUN_V", Hex, nullptr},
    {10, 1, 10, 1, "ALLVLU", Binary, nullptr},
    kFieldTableEnd,
};

constexpr FieldTableEntry kBF07Cdb[] = {
    {1, 4, 1, 0, "Service Action", Hex, nullptr},
    {4, 7, 5, 0, "LUN_V", Hex, nullptr},
    {6, 7, 9, 0, "List Length", HexDecimal, nullptr},
    {10, 2, 10, 1, "Enable Range", Binary, nullptr},
    kFieldTableEnd,
};

constexpr FieldTableEntry kBF08Cdb[] = {
    {1, 4, 1, 0, "Service Action", Hex, nullptr},
    {2, 7, 2, 0, "Redundancy Group Method", Hex, nullptr},
    {3, 7, 3, 7, "BUSPROC", Binary, nullptr},
    {3, 4, 3, 4, "EQSPRD", Binary, nullptr},
    {4, 7, 5, 0, "LUN_V", Hex, nullptr},
    {6, 7, 9, 0, "List Length", HexDecimal, nullptr},
    {10, 7, 10, 6, "Create/Modify", Binary, nullptr},
    {10, 5, 10, 4, "Configure", Binary, nullptr},
    {10, 0, 10, 0, "Immed", Binary, nullptr},
    kFieldTableEnd,
};

constexpr FieldTableEntry kBF09Cdb[] = {
    {1, 4, 1, 0, "Service Action", Hex, nullptr},
    {3, 4, 3, 4, "EQSPRD", Binary, nullptr},
    {4, 7, 5, 0, "LUN_V", Hex, nullptr},
    {6, 7, 9, 0, "List Length", HexDecimal, nullptr},
    {10, 7, 10, 6, "Create/Modify", Binary, nullptr},
    {10, 5, 10, 4, "Configure", Binary, nullptr},
    {10, 0, 10, 0, "Immed", Binary, nullptr},
    kFieldTableEnd,
};

template <const FieldTableEntry* Layout>
void DecodeControllerCdb(CLSDatabase& context, CLSFieldWndArray& fields, int isData) {
    if (isData != 0)
        return;
    AddOperationCodeFields(context, fields);
    DecodeFieldTable(context, fields, Layout, 0);
}

// The direction of these commands is not told: the failed-command rule leaves their data alone.
// clang-format off
constexpr OperationCodeEntry kArrayControllerOperationCodes[] = {
    {0xA3, 0x00, DirectionNotGiven, "Report Assigned/Unassigned P_Extent", kAllDeviceTypes, nullptr, nullptr, DecodeControllerCdb<kA300Cdb>},
    {0xA3, 0x01, DirectionNotGiven, "Report Component Device", kAllDeviceTypes, nullptr, nullptr, DecodeControllerCdb<kA301Cdb>},
    {0xA3, 0x02, DirectionNotGiven, "Report Component Device Attachments", kAllDeviceTypes, nullptr, nullptr, DecodeControllerCdb<kA302Cdb>},
    {0xA3, 0x03, DirectionNotGiven, "Report Peripheral Device", kAllDeviceTypes, nullptr, nullptr, DecodeControllerCdb<kA303Cdb>},
    {0xA3, 0x04, DirectionNotGiven, "Report Peripheral Device Associations", kAllDeviceTypes, nullptr, nullptr, DecodeControllerCdb<kA304Cdb>},
    {0xA3, 0x05, DirectionNotGiven, "Report Peripheral Device/Component Device Identifier", kAllDeviceTypes, nullptr, nullptr, DecodeControllerCdb<kA305Cdb>},
    {0xA3, 0x06, DirectionNotGiven, "Report States", kAllDeviceTypes, nullptr, nullptr, DecodeControllerCdb<kA306Cdb>},
    {0xA3, 0x07, DirectionNotGiven, "Report Device Identification", kAllDeviceTypes, nullptr, nullptr, DecodeControllerCdb<kA307Cdb>},
    {0xA3, 0x08, DirectionNotGiven, "Report Unconfigured Capacity", kAllDeviceTypes, nullptr, nullptr, DecodeControllerCdb<kA308Cdb>},
    {0xA3, 0x09, DirectionNotGiven, "Report Supported Configuration Method", kAllDeviceTypes, nullptr, nullptr, DecodeControllerCdb<kA309Cdb>},
    {0xA4, 0x00, DirectionNotGiven, "Add Peripheral Device/Component Device", kAllDeviceTypes, nullptr, nullptr, DecodeControllerCdb<kA400Cdb>},
    {0xA4, 0x01, DirectionNotGiven, "Attach to Component Device", kAllDeviceTypes, nullptr, nullptr, DecodeControllerCdb<kA401Cdb>},
    {0xA4, 0x02, DirectionNotGiven, "Exchange P_Extent", kAllDeviceTypes, nullptr, nullptr, DecodeControllerCdb<kA402Cdb>},
    {0xA4, 0x03, DirectionNotGiven, "Exchange Peripheral Device/Component Device", kAllDeviceTypes, nullptr, nullptr, DecodeControllerCdb<kA403Cdb>},
    {0xA4, 0x04, DirectionNotGiven, "Instruct Component Device", kAllDeviceTypes, nullptr, nullptr, DecodeControllerCdb<kA404Cdb>},
    {0xA4, 0x05, DirectionNotGiven, "Remove Peripheral Device/Component Device", kAllDeviceTypes, nullptr, nullptr, DecodeControllerCdb<kA405Cdb>},
    {0xA4, 0x06, DirectionNotGiven, "Set Peripheral Device/Component Device Identifier", kAllDeviceTypes, nullptr, nullptr, DecodeControllerCdb<kA406Cdb>},
    {0xA4, 0x07, DirectionNotGiven, "Break Peripheral Device/Component Device", kAllDeviceTypes, nullptr, nullptr, DecodeControllerCdb<kA407Cdb>},
    {0xBA, 0x00, DirectionNotGiven, "Report Redundancy Groups", kAllDeviceTypes, nullptr, nullptr, DecodeControllerCdb<kBA00Cdb>},
    {0xBA, 0x01, DirectionNotGiven, "Report Unassigned Redundancy Group Space", kAllDeviceTypes, nullptr, nullptr, DecodeControllerCdb<kBA01Cdb>},
    {0xBB, 0x00, DirectionNotGiven, "Control Generation of Check Data", kAllDeviceTypes, nullptr, nullptr, DecodeControllerCdb<kBB00Cdb>},
    {0xBB, 0x01, DirectionNotGiven, "Create/Modify Redundancy Group", kAllDeviceTypes, nullptr, nullptr, DecodeControllerCdb<kBB01Cdb>},
    {0xBB, 0x02, DirectionNotGiven, "Delete Redundancy Group", kAllDeviceTypes, nullptr, nullptr, DecodeControllerCdb<kBB02Cdb>},
    {0xBB, 0x03, DirectionNotGiven, "Rebuild P_Extent", kAllDeviceTypes, nullptr, nullptr, DecodeControllerCdb<kBB03Cdb>},
    {0xBB, 0x04, DirectionNotGiven, "Rebuild Peripheral Device", kAllDeviceTypes, nullptr, nullptr, DecodeControllerCdb<kBB04Cdb>},
    {0xBB, 0x05, DirectionNotGiven, "Recalculate Check Data", kAllDeviceTypes, nullptr, nullptr, DecodeControllerCdb<kBB05Cdb>},
    {0xBB, 0x06, DirectionNotGiven, "Verify Check Data", kAllDeviceTypes, nullptr, nullptr, DecodeControllerCdb<kBB06Cdb>},
    {0xBC, 0x00, DirectionNotGiven, "Report P_Extent Spare", kAllDeviceTypes, nullptr, nullptr, DecodeControllerCdb<kBC00Cdb>},
    {0xBC, 0x01, DirectionNotGiven, "Report Peripheral Device/Component Device Spare", kAllDeviceTypes, nullptr, nullptr, DecodeControllerCdb<kBC01Cdb>},
    {0xBD, 0x00, DirectionNotGiven, "Create/Modify P_Extent Spare", kAllDeviceTypes, nullptr, nullptr, DecodeControllerCdb<kBD00Cdb>},
    {0xBD, 0x01, DirectionNotGiven, "Create/Modify Peripheral Device/Component Device Spare", kAllDeviceTypes, nullptr, nullptr, DecodeControllerCdb<kBD01Cdb>},
    {0xBD, 0x02, DirectionNotGiven, "Delete Spare", kAllDeviceTypes, nullptr, nullptr, DecodeControllerCdb<kBD02Cdb>},
    {0xBE, 0x00, DirectionNotGiven, "Report Volume Sets", kAllDeviceTypes, nullptr, nullptr, DecodeControllerCdb<kBE00Cdb>},
    {0xBE, 0x01, DirectionNotGiven, "Report Unassigned Volume Sets", kAllDeviceTypes, nullptr, nullptr, DecodeControllerCdb<kBE01Cdb>},
    {0xBE, 0x02, DirectionNotGiven, "Report Storage Array Configuration", kAllDeviceTypes, nullptr, nullptr, DecodeControllerCdb<kBE02Cdb>},
    {0xBE, 0x03, DirectionNotGiven, "Report Basic Volume Set", kAllDeviceTypes, nullptr, nullptr, DecodeControllerCdb<kBE03Cdb>},
    {0xBF, 0x00, DirectionNotGiven, "Control Generation of Check Data", kAllDeviceTypes, nullptr, nullptr, DecodeControllerCdb<kBF00Cdb>},
    {0xBF, 0x01, DirectionNotGiven, "Control Write Operations", kAllDeviceTypes, nullptr, nullptr, DecodeControllerCdb<kBF01Cdb>},
    {0xBF, 0x02, DirectionNotGiven, "Create/Modify Volume Set", kAllDeviceTypes, nullptr, nullptr, DecodeControllerCdb<kBF02Cdb>},
    {0xBF, 0x03, DirectionNotGiven, "Delete Volume Set", kAllDeviceTypes, nullptr, nullptr, DecodeControllerCdb<kBF03Cdb>},
    {0xBF, 0x04, DirectionNotGiven, "Recalculate Volume Set Check Data", kAllDeviceTypes, nullptr, nullptr, DecodeControllerCdb<kBF04Cdb>},
    {0xBF, 0x05, DirectionNotGiven, "Verify Volume Set Check Data", kAllDeviceTypes, nullptr, nullptr, DecodeControllerCdb<kBF05Cdb>},
    {0xBF, 0x06, DirectionNotGiven, "Deassign LUN_V", kAllDeviceTypes, nullptr, nullptr, DecodeControllerCdb<kBF06Cdb>},
    {0xBF, 0x07, DirectionNotGiven, "Assign LUN_V", kAllDeviceTypes, nullptr, nullptr, DecodeControllerCdb<kBF07Cdb>},
    {0xBF, 0x08, DirectionNotGiven, "Create/Modify Storage Array Configuration", kAllDeviceTypes, nullptr, nullptr, DecodeControllerCdb<kBF08Cdb>},
    {0xBF, 0x09, DirectionNotGiven, "Create/Modify Basic Volume Set", kAllDeviceTypes, nullptr, nullptr, DecodeControllerCdb<kBF09Cdb>},
    kOperationCodeTableEnd,
};
// clang-format on

} // namespace

const OperationCodeEntry* CLSPluginTypeSCC::OperationCodes() const {
    return kArrayControllerOperationCodes;
}

int32_t CLSPluginTypeSCC::DecodeCommand(CLSFieldWndArray& fields, int isData, uint32_t /*id*/) {
    return DecodeByTable(fields, isData);
}

} // namespace DatabaseEngine
