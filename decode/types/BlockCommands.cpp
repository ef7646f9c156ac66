// The block command set of direct-access devices (SBC-4): command names, CDB layouts, the data of
// READ CAPACITY, READ DEFECT DATA, REASSIGN BLOCKS, FORMAT UNIT, UNMAP, the token copy commands
// and GET LBA STATUS, and ATA PASS-THROUGH (SAT-4) with the SMART attribute data it carries.
#include "types/BlockCommands.h"

#include "common/LengthRules.h"
#include "common/ModeParameters.h"
#include "disklens/FieldOps.h"
#include "disklens/FieldTable.h"
#include "disklens/Format.h"
#include "disklens/Plugins.h"
#include "tables/DeviceTypes.h"
#include "tables/OperationCodes.h"

#include <algorithm>

namespace DatabaseEngine {

namespace {

constexpr ValueName kPowerConditionNames[] = {
    {0x0, "Process the START and LOEJ bits"},
    {0x1, "Place the device into the active power condition"},
    {0x2, "Place the device into the idle power condition"},
    {0x3, "Place the device into the standby power condition"},
    {0x5, "Place device into Sleep condition (Obsolete)"},
    {0x7, "Transfer control of power conditions to the logical unit"},
    {0xA, "Force the idle condition timer to zero"},
    {0xB, "Force the standby condition timer to zero"},
    kValueNameEnd,
};

constexpr ValueName kAtaProtocolNames[] = {
    {0x0, "Hard Reset"},
    {0x1, "SRST"},
    {0x2, "Reserved"},
    {0x3, "Non-data"},
    {0x4, "PIO Data-In"},
    {0x5, "PIO Data-Out"},
    {0x6, "DMA"},
    {0x7, "DMA Queued"},
    {0x8, "Device Diagnostic"},
    {0x9, "DEVICE RESET"},
    {0xA, "UDMA Data In"},
    {0xB, "UDMA Data Out"},
    {0xC, "FPDMA"},
    {0xD, "Reserved"},
    {0xE, "Reserved"},
    {0xF, "Return Response Information"},
    kValueNameEnd,
};

constexpr ValueName kOffLineNames[] = {
    {0x0, "0 seconds"}, {0x1, "2 seconds"}, {0x2, "6 seconds"}, {0x3, "14 seconds"}, kValueNameEnd,
};

constexpr ValueName kTransferLengthNames[] = {
    {0x0, "No data is transferred"},
    {0x1, "Transfer length specified in Features field"},
    {0x2, "Transfer length specified in Sector_Count field"},
    {0x3, "Transfer length specified in TPSIU field"},
    kValueNameEnd,
};

constexpr ValueName kDefectListFormatNames[] = {
    {0x0, "Short Block Format"},     {0x3, "Long Block Format"},      {0x4, "Bytes from Index Format"},
    {0x5, "Physical Sector Format"}, {0x6, "Vendor Specific Format"}, kValueNameEnd,
};

constexpr ValueName kProvisioningStatusNames[] = {
    {0x0, "Mapped or unknown state"},
    {0x1, "Deallocated"},
    {0x2, "Anchored"},
    kValueNameEnd,
};

// CDB layouts of the commands a layout alone describes.
constexpr FieldTableEntry kRead6[] = {
    {1, 4, 3, 0, "Logical Block Address", Hex, nullptr},
    {4, 7, 4, 0, "Transfer Length", HexDecimal, nullptr},
    kFieldTableEnd,
};

constexpr FieldTableEntry kSeek6[] = {
    {1, 4, 3, 0, "Logical Block Address", Hex, nullptr},
    kFieldTableEnd,
};

constexpr FieldTableEntry kStartStopUnit[] = {
    {1, 0, 1, 0, "Immed", Binary, nullptr},
    {3, 3, 3, 0, "Power Condition Modifier", Hex, nullptr},
    {4, 7, 4, 4, "Power Condition", Enumerated, kPowerConditionNames},
    {4, 2, 4, 2, "No_Flush", Binary, nullptr},
    {4, 1, 4, 1, "LoEj", Binary, nullptr},
    {4, 0, 4, 0, "Start", Binary, nullptr},
    kFieldTableEnd,
};

constexpr FieldTableEntry kRead10[] = {
    {1, 7, 1, 5, "RDPROTECT", Binary, nullptr},
    {1, 4, 1, 4, "DPO", Binary, nullptr},
    {1, 3, 1, 3, "FUA", Binary, nullptr},
    {1, 1, 1, 1, "FUA_NV", Binary, nullptr},
    {1, 0, 1, 0, "RelAdr (Obsolete)", Binary, nullptr},
    {2, 7, 5, 0, "Logical Block Address", HexDecimal, nullptr},
    {6, 4, 6, 0, "Group Number", HexDecimal, nullptr},
    {7, 7, 8, 0, "Transfer Length", HexDecimal, nullptr},
    kFieldTableEnd,
};

constexpr FieldTableEntry kWrite10[] = {
    {1, 7, 1, 5, "WRPROTECT", Binary, nullptr},
    {1, 4, 1, 4, "DPO", Binary, nullptr},
    {1, 3, 1, 3, "FUA", Binary, nullptr},
    {1, 1, 1, 1, "FUA_NV", Binary, nullptr},
    {1, 0, 1, 0, "RelAdr (Obsolete)", Binary, nullptr},
    {2, 7, 5, 0, "Logical Block Address", HexDecimal, nullptr},
    {6, 4, 6, 0, "Group Number", HexDecimal, nullptr},
    {7, 7, 8, 0, "Transfer Length", HexDecimal, nullptr},
    kFieldTableEnd,
};

constexpr FieldTableEntry kSeek10[] = {
    {2, 7, 5, 0, "Logical Block Address", HexDecimal, nullptr},
    kFieldTableEnd,
};

constexpr FieldTableEntry kWriteAndVerify10[] = {
    {1, 7, 1, 5, "WRPROTECT", Binary, nullptr},
    {1, 4, 1, 4, "DPO", Binary, nullptr},
    {1, 1, 1, 1, "BytChk", Binary, nullptr},
    {1, 0, 1, 0, "RelAdr (Obsolete)", Binary, nullptr},
    {2, 7, 5, 0, "Logical Block Address", HexDecimal, nullptr},
    {6, 4, 6, 0, "Group Number", HexDecimal, nullptr},
    {7, 7, 8, 0, "Transfer Length", HexDecimal, nullptr},
    kFieldTableEnd,
};

constexpr FieldTableEntry kVerify10[] = {
    {1, 7, 1, 5, "VRPROTECT", Binary, nullptr},
    {1, 4, 1, 4, "DPO", Binary, nullptr},
    {1, 1, 1, 1, "BytChk", Binary, nullptr},
    {1, 0, 1, 0, "RelAdr (Obsolete)", Binary, nullptr},
    {2, 7, 5, 0, "Logical Block Address", HexDecimal, nullptr},
    {6, 4, 6, 0, "Group Number", HexDecimal, nullptr},
    {7, 7, 8, 0, "Verification Length", HexDecimal, nullptr},
    kFieldTableEnd,
};

constexpr FieldTableEntry kSearchData[] = {
    {1, 4, 1, 4, "Invert", Binary, nullptr},
    {1, 1, 1, 1, "SpnDat", Binary, nullptr},
    {1, 0, 1, 0, "RelAdr (Obsolete)", Binary, nullptr},
    {2, 7, 5, 0, "Logical Block Address", HexDecimal, nullptr},
    {7, 7, 8, 0, "Number of Blocks to Search", HexDecimal, nullptr},
    kFieldTableEnd,
};

constexpr FieldTableEntry kSetLimits10[] = {
    {1, 1, 1, 1, "RdInh", Binary, nullptr},
    {1, 0, 1, 0, "WrInh", Binary, nullptr},
    {2, 7, 5, 0, "Logical Block Address", Hex, nullptr},
    {7, 7, 8, 0, "Number of Blocks", Hex, nullptr},
    kFieldTableEnd,
};

constexpr FieldTableEntry kPreFetch10[] = {
    {1, 1, 1, 1, "Immed", Binary, nullptr},
    {1, 0, 1, 0, "RelAdr (Obsolete)", Binary, nullptr},
    {2, 7, 5, 0, "Logical Block Address", Hex, nullptr},
    {6, 4, 6, 0, "Group Number", HexDecimal, nullptr},
    {7, 7, 8, 0, "Pre-Fetch Length", Hex, nullptr},
    kFieldTableEnd,
};

constexpr FieldTableEntry kSynchronizeCache10[] = {
    {1, 2, 1, 2, "SYNC_NV", Binary, nullptr},
    {1, 1, 1, 1, "Immed", Binary, nullptr},
    {1, 0, 1, 0, "RelAdr (Obsolete)", Binary, nullptr},
    {2, 7, 5, 0, "Logical Block Address", HexDecimal, nullptr},
    {6, 4, 6, 0, "Group Number", Hex, nullptr},
    {7, 7, 8, 0, "Number of Blocks", HexDecimal, nullptr},
    kFieldTableEnd,
};

constexpr FieldTableEntry kLockUnlockCache10[] = {
    {1, 1, 1, 1, "Lock", Binary, nullptr},
    {1, 0, 1, 0, "RelAdr (Obsolete)", Binary, nullptr},
    {2, 7, 5, 0, "Logical Block Address", Hex, nullptr},
    {7, 7, 8, 0, "Number of Blocks", HexDecimal, nullptr},
    kFieldTableEnd,
};

constexpr FieldTableEntry kReadLong10[] = {
    {1, 2, 1, 2, "PBLOCK", Binary, nullptr},
    {1, 1, 1, 1, "CORRCT", Binary, nullptr},
    {1, 0, 1, 0, "RelAdr (Obsolete)", Binary, nullptr},
    {2, 7, 5, 0, "Logical Block Address", Hex, nullptr},
    {7, 7, 8, 0, "Byte Transfer Length", Hex, nullptr},
    kFieldTableEnd,
};

constexpr FieldTableEntry kWriteLong10[] = {
    {1, 7, 1, 7, "COR_DIS", Binary, nullptr},
    {1, 6, 1, 6, "WR_UNCOR", Binary, nullptr},
    {1, 5, 1, 5, "PBLOCK", Binary, nullptr},
    {1, 0, 1, 0, "RelAdr (Obsolete)", Binary, nullptr},
    {2, 7, 5, 0, "Logical Block Address", Hex, nullptr},
    {7, 7, 8, 0, "Byte Transfer Length", Hex, nullptr},
    kFieldTableEnd,
};

constexpr FieldTableEntry kWriteSame10[] = {
    {1, 7, 1, 5, "WRPROTECT", Binary, nullptr},
    {1, 2, 1, 2, "PBDATA", Binary, nullptr},
    {1, 1, 1, 1, "LBDATA", Binary, nullptr},
    {1, 0, 1, 0, "RelAdr (Obsolete)", Binary, nullptr},
    {2, 7, 5, 0, "Logical Block Address", Hex, nullptr},
    {6, 4, 6, 0, "Group Number", HexDecimal, nullptr},
    {7, 7, 8, 0, "Number of Blocks", Hex, nullptr},
    kFieldTableEnd,
};

constexpr FieldTableEntry kSanitize[] = {
    {1, 7, 1, 7, "Immed", Binary, nullptr},
    {1, 5, 1, 5, "AUSE", Binary, nullptr},
    {1, 4, 1, 0, "Service Action", Hex, nullptr},
    {2, 7, 6, 0, "Reserved", Hex, nullptr},
    {7, 7, 8, 0, "Parameter List Length", HexDecimal, nullptr},
    kFieldTableEnd,
};

constexpr FieldTableEntry kXdWrite10[] = {
    {1, 7, 1, 5, "WRPROTECT", Binary, nullptr},
    {1, 4, 1, 4, "DPO", Binary, nullptr},
    {1, 3, 1, 3, "FUA", Binary, nullptr},
    {1, 2, 1, 2, "Disable Write", Binary, nullptr},
    {1, 1, 1, 1, "FUA_NV", Binary, nullptr},
    {2, 7, 5, 0, "Logical Block Address", Hex, nullptr},
    {6, 4, 6, 0, "Group Number", HexDecimal, nullptr},
    {7, 7, 8, 0, "Transfer Length", Hex, nullptr},
    kFieldTableEnd,
};

constexpr FieldTableEntry kXpWrite10[] = {
    {1, 4, 1, 4, "DPO", Binary, nullptr},
    {1, 3, 1, 3, "FUA", Binary, nullptr},
    {1, 1, 1, 1, "FUA_NV", Binary, nullptr},
    {1, 0, 1, 0, "XORPINFO", Binary, nullptr},
    {2, 7, 5, 0, "Logical Block Address", Hex, nullptr},
    {6, 4, 6, 0, "Group Number", HexDecimal, nullptr},
    {7, 7, 8, 0, "Transfer Length", Hex, nullptr},
    kFieldTableEnd,
};

constexpr FieldTableEntry kXdRead10[] = {
    {1, 0, 1, 0, "XORPINFO", Binary, nullptr},
    {2, 7, 5, 0, "Logical Block Address", Hex, nullptr},
    {6, 4, 6, 0, "Group Number", HexDecimal, nullptr},
    {7, 7, 8, 0, "Transfer Length", Hex, nullptr},
    kFieldTableEnd,
};

constexpr FieldTableEntry kXdWriteRead10[] = {
    {1, 7, 1, 5, "WRPROTECT", Binary, nullptr},
    {1, 4, 1, 4, "DPO", Binary, nullptr},
    {1, 3, 1, 3, "FUA", Binary, nullptr},
    {1, 2, 1, 2, "Disable Write", Binary, nullptr},
    {1, 1, 1, 1, "FUA_NV", Binary, nullptr},
    {1, 0, 1, 0, "XORPINFO", Binary, nullptr},
    {2, 7, 5, 0, "Logical Block Address", Hex, nullptr},
    {6, 4, 6, 0, "Group Number", HexDecimal, nullptr},
    {7, 7, 8, 0, "Transfer Length", Hex, nullptr},
    kFieldTableEnd,
};

constexpr FieldTableEntry kRebuild32[] = {
    {2, 7, 6, 0, "Reserved", Hex, nullptr},
    {7, 7, 7, 0, "Additional CDB Length", HexDecimal, nullptr},
    {8, 7, 9, 0, "Service Action", Hex, nullptr},
    {10, 4, 10, 4, "DPO", Binary, nullptr},
    {10, 3, 10, 3, "FUA", Binary, nullptr},
    {10, 2, 10, 2, "IntData", Binary, nullptr},
    {10, 1, 10, 0, "Port Control", Binary, nullptr},
    {12, 7, 19, 0, "Logical Block Address", Hex, nullptr},
    {24, 7, 27, 0, "Rebuild Length", HexDecimal, nullptr},
    {28, 7, 31, 0, "Parameter List Length", HexDecimal, nullptr},
    kFieldTableEnd,
};

constexpr FieldTableEntry kRegenerate32[] = {
    {2, 7, 6, 0, "Reserved", Hex, nullptr},
    {7, 7, 7, 0, "Additional CDB Length", HexDecimal, nullptr},
    {8, 7, 9, 0, "Service Action", Hex, nullptr},
    {10, 4, 10, 4, "DPO", Binary, nullptr},
    {10, 3, 10, 3, "FUA", Binary, nullptr},
    {10, 2, 10, 2, "IntData", Binary, nullptr},
    {10, 1, 10, 0, "Port Control", Binary, nullptr},
    {12, 7, 19, 0, "Logical Block Address", Hex, nullptr},
    {24, 7, 27, 0, "Regenerate Length", HexDecimal, nullptr},
    {28, 7, 31, 0, "Parameter List Length", HexDecimal, nullptr},
    kFieldTableEnd,
};

constexpr FieldTableEntry kXdRead32[] = {
    {2, 7, 5, 0, "Reserved", Hex, nullptr},
    {6, 7, 6, 5, "Reserved", Hex, nullptr},
    {6, 4, 6, 0, "Group Number", HexDecimal, nullptr},
    {7, 7, 7, 0, "Additional CDB Length", HexDecimal, nullptr},
    {8, 7, 9, 0, "Service Action", Hex, nullptr},
    {10, 7, 10, 1, "Reserved", Hex, nullptr},
    {10, 0, 10, 0, "XORPINFO", Binary, nullptr},
    {11, 7, 11, 0, "Reserved", Hex, nullptr},
    {12, 7, 19, 0, "Logical Block Address", Hex, nullptr},
    {20, 7, 27, 0, "Reserved", Hex, nullptr},
    {28, 7, 31, 0, "Transfer Length", Hex, nullptr},
    kFieldTableEnd,
};

constexpr FieldTableEntry kXdWrite32[] = {
    {2, 7, 5, 0, "Reserved", Hex, nullptr},
    {6, 7, 6, 5, "Reserved", Hex, nullptr},
    {6, 4, 6, 0, "Group Number", HexDecimal, nullptr},
    {7, 7, 7, 0, "Additional CDB Length", HexDecimal, nullptr},
    {8, 7, 9, 0, "Service Action", Hex, nullptr},
    {10, 7, 10, 5, "WRPROTECT", Binary, nullptr},
    {10, 4, 10, 4, "DPO", Binary, nullptr},
    {10, 3, 10, 3, "FUA", Binary, nullptr},
    {10, 2, 10, 2, "Disable Write", Binary, nullptr},
    {10, 1, 10, 1, "FUA_NV", Binary, nullptr},
    {10, 0, 10, 0, "Reserved", Binary, nullptr},
    {11, 7, 11, 0, "Reserved", Hex, nullptr},
    {12, 7, 19, 0, "Logical Block Address", Hex, nullptr},
    {20, 7, 27, 0, "Reserved", Hex, nullptr},
    {28, 7, 31, 0, "Transfer Length", Hex, nullptr},
    kFieldTableEnd,
};

constexpr FieldTableEntry kXdWriteExtended32[] = {
    {7, 7, 7, 0, "Additional CDB Length", HexDecimal, nullptr},
    {8, 7, 9, 0, "Service Action", Hex, nullptr},
    {10, 7, 10, 5, "Reserved", Binary, nullptr},
    {10, 4, 10, 4, "DPO", Binary, nullptr},
    {10, 3, 10, 3, "FUA", Binary, nullptr},
    {10, 2, 10, 2, "Disable Write", Binary, nullptr},
    {10, 1, 10, 0, "Port Control", Binary, nullptr},
    {11, 7, 11, 0, "Secondary Address", Hex, nullptr},
    {12, 7, 19, 0, "Logical Block Address", Hex, nullptr},
    {20, 7, 27, 0, "Secondary Logical Block Address", Hex, nullptr},
    {28, 7, 31, 0, "Transfer Length", HexDecimal, nullptr},
    kFieldTableEnd,
};

constexpr FieldTableEntry kXpWrite32[] = {
    {2, 7, 5, 0, "Reserved", Hex, nullptr},
    {6, 7, 6, 5, "Reserved", Hex, nullptr},
    {6, 4, 6, 0, "Group Number", HexDecimal, nullptr},
    {7, 7, 7, 0, "Additional CDB Length", HexDecimal, nullptr},
    {8, 7, 9, 0, "Service Action", Hex, nullptr},
    {10, 7, 10, 5, "Reserved", Binary, nullptr},
    {10, 4, 10, 4, "DPO", Binary, nullptr},
    {10, 3, 10, 3, "FUA", Binary, nullptr},
    {10, 2, 10, 2, "Reserved", Binary, nullptr},
    {10, 1, 10, 1, "FUA_NV", Binary, nullptr},
    {10, 0, 10, 0, "XORPINFO", Binary, nullptr},
    {11, 7, 11, 0, "Reserved", Hex, nullptr},
    {12, 7, 19, 0, "Logical Block Address", Hex, nullptr},
    {20, 7, 27, 0, "Reserved", Hex, nullptr},
    {28, 7, 31, 0, "Transfer Length", Hex, nullptr},
    kFieldTableEnd,
};

constexpr FieldTableEntry kXdWriteRead32[] = {
    {2, 7, 5, 0, "Reserved", Hex, nullptr},
    {6, 7, 6, 5, "Reserved", Hex, nullptr},
    {6, 4, 6, 0, "Group Number", HexDecimal, nullptr},
    {7, 7, 7, 0, "Additional CDB Length", HexDecimal, nullptr},
    {8, 7, 9, 0, "Service Action", Hex, nullptr},
    {10, 7, 10, 5, "WRPROTECT", Binary, nullptr},
    {10, 4, 10, 4, "DPO", Binary, nullptr},
    {10, 3, 10, 3, "FUA", Binary, nullptr},
    {10, 2, 10, 2, "Disable Write", Binary, nullptr},
    {10, 1, 10, 1, "FUA_NV", Binary, nullptr},
    {10, 0, 10, 0, "XORPINFO", Binary, nullptr},
    {11, 7, 11, 0, "Reserved", Hex, nullptr},
    {12, 7, 19, 0, "Logical Block Address", Hex, nullptr},
    {20, 7, 27, 0, "Reserved", Hex, nullptr},
    {28, 7, 31, 0, "Transfer Length", Hex, nullptr},
    kFieldTableEnd,
};

constexpr FieldTableEntry kRead32[] = {
    {2, 7, 5, 0, "Reserved", Hex, nullptr},
    {6, 7, 6, 5, "Reserved", Hex, nullptr},
    {6, 4, 6, 0, "Group Number", HexDecimal, nullptr},
    {7, 7, 7, 0, "Additional CDB Length", HexDecimal, nullptr},
    {8, 7, 9, 0, "Service Action", Hex, nullptr},
    {10, 7, 10, 5, "RDPROTECT", Binary, nullptr},
    {10, 4, 10, 4, "DPO", Binary, nullptr},
    {10, 3, 10, 3, "FUA", Binary, nullptr},
    {10, 2, 10, 2, "Reserved", Binary, nullptr},
    {10, 1, 10, 1, "FUA_NV", Binary, nullptr},
    {10, 0, 10, 0, "Reserved", Binary, nullptr},
    {11, 7, 11, 0, "Reserved", Hex, nullptr},
    {12, 7, 19, 0, "Logical Block Address", Hex, nullptr},
    {20, 7, 23, 0, "Expected Initial Logical Block Reference Tag", Hex, nullptr},
    {24, 7, 25, 0, "Expected Logical Block Application Tag", Hex, nullptr},
    {26, 7, 27, 0, "Logical Block Application Tag Mask", Hex, nullptr},
    {28, 7, 31, 0, "Transfer Length", Hex, nullptr},
    kFieldTableEnd,
};

constexpr FieldTableEntry kVerify32[] = {
    {2, 7, 5, 0, "Reserved", Hex, nullptr},
    {6, 7, 6, 5, "Reserved", Hex, nullptr},
    {6, 4, 6, 0, "Group Number", HexDecimal, nullptr},
    {7, 7, 7, 0, "Additional CDB Length", HexDecimal, nullptr},
    {8, 7, 9, 0, "Service Action", Hex, nullptr},
    {10, 7, 10, 5, "VRPROTECT", Binary, nullptr},
    {10, 4, 10, 4, "DPO", Binary, nullptr},
    {10, 3, 10, 2, "Reserved", Binary, nullptr},
    {10, 1, 10, 1, "BytChk", Binary, nullptr},
    {10, 0, 10, 0, "Reserved", Binary, nullptr},
    {11, 7, 11, 0, "Reserved", Hex, nullptr},
    {12, 7, 19, 0, "Logical Block Address", Hex, nullptr},
    {20, 7, 23, 0, "Expected Initial Logical Block Reference Tag", Hex, nullptr},
    {24, 7, 25, 0, "Expected Logical Block Application Tag", Hex, nullptr},
    {26, 7, 27, 0, "Logical Block Application Tag Mask", Hex, nullptr},
    {28, 7, 31, 0, "Verification Length", Hex, nullptr},
    kFieldTableEnd,
};

constexpr FieldTableEntry kWrite32[] = {
    {2, 7, 5, 0, "Reserved", Hex, nullptr},
    {6, 7, 6, 5, "Reserved", Hex, nullptr},
    {6, 4, 6, 0, "Group Number", HexDecimal, nullptr},
    {7, 7, 7, 0, "Additional CDB Length", HexDecimal, nullptr},
    {8, 7, 9, 0, "Service Action", Hex, nullptr},
    {10, 7, 10, 5, "WRPROTECT", Binary, nullptr},
    {10, 4, 10, 4, "DPO", Binary, nullptr},
    {10, 3, 10, 3, "FUA", Binary, nullptr},
    {10, 2, 10, 2, "Reserved", Binary, nullptr},
    {10, 1, 10, 1, "FUA_NV", Binary, nullptr},
    {10, 0, 10, 0, "Reserved", Binary, nullptr},
    {11, 7, 11, 0, "Reserved", Hex, nullptr},
    {12, 7, 19, 0, "Logical Block Address", Hex, nullptr},
    {20, 7, 23, 0, "Expected Initial Logical Block Reference Tag", Hex, nullptr},
    {24, 7, 25, 0, "Expected Logical Block Application Tag", Hex, nullptr},
    {26, 7, 27, 0, "Logical Block Application Tag Mask", Hex, nullptr},
    {28, 7, 31, 0, "Transfer Length", Hex, nullptr},
    kFieldTableEnd,
};

constexpr FieldTableEntry kWriteAndVerify32[] = {
    {2, 7, 5, 0, "Reserved", Hex, nullptr},
    {6, 7, 6, 5, "Reserved", Hex, nullptr},
    {6, 4, 6, 0, "Group Number", HexDecimal, nullptr},
    {7, 7, 7, 0, "Additional CDB Length", HexDecimal, nullptr},
    {8, 7, 9, 0, "Service Action", Hex, nullptr},
    {10, 7, 10, 5, "WRPROTECT", Binary, nullptr},
    {10, 4, 10, 4, "DPO", Binary, nullptr},
    {10, 3, 10, 2, "Reserved", Binary, nullptr},
    {10, 1, 10, 1, "BytChk", Binary, nullptr},
    {10, 0, 10, 0, "Reserved", Binary, nullptr},
    {11, 7, 11, 0, "Reserved", Hex, nullptr},
    {12, 7, 19, 0, "Logical Block Address", Hex, nullptr},
    {20, 7, 23, 0, "Expected Initial Logical Block Reference Tag", Hex, nullptr},
    {24, 7, 25, 0, "Expected Logical Block Application Tag", Hex, nullptr},
    {26, 7, 27, 0, "Logical Block Application Tag Mask", Hex, nullptr},
    {28, 7, 31, 0, "Transfer Length", Hex, nullptr},
    kFieldTableEnd,
};

constexpr FieldTableEntry kWriteSame32[] = {
    {2, 7, 5, 0, "Reserved", Hex, nullptr},
    {6, 7, 6, 5, "Reserved", Hex, nullptr},
    {6, 4, 6, 0, "Group Number", HexDecimal, nullptr},
    {7, 7, 7, 0, "Additional CDB Length", HexDecimal, nullptr},
    {8, 7, 9, 0, "Service Action", Hex, nullptr},
    {10, 7, 10, 5, "WRPROTECT", Binary, nullptr},
    {10, 4, 10, 4, "Anchor", Binary, nullptr},
    {10, 3, 10, 3, "Unmap", Binary, nullptr},
    {10, 2, 10, 2, "PBDATA", Binary, nullptr},
    {10, 1, 10, 1, "LBDATA", Binary, nullptr},
    {10, 0, 10, 0, "Reserved", Binary, nullptr},
    {11, 7, 11, 0, "Reserved", Hex, nullptr},
    {12, 7, 19, 0, "Logical Block Address", Hex, nullptr},
    {20, 7, 23, 0, "Expected Initial Logical Block Reference Tag", Hex, nullptr},
    {24, 7, 25, 0, "Expected Logical Block Application Tag", Hex, nullptr},
    {26, 7, 27, 0, "Logical Block Application Tag Mask", Hex, nullptr},
    {28, 7, 31, 0, "Number of Blocks", Hex, nullptr},
    kFieldTableEnd,
};

constexpr FieldTableEntry kXdWriteExtended16[] = {
    {1, 4, 1, 4, "DPO", Binary, nullptr},
    {1, 3, 1, 3, "FUA", Binary, nullptr},
    {1, 2, 1, 2, "Disable Write", Binary, nullptr},
    {1, 1, 1, 0, "Port Control", Binary, nullptr},
    {2, 7, 5, 0, "Logical Block Address", Hex, nullptr},
    {6, 7, 9, 0, "Secondary Logical Block Address", Hex, nullptr},
    {10, 7, 13, 0, "Transfer Length", HexDecimal, nullptr},
    {14, 7, 14, 0, "Secondary Address", Hex, nullptr},
    kFieldTableEnd,
};

constexpr FieldTableEntry kRebuild16[] = {
    {1, 4, 1, 4, "DPO", Binary, nullptr},
    {1, 3, 1, 3, "FUA", Binary, nullptr},
    {1, 2, 1, 2, "IntData", Binary, nullptr},
    {1, 1, 1, 0, "Port Control", Binary, nullptr},
    {2, 7, 5, 0, "Logical Block Address", Hex, nullptr},
    {6, 7, 9, 0, "Rebuild Length", HexDecimal, nullptr},
    {10, 7, 13, 0, "Parameter List Length", HexDecimal, nullptr},
    kFieldTableEnd,
};

constexpr FieldTableEntry kRegenerate16[] = {
    {1, 4, 1, 4, "DPO", Binary, nullptr},
    {1, 3, 1, 3, "FUA", Binary, nullptr},
    {1, 2, 1, 2, "IntData", Binary, nullptr},
    {1, 1, 1, 0, "Port Control", Binary, nullptr},
    {2, 7, 5, 0, "Logical Block Address", Hex, nullptr},
    {6, 7, 9, 0, "Regenerate Length", HexDecimal, nullptr},
    {10, 7, 13, 0, "Parameter List Length", HexDecimal, nullptr},
    kFieldTableEnd,
};

constexpr FieldTableEntry kAtaPassThrough16[] = {
    {1, 7, 1, 5, "Multiple_Count", Hex, nullptr},
    {1, 4, 1, 1, "Protocol", Enumerated, kAtaProtocolNames},
    {1, 0, 1, 0, "Extend", Binary, nullptr},
    {2, 7, 2, 6, "Off_Line", Enumerated, kOffLineNames},
    {2, 5, 2, 5, "CK_Cond", Binary, nullptr},
    {2, 4, 2, 4, "T_Type", Binary, nullptr},
    {2, 3, 2, 3, "T_Dir", Binary, nullptr},
    {2, 2, 2, 2, "Byte_Block", Binary, nullptr},
    {2, 1, 2, 0, "T_Length", Enumerated, kTransferLengthNames},
    {3, 7, 3, 0, "Features (15:8)", Hex, nullptr},
    {4, 7, 4, 0, "Features (7:0)", Hex, nullptr},
    {5, 7, 5, 0, "Sector_Count (15:8)", Hex, nullptr},
    {6, 7, 6, 0, "Sector_Count (7:0)", Hex, nullptr},
    {7, 7, 7, 0, "LBA_Low (15:8)", Hex, nullptr},
    {8, 7, 8, 0, "LBA_Low (7:0)", Hex, nullptr},
    {9, 7, 9, 0, "LBA_Mid (15:8)", Hex, nullptr},
    {10, 7, 10, 0, "LBA_Mid (7:0)", Hex, nullptr},
    {11, 7, 11, 0, "LBA_High (15:8)", Hex, nullptr},
    {12, 7, 12, 0, "LBA_High (7:0)", Hex, nullptr},
    {13, 7, 13, 0, "Device", Hex, nullptr},
    {14, 7, 14, 0, "Command", Hex, nullptr},
    kFieldTableEnd,
};

constexpr FieldTableEntry kRead16[] = {
    {1, 7, 1, 5, "RDPROTECT", Binary, nullptr},
    {1, 4, 1, 4, "DPO", Binary, nullptr},
    {1, 3, 1, 3, "FUA", Binary, nullptr},
    {1, 1, 1, 1, "FUA_NV", Binary, nullptr},
    {1, 0, 1, 0, "RelAdr (Obsolete)", Binary, nullptr},
    {2, 7, 9, 0, "Logical Block Address", HexDecimal, nullptr},
    {10, 7, 13, 0, "Transfer Length", HexDecimal, nullptr},
    {14, 4, 14, 0, "Group Number", HexDecimal, nullptr},
    kFieldTableEnd,
};

constexpr FieldTableEntry kCompareAndWrite[] = {
    {1, 7, 1, 5, "WRPROTECT", Binary, nullptr},
    {1, 4, 1, 4, "DPO", Binary, nullptr},
    {1, 3, 1, 3, "FUA", Binary, nullptr},
    {1, 1, 1, 1, "FUA_NV", Binary, nullptr},
    {2, 7, 9, 0, "Logical Block Address", HexDecimal, nullptr},
    {13, 7, 13, 0, "Number of Logical Blocks", HexDecimal, nullptr},
    {14, 4, 14, 0, "Group Number", HexDecimal, nullptr},
    kFieldTableEnd,
};

constexpr FieldTableEntry kWrite16[] = {
    {1, 7, 1, 5, "WRPROTECT", Binary, nullptr},
    {1, 4, 1, 4, "DPO", Binary, nullptr},
    {1, 3, 1, 3, "FUA", Binary, nullptr},
    {1, 1, 1, 1, "FUA_NV", Binary, nullptr},
    {1, 0, 1, 0, "RelAdr (Obsolete)", Binary, nullptr},
    {2, 7, 9, 0, "Logical Block Address", HexDecimal, nullptr},
    {10, 7, 13, 0, "Transfer Length", HexDecimal, nullptr},
    {14, 4, 14, 0, "Group Number", HexDecimal, nullptr},
    kFieldTableEnd,
};

constexpr FieldTableEntry kOrWrite[] = {
    {1, 7, 1, 5, "ORPROTECT", Binary, nullptr},
    {1, 4, 1, 4, "DPO", Binary, nullptr},
    {1, 3, 1, 3, "FUA", Binary, nullptr},
    {1, 1, 1, 1, "FUA_NV", Binary, nullptr},
    {2, 7, 9, 0, "Logical Block Address", HexDecimal, nullptr},
    {10, 7, 13, 0, "Transfer Length", HexDecimal, nullptr},
    {14, 4, 14, 0, "Group Number", HexDecimal, nullptr},
    kFieldTableEnd,
};

constexpr FieldTableEntry kWriteAndVerify16[] = {
    {1, 7, 1, 5, "WRPROTECT", Binary, nullptr},
    {1, 4, 1, 4, "DPO", Binary, nullptr},
    {1, 1, 1, 1, "BytChk", Binary, nullptr},
    {1, 0, 1, 0, "RelAdr (Obsolete)", Binary, nullptr},
    {2, 7, 9, 0, "Logical Block Address", HexDecimal, nullptr},
    {10, 7, 13, 0, "Transfer Length", HexDecimal, nullptr},
    {14, 4, 14, 0, "Group Number", HexDecimal, nullptr},
    kFieldTableEnd,
};

constexpr FieldTableEntry kVerify16[] = {
    {1, 7, 1, 5, "VRPROTECT", Binary, nullptr},
    {1, 4, 1, 4, "DPO", Binary, nullptr},
    {1, 1, 1, 1, "BytChk", Binary, nullptr},
    {1, 0, 1, 0, "RelAdr (Obsolete)", Binary, nullptr},
    {2, 7, 9, 0, "Logical Block Address", HexDecimal, nullptr},
    {10, 7, 13, 0, "Verification Length", HexDecimal, nullptr},
    {14, 4, 14, 0, "Group Number", HexDecimal, nullptr},
    kFieldTableEnd,
};

constexpr FieldTableEntry kPreFetch16[] = {
    {1, 1, 1, 1, "Immed", Binary, nullptr},
    {2, 7, 9, 0, "Logical Block Address", Hex, nullptr},
    {10, 7, 13, 0, "Pre-Fetch Length", Hex, nullptr},
    {14, 4, 14, 0, "Group Number", HexDecimal, nullptr},
    kFieldTableEnd,
};

constexpr FieldTableEntry kSynchronizeCache16[] = {
    {1, 2, 1, 2, "SYNC_NV", Binary, nullptr},
    {1, 1, 1, 1, "Immed", Binary, nullptr},
    {2, 7, 9, 0, "Logical Block Address", HexDecimal, nullptr},
    {10, 7, 13, 0, "Number of Blocks", HexDecimal, nullptr},
    {14, 4, 14, 0, "Group Number", Hex, nullptr},
    kFieldTableEnd,
};

constexpr FieldTableEntry kLockUnlockCache16[] = {
    {1, 1, 1, 1, "Lock", Binary, nullptr},
    {1, 0, 1, 0, "RelAdr (Obsolete)", Binary, nullptr},
    {2, 7, 9, 0, "Logical Block Address", Hex, nullptr},
    {10, 7, 13, 0, "Number of Blocks", HexDecimal, nullptr},
    kFieldTableEnd,
};

constexpr FieldTableEntry kWriteSame16[] = {
    {1, 7, 1, 5, "WRPROTECT", Binary, nullptr},
    {1, 4, 1, 4, "Anchor", Binary, nullptr},
    {1, 3, 1, 3, "Unmap", Binary, nullptr},
    {1, 2, 1, 2, "PBDATA", Binary, nullptr},
    {1, 1, 1, 1, "LBDATA", Binary, nullptr},
    {2, 7, 9, 0, "Logical Block Address", Hex, nullptr},
    {10, 7, 13, 0, "Number of Blocks", Hex, nullptr},
    {14, 4, 14, 0, "Group Number", HexDecimal, nullptr},
    kFieldTableEnd,
};

constexpr FieldTableEntry kReadLong16[] = {
    {1, 4, 1, 0, "Service Action", Hex, nullptr},
    {2, 7, 9, 0, "Logical Block Address", Hex, nullptr},
    {12, 7, 13, 0, "Byte Transfer Length", Hex, nullptr},
    {14, 1, 14, 1, "PBLOCK", Binary, nullptr},
    {14, 0, 14, 0, "CORRCT", Binary, nullptr},
    kFieldTableEnd,
};

constexpr FieldTableEntry kReportReferrals[] = {
    {1, 4, 1, 0, "Service Action", Hex, nullptr},
    {2, 7, 9, 0, "Logical Block Address", Hex, nullptr},
    {10, 7, 13, 0, "Allocation Length", HexDecimal, nullptr},
    {14, 0, 14, 0, "ONE_SEG", Binary, nullptr},
    kFieldTableEnd,
};

constexpr FieldTableEntry kWriteLong16[] = {
    {1, 7, 1, 7, "COR_DIS", Binary, nullptr},
    {1, 6, 1, 6, "WR_UNCOR", Binary, nullptr},
    {1, 5, 1, 5, "PBLOCK", Binary, nullptr},
    {1, 4, 1, 0, "Service Action", Hex, nullptr},
    {2, 7, 9, 0, "Logical Block Address", Hex, nullptr},
    {12, 7, 13, 0, "Byte Transfer Length", Hex, nullptr},
    kFieldTableEnd,
};

constexpr FieldTableEntry kRead12[] = {
    {1, 7, 1, 5, "RDPROTECT", Binary, nullptr},
    {1, 4, 1, 4, "DPO", Binary, nullptr},
    {1, 3, 1, 3, "FUA", Binary, nullptr},
    {1, 1, 1, 1, "FUA_NV", Binary, nullptr},
    {1, 0, 1, 0, "RelAdr (Obsolete)", Binary, nullptr},
    {2, 7, 5, 0, "Logical Block Address", HexDecimal, nullptr},
    {6, 7, 9, 0, "Transfer Length", HexDecimal, nullptr},
    {10, 4, 10, 0, "Group Number", HexDecimal, nullptr},
    kFieldTableEnd,
};

constexpr FieldTableEntry kWrite12[] = {
    {1, 7, 1, 5, "WRPROTECT", Binary, nullptr},
    {1, 4, 1, 4, "DPO", Binary, nullptr},
    {1, 3, 1, 3, "FUA", Binary, nullptr},
    {1, 1, 1, 1, "FUA_NV", Binary, nullptr},
    {1, 0, 1, 0, "RelAdr (Obsolete)", Binary, nullptr},
    {2, 7, 5, 0, "Logical Block Address", HexDecimal, nullptr},
    {6, 7, 9, 0, "Transfer Length", HexDecimal, nullptr},
    {10, 4, 10, 0, "Group Number", HexDecimal, nullptr},
    kFieldTableEnd,
};

constexpr FieldTableEntry kWriteAndVerify12[] = {
    {1, 7, 1, 5, "WRPROTECT", Binary, nullptr},
    {1, 4, 1, 4, "DPO", Binary, nullptr},
    {1, 1, 1, 1, "BytChk", Binary, nullptr},
    {1, 0, 1, 0, "RelAdr (Obsolete)", Binary, nullptr},
    {2, 7, 5, 0, "Logical Block Address", HexDecimal, nullptr},
    {6, 7, 9, 0, "Transfer Length", HexDecimal, nullptr},
    {10, 4, 10, 0, "Group Number", HexDecimal, nullptr},
    kFieldTableEnd,
};

constexpr FieldTableEntry kVerify12[] = {
    {1, 7, 1, 5, "VRPROTECT", Binary, nullptr},
    {1, 4, 1, 4, "DPO", Binary, nullptr},
    {1, 1, 1, 1, "BytChk", Binary, nullptr},
    {1, 0, 1, 0, "RelAdr (Obsolete)", Binary, nullptr},
    {2, 7, 5, 0, "Logical Block Address", HexDecimal, nullptr},
    {6, 7, 9, 0, "Verification Length", HexDecimal, nullptr},
    {10, 4, 10, 0, "Group Number", HexDecimal, nullptr},
    kFieldTableEnd,
};

constexpr FieldTableEntry kSetLimits12[] = {
    {1, 1, 1, 1, "RdInh", Binary, nullptr},
    {1, 0, 1, 0, "WrInh", Binary, nullptr},
    {2, 7, 5, 0, "Logical Block Address", Hex, nullptr},
    {6, 7, 9, 0, "Number of Blocks", Hex, nullptr},
    kFieldTableEnd,
};

// Layouts of the commands with coded decoders.
constexpr FieldTableEntry kFormatUnitCdb[] = {
    {1, 7, 1, 6, "FmtPInfo", Binary, nullptr},
    {1, 5, 1, 5, "LongList", Binary, nullptr},
    {1, 4, 1, 4, "FmtData", Binary, nullptr},
    {1, 3, 1, 3, "CmpLst", Binary, nullptr},
    {1, 2, 1, 0, "Defect List Format", Hex, nullptr},
    {2, 7, 2, 0, "Vendor Specific", Hex, nullptr},
    {3, 7, 4, 0, "Interleave Value (Obsolete)", HexDecimal, nullptr},
    kFieldTableEnd,
};

constexpr FieldTableEntry kFormatUnitShortHeader[] = {
    {0, 7, 0, 3, "Reserved", Hex, nullptr},
    {0, 2, 0, 0, "Protection Field Usage", Hex, nullptr},
    {1, 7, 1, 7, "FOV", Binary, nullptr},
    {1, 6, 1, 6, "DPRY", Binary, nullptr},
    {1, 5, 1, 5, "DCRT", Binary, nullptr},
    {1, 4, 1, 4, "STPF", Binary, nullptr},
    {1, 3, 1, 3, "IP", Binary, nullptr},
    {1, 2, 1, 2, "Obsolete", Binary, nullptr},
    {1, 1, 1, 1, "Immed", Binary, nullptr},
    {1, 0, 1, 0, "Vendor Specific", Binary, nullptr},
    {2, 7, 3, 0, "Defect List Length", HexDecimal, nullptr},
    kFieldTableEnd,
};

constexpr FieldTableEntry kFormatUnitLongHeader[] = {
    {0, 7, 0, 3, "Reserved", Hex, nullptr},
    {0, 2, 0, 0, "Protection Field Usage", Hex, nullptr},
    {1, 7, 1, 7, "FOV", Binary, nullptr},
    {1, 6, 1, 6, "DPRY", Binary, nullptr},
    {1, 5, 1, 5, "DCRT", Binary, nullptr},
    {1, 4, 1, 4, "STPF", Binary, nullptr},
    {1, 3, 1, 3, "IP", Binary, nullptr},
    {1, 2, 1, 2, "Obsolete", Binary, nullptr},
    {1, 1, 1, 1, "Immed", Binary, nullptr},
    {1, 0, 1, 0, "Vendor Specific", Binary, nullptr},
    {2, 7, 3, 0, "Reserved", Hex, nullptr},
    {4, 7, 7, 0, "Defect List Length", HexDecimal, nullptr},
    kFieldTableEnd,
};

constexpr FieldTableEntry kReassignBlocksCdb[] = {
    {1, 1, 1, 1, "LongLBA", Binary, nullptr},
    {1, 0, 1, 0, "LongList", Binary, nullptr},
    kFieldTableEnd,
};

constexpr FieldTableEntry kReassignShortHeader[] = {
    {0, 7, 1, 0, "Reserved", Hex, nullptr},
    {2, 7, 3, 0, "Defect List Length", HexDecimal, nullptr},
    kFieldTableEnd,
};

constexpr FieldTableEntry kReassignLongHeader[] = {
    {0, 7, 3, 0, "Defect List Length", HexDecimal, nullptr},
    kFieldTableEnd,
};

constexpr FieldTableEntry kReadCapacity10Cdb[] = {
    {1, 0, 1, 0, "RelAdr (Obsolete)", Binary, nullptr},
    {2, 7, 5, 0, "Logical Block Address", Hex, nullptr},
    {8, 0, 8, 0, "PMI", Binary, nullptr},
    kFieldTableEnd,
};

constexpr FieldTableEntry kReadCapacity10Data[] = {
    {0, 7, 3, 0, "Logical Block Address", HexDecimal, nullptr},
    {4, 7, 7, 0, "Block Length", HexDecimal, nullptr},
    kFieldTableEnd,
};

constexpr FieldTableEntry kReadCapacity16Cdb[] = {
    {1, 4, 1, 0, "Service Action", Hex, nullptr},
    {2, 7, 9, 0, "Logical Block Address", Hex, nullptr},
    {10, 7, 13, 0, "Allocation Length", Hex, nullptr},
    {14, 0, 14, 0, "PMI", Binary, nullptr},
    kFieldTableEnd,
};

constexpr FieldTableEntry kReadCapacity16Data[] = {
    {0, 7, 7, 0, "Logical Block Address", Hex, nullptr},
    {8, 7, 11, 0, "Block Length", HexDecimal, nullptr},
    {12, 7, 12, 6, "Reserved", Hex, nullptr},
    {12, 5, 12, 4, "RC BASIS", Binary, nullptr},
    {12, 3, 12, 1, "P_TYPE", Binary, nullptr},
    {12, 0, 12, 0, "PROT_EN", Binary, nullptr},
    {13, 7, 13, 4, "P_I_EXPONENT", Hex, nullptr},
    {13, 3, 13, 0, "Logical Blocks per Physical Block Exponent", Hex, nullptr},
    {14, 7, 14, 7, "LBPME", Binary, nullptr},
    {14, 6, 14, 6, "LBPRZ", Binary, nullptr},
    {14, 5, 15, 0, "Lowest Aligned Logical Block Address", Hex, nullptr},
    {16, 7, 19, 0, "Reserved", Hex, nullptr},
    {20, 7, 23, 0, "Reserved", Hex, nullptr},
    {24, 7, 27, 0, "Reserved", Hex, nullptr},
    {28, 7, 31, 0, "Reserved", Hex, nullptr},
    kFieldTableEnd,
};

constexpr FieldTableEntry kReadDefectData10Cdb[] = {
    {2, 4, 2, 4, "REQ_PLIST", Binary, nullptr},
    {2, 3, 2, 3, "REQ_GLIST", Binary, nullptr},
    {2, 2, 2, 0, "Defect List Format", Enumerated, kDefectListFormatNames},
    {7, 7, 8, 0, "Allocation Length", HexDecimal, nullptr},
    kFieldTableEnd,
};

constexpr FieldTableEntry kReadDefectData12Cdb[] = {
    {1, 4, 1, 4, "REQ_PLIST", Binary, nullptr},
    {1, 3, 1, 3, "REQ_GLIST", Binary, nullptr},
    {1, 2, 1, 0, "Defect List Format", Enumerated, kDefectListFormatNames},
    {6, 7, 9, 0, "Allocation Length", HexDecimal, nullptr},
    kFieldTableEnd,
};

constexpr FieldTableEntry kDefectData10Header[] = {
    {0, 7, 0, 0, "Reserved", Hex, nullptr},
    {1, 7, 1, 5, "Reserved", Hex, nullptr},
    {1, 4, 1, 4, "PLISTV", Binary, nullptr},
    {1, 3, 1, 3, "GLISTV", Binary, nullptr},
    {1, 2, 1, 0, "Defect List Format", Enumerated, kDefectListFormatNames},
    {2, 7, 3, 0, "Defect List Length", HexDecimal, nullptr},
    kFieldTableEnd,
};

constexpr FieldTableEntry kDefectData12Header[] = {
    {0, 7, 0, 0, "Reserved", Hex, nullptr},
    {1, 7, 1, 5, "Reserved", Hex, nullptr},
    {1, 4, 1, 4, "PLISTV", Binary, nullptr},
    {1, 3, 1, 3, "GLISTV", Binary, nullptr},
    {1, 2, 1, 0, "Defect List Format", Enumerated, kDefectListFormatNames},
    {2, 7, 3, 0, "Reserved", Hex, nullptr},
    {4, 7, 7, 0, "Defect List Length", HexDecimal, nullptr},
    kFieldTableEnd,
};

constexpr FieldTableEntry kShortBlockDefect[] = {
    {0, 7, 3, 0, "Defective Block Address", Hex, nullptr},
    kFieldTableEnd,
};

constexpr FieldTableEntry kLongBlockDefect[] = {
    {0, 7, 7, 0, "Defective Block Address", Hex, nullptr},
    kFieldTableEnd,
};

constexpr FieldTableEntry kBytesFromIndexDefect[] = {
    {0, 7, 2, 0, "Cylinder Number of Defect", HexDecimal, nullptr},
    {3, 7, 3, 0, "Head Number of Defect", HexDecimal, nullptr},
    {4, 7, 7, 0, "Defect Bytes From Index", HexDecimal, nullptr},
    kFieldTableEnd,
};

constexpr FieldTableEntry kPhysicalSectorDefect[] = {
    {0, 7, 2, 0, "Cylinder Number of Defect", HexDecimal, nullptr},
    {3, 7, 3, 0, "Head Number of Defect", HexDecimal, nullptr},
    {4, 7, 7, 0, "Defect Sector Number", HexDecimal, nullptr},
    kFieldTableEnd,
};

constexpr FieldTableEntry kUnmapCdb[] = {
    {1, 0, 1, 0, "Anchor", Binary, nullptr},
    {2, 7, 5, 0, "Reserved", Hex, nullptr},
    {6, 4, 6, 0, "Group Number", HexDecimal, nullptr},
    {7, 7, 8, 0, "Parameter List Length", HexDecimal, nullptr},
    kFieldTableEnd,
};

constexpr FieldTableEntry kUnmapHeader[] = {
    {0, 7, 1, 0, "Unmap Data Length", HexDecimal, nullptr},
    {2, 7, 3, 0, "Unmap Block Descriptor Data Length", HexDecimal, nullptr},
    {4, 7, 7, 0, "Reserved", Hex, nullptr},
    kFieldTableEnd,
};

constexpr FieldTableEntry kUnmapDescriptor[] = {
    {0, 7, 7, 0, "Unmap Logical Block Address", Hex, nullptr},
    {8, 7, 11, 0, "Number of Logical Blocks", HexDecimal, nullptr},
    {12, 7, 15, 0, "Reserved", Hex, nullptr},
    kFieldTableEnd,
};

constexpr FieldTableEntry kTokenCdb[] = {
    {1, 4, 1, 0, "Service Action", Hex, nullptr},
    {2, 7, 5, 0, "Reserved", Hex, nullptr},
    {6, 7, 9, 0, "List Identifier", Hex, nullptr},
    {10, 7, 13, 0, "Parameter List Length", HexDecimal, nullptr},
    {14, 4, 14, 0, "Group Number", HexDecimal, nullptr},
    kFieldTableEnd,
};

constexpr FieldTableEntry kPopulateTokenHeader[] = {
    {0, 7, 1, 0, "Populate Token Data Length", HexDecimal, nullptr},
    {2, 7, 2, 2, "Reserved", Hex, nullptr},
    {2, 1, 2, 1, "RTV", Binary, nullptr},
    {2, 0, 2, 0, "Immed", Binary, nullptr},
    {3, 7, 3, 0, "Reserved", Hex, nullptr},
    {4, 7, 7, 0, "Inactivity Timeout", Hex, nullptr},
    {8, 7, 11, 0, "ROD Type", Hex, nullptr},
    {12, 7, 13, 0, "Reserved", Hex, nullptr},
    {14, 7, 15, 0, "Block Device Range Descriptor Length", HexDecimal, nullptr},
    kFieldTableEnd,
};

constexpr FieldTableEntry kWriteUsingTokenHeader[] = {
    {0, 7, 1, 0, "Write Using Token Data Length", HexDecimal, nullptr},
    {2, 7, 2, 1, "Reserved", Hex, nullptr},
    {2, 0, 2, 0, "Immed", Binary, nullptr},
    {3, 7, 7, 0, "Reserved", Hex, nullptr},
    {8, 7, 15, 0, "Offset Into ROD", Hex, nullptr},
    kFieldTableEnd,
};

constexpr FieldTableEntry kWriteUsingTokenTrailer1[] = {
    {528, 7, 533, 0, "Reserved", Hex, nullptr},
    kFieldTableEnd,
};

constexpr FieldTableEntry kWriteUsingTokenTrailer2[] = {
    {534, 7, 535, 0, "Block Device Range Descriptor Length", HexDecimal, nullptr},
    kFieldTableEnd,
};

constexpr FieldTableEntry kRangeDescriptor[] = {
    {0, 7, 7, 0, "Logical Block Address", Hex, nullptr},
    {8, 7, 11, 0, "Number of Logical Blocks", HexDecimal, nullptr},
    {12, 7, 15, 0, "Reserved", Hex, nullptr},
    kFieldTableEnd,
};

constexpr FieldTableEntry kGetLbaStatusCdb[] = {
    {1, 4, 1, 0, "Service Action", Hex, nullptr},
    {2, 7, 9, 0, "Starting Logical Block Address", HexDecimal, nullptr},
    {10, 7, 13, 0, "Allocation Length", HexDecimal, nullptr},
    kFieldTableEnd,
};

constexpr FieldTableEntry kGetLbaStatusHeader[] = {
    {0, 7, 3, 0, "Parameter Data Length", HexDecimal, nullptr},
    {4, 7, 7, 0, "Reserved", Hex, nullptr},
    kFieldTableEnd,
};

constexpr FieldTableEntry kLbaStatusDescriptor[] = {
    {0, 7, 7, 0, "Logical Block Address", Hex, nullptr},
    {8, 7, 11, 0, "Number of Logical Blocks", HexDecimal, nullptr},
    {12, 7, 12, 4, "Reserved", Hex, nullptr},
    {12, 3, 12, 0, "Provisioning Status", Enumerated, kProvisioningStatusNames},
    {13, 7, 15, 0, "Reserved", Hex, nullptr},
    kFieldTableEnd,
};

constexpr FieldTableEntry kAtaPassThrough12[] = {
    {1, 7, 1, 5, "Multiple_Count", Hex, nullptr},
    {1, 4, 1, 1, "Protocol", Enumerated, kAtaProtocolNames},
    {2, 7, 2, 6, "Off_Line", Enumerated, kOffLineNames},
    {2, 5, 2, 5, "CK_Cond", Binary, nullptr},
    {2, 4, 2, 4, "T_Type", Binary, nullptr},
    {2, 3, 2, 3, "T_Dir", Binary, nullptr},
    {2, 2, 2, 2, "Byte_Block", Binary, nullptr},
    {2, 1, 2, 0, "T_Length", Enumerated, kTransferLengthNames},
    {3, 7, 3, 0, "Features (7:0)", Hex, nullptr},
    {4, 7, 4, 0, "Sector_Count (7:0)", Hex, nullptr},
    {5, 7, 5, 0, "LBA_Low (7:0)", Hex, nullptr},
    {6, 7, 6, 0, "LBA_Mid (7:0)", Hex, nullptr},
    {7, 7, 7, 0, "LBA_High (7:0)", Hex, nullptr},
    {8, 7, 8, 0, "Device", Hex, nullptr},
    {9, 7, 9, 0, "Command", Hex, nullptr},
    kFieldTableEnd,
};

constexpr FieldTableEntry kSmartHeader[] = {
    {0, 7, 0, 0, "SMART structure version (LOBYTE)", Hex, nullptr},
    {1, 7, 1, 0, "SMART structure version (HIBYTE)", Hex, nullptr},
    kFieldTableEnd,
};

constexpr FieldTableEntry kSmartAttribute[] = {
    {0, 7, 0, 0, "Attribute ID", HexDecimal, nullptr},
    {1, 0, 1, 0, "Pre-fail", Binary, nullptr},
    {1, 1, 1, 1, "Online collection", Binary, nullptr},
    {1, 2, 1, 2, "Performance", Binary, nullptr},
    {1, 3, 1, 3, "Error rate", Binary, nullptr},
    {1, 4, 1, 4, "Event count", Binary, nullptr},
    {1, 5, 1, 5, "Self-preserving", Binary, nullptr},
    {1, 7, 1, 6, "Reserved", Binary, nullptr},
    {2, 7, 2, 0, "Reserved", Hex, nullptr},
    {3, 7, 3, 0, "Value", Hex, nullptr},
    {4, 7, 4, 0, "Worst", Hex, nullptr},
    {5, 7, 11, 0, "Vendor Specific", Hex, nullptr},
    kFieldTableEnd,
};

constexpr FieldTableEntry kSmartStatus[] = {
    {362, 7, 362, 0, "Off-line data collection status", Hex, nullptr},
    {363, 7, 363, 0, "Self-test execution status", Hex, nullptr},
    {364, 7, 364, 0, "Seconds to complete off-line data collection (LOBYTE)", Hex, nullptr},
    {365, 7, 365, 0, "Seconds to complete off-line data collection (HIBYTE)", Hex, nullptr},
    {366, 7, 366, 0, "Vendor Specific", Hex, nullptr},
    {367, 7, 367, 0, "Off-line data collection capability", Hex, nullptr},
    {368, 7, 368, 0, "SMART capability (LOBYTE)", Hex, nullptr},
    {369, 7, 369, 0, "SMART capability (HIOBYTE)", Hex, nullptr},
    {370, 7, 370, 0, "Error logging capability", Hex, nullptr},
    {371, 7, 371, 0, "Vendor Specific", Hex, nullptr},
    {372, 7, 372, 0, "Short self-test recommended polling time", Hex, nullptr},
    {373, 7, 373, 0, "Extended self-test recommended polling time", Hex, nullptr},
    {374, 7, 374, 0, "Conveyance self-test recommended polling time", Hex, nullptr},
    {375, 7, 375, 0, "Extended self-test recommended polling time (LOBYTE)", Hex, nullptr},
    {376, 7, 376, 0, "Extended self-test recommended polling time (HIBYTE)", Hex, nullptr},
    kFieldTableEnd,
};

constexpr FieldTableEntry kSmartChecksum[] = {
    {511, 7, 511, 0, "Data structure checksum", Hex, nullptr},
    kFieldTableEnd,
};

// One CDB layout per command (and service action) that a layout alone describes.
struct BlockCdbLayout {
    uint8_t operationCode;
    uint16_t serviceAction;
    const FieldTableEntry* layout;
};

constexpr BlockCdbLayout kBlockCdbLayouts[] = {
    {0x08, kAnyServiceAction, kRead6},
    {0x0A, kAnyServiceAction, kRead6},
    {0x0B, kAnyServiceAction, kSeek6},
    {0x1B, kAnyServiceAction, kStartStopUnit},
    {0x28, kAnyServiceAction, kRead10},
    {0x2A, kAnyServiceAction, kWrite10},
    {0x2B, kAnyServiceAction, kSeek10},
    {0x2E, kAnyServiceAction, kWriteAndVerify10},
    {0x2F, kAnyServiceAction, kVerify10},
    {0x30, kAnyServiceAction, kSearchData},
    {0x31, kAnyServiceAction, kSearchData},
    {0x32, kAnyServiceAction, kSearchData},
    {0x33, kAnyServiceAction, kSetLimits10},
    {0x34, kAnyServiceAction, kPreFetch10},
    {0x35, kAnyServiceAction, kSynchronizeCache10},
    {0x36, kAnyServiceAction, kLockUnlockCache10},
    {0x3E, kAnyServiceAction, kReadLong10},
    {0x3F, kAnyServiceAction, kWriteLong10},
    {0x41, kAnyServiceAction, kWriteSame10},
    {0x48, kAnyServiceAction, kSanitize},
    {0x50, kAnyServiceAction, kXdWrite10},
    {0x51, kAnyServiceAction, kXpWrite10},
    {0x52, kAnyServiceAction, kXdRead10},
    {0x53, kAnyServiceAction, kXdWriteRead10},
    {0x7F, 0x0001, kRebuild32},
    {0x7F, 0x0002, kRegenerate32},
    {0x7F, 0x0003, kXdRead32},
    {0x7F, 0x0004, kXdWrite32},
    {0x7F, 0x0005, kXdWriteExtended32},
    {0x7F, 0x0006, kXpWrite32},
    {0x7F, 0x0007, kXdWriteRead32},
    {0x7F, 0x0009, kRead32},
    {0x7F, 0x000A, kVerify32},
    {0x7F, 0x000B, kWrite32},
    {0x7F, 0x000C, kWriteAndVerify32},
    {0x7F, 0x000D, kWriteSame32},
    {0x80, kAnyServiceAction, kXdWriteExtended16},
    {0x81, kAnyServiceAction, kRebuild16},
    {0x82, kAnyServiceAction, kRegenerate16},
    {0x85, kAnyServiceAction, kAtaPassThrough16},
    {0x88, kAnyServiceAction, kRead16},
    {0x89, kAnyServiceAction, kCompareAndWrite},
    {0x8A, kAnyServiceAction, kWrite16},
    {0x8B, kAnyServiceAction, kOrWrite},
    {0x8E, kAnyServiceAction, kWriteAndVerify16},
    {0x8F, kAnyServiceAction, kVerify16},
    {0x90, kAnyServiceAction, kPreFetch16},
    {0x91, kAnyServiceAction, kSynchronizeCache16},
    {0x92, kAnyServiceAction, kLockUnlockCache16},
    {0x93, kAnyServiceAction, kWriteSame16},
    {0x9E, 0x11, kReadLong16},
    {0x9E, 0x13, kReportReferrals},
    {0x9F, 0x11, kWriteLong16},
    {0xA8, kAnyServiceAction, kRead12},
    {0xAA, kAnyServiceAction, kWrite12},
    {0xAE, kAnyServiceAction, kWriteAndVerify12},
    {0xAF, kAnyServiceAction, kVerify12},
    {0xB3, kAnyServiceAction, kSetLimits12},
};

const FieldTableEntry* FindBlockCdbLayout(uint8_t operationCode, uint16_t serviceAction) {
    for (const BlockCdbLayout& row : kBlockCdbLayouts) {
        if (row.operationCode == operationCode &&
            (row.serviceAction == kAnyServiceAction || row.serviceAction == serviceAction))
            return row.layout;
    }
    return nullptr;
}

// The operation code fields and `layout` for the CDB; the data gets `decodeData` when given.
template <typename DataFn>
void DecodeCdbThen(CLSDatabase& context, CLSFieldWndArray& fields, int isData, const FieldTableEntry* layout,
                   DataFn decodeData) {
    if (isData == 0) {
        AddOperationCodeFields(context, fields);
        DecodeFieldTable(context, fields, layout, 0);
        return;
    }
    decodeData();
}

// Commands whose CDB a layout alone describes; their data gets no fields.
void DecodeBlockCdb(CLSDatabase& context, CLSFieldWndArray& fields, int isData) {
    const FieldTableEntry* layout = FindBlockCdbLayout(context.ByteAt(0, 0), ServiceActionOf(context));
    if (isData != 0 || layout == nullptr)
        return;
    AddOperationCodeFields(context, fields);
    DecodeFieldTable(context, fields, layout, 0);
}

// Lays `layout` out at first, first + size, ... for `count` entries (or, with count < 0, while
// the entry starts before `end`), alternating shades from `shade`; stops where the data ends.
void AddDescriptors(const CLSDatabase& context, CLSFieldWndArray& fields, const FieldTableEntry* layout,
                    int64_t first, int64_t size, int64_t end, int32_t shade = Shade1) {
    for (int64_t offset = first; offset < end && context.Holds(1, offset); offset += size) {
        DecodeFieldTable(context, fields, layout, 1, static_cast<int32_t>(offset), shade);
        shade = NextShade(shade);
    }
}

void DecodeFormatUnit(CLSDatabase& context, CLSFieldWndArray& fields, int isData) {
    DecodeCdbThen(context, fields, isData, kFormatUnitCdb, [&] {
        const uint8_t flags = context.ByteAt(0, 1);
        // The parameter list exists only with FMTDATA; the defect list after it is not laid out.
        if ((flags & 0x10) == 0 || !context.Holds(1, 3))
            return;
        DecodeFieldTable(context, fields,
                         (flags & 0x20) != 0 ? kFormatUnitLongHeader : kFormatUnitShortHeader, 1);
    });
}

void DecodeReassignBlocks(CLSDatabase& context, CLSFieldWndArray& fields, int isData) {
    DecodeCdbThen(context, fields, isData, kReassignBlocksCdb, [&] {
        if (!context.Holds(1, 3))
            return;
        const uint8_t flags = context.ByteAt(0, 1);
        const bool longList = (flags & 0x01) != 0;
        DecodeFieldTable(context, fields, longList ? kReassignLongHeader : kReassignShortHeader, 1);
        const int64_t size = (flags & 0x02) != 0 ? 8 : 4;
        const int64_t listLength = longList ? static_cast<int64_t>(context.ReadAt(1, 0, 4))
                                            : static_cast<int64_t>(context.ReadAt(1, 2, 2));
        const int64_t count = std::min<int64_t>(listLength, context.m_nDataLength - 4) / size;
        int32_t shade = Shade1;
        for (int64_t i = 0; i < count; ++i) {
            const auto start = static_cast<int32_t>(4 + i * size);
            AddField(fields, context, 1, StringPrintf("LBA #%d", static_cast<int>(i)), Hex, start, 7,
                     start + static_cast<int32_t>(size) - 1, 0, shade);
            shade = NextShade(shade);
        }
    });
}

void ShowCapacity(const CLSDatabase& context, CLSFieldWndArray& fields, int addressBytes) {
    const uint64_t lba = context.ReadAt(1, 0, addressBytes);
    const auto blockLength = static_cast<uint32_t>(context.ReadAt(1, addressBytes, 4));
    if (blockLength == 0)
        return;
    const std::string text = FormatCapacity(lba, blockLength, addressBytes == 8);
    CLSFieldWnd* field = FindField(fields, 0, 7);
    if (field != nullptr && !text.empty())
        field->m_strValue = text;
}

void DecodeReadCapacity16(CLSDatabase& context, CLSFieldWndArray& fields, int isData) {
    DecodeCdbThen(context, fields, isData, kReadCapacity16Cdb, [&] {
        DecodeFieldTable(context, fields, kReadCapacity16Data, 1);
        if (context.Holds(1, 11))
            ShowCapacity(context, fields, 8);
    });
}

constexpr const char* kDefectFormatMismatch =
    "ERROR:  Firmware or miniport bug detected.  SBC-3 requires:\n\n\"If the requested defect "
    "list format and the returned defect list format are not the same,\nthen the device server shall "
    "transfer the defect data and then terminate the command with\nCHECK CONDITION status with the sense "
    "key set to RECOVERED ERROR and the additional\nsense code set to DEFECT LIST NOT FOUND.\"\n\nEither the "
    "device is returning the data without the required check condition, or your\nhost adapter's miniport "
    "driver is filtering out RECOVERED ERROR check conditions.";

// Windows reports a short transfer (STATUS_BUFFER_OVERFLOW as a warning) on a command that
// otherwise completed.
constexpr uint32_t kBufferOverflowStatus = 0x80000005u;

const FieldTableEntry* DefectDescriptorLayout(uint8_t format, int64_t& size) {
    switch (format) {
    case 0:
        size = 4;
        return kShortBlockDefect;
    case 3:
        size = 8;
        return kLongBlockDefect;
    case 4:
        size = 8;
        return kBytesFromIndexDefect;
    case 5:
        size = 8;
        return kPhysicalSectorDefect;
    default:
        size = 0;
        return nullptr;
    }
}

void DecodeReadDefectData(CLSDatabase& context, CLSFieldWndArray& fields, int isData) {
    const bool twelve = context.ByteAt(0, 0) == 0xB7;
    DecodeCdbThen(context, fields, isData, twelve ? kReadDefectData12Cdb : kReadDefectData10Cdb, [&] {
        const int64_t header = twelve ? 8 : 4;
        if (!context.Holds(1, header - 1))
            return;
        DecodeFieldTable(context, fields, twelve ? kDefectData12Header : kDefectData10Header, 1);
        const uint8_t requested = context.ByteAt(0, twelve ? 1 : 2) & 0x07;
        const uint8_t returned = context.ByteAt(1, 1) & 0x07;
        // A device that returns another format than asked must say so with RECOVERED ERROR sense.
        const bool hasSense = context.m_pSense != nullptr && context.m_nSenseLength > 0;
        const bool completed = context.m_nSystemError == 0 || context.m_nSystemError == kBufferOverflowStatus;
        if (!hasSense && completed && requested != returned) {
            if (CLSFieldWnd* field = FindField(fields, 1, 2))
                AttachError(*field, kDefectFormatMismatch);
        }
        const int64_t listLength = twelve ? static_cast<int64_t>(context.ReadAt(1, 4, 4))
                                          : static_cast<int64_t>(context.ReadAt(1, 2, 2));
        int64_t size = 0;
        const FieldTableEntry* layout = DefectDescriptorLayout(returned, size);
        if (listLength == 0 || layout == nullptr)
            return;
        AddDescriptors(context, fields, layout, header, size, header + listLength);
    });
}

void DecodeUnmap(CLSDatabase& context, CLSFieldWndArray& fields, int isData) {
    DecodeCdbThen(context, fields, isData, kUnmapCdb, [&] {
        DecodeFieldTable(context, fields, kUnmapHeader, 1);
        if (!context.Holds(1, 8))
            return;
        const int64_t end =
            std::min<int64_t>(static_cast<int64_t>(context.ReadAt(1, 2, 2)) + 8, context.m_nDataLength);
        if (end < 9)
            return;
        AddDescriptors(context, fields, kUnmapDescriptor, 8, 16, 8 + (end - 8) / 16 * 16);
    });
}

void DecodePopulateToken(CLSDatabase& context, CLSFieldWndArray& fields, int isData) {
    DecodeCdbThen(context, fields, isData, kTokenCdb, [&] {
        DecodeFieldTable(context, fields, kPopulateTokenHeader, 1);
        if (!context.Holds(1, 16))
            return;
        const auto rangeLength = static_cast<int64_t>(context.ReadAt(1, 14, 2));
        AddDescriptors(context, fields, kRangeDescriptor, 16, 16, 16 + rangeLength);
    });
}

constexpr int32_t kRodTokenEnd = 528;
constexpr int32_t kWriteUsingTokenHeaderLength = 536;

void DecodeWriteUsingToken(CLSDatabase& context, CLSFieldWndArray& fields, int isData) {
    DecodeCdbThen(context, fields, isData, kTokenCdb, [&] {
        DecodeFieldTable(context, fields, kWriteUsingTokenHeader, 1);
        // The shades set the fields after the token apart from it.
        DecodeFieldTable(context, fields, kWriteUsingTokenTrailer1, 1, 0, Shade2);
        DecodeFieldTable(context, fields, kWriteUsingTokenTrailer2, 1, 0, Shade1);
        if (context.Holds(1, 16))
            AddRepeatedFields(fields, context, 16, std::min(kRodTokenEnd, context.m_nDataLength) - 1,
                              "ROD Token", 8, Shade1);
        if (!context.Holds(1, kWriteUsingTokenHeaderLength))
            return;
        const auto rangeLength = static_cast<int64_t>(context.ReadAt(1, kRodTokenEnd + 6, 2));
        AddDescriptors(context, fields, kRangeDescriptor, kWriteUsingTokenHeaderLength, 16,
                       kWriteUsingTokenHeaderLength + rangeLength, Shade2);
    });
}

void DecodeGetLbaStatus(CLSDatabase& context, CLSFieldWndArray& fields, int isData) {
    DecodeCdbThen(context, fields, isData, kGetLbaStatusCdb, [&] {
        DecodeFieldTable(context, fields, kGetLbaStatusHeader, 1);
        const auto parameterLength = static_cast<int64_t>(context.ReadAt(1, 0, 4));
        if (!context.Holds(1, 8) || parameterLength < 20)
            return;
        const int64_t count = std::min<int64_t>((context.m_nDataLength - 8) / 16, (parameterLength - 4) / 16);
        AddDescriptors(context, fields, kLbaStatusDescriptor, 8, 16, 8 + count * 16);
    });
}

// The SMART attribute flag bits, bit 0 first.
constexpr const char* kSmartFlagTexts[] = {
    "0b = Advisory\n1b = Pre-fail",
    "0b = Collected only during offline activity\n1b = Collected during both offline and online activity",
    "0b = Not a performance attribute\n1b = Performance attribute",
    "0b = Not an error rate attribute\n1b = Error rate attribute",
    "0b = Not an event count attribute\n1b = Event count attribute",
    "0b = Not a self-preserving attribute\n1b = Self-preserving attribute\n",
};

constexpr int32_t kSmartAttributeCount = 30;
constexpr int32_t kSmartAttributeLength = 12;

// The 512-byte device SMART data structure (ACS-3) that SMART READ DATA returns.
void DecodeSmartData(const CLSDatabase& context, CLSFieldWndArray& fields) {
    DecodeFieldTable(context, fields, kSmartHeader, 1);
    int32_t shade = Shade1;
    for (int32_t i = 0; i < kSmartAttributeCount; ++i) {
        const int32_t offset = 2 + i * kSmartAttributeLength;
        if (!context.Holds(1, offset))
            break;
        DecodeFieldTable(context, fields, kSmartAttribute, 1, offset, shade);
        for (int32_t bit = 0; bit < 6; ++bit) {
            if (CLSFieldWnd* field = FindField(fields, offset + 1, bit))
                field->m_strMessage = kSmartFlagTexts[bit];
        }
        shade = NextShade(shade);
    }
    DecodeFieldTable(context, fields, kSmartStatus, 1, 0, Shade1);
    for (int32_t byte = 377; byte <= 385; ++byte)
        AddField(fields, context, 1, "Reserved", Hex, byte, 7, byte, 0, Shade2);
    if (context.Holds(1, 386))
        AddRepeatedFields(fields, context, 386, std::min(510, context.m_nDataLength - 1), "Vendor Specific",
                          4, Shade1);
    DecodeFieldTable(context, fields, kSmartChecksum, 1, 0, Shade2);
}

bool IsSmartReadData(const CLSDatabase& context) {
    return context.ByteAt(0, 3) == 0xD0 && context.ByteAt(0, 6) == 0x4F && context.ByteAt(0, 7) == 0xC2 &&
           context.ByteAt(0, 9) == 0xB0;
}

void DecodeAtaPassThrough12(CLSDatabase& context, CLSFieldWndArray& fields, int isData) {
    DecodeCdbThen(context, fields, isData, kAtaPassThrough12, [&] {
        // Only SMART READ DATA has a structure of its own; other ATA data is the command's business.
        if (context.m_nDataLength > 0 && context.m_pData != nullptr && IsSmartReadData(context))
            DecodeSmartData(context, fields);
    });
}

// ATA command names for the pass-through CDBs: the first row whose command matches and whose
// feature is any or equal names the command.
constexpr uint16_t kAnyAtaFeature = 0xFFFF;

struct AtaCommandRow {
    uint8_t command;
    uint16_t feature;
    const char* name;
};

constexpr AtaCommandRow kAtaCommandNames[] = {
    {0x03, kAnyAtaFeature, "CFA Request Extended Error Code"},
    {0xC0, kAnyAtaFeature, "CFA Erase Sectors"},
    {0x87, kAnyAtaFeature, "CFA Translate Sector"},
    {0xCD, kAnyAtaFeature, "CFA Write Multiple Without Erase"},
    {0x38, kAnyAtaFeature, "CFA Write Sectors Without Erase"},
    {0xE5, kAnyAtaFeature, "Check Power Mode"},
    {0x51, kAnyAtaFeature, "Configure Stream"},
    {0x06, kAnyAtaFeature, "Data Set Management"},
    {0xB1, kAnyAtaFeature, "Device Configuration Overlay (DCO)"},
    {0x08, kAnyAtaFeature, "Device Reset"},
    {0x92, kAnyAtaFeature, "Download Microcode"},
    {0x93, kAnyAtaFeature, "Download Microcode DMA"},
    {0x90, kAnyAtaFeature, "Execute Device Diagnostic"},
    {0xE7, kAnyAtaFeature, "Flush Cache"},
    {0xEA, kAnyAtaFeature, "Flush Cache Ext"},
    {0xEC, kAnyAtaFeature, "Identify Device"},
    {0xA1, kAnyAtaFeature, "Identify Packet Device"},
    {0xE3, kAnyAtaFeature, "Idle"},
    {0xE1, kAnyAtaFeature, "Idle Immediate"},
    {0xB6, kAnyAtaFeature, "NV Cache"},
    {0x00, kAnyAtaFeature, "NOP"},
    {0xA0, kAnyAtaFeature, "Packet"},
    {0xE4, kAnyAtaFeature, "Read Buffer"},
    {0xE9, kAnyAtaFeature, "Read Buffer DMA"},
    {0xC8, kAnyAtaFeature, "Read DMA"},
    {0x25, kAnyAtaFeature, "Read DMA Ext"},
    {0x60, kAnyAtaFeature, "Read FPDMA Queued"},
    {0x2F, kAnyAtaFeature, "Read Log Ext"},
    {0x47, kAnyAtaFeature, "Read Log DMA Ext"},
    {0xC4, kAnyAtaFeature, "Read Multiple"},
    {0x29, kAnyAtaFeature, "Read Multiple Ext"},
    {0xF8, kAnyAtaFeature, "Read Native Max Address"},
    {0x27, kAnyAtaFeature, "Read Native Max Address Ext"},
    {0x20, kAnyAtaFeature, "Read Sector(s)"},
    {0x24, kAnyAtaFeature, "Read Sector(s) Ext"},
    {0x2A, kAnyAtaFeature, "Read Stream DMA Ext"},
    {0x2B, kAnyAtaFeature, "Read Stream Ext"},
    {0x40, kAnyAtaFeature, "Read Verify Sector(s)"},
    {0x42, kAnyAtaFeature, "Read Verify Sector(s) Ext"},
    {0x0B, kAnyAtaFeature, "Request Sense Data Ext"},
    {0xB4, kAnyAtaFeature, "Sanitize"},
    {0xF6, kAnyAtaFeature, "Security Disable Password"},
    {0xF3, kAnyAtaFeature, "Security Erase Prepare"},
    {0xF4, kAnyAtaFeature, "Security Erase Unit"},
    {0xF5, kAnyAtaFeature, "Security Freeze Lock"},
    {0xF1, kAnyAtaFeature, "Security Set Password"},
    {0xF2, kAnyAtaFeature, "Security Unlock"},
    {0xEF, kAnyAtaFeature, "Set Features"},
    {0xF9, kAnyAtaFeature, "Set Max"},
    {0x37, kAnyAtaFeature, "Set Max Address Ext"},
    {0xC6, kAnyAtaFeature, "Set Multiple Mode"},
    {0xE6, kAnyAtaFeature, "Sleep"},
    {0xB0, 0x00D9, "SMART Disable Operations"},
    {0xB0, 0x00D2, "SMART Enable/Disable Attribute Autosave"},
    {0xB0, 0x00D8, "SMART Enable Operations"},
    {0xB0, 0x0000, "SMART Offline Routine"},
    {0xB0, 0x0001, "SMART Short Self-Test Routine"},
    {0xB0, 0x0002, "SMART Extended Self-Test Routine"},
    {0xB0, 0x0003, "SMART Conveyance Self-Test Routine"},
    {0xB0, 0x0004, "SMART Selective Self-Test Routine"},
    {0xB0, 0x007F, "SMART Abort Offline Mode Self-Test Routine"},
    {0xB0, 0x0081, "SMART Short Self-Test Routine"},
    {0xB0, 0x0082, "SMART Extended Self-Test Routine"},
    {0xB0, 0x0083, "SMART Conveyance Self-Test Routine"},
    {0xB0, 0x0084, "SMART Selective Self-Test Routine"},
    {0xB0, 0x00D1, "SMART Read Attribute Thresholds"},
    {0xB0, 0x00D0, "SMART Read Data"},
    {0xB0, 0x00D5, "SMART Read Log"},
    {0xB0, 0x00DA, "SMART Return Status"},
    {0xB0, 0x00D6, "SMART Write Log"},
    {0xE2, kAnyAtaFeature, "Standby"},
    {0xE0, kAnyAtaFeature, "Standby Immediate"},
    {0x5B, kAnyAtaFeature, "Trusted Non-Data"},
    {0x5C, kAnyAtaFeature, "Trusted Receive"},
    {0x5D, kAnyAtaFeature, "Trusted Receive DMA"},
    {0x5E, kAnyAtaFeature, "Trusted Send"},
    {0x5F, kAnyAtaFeature, "Trusted Send DMA"},
    {0xE8, kAnyAtaFeature, "Write Buffer"},
    {0xEB, kAnyAtaFeature, "Write Buffer DMA"},
    {0xCA, kAnyAtaFeature, "Write DMA"},
    {0x35, kAnyAtaFeature, "Write DMA Ext"},
    {0x3D, kAnyAtaFeature, "Write DMA FUA Ext"},
    {0x61, kAnyAtaFeature, "Write FPDMA Queued"},
    {0x3F, kAnyAtaFeature, "Write Log Ext"},
    {0x57, kAnyAtaFeature, "Write Log DMA Ext"},
    {0xC5, kAnyAtaFeature, "Write Multiple"},
    {0x39, kAnyAtaFeature, "Write Multiple Ext"},
    {0xCE, kAnyAtaFeature, "Write Multiple FUA Ext"},
    {0x30, kAnyAtaFeature, "Write Sector(s)"},
    {0x34, kAnyAtaFeature, "Write Sector(s) Ext"},
    {0x3A, kAnyAtaFeature, "Write Stream DMA Ext"},
    {0x3B, kAnyAtaFeature, "Write Stream Ext"},
    {0x45, kAnyAtaFeature, "Write Uncorrectable Ext"},
};

// " - <ATA command>" of ATA PASS-THROUGH (12) and (16).
std::string AtaCommandName(const CLSDatabase& context) {
    const bool twelve = context.ByteAt(0, 0) == 0xA1;
    const uint8_t command = context.ByteAt(0, twelve ? 9 : 14);
    const auto features = static_cast<uint16_t>(twelve ? context.ByteAt(0, 3) : context.ReadAt(0, 3, 2));
    for (const AtaCommandRow& row : kAtaCommandNames) {
        if (row.command == command && (row.feature == kAnyAtaFeature || row.feature == features))
            return row.name;
    }
    return {};
}

constexpr uint32_t kBlock = DeviceTypes({0x00, 0x04, 0x07, 0x0E});
// READ DEFECT DATA (10) and ATA PASS-THROUGH (16) also serve multimedia devices.
constexpr uint32_t kBlockAndMultimedia = DeviceTypes({0x00, 0x04, 0x05, 0x07, 0x0E});

// The block command set (SBC-4) and the ATA pass-through commands (SAT-4). For 7Fh the service
// action is CDB bytes 8-9, for 83h, 9Eh and 9Fh byte 1 bits 4-0; other service actions of those
// codes belong to the common decoder.
// The MODE commands keep the length rules every device type shares, so that a disk's expected
// length is the one its MODE SENSE asked for and announced.
// clang-format off
constexpr OperationCodeEntry kBlockOperationCodes[] = {
    {0x04, kAnyServiceAction, DataOut, "Format Unit", kBlock, nullptr, nullptr, DecodeFormatUnit},
    {0x07, kAnyServiceAction, DataOut, "Reassign Blocks", kBlock, nullptr, nullptr, DecodeReassignBlocks},
    {0x08, kAnyServiceAction, DataIn, "Read (6)", kBlock, nullptr, nullptr, DecodeBlockCdb},
    {0x0A, kAnyServiceAction, DataOut, "Write (6)", kBlock, nullptr, nullptr, DecodeBlockCdb},
    {0x0B, kAnyServiceAction, NoData, "Seek (6)", kBlock, nullptr, nullptr, DecodeBlockCdb},
    {0x15, kAnyServiceAction, DataOut, "Mode Select (6)", kBlock, nullptr, ParameterListLength6, DecodeModeCommand},
    {0x1A, kAnyServiceAction, DataIn, "Mode Sense (6)", kBlock, ModeSensePageName, ModeSense6Lengths, DecodeModeCommand},
    {0x1B, kAnyServiceAction, NoData, "Start Stop Unit", kBlock, nullptr, nullptr, DecodeBlockCdb},
    {0x25, kAnyServiceAction, DataIn, "Read Capacity (10)", kBlock, nullptr, nullptr, DecodeReadCapacity10},
    {0x28, kAnyServiceAction, DataIn, "Read (10)", kBlock, nullptr, nullptr, DecodeBlockCdb},
    {0x2A, kAnyServiceAction, DataOut, "Write (10)", kBlock, nullptr, nullptr, DecodeBlockCdb},
    {0x2B, kAnyServiceAction, NoData, "Seek (10)", kBlock, nullptr, nullptr, DecodeBlockCdb},
    {0x2E, kAnyServiceAction, DataOut, "Write and Verify (10)", kBlock, nullptr, nullptr, DecodeBlockCdb},
    {0x2F, kAnyServiceAction, DataOut, "Verify (10)", kBlock, nullptr, nullptr, DecodeBlockCdb},
    {0x30, kAnyServiceAction, DataOut, "Search Data High", kBlock, nullptr, nullptr, DecodeBlockCdb},
    {0x31, kAnyServiceAction, DataOut, "Search Data Equal", kBlock, nullptr, nullptr, DecodeBlockCdb},
    {0x32, kAnyServiceAction, DataOut, "Search Data Low", kBlock, nullptr, nullptr, DecodeBlockCdb},
    {0x33, kAnyServiceAction, NoData, "Set Limits (10)", kBlock, nullptr, nullptr, DecodeBlockCdb},
    {0x34, kAnyServiceAction, NoData, "Pre-Fetch (10)", kBlock, nullptr, nullptr, DecodeBlockCdb},
    {0x35, kAnyServiceAction, NoData, "Synchronize Cache (10)", kBlock, nullptr, nullptr, DecodeBlockCdb},
    {0x36, kAnyServiceAction, NoData, "Lock Unlock Cache (10)", kBlock, nullptr, nullptr, DecodeBlockCdb},
    {0x37, kAnyServiceAction, DataIn, "Read Defect Data (10)", kBlockAndMultimedia, nullptr, nullptr, DecodeReadDefectData},
    {0x3E, kAnyServiceAction, DataIn, "Read Long (10)", kBlock, nullptr, nullptr, DecodeBlockCdb},
    {0x3F, kAnyServiceAction, DataOut, "Write Long (10)", kBlock, nullptr, nullptr, DecodeBlockCdb},
    {0x41, kAnyServiceAction, DataOut, "Write Same (10)", kBlock, nullptr, nullptr, DecodeBlockCdb},
    {0x42, kAnyServiceAction, DataOut, "Unmap", kBlock, nullptr, nullptr, DecodeUnmap},
    {0x48, kAnyServiceAction, DataOut, "Sanitize", kBlock, nullptr, nullptr, DecodeBlockCdb},
    {0x50, kAnyServiceAction, DataOut, "XDWrite (10)", kBlock, nullptr, nullptr, DecodeBlockCdb},
    {0x51, kAnyServiceAction, DataOut, "XPWrite (10)", kBlock, nullptr, nullptr, DecodeBlockCdb},
    {0x52, kAnyServiceAction, DataIn, "XDRead (10)", kBlock, nullptr, nullptr, DecodeBlockCdb},
    {0x53, kAnyServiceAction, DataOut, "XDWriteRead (10)", kBlock, nullptr, nullptr, DecodeBlockCdb},
    {0x55, kAnyServiceAction, DataOut, "Mode Select (10)", kBlock, nullptr, ParameterListLength10, DecodeModeCommand},
    {0x5A, kAnyServiceAction, DataIn, "Mode Sense (10)", kBlock, ModeSensePageName, ModeSense10Lengths, DecodeModeCommand},
    {0x7F, 0x01, DataOut, "Rebuild (32)", kBlock, nullptr, nullptr, DecodeBlockCdb},
    {0x7F, 0x02, DataOut, "Regenerate (32)", kBlock, nullptr, nullptr, DecodeBlockCdb},
    {0x7F, 0x03, DataIn, "XDRead (32)", kBlock, nullptr, nullptr, DecodeBlockCdb},
    {0x7F, 0x04, DataOut, "XDWrite (32)", kBlock, nullptr, nullptr, DecodeBlockCdb},
    {0x7F, 0x05, DataOut, "XDWrite Extended (32)", kBlock, nullptr, nullptr, DecodeBlockCdb},
    {0x7F, 0x06, DataOut, "XPWrite (32)", kBlock, nullptr, nullptr, DecodeBlockCdb},
    {0x7F, 0x07, DataOut, "XDWriteRead (32)", kBlock, nullptr, nullptr, DecodeBlockCdb},
    {0x7F, 0x09, DataIn, "Read (32)", kBlock, nullptr, nullptr, DecodeBlockCdb},
    {0x7F, 0x0A, DataOut, "Verify (32)", kBlock, nullptr, nullptr, DecodeBlockCdb},
    {0x7F, 0x0B, DataOut, "Write (32)", kBlock, nullptr, nullptr, DecodeBlockCdb},
    {0x7F, 0x0C, DataOut, "Write and Verify (32)", kBlock, nullptr, nullptr, DecodeBlockCdb},
    {0x7F, 0x0D, DataOut, "Write Same (32)", kBlock, nullptr, nullptr, DecodeBlockCdb},
    {0x80, kAnyServiceAction, DataOut, "XDWrite Extended (16)", kBlock, nullptr, nullptr, DecodeBlockCdb},
    {0x81, kAnyServiceAction, DataOut, "Rebuild (16)", kBlock, nullptr, nullptr, DecodeBlockCdb},
    {0x82, kAnyServiceAction, DataOut, "Regenerate (16)", kBlock, nullptr, nullptr, DecodeBlockCdb},
    {0x83, 0x10, DataOut, "Populate Token", kBlock, nullptr, nullptr, DecodePopulateToken},
    {0x83, 0x11, DataOut, "Write Using Token", kBlock, nullptr, nullptr, DecodeWriteUsingToken},
    {0x85, kAnyServiceAction, DirectionNotGiven, "ATA Pass-Through (16)", kBlockAndMultimedia, AtaCommandName, nullptr, DecodeBlockCdb},
    {0x88, kAnyServiceAction, DataIn, "Read (16)", kBlock, nullptr, nullptr, DecodeBlockCdb},
    {0x89, kAnyServiceAction, DataOut, "Compare and Write", kBlock, nullptr, nullptr, DecodeBlockCdb},
    {0x8A, kAnyServiceAction, DataOut, "Write (16)", kBlock, nullptr, nullptr, DecodeBlockCdb},
    {0x8B, kAnyServiceAction, DataOut, "ORWrite", kBlock, nullptr, nullptr, DecodeBlockCdb},
    {0x8E, kAnyServiceAction, DataOut, "Write and Verify (16)", kBlock, nullptr, nullptr, DecodeBlockCdb},
    {0x8F, kAnyServiceAction, DataOut, "Verify (16)", kBlock, nullptr, nullptr, DecodeBlockCdb},
    {0x90, kAnyServiceAction, NoData, "Pre-Fetch (16)", kBlock, nullptr, nullptr, DecodeBlockCdb},
    {0x91, kAnyServiceAction, NoData, "Synchronize Cache (16)", kBlock, nullptr, nullptr, DecodeBlockCdb},
    {0x92, kAnyServiceAction, NoData, "Lock Unlock Cache (16)", kBlock, nullptr, nullptr, DecodeBlockCdb},
    {0x93, kAnyServiceAction, DataOut, "Write Same (16)", kBlock, nullptr, nullptr, DecodeBlockCdb},
    {0x9E, 0x10, DataIn, "Read Capacity (16)", kBlock, nullptr, nullptr, DecodeReadCapacity16},
    {0x9E, 0x11, DataIn, "Read Long (16)", kBlock, nullptr, nullptr, DecodeBlockCdb},
    {0x9E, 0x12, DataIn, "Get LBA Status", kBlock, nullptr, nullptr, DecodeGetLbaStatus},
    {0x9E, 0x13, DataIn, "Report Referrals", kBlock, nullptr, nullptr, DecodeBlockCdb},
    {0x9F, 0x11, DataOut, "Write Long (16)", kBlock, nullptr, nullptr, DecodeBlockCdb},
    {0xA1, kAnyServiceAction, DirectionNotGiven, "ATA Pass-Through (12)", kBlock, AtaCommandName, nullptr, DecodeAtaPassThrough12},
    {0xA8, kAnyServiceAction, DataIn, "Read (12)", kBlock, nullptr, nullptr, DecodeBlockCdb},
    {0xAA, kAnyServiceAction, DataOut, "Write (12)", kBlock, nullptr, nullptr, DecodeBlockCdb},
    {0xAE, kAnyServiceAction, DataOut, "Write and Verify (12)", kBlock, nullptr, nullptr, DecodeBlockCdb},
    {0xAF, kAnyServiceAction, DataOut, "Verify (12)", kBlock, nullptr, nullptr, DecodeBlockCdb},
    {0xB3, kAnyServiceAction, NoData, "Set Limits (12)", kBlock, nullptr, nullptr, DecodeBlockCdb},
    {0xB7, kAnyServiceAction, DataIn, "Read Defect Data (12)", kBlock, nullptr, nullptr, DecodeReadDefectData},
    kOperationCodeTableEnd,
};
// clang-format on

} // namespace

std::string FormatCapacity(uint64_t lba, uint32_t blockLength, bool wide) {
    if (lba == 0)
        return {};
    // The returned address is the last logical block, so the product falls one block short of
    // the capacity; the text has always been read that way.
    const uint64_t bytes = lba * blockLength;
    const std::string hex = wide ? StringPrintf("%08X`%08Xh", static_cast<uint32_t>(lba >> 32),
                                                static_cast<uint32_t>(lba & 0xFFFFFFFFu))
                                 : StringPrintf("%08Xh", static_cast<uint32_t>(lba));
    const std::string decimal = FormatDecimal64(lba);
    const double gigabytes = static_cast<double>(bytes) / 1073741824.0;
    if (bytes < (uint64_t{1} << 30))
        return StringPrintf("%s (%s) - %.1f Mbytes", hex.c_str(), decimal.c_str(),
                            static_cast<double>(bytes) / 1048576.0);
    return StringPrintf("%s (%s) - %.2f Gbytes", hex.c_str(), decimal.c_str(), gigabytes);
}

// Multimedia devices share the layout.
void DecodeReadCapacity10(CLSDatabase& context, CLSFieldWndArray& fields, int isData) {
    DecodeCdbThen(context, fields, isData, kReadCapacity10Cdb, [&] {
        DecodeFieldTable(context, fields, kReadCapacity10Data, 1);
        if (context.Holds(1, 7))
            ShowCapacity(context, fields, 4);
    });
}

const OperationCodeEntry* CLSPluginType0::OperationCodes() const {
    return kBlockOperationCodes;
}

int32_t CLSPluginType0::DecodeCommand(CLSFieldWndArray& fields, int isData, uint32_t /*id*/) {
    return DecodeByTable(fields, isData);
}

} // namespace DatabaseEngine
