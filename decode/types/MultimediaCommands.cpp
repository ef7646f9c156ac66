// The multimedia command set of CD, DVD and BD drives (MMC-6): command names and titles, the
// lengths the commands ask for and their data announces, the CDB layouts, and the data of FORMAT
// UNIT, READ FORMAT CAPACITIES, READ CAPACITY, READ SUB-CHANNEL, READ HEADER, READ BUFFER
// CAPACITY, SEND CUE SHEET, SEND KEY, REPORT KEY, SET STREAMING and MECHANISM STATUS.
#include "types/MultimediaCommands.h"

#include "common/LengthRules.h"
#include "common/ModeParameters.h"
#include "disklens/FieldOps.h"
#include "disklens/FieldTable.h"
#include "disklens/Format.h"
#include "disklens/Plugins.h"
#include "tables/DeviceTypes.h"
#include "tables/OperationCodes.h"
#include "types/BlockCommands.h"
#include "types/MultimediaValues.h"

#include <algorithm>

namespace DatabaseEngine {

namespace {

using Lengths = CLSPluginBase::Lengths;

constexpr ValueName kSectorTypeNames[] = {
    {0x0, "All types"},     {0x1, "CD-DA"},         {0x2, "Mode 1"}, {0x3, "Mode 2 Formless"},
    {0x4, "Mode 2 Form 1"}, {0x5, "Mode 2 Form 2"}, kValueNameEnd,
};

constexpr ValueName kHeaderCodeNames[] = {
    {0x0, "None"}, {0x1, "Header Only"}, {0x2, "Sub-Header Only"}, {0x3, "All Headers"}, kValueNameEnd,
};

constexpr ValueName kErrorFieldNames[] = {
    {0x0, "None"},
    {0x1, "C2 Error Block Data"},
    {0x2, "C2 and Block Error Bits"},
    kValueNameEnd,
};

constexpr ValueName kSubChannelSelectionNames[] = {
    {0x0, "No Sub-Channel Data"}, {0x1, "RAW"}, {0x2, "Q"}, {0x4, "P-W"}, kValueNameEnd,
};

constexpr ValueName kStartStopPowerNames[] = {
    {0x0, "No change in power conditions"},
    {0x2, "Place Drive into the Idle State, Standby Timer is reloaded"},
    {0x3, "Place Drive into the Standby State"},
    {0x5, "Place Drive into Sleep State."},
    kValueNameEnd,
};

constexpr ValueName kBlankingTypeNames[] = {
    {0x0, "Blank the Disc (CD-RW/DVD-RW)"},
    {0x1, "Minimally Blank the Disc (CD-RW/DVD-RW)"},
    {0x2, "Blank a Track (CD-RW) / Reserved (DVD-RW)"},
    {0x3, "Unreserve a Track (CD-RW) / Unreserve an RZone (DVD-RW)"},
    {0x4, "Blank a Track Tail (CD-RW) / Blank an RZone Tail (DVD-RW)"},
    {0x5, "Unclose the Last Session (CD-RW) / Unclose the last Border (DVD-RW)"},
    {0x6, "Erase Session (CD-RW) / Erase Border (DVD-RW)"},
    {0x7, "Reserved"},
    kValueNameEnd,
};

constexpr ValueName kScanTypeNames[] = {
    {0x0, "Logical Block Address Format"},
    {0x1, "MSF Format"},
    {0x2, "Track Number (TNO) Format"},
    {0x4, "Reserved"},
    kValueNameEnd,
};

constexpr ValueName kFormatTypeNames[] = {
    {0x00, "Full Format"},
    {0x01, "Spare Area Expansion"},
    {0x04, "Zone Reformat"},
    {0x05, "Zone Format"},
    {0x10, "RW Full Format"},
    {0x11, "Grow Session"},
    {0x12, "CD-RW/DVD-RW Add Session"},
    {0x13, "Quick Grow Session"},
    {0x14, "DVD-RW Quick Add Border"},
    {0x15, "Quick Format"},
    {0x16, "Test Zone Expansion"},
    {0x17, "Instant Recording Setup for L1"},
    {0x18, "Fast Re-format"},
    {0x19, "Fragment Recording Format"},
    {0x20, "Full Format with Sparing Parameters"},
    {0x24, "MRW Format"},
    {0x26, "DVD+RW Basic Format"},
    {0x28, "DDCD-RW quick format"},
    {0x30, "BD-RE Full Format with Spare Areas"},
    {0x31, "BD-RE Full Format without Spare Areas"},
    {0x32, "BD-R Full Format with Spare Areas"},
    kValueNameEnd,
};

constexpr ValueName kDescriptorTypeNames[] = {
    {0x1, "Unformatted Media"},
    {0x2, "Formatted Media"},
    {0x3, "No Media Present or Unknown Capacity"},
    kValueNameEnd,
};

constexpr ValueName kSubChannelFormatNames[] = {
    {0x1, "CD Current Position"},
    {0x2, "Media Catalog Number"},
    {0x3, "ISRC"},
    kValueNameEnd,
};

constexpr ValueName kAudioStatusNames[] = {
    {0x00, "Audio status byte not supported or not valid"},
    {0x11, "Audio play operation in progress"},
    {0x12, "Audio play operation paused"},
    {0x13, "Audio play operation successfully completed"},
    {0x14, "Audio play operation stopped due to error"},
    {0x15, "No current audio status to return"},
    kValueNameEnd,
};

constexpr ValueName kCdDataModeNames[] = {
    {0x0, "Mode 0 or Audio"},
    {0x1, "Mode 1"},
    {0x2, "Mode 2"},
    kValueNameEnd,
};

constexpr ValueName kCueAdrNames[] = {
    {0x1, "Start Time at TNO/IDX"},
    {0x2, "Catalog Code"},
    {0x3, "ISRC Code"},
    kValueNameEnd,
};

constexpr ValueName kKeyClassNames[] = {
    {0x00, "DVD CSS/CPPM or CPRM"},
    {0x01, "ReWritable Security Services - A"},
    {0x02, "AACS"},
    {0x20, "VCPS"},
    {0x21, "SecurDisc"},
    kValueNameEnd,
};

constexpr ValueName kSendKeyCssFormats[] = {
    {0x01, "Challenge Key"},
    {0x03, "KEY2"},
    {0x06, "RPC Structure - Set Region"},
    {0x3F, "Invalidate Specified AGID"},
    kValueNameEnd,
};

constexpr ValueName kSendKeyAacsFormats[] = {
    {0x01, "Host Certificate Challenge"},
    {0x02, "Host Key"},
    {0x3F, "Invalidate Specified AGID"},
    kValueNameEnd,
};

constexpr ValueName kSendKeyVcpsFunctions[] = {
    {0x1, "Authorization Key"},
    {0x2, "Key Contribution"},
    kValueNameEnd,
};

constexpr ValueName kReportKeyCssFormats[] = {
    {0x00, "AGID for CSS/CPPM"},
    {0x01, "Challenge Key"},
    {0x02, "KEY1"},
    {0x04, "TITLE KEY"},
    {0x05, "ASF"},
    {0x08, "Drive Region Settings"},
    {0x11, "AGID for CPRM"},
    {0x3F, "Invalidate Specified AGID"},
    kValueNameEnd,
};

constexpr ValueName kReportKeyAacsFormats[] = {
    {0x00, "AGID for AACS"},
    {0x01, "Drive Certificate Challenge"},
    {0x02, "Drive Key"},
    {0x20, "Binding Nonce"},
    {0x21, "Binding Nonce"},
    {0x38, "Drive Certificate"},
    {0x3F, "Invalidate Specified AGID"},
    kValueNameEnd,
};

constexpr ValueName kReportKeyVcpsFunctions[] = {
    {0x1, "DKB"},
    {0x2, "Device ID"},
    {0x3, "Key Contribution"},
    {0x4, "DKB Hash & Unique ID"},
    {0x5, "DKB Information"},
    kValueNameEnd,
};

constexpr ValueName kSecurDiscFormats[] = {
    {0x0, "AGID for SecurDisc"},
    {0x1, "Drive Key Contribution"},
    {0x2, "DUID"},
    kValueNameEnd,
};

constexpr ValueName kRegionTypeCodeNames[] = {
    {0x0, "No drive region setting"},
    {0x1, "Drive region is set"},
    {0x2, "Drive region is set, with additional restrictions required to make a change"},
    {0x3, "Drive region has been set permanently, but may be reset by the vendor if necessary."},
    kValueNameEnd,
};

constexpr ValueName kHostCertificateTypes[] = {{0x2, "1st Generation AACS PC Host"}, kValueNameEnd};
constexpr ValueName kDriveCertificateTypes[] = {{0x1, "1st Generation AACS Drive"}, kValueNameEnd};

constexpr ValueName kStreamingTypeNames[] = {
    {0x0, "Performance descriptor"},
    {0x5, "DBI cache zone descriptor"},
    kValueNameEnd,
};

constexpr ValueName kCdSpeedRotationNames[] = {
    {0x0, "CLV Recording"},
    {0x1, "CAV Recording"},
    kValueNameEnd,
};

constexpr ValueName kChangerStateNames[] = {
    {0x0, "Ready"}, {0x1, "Load in Progress"}, {0x2, "Unload in Progress"}, {0x3, "Initializing"},
    kValueNameEnd,
};

constexpr ValueName kMechanismStateNames[] = {
    {0x0, "Idle"},
    {0x1, "Playing (Audio or Data)"},
    {0x2, "Scanning"},
    {0x3, "Active with Initiator, Composite, or Other Ports in use"},
    {0x7, "No State Information Available"},
    kValueNameEnd,
};

// CDB layouts of the commands a layout alone describes.
constexpr FieldTableEntry kStartStopUnit[] = {
    {1, 0, 1, 0, "Immed", Binary, nullptr},
    {3, 1, 3, 0, "Format Layer #", Decimal, nullptr},
    {4, 7, 4, 4, "Power Condition", Enumerated, kStartStopPowerNames},
    {4, 2, 4, 2, "FL", Binary, nullptr},
    {4, 1, 4, 1, "LoEj", Binary, nullptr},
    {4, 0, 4, 0, "Start", Binary, nullptr},
    kFieldTableEnd,
};

constexpr FieldTableEntry kRead10[] = {
    {1, 3, 1, 3, "FUA", Binary, nullptr},
    {1, 0, 1, 0, "RelAdr (Obsolete)", Binary, nullptr},
    {2, 7, 5, 0, "Logical Block Address", HexDecimal, nullptr},
    {7, 7, 8, 0, "Transfer Length", HexDecimal, nullptr},
    kFieldTableEnd,
};

constexpr FieldTableEntry kWrite10[] = {
    {1, 3, 1, 3, "FUA", Binary, nullptr},
    {1, 2, 1, 2, "TSR", Binary, nullptr},
    {1, 0, 1, 0, "RelAdr (Obsolete)", Binary, nullptr},
    {2, 7, 5, 0, "Logical Block Address", HexDecimal, nullptr},
    {7, 7, 8, 0, "Transfer Length", HexDecimal, nullptr},
    kFieldTableEnd,
};

constexpr FieldTableEntry kSeek10[] = {
    {2, 7, 5, 0, "Logical Block Address", HexDecimal, nullptr},
    kFieldTableEnd,
};

constexpr FieldTableEntry kErase10[] = {
    {1, 2, 1, 2, "ERA", Binary, nullptr},
    {1, 1, 1, 1, "Immed", Binary, nullptr},
    {1, 0, 1, 0, "RelAdr (Obsolete)", Binary, nullptr},
    {2, 7, 5, 0, "Logical Block Address", HexDecimal, nullptr},
    {7, 7, 8, 0, "Number of Blocks", HexDecimal, nullptr},
    kFieldTableEnd,
};

constexpr FieldTableEntry kWriteAndVerify10[] = {
    {1, 0, 1, 0, "RelAdr (Obsolete)", Binary, nullptr},
    {2, 7, 5, 0, "Logical Block Address", HexDecimal, nullptr},
    {7, 7, 8, 0, "Transfer Length", HexDecimal, nullptr},
    kFieldTableEnd,
};

constexpr FieldTableEntry kVerify10[] = {
    {1, 1, 1, 1, "BytChk", Binary, nullptr},
    {1, 0, 1, 0, "RelAdr (Obsolete)", Binary, nullptr},
    {2, 7, 5, 0, "Logical Block Address", HexDecimal, nullptr},
    {6, 7, 6, 7, "G3tout", Binary, nullptr},
    {7, 7, 8, 0, "Verification Length", HexDecimal, nullptr},
    kFieldTableEnd,
};

constexpr FieldTableEntry kSynchronizeCache10[] = {
    {1, 2, 1, 2, "SYNC_NV", Binary, nullptr},
    {1, 1, 1, 1, "Immed", Binary, nullptr},
    {1, 0, 1, 0, "RelAdr (Obsolete)", Binary, nullptr},
    {2, 7, 5, 0, "Logical Block Address", HexDecimal, nullptr},
    {7, 7, 8, 0, "Number of Blocks", HexDecimal, nullptr},
    kFieldTableEnd,
};

constexpr FieldTableEntry kPlayAudio10[] = {
    {1, 0, 1, 0, "RelAdr (Obsolete)", Binary, nullptr},
    {2, 7, 5, 0, "Logical Block Address", HexDecimal, nullptr},
    {7, 7, 8, 0, "Play Length", HexDecimal, nullptr},
    kFieldTableEnd,
};

constexpr FieldTableEntry kPlayAudioMsf[] = {
    {3, 7, 3, 0, "Starting M Field", HexDecimal, nullptr},
    {4, 7, 4, 0, "Starting S Field", HexDecimal, nullptr},
    {5, 7, 5, 0, "Starting F Field", HexDecimal, nullptr},
    {6, 7, 6, 0, "Ending M Field", HexDecimal, nullptr},
    {7, 7, 7, 0, "Ending S Field", HexDecimal, nullptr},
    {8, 7, 8, 0, "Ending F Field", HexDecimal, nullptr},
    kFieldTableEnd,
};

constexpr FieldTableEntry kPauseResume[] = {
    {8, 0, 8, 0, "Resume", Binary, nullptr},
    kFieldTableEnd,
};

constexpr FieldTableEntry kOperationCodeOnly[] = {kFieldTableEnd};

constexpr FieldTableEntry kSendOpcInformation[] = {
    {1, 0, 1, 0, "DoOpc", Binary, nullptr},
    {2, 1, 2, 1, "Exclude1", Binary, nullptr},
    {2, 0, 2, 0, "Exclude0", Binary, nullptr},
    {7, 7, 8, 0, "Parameter List Length", HexDecimal, nullptr},
    kFieldTableEnd,
};

constexpr FieldTableEntry kRepairTrack[] = {
    {1, 0, 1, 0, "Immed", Binary, nullptr},
    {4, 7, 5, 0, "Track Number", HexDecimal, nullptr},
    kFieldTableEnd,
};

constexpr FieldTableEntry kCloseTrackSession[] = {
    {1, 0, 1, 0, "Immed", Binary, nullptr},
    {2, 2, 2, 0, "Close Function", Binary, nullptr},
    {4, 7, 5, 0, "Track Number", HexDecimal, nullptr},
    kFieldTableEnd,
};

constexpr FieldTableEntry kBlank[] = {
    {1, 4, 1, 4, "Immed", Binary, nullptr},
    {1, 2, 1, 0, "Blanking Type", Enumerated, kBlankingTypeNames},
    {2, 7, 5, 0, "Start Address/Track Number", HexDecimal, nullptr},
    kFieldTableEnd,
};

constexpr FieldTableEntry kSendEvent[] = {
    {1, 0, 1, 0, "Immed", Binary, nullptr},
    {8, 7, 9, 0, "Parameter List Length", HexDecimal, nullptr},
    kFieldTableEnd,
};

constexpr FieldTableEntry kPlayAudio12[] = {
    {1, 0, 1, 0, "RelAdr (Obsolete)", Binary, nullptr},
    {2, 7, 5, 0, "Logical Block Address", HexDecimal, nullptr},
    {6, 7, 9, 0, "Play Length", HexDecimal, nullptr},
    kFieldTableEnd,
};

constexpr FieldTableEntry kLoadUnloadMedium[] = {
    {1, 0, 1, 0, "Immed", Binary, nullptr},
    {4, 1, 4, 1, "Start", Binary, nullptr},
    {4, 0, 4, 0, "LoUnlo", Binary, nullptr},
    {8, 7, 8, 0, "SLOT", HexDecimal, nullptr},
    kFieldTableEnd,
};

constexpr FieldTableEntry kSetReadAhead[] = {
    {2, 7, 5, 0, "Trigger Logical Block Address", HexDecimal, nullptr},
    {6, 7, 9, 0, "Read Ahead Logical Block Address", HexDecimal, nullptr},
    kFieldTableEnd,
};

constexpr FieldTableEntry kRead12[] = {
    {1, 3, 1, 3, "FUA", Binary, nullptr},
    {1, 0, 1, 0, "RelAdr (Obsolete)", Binary, nullptr},
    {2, 7, 5, 0, "Logical Block Address", HexDecimal, nullptr},
    {6, 7, 9, 0, "Transfer Length", HexDecimal, nullptr},
    {10, 7, 10, 7, "Streaming", Binary, nullptr},
    kFieldTableEnd,
};

constexpr FieldTableEntry kWrite12[] = {
    {1, 3, 1, 3, "FUA", Binary, nullptr},
    {1, 2, 1, 2, "TSR", Binary, nullptr},
    {1, 0, 1, 0, "RelAdr (Obsolete)", Binary, nullptr},
    {2, 7, 5, 0, "Logical Block Address", HexDecimal, nullptr},
    {6, 7, 9, 0, "Transfer Length", HexDecimal, nullptr},
    {10, 7, 10, 7, "Streaming", Binary, nullptr},
    {10, 6, 10, 6, "VNR", Binary, nullptr},
    kFieldTableEnd,
};

constexpr FieldTableEntry kReadCdMsf[] = {
    {1, 4, 1, 2, "Sector Type", Enumerated, kSectorTypeNames},
    {1, 1, 1, 1, "DAP", Binary, nullptr},
    {3, 7, 3, 0, "Starting M Field", HexDecimal, nullptr},
    {4, 7, 4, 0, "Starting S Field", HexDecimal, nullptr},
    {5, 7, 5, 0, "Starting F Field", HexDecimal, nullptr},
    {6, 7, 6, 0, "Ending M Field", HexDecimal, nullptr},
    {7, 7, 7, 0, "Ending S Field", HexDecimal, nullptr},
    {8, 7, 8, 0, "Ending F Field", HexDecimal, nullptr},
    {9, 7, 9, 7, "SYNC", Binary, nullptr},
    {9, 6, 9, 5, "Header Codes", Enumerated, kHeaderCodeNames},
    {9, 4, 9, 4, "User Data", Binary, nullptr},
    {9, 3, 9, 3, "EDC & ECC", Binary, nullptr},
    {9, 2, 9, 1, "Error Field", Enumerated, kErrorFieldNames},
    {10, 2, 10, 0, "Sub-channel Selection Bits", Enumerated, kSubChannelSelectionNames},
    kFieldTableEnd,
};

constexpr FieldTableEntry kScan[] = {
    {1, 4, 1, 4, "Direct", Binary, nullptr},
    {1, 0, 1, 0, "RelAdr (Obsolete)", Binary, nullptr},
    {2, 7, 5, 0, "Scan Starting Address Field", HexDecimal, nullptr},
    {9, 7, 9, 6, "Type", Enumerated, kScanTypeNames},
    kFieldTableEnd,
};

constexpr FieldTableEntry kPlayCd[] = {
    {1, 4, 1, 2, "Sector Type", Enumerated, kSectorTypeNames},
    {1, 1, 1, 1, "CMSF", Binary, nullptr},
    {2, 7, 5, 0, "Starting Logical Block Address", HexDecimal, nullptr},
    {6, 7, 9, 0, "Play Length (in blocks)", HexDecimal, nullptr},
    {10, 7, 10, 7, "Speed", Binary, nullptr},
    {10, 3, 10, 3, "Port 2", Binary, nullptr},
    {10, 2, 10, 2, "Port 1", Binary, nullptr},
    {10, 1, 10, 1, "Composite", Binary, nullptr},
    {10, 0, 10, 0, "Audio", Binary, nullptr},
    kFieldTableEnd,
};

constexpr FieldTableEntry kReadCd[] = {
    {1, 4, 1, 2, "Sector Type", Enumerated, kSectorTypeNames},
    {1, 1, 1, 1, "DAP", Binary, nullptr},
    {1, 0, 1, 0, "RelAdr (Obsolete)", Binary, nullptr},
    {2, 7, 5, 0, "Starting Logical Block Address", HexDecimal, nullptr},
    {6, 7, 8, 0, "Transfer Length", HexDecimal, nullptr},
    {9, 7, 9, 7, "SYNC", Binary, nullptr},
    {9, 6, 9, 5, "Header Codes", Enumerated, kHeaderCodeNames},
    {9, 4, 9, 4, "User Data", Binary, nullptr},
    {9, 3, 9, 3, "EDC & ECC", Binary, nullptr},
    {9, 2, 9, 1, "C2 Error Information", Enumerated, kErrorFieldNames},
    {10, 2, 10, 0, "Sub-channel Selection Bits", Enumerated, kSubChannelSelectionNames},
    kFieldTableEnd,
};

struct MultimediaCdbLayout {
    uint8_t operationCode;
    const FieldTableEntry* layout;
};

constexpr MultimediaCdbLayout kMultimediaCdbLayouts[] = {
    {0x1B, kStartStopUnit},
    {0x28, kRead10},
    {0x2A, kWrite10},
    {0x2B, kSeek10},
    {0x2C, kErase10},
    {0x2E, kWriteAndVerify10},
    {0x2F, kVerify10},
    {0x35, kSynchronizeCache10},
    {0x45, kPlayAudio10},
    {0x47, kPlayAudioMsf},
    {0x4B, kPauseResume},
    {0x4E, kOperationCodeOnly},
    {0x54, kSendOpcInformation},
    {0x58, kRepairTrack},
    {0x5B, kCloseTrackSession},
    {0xA1, kBlank},
    {0xA2, kSendEvent},
    {0xA5, kPlayAudio12},
    {0xA6, kLoadUnloadMedium},
    {0xA7, kSetReadAhead},
    {0xA8, kRead12},
    {0xAA, kWrite12},
    {0xB9, kReadCdMsf},
    {0xBA, kScan},
    {0xBC, kPlayCd},
    {0xBE, kReadCd},
};

// The commands whose logical block address may count back from 0 into the lead-in.
constexpr uint8_t kNegativeLbaCommands[] = {0x28, 0x2A, 0x2B, 0x2C, 0x2E, 0x2F, 0xA8, 0xAA};

// The operation code fields and `layout` for the CDB; the data gets `decodeData` when given.
template <typename DataFn>
void DecodeCdbThen(CLSDatabase& context, CLSFieldWndArray& fields, int isData, const FieldTableEntry* layout,
                   DataFn decodeData) {
    if (isData == 0) {
        AddOperationCodeFields(context, fields);
        DecodeFieldTable(context, fields, layout, 0);
        return;
    }
    if (context.m_pData != nullptr && context.m_nDataLength > 0)
        decodeData();
}

void DecodeMultimediaCdb(CLSDatabase& context, CLSFieldWndArray& fields, int isData) {
    if (isData != 0)
        return;
    const uint8_t operationCode = context.ByteAt(0, 0);
    for (const MultimediaCdbLayout& row : kMultimediaCdbLayouts) {
        if (row.operationCode != operationCode)
            continue;
        AddOperationCodeFields(context, fields);
        DecodeFieldTable(context, fields, row.layout, 0);
        break;
    }
    if (std::find(std::begin(kNegativeLbaCommands), std::end(kNegativeLbaCommands), operationCode) !=
        std::end(kNegativeLbaCommands)) {
        if (CLSFieldWnd* field = FindField(fields, 2, 7))
            AppendNegativeLba(*field, context, 0);
    }
}

// --- FORMAT UNIT -------------------------------------------------------------------------------

constexpr FieldTableEntry kFormatUnitCdb[] = {
    {1, 7, 1, 5, "Reserved", Hex, nullptr},  {1, 4, 1, 4, "FmtData", Binary, nullptr},
    {1, 3, 1, 3, "CmpLst", Binary, nullptr}, {1, 2, 1, 0, "Format Code", Binary, nullptr},
    {3, 7, 4, 0, "Obsolete", Hex, nullptr},  kFieldTableEnd,
};

constexpr FieldTableEntry kFormatListHeader[] = {
    {1, 7, 1, 7, "Format Options Valid (FOV)", Binary, nullptr},
    {1, 6, 1, 6, "Disable Primary (DPRY)", Binary, nullptr},
    {1, 5, 1, 5, "Disable Certification (DCRT)", Binary, nullptr},
    {1, 4, 1, 4, "STPF (Reserved)", Binary, nullptr},
    {1, 3, 1, 3, "Initialization Pattern (IP)", Binary, nullptr},
    {1, 2, 1, 2, "Try-out", Binary, nullptr},
    {1, 1, 1, 1, "Immediate Bit", Binary, nullptr},
    {1, 0, 1, 0, "Vendor Specific (VS)", Binary, nullptr},
    {2, 7, 3, 0, "Format Descriptor Length", HexDecimal, nullptr},
    kFieldTableEnd,
};

constexpr FieldTableEntry kFormatDescriptor[] = {
    {0, 7, 3, 0, "Number of Blocks", HexDecimal, nullptr},
    {4, 7, 4, 2, "Format Type", Enumerated, kFormatTypeNames},
    {4, 1, 4, 0, "Format Sub-type", Binary, nullptr},
    {5, 7, 7, 0, "Type Dependent Parameter", Hex, nullptr},
    kFieldTableEnd,
};

constexpr FieldTableEntry kCdrwFormatDescriptor[] = {
    {0, 7, 0, 7, "Session (SESS)", Binary, nullptr},  {0, 6, 0, 6, "Grow", Binary, nullptr},
    {0, 5, 0, 0, "Reserved", Binary, nullptr},        {1, 7, 3, 0, "Reserved", Hex, nullptr},
    {4, 7, 7, 0, "Format Size", HexDecimal, nullptr}, kFieldTableEnd,
};

void DecodeFormatUnit(CLSDatabase& context, CLSFieldWndArray& fields, int isData) {
    DecodeCdbThen(context, fields, isData, kFormatUnitCdb, [&] {
        if ((context.ByteAt(0, 1) & 0x10) == 0)
            return;
        DecodeFieldTable(context, fields, kFormatListHeader, 1);
        if (!context.Holds(1, 4))
            return;
        // With IP set, an initialization pattern descriptor (4 bytes and its pattern) comes first.
        int64_t offset = 4;
        if ((context.ByteAt(1, 1) & 0x08) != 0 && context.Holds(1, 7))
            offset = 8 + static_cast<int64_t>(context.ReadAt(1, 6, 2));
        const uint8_t code = context.ByteAt(0, 1) & 0x07;
        const FieldTableEntry* layout = code == 1   ? kFormatDescriptor
                                        : code == 7 ? kCdrwFormatDescriptor
                                                    : nullptr;
        if (layout != nullptr && context.Holds(1, offset))
            DecodeFieldTable(context, fields, layout, 1, static_cast<int32_t>(offset), Shade1);
    });
}

// --- READ FORMAT CAPACITIES ----------------------------------------------------------------------

constexpr FieldTableEntry kAllocationLength78[] = {
    {7, 7, 8, 0, "Allocation Length", HexDecimal, nullptr},
    kFieldTableEnd,
};

constexpr FieldTableEntry kAllocationLength89[] = {
    {8, 7, 9, 0, "Allocation Length", HexDecimal, nullptr},
    kFieldTableEnd,
};

constexpr FieldTableEntry kCapacityListHeader[] = {
    {0, 7, 2, 0, "Reserved", Hex, nullptr},
    {3, 7, 3, 0, "Capacity List Length", HexDecimal, nullptr},
    kFieldTableEnd,
};

constexpr FieldTableEntry kCurrentCapacityDescriptor[] = {
    {4, 7, 7, 0, "Number of Blocks", HexDecimal, nullptr},
    {8, 7, 8, 2, "Reserved", Hex, nullptr},
    {8, 1, 8, 0, "Descriptor Type", Enumerated, kDescriptorTypeNames},
    {9, 7, 11, 0, "Block Length / Spare Area Size", HexDecimal, nullptr},
    kFieldTableEnd,
};

constexpr FieldTableEntry kFormattableCapacityDescriptor[] = {
    {0, 7, 3, 0, "Number of Blocks", HexDecimal, nullptr},
    {4, 7, 4, 2, "Format Type", Hex, nullptr},
    {4, 1, 4, 0, "Reserved", Binary, nullptr},
    {5, 7, 7, 0, "Type Dependent Parameter", Hex, nullptr},
    kFieldTableEnd,
};

void DecodeReadFormatCapacities(CLSDatabase& context, CLSFieldWndArray& fields, int isData) {
    DecodeCdbThen(context, fields, isData, kAllocationLength78, [&] {
        DecodeFieldTable(context, fields, kCapacityListHeader, 1);
        DecodeFieldTable(context, fields, kCurrentCapacityDescriptor, 1, 0, Shade1);
        if (!context.Holds(1, 3))
            return;
        const int64_t end = int64_t{context.ByteAt(1, 3)} + 4;
        int32_t shade = Shade2;
        for (int64_t offset = 12; offset < end && context.Holds(1, offset); offset += 8) {
            DecodeFieldTable(context, fields, kFormattableCapacityDescriptor, 1, static_cast<int32_t>(offset),
                             shade);
            shade = NextShade(shade);
        }
    });
}

// --- READ SUB-CHANNEL ----------------------------------------------------------------------------

constexpr FieldTableEntry kReadSubChannelCdb[] = {
    {1, 1, 1, 1, "MSF", Binary, nullptr},
    {2, 6, 2, 6, "SubQ", Binary, nullptr},
    {3, 7, 3, 0, "Sub-channel Data Format", Enumerated, kSubChannelFormatNames},
    {6, 7, 6, 0, "Track Number", HexDecimal, nullptr},
    {7, 7, 8, 0, "Allocation Length", HexDecimal, nullptr},
    kFieldTableEnd,
};

constexpr FieldTableEntry kSubChannelHeader[] = {
    {1, 7, 1, 0, "Audio Status", Enumerated, kAudioStatusNames},
    {2, 7, 3, 0, "Sub-channel Data Length", HexDecimal, nullptr},
    kFieldTableEnd,
};

constexpr FieldTableEntry kCurrentPosition[] = {
    {0, 7, 0, 0, "Sub-channel Data Format Code", Hex, nullptr},
    {1, 7, 1, 4, "ADR Q Sub-channel field", Enumerated, kAdrNames},
    {1, 3, 1, 0, "CONTROL Q Sub-channel field", Hex, nullptr},
    {2, 7, 2, 0, "Track Number", HexDecimal, nullptr},
    {3, 7, 3, 0, "Index Number", HexDecimal, nullptr},
    {4, 7, 7, 0, "Absolute CD Address", HexDecimal, nullptr},
    {8, 7, 11, 0, "Track Relative CD Address", HexDecimal, nullptr},
    kFieldTableEnd,
};

constexpr FieldTableEntry kMediaCatalogNumber[] = {
    {0, 7, 0, 0, "Sub-channel Data Format Code", Hex, nullptr},
    {1, 7, 3, 0, "Reserved", Hex, nullptr},
    {4, 7, 4, 7, "MCVal", Binary, nullptr},
    {4, 6, 4, 0, "Reserved", Hex, nullptr},
    {5, 7, 17, 0, "Media Catalog Number", Ascii, nullptr},
    {18, 7, 18, 0, "Zero", Hex, nullptr},
    {19, 7, 19, 0, "AFrame", HexDecimal, nullptr},
    kFieldTableEnd,
};

constexpr FieldTableEntry kTrackIsrc[] = {
    {0, 7, 0, 0, "Sub-channel Data Format Code", Hex, nullptr},
    {1, 7, 1, 4, "ADR Q Sub-channel field", Enumerated, kAdrNames},
    {1, 3, 1, 0, "CONTROL Q Sub-channel field", Hex, nullptr},
    {2, 7, 2, 0, "Track Number", HexDecimal, nullptr},
    {3, 7, 3, 0, "Reserved", Hex, nullptr},
    {4, 7, 4, 7, "TCVal", Binary, nullptr},
    {4, 6, 4, 0, "Reserved", Hex, nullptr},
    {5, 7, 6, 0, "I1 (Country Code)", Ascii, nullptr},
    {7, 7, 9, 0, "I3 (Owner Code)", Ascii, nullptr},
    {10, 7, 11, 0, "I6 (Year of Recording)", Ascii, nullptr},
    {12, 7, 16, 0, "I8 (Serial Number)", Ascii, nullptr},
    {17, 7, 17, 0, "Zero", Hex, nullptr},
    {18, 7, 18, 0, "AFrame", HexDecimal, nullptr},
    {19, 7, 19, 0, "Reserved", Hex, nullptr},
    kFieldTableEnd,
};

void DecodeReadSubChannel(CLSDatabase& context, CLSFieldWndArray& fields, int isData) {
    DecodeCdbThen(context, fields, isData, kReadSubChannelCdb, [&] {
        DecodeFieldTable(context, fields, kSubChannelHeader, 1);
        const uint8_t format = context.ByteAt(0, 3);
        const FieldTableEntry* layout = format == 1   ? kCurrentPosition
                                        : format == 2 ? kMediaCatalogNumber
                                        : format == 3 ? kTrackIsrc
                                                      : nullptr;
        if (layout == nullptr)
            return;
        DecodeFieldTable(context, fields, layout, 1, 4, Shade1);
        if (format != 2) {
            if (CLSFieldWnd* field = FindField(fields, 5, 3))
                field->m_strValue = FormatControlNibble(context.ByteAt(1, 5) & 0x0F);
        }
        if (format == 1 && (context.ByteAt(0, 1) & 0x02) != 0 && context.Holds(1, 15)) {
            for (const int32_t start : {8, 12}) {
                if (CLSFieldWnd* field = FindField(fields, start, 7))
                    field->m_strValue =
                        FormatMsfAddress(static_cast<uint32_t>(context.ReadAt(1, start, 4)), true);
            }
        }
        // The byte between the number and AFRAME is zero in both MMC forms.
        const int32_t zero = format == 2 ? 22 : format == 3 ? 21 : -1;
        if (zero > 0 && context.Holds(1, 23) && context.ByteAt(1, zero) != 0) {
            if (CLSFieldWnd* field = FindField(fields, zero, 7))
                AttachError(*field, StringPrintf(kInvalidReturned, field->m_strName.c_str()));
        }
    });
}

// --- READ HEADER ---------------------------------------------------------------------------------

constexpr FieldTableEntry kReadHeaderCdb[] = {
    {1, 1, 1, 1, "MSF", Binary, nullptr},
    {2, 7, 5, 0, "Logical Block Address", HexDecimal, nullptr},
    {7, 7, 8, 0, "Allocation Length", HexDecimal, nullptr},
    kFieldTableEnd,
};

constexpr FieldTableEntry kHeaderMsf[] = {
    {0, 7, 0, 0, "CD Data Mode", Enumerated, kCdDataModeNames},
    {5, 7, 7, 0, "MSF", Hex, nullptr},
    kFieldTableEnd,
};

constexpr FieldTableEntry kHeaderLba[] = {
    {0, 7, 0, 0, "CD Data Mode", Enumerated, kCdDataModeNames},
    {4, 7, 7, 0, "Logical Block Address", HexDecimal, nullptr},
    kFieldTableEnd,
};

void DecodeReadHeader(CLSDatabase& context, CLSFieldWndArray& fields, int isData) {
    DecodeCdbThen(context, fields, isData, kReadHeaderCdb, [&] {
        const bool msf = (context.ByteAt(0, 1) & 0x02) != 0;
        DecodeFieldTable(context, fields, msf ? kHeaderMsf : kHeaderLba, 1);
        if (msf && context.Holds(1, 7)) {
            if (CLSFieldWnd* field = FindField(fields, 5, 7))
                field->m_strValue = StringPrintf("%02d:%02d:%02d (MSF)", context.ByteAt(1, 5),
                                                 context.ByteAt(1, 6), context.ByteAt(1, 7));
        }
    });
}

// --- RESERVE TRACK -------------------------------------------------------------------------------

constexpr FieldTableEntry kReserveTrackAddress[] = {
    {1, 1, 1, 1, "RMZ", Binary, nullptr},
    {1, 0, 1, 0, "ARSV", Binary, nullptr},
    {2, 7, 5, 0, "Logical Block Address", HexDecimal, nullptr},
    kFieldTableEnd,
};

constexpr FieldTableEntry kReserveTrackSize[] = {
    {1, 0, 1, 0, "ARSV", Binary, nullptr},
    {5, 7, 8, 0, "Reservation Size", HexDecimal, nullptr},
    kFieldTableEnd,
};

void DecodeReserveTrack(CLSDatabase& context, CLSFieldWndArray& fields, int isData) {
    const bool address = context.m_nCdbLength > 1 && (context.ByteAt(0, 1) & 0x01) != 0;
    DecodeCdbThen(context, fields, isData, address ? kReserveTrackAddress : kReserveTrackSize, [] {});
}

// --- READ BUFFER CAPACITY ------------------------------------------------------------------------

constexpr FieldTableEntry kReadBufferCapacityCdb[] = {
    {1, 0, 1, 0, "BLOCK", Binary, nullptr},
    {7, 7, 8, 0, "Allocation Length", HexDecimal, nullptr},
    kFieldTableEnd,
};

constexpr FieldTableEntry kBufferCapacityBlocks[] = {
    {0, 7, 1, 0, "Data Length", HexDecimal, nullptr},
    {3, 0, 3, 0, "BLOCK", Binary, nullptr},
    {8, 7, 11, 0, "Available Length of Buffer", HexDecimal, nullptr},
    kFieldTableEnd,
};

constexpr FieldTableEntry kBufferCapacityBytes[] = {
    {0, 7, 1, 0, "Data Length", HexDecimal, nullptr},
    {4, 7, 7, 0, "Length of the Buffer", HexDecimal, nullptr},
    {8, 7, 11, 0, "Blank Length of Buffer", HexDecimal, nullptr},
    kFieldTableEnd,
};

constexpr const char* kShouldNotBeZero =
    "ERROR:  Firmware bug detected.  The \"%s\" field should not be zero.";

void DecodeReadBufferCapacity(CLSDatabase& context, CLSFieldWndArray& fields, int isData) {
    DecodeCdbThen(context, fields, isData, kReadBufferCapacityCdb, [&] {
        const bool blocks =
            context.Holds(1, 3) && (context.ByteAt(1, 3) & 0x01) != 0 && (context.ByteAt(0, 1) & 0x01) != 0;
        if (blocks) {
            DecodeFieldTable(context, fields, kBufferCapacityBlocks, 1);
            if (context.Holds(1, 11) && context.ReadAt(1, 8, 4) == 0) {
                if (CLSFieldWnd* field = FindField(fields, 8, 7))
                    AttachError(*field, StringPrintf(kShouldNotBeZero, field->m_strName.c_str()));
            }
            return;
        }
        DecodeFieldTable(context, fields, kBufferCapacityBytes, 1);
        if (!context.Holds(1, 11))
            return;
        const auto length = static_cast<uint32_t>(context.ReadAt(1, 4, 4));
        const auto blank = static_cast<uint32_t>(context.ReadAt(1, 8, 4));
        if (length == 0 || blank == 0)
            return;
        const double percent = 100.0 * blank / length;
        if (percent > 100.0)
            return;
        if (CLSFieldWnd* field = FindField(fields, 8, 7))
            field->m_strValue =
                StringPrintf("%08Xh (%s) - %.1f%%", blank, FormatDecimal(blank).c_str(), percent);
    });
}

// --- SEND CUE SHEET ------------------------------------------------------------------------------

constexpr FieldTableEntry kSendCueSheetCdb[] = {
    {6, 7, 8, 0, "Cue Sheet Size", HexDecimal, nullptr},
    kFieldTableEnd,
};

constexpr FieldTableEntry kCueSheetEntry[] = {
    {0, 7, 0, 4, "Ctl", Hex, nullptr},
    {0, 3, 0, 0, "Adr", Enumerated, kCueAdrNames},
    {1, 7, 1, 0, "Track #", Hex, nullptr},
    {2, 7, 2, 0, "Index", Hex, nullptr},
    {3, 7, 3, 6, "Data Form of Sub-channel", Binary, nullptr},
    {3, 5, 3, 0, "Data Form of Main Data", Hex, nullptr},
    {4, 7, 4, 7, "SCMS - Alternate Copy Bit", Binary, nullptr},
    {4, 6, 4, 0, "SCMS - Reserved", Hex, nullptr},
    {5, 7, 7, 0, "Absolute Time (MSF)", Hex, nullptr},
    kFieldTableEnd,
};

constexpr const char* kCueSheetSizeError =
    "ERROR:  Software bug detected.  This field should be a multiple of 8 bytes";

const char* MainDataForm(uint8_t form) {
    if (form <= 0x01)
        return " (CD-DA)";
    if (form >= 0x10 && form <= 0x14)
        return " (CD-ROM Mode 1)";
    if (form >= 0x20 && form <= 0x24)
        return " (CD-ROM XA, CD-I)";
    if (form >= 0x30 && form <= 0x34)
        return " (CD-ROM Mode 2)";
    return "";
}

void DecodeSendCueSheet(CLSDatabase& context, CLSFieldWndArray& fields, int isData) {
    if (isData == 0) {
        AddOperationCodeFields(context, fields);
        DecodeFieldTable(context, fields, kSendCueSheetCdb, 0);
        if ((context.ByteAt(0, 8) & 0x07) != 0) {
            if (CLSFieldWnd* field = FindField(fields, 6, 7))
                AttachError(*field, kCueSheetSizeError);
        }
        return;
    }
    if (context.m_pData == nullptr)
        return;
    int32_t shade = Shade1;
    for (int32_t offset = 0; offset + 8 <= context.m_nDataLength; offset += 8) {
        DecodeFieldTable(context, fields, kCueSheetEntry, 1, offset, shade);
        shade = NextShade(shade);
        if (CLSFieldWnd* field = FindField(fields, offset, 7))
            field->m_strValue = FormatControlNibble(context.ByteAt(1, offset) >> 4);
        if (CLSFieldWnd* field = FindField(fields, offset + 1, 7)) {
            const uint8_t track = context.ByteAt(1, offset + 1);
            field->m_strValue = track == 0x00   ? "Lead-in"
                                : track == 0xAA ? "Lead-out"
                                                : "TNO:" + field->m_strValue;
        }
        if (CLSFieldWnd* field = FindField(fields, offset + 3, 5))
            field->m_strValue += MainDataForm(context.ByteAt(1, offset + 3) & 0x3F);
        if (CLSFieldWnd* field = FindField(fields, offset + 5, 7))
            field->m_strValue =
                FormatMsfAddress(static_cast<uint32_t>(context.ReadAt(1, offset + 5, 3)), false);
    }
}

// --- SEND KEY and REPORT KEY ---------------------------------------------------------------------

constexpr FieldTableEntry kSendKeyCss[] = {
    {7, 7, 7, 0, "Key Class", Enumerated, kKeyClassNames},
    {8, 7, 9, 0, "Parameter List Length", HexDecimal, nullptr},
    {10, 7, 10, 6, "AGID", Binary, nullptr},
    {10, 5, 10, 0, "Key Format", Enumerated, kSendKeyCssFormats},
    kFieldTableEnd,
};

constexpr FieldTableEntry kSendKeyAacs[] = {
    {7, 7, 7, 0, "Key Class", Enumerated, kKeyClassNames},
    {8, 7, 9, 0, "Parameter List Length", HexDecimal, nullptr},
    {10, 7, 10, 6, "AGID", Binary, nullptr},
    {10, 5, 10, 0, "Key Format", Enumerated, kSendKeyAacsFormats},
    kFieldTableEnd,
};

constexpr FieldTableEntry kSendKeyVcps[] = {
    {6, 7, 6, 0, "VCPS Function", Enumerated, kSendKeyVcpsFunctions},
    {7, 7, 7, 0, "Key Class", Enumerated, kKeyClassNames},
    {8, 7, 9, 0, "Parameter List Length", HexDecimal, nullptr},
    kFieldTableEnd,
};

constexpr FieldTableEntry kSendKeyOther[] = {
    {1, 7, 1, 0, "Key Class Dependent", Hex, nullptr},
    {2, 7, 2, 0, "Key Class Dependent", Hex, nullptr},
    {3, 7, 3, 0, "Key Class Dependent", Hex, nullptr},
    {4, 7, 4, 0, "Key Class Dependent", Hex, nullptr},
    {5, 7, 5, 0, "Key Class Dependent", Hex, nullptr},
    {6, 7, 6, 0, "Key Class Dependent", Hex, nullptr},
    {7, 7, 7, 0, "Key Class", Enumerated, kKeyClassNames},
    {8, 7, 9, 0, "Parameter List Length", HexDecimal, nullptr},
    {10, 7, 10, 0, "Key Class Dependent", Hex, nullptr},
    kFieldTableEnd,
};

constexpr FieldTableEntry kReportKeyCss[] = {
    {2, 7, 5, 0, "Reserved/Logical Block Address", HexDecimal, nullptr},
    {7, 7, 7, 0, "Key Class", Enumerated, kKeyClassNames},
    {8, 7, 9, 0, "Allocation Length", HexDecimal, nullptr},
    {10, 7, 10, 6, "AGID", Binary, nullptr},
    {10, 5, 10, 0, "Key Format", Enumerated, kReportKeyCssFormats},
    kFieldTableEnd,
};

constexpr FieldTableEntry kReportKeyAacs[] = {
    {2, 7, 5, 0, "Reserved/Address", HexDecimal, nullptr},
    {6, 7, 6, 0, "Reserved/Block Count", Hex, nullptr},
    {7, 7, 7, 0, "Key Class", Enumerated, kKeyClassNames},
    {8, 7, 9, 0, "Allocation Length", HexDecimal, nullptr},
    {10, 7, 10, 6, "AGID", Binary, nullptr},
    {10, 5, 10, 0, "Key Format", Enumerated, kReportKeyAacsFormats},
    kFieldTableEnd,
};

constexpr FieldTableEntry kReportKeyVcps[] = {
    {2, 7, 5, 0, "Starting Offset", HexDecimal, nullptr},
    {6, 7, 6, 0, "VCPS Function", Enumerated, kReportKeyVcpsFunctions},
    {7, 7, 7, 0, "Key Class", Enumerated, kKeyClassNames},
    {8, 7, 9, 0, "Allocation Length", HexDecimal, nullptr},
    kFieldTableEnd,
};

constexpr FieldTableEntry kReportKeySecurDisc[] = {
    {2, 7, 5, 0, "Reserved", Hex, nullptr},
    {6, 7, 6, 0, "Reserved", Hex, nullptr},
    {7, 7, 7, 0, "Key Class", Enumerated, kKeyClassNames},
    {8, 7, 9, 0, "Allocation Length", HexDecimal, nullptr},
    {10, 7, 10, 6, "AGID", Binary, nullptr},
    {10, 5, 10, 0, "Key Format", Enumerated, kSecurDiscFormats},
    kFieldTableEnd,
};

constexpr FieldTableEntry kReportKeyOther[] = {
    {1, 7, 1, 0, "Key Class Dependent", Hex, nullptr},
    {2, 7, 2, 0, "Key Class Dependent", Hex, nullptr},
    {3, 7, 3, 0, "Key Class Dependent", Hex, nullptr},
    {4, 7, 4, 0, "Key Class Dependent", Hex, nullptr},
    {5, 7, 5, 0, "Key Class Dependent", Hex, nullptr},
    {6, 7, 6, 0, "Key Class Dependent", Hex, nullptr},
    {7, 7, 7, 0, "Key Class", Enumerated, kKeyClassNames},
    {8, 7, 9, 0, "Allocation Length", HexDecimal, nullptr},
    {10, 7, 10, 0, "Key Class Dependent", Hex, nullptr},
    kFieldTableEnd,
};

constexpr FieldTableEntry kSendKeyHeader[] = {
    {0, 7, 1, 0, "Send Key Parameter List Length", HexDecimal, nullptr},
    {2, 7, 2, 0, "Reserved", Hex, nullptr},
    {3, 7, 3, 0, "Reserved", Hex, nullptr},
    kFieldTableEnd,
};

constexpr FieldTableEntry kReportKeyHeader[] = {
    {0, 7, 1, 0, "Report Key Data Length", HexDecimal, nullptr},
    {2, 7, 2, 0, "Reserved", Hex, nullptr},
    {3, 7, 3, 0, "Reserved", Hex, nullptr},
    kFieldTableEnd,
};

constexpr FieldTableEntry kChallengeKey[] = {
    {0, 7, 9, 0, "Challenge Key Value", Hex, nullptr},
    {10, 7, 11, 0, "Reserved", Hex, nullptr},
    kFieldTableEnd,
};

constexpr FieldTableEntry kKey2[] = {
    {0, 7, 4, 0, "KEY2 Value", Hex, nullptr},
    {5, 7, 7, 0, "Reserved", Hex, nullptr},
    kFieldTableEnd,
};

constexpr FieldTableEntry kSetRegion[] = {
    {0, 7, 0, 0, "Preferred Drive Region Code", Binary, nullptr},
    {1, 7, 3, 0, "Reserved", Hex, nullptr},
    kFieldTableEnd,
};

constexpr FieldTableEntry kNonce[] = {
    {0, 7, 19, 0, "Nonce", Hex, nullptr},
    kFieldTableEnd,
};

constexpr FieldTableEntry kEllipticCurvePoint[] = {
    {0, 7, 39, 0, "Elliptic Curve Point", Hex, nullptr},
    {40, 7, 79, 0, "Signature", Hex, nullptr},
    kFieldTableEnd,
};

constexpr FieldTableEntry kHostCertificate[] = {
    {0, 7, 0, 0, "Certificate Type", Enumerated, kHostCertificateTypes},
    {1, 7, 1, 1, "Reserved", Hex, nullptr},
    {1, 0, 1, 0, "BEC", Binary, nullptr},
    {2, 7, 3, 0, "Length", Hex, nullptr},
    {4, 7, 9, 0, "Host ID", HexAscii, nullptr},
    {10, 7, 11, 0, "Reserved", Hex, nullptr},
    {12, 7, 51, 0, "Host Public Key", Hex, nullptr},
    {52, 7, 91, 0, "Signature Data", Hex, nullptr},
    kFieldTableEnd,
};

constexpr FieldTableEntry kDriveCertificate[] = {
    {0, 7, 0, 0, "Certificate Type", Enumerated, kDriveCertificateTypes},
    {1, 7, 1, 1, "Reserved", Hex, nullptr},
    {1, 0, 1, 0, "BEC", Binary, nullptr},
    {2, 7, 3, 0, "Length", Hex, nullptr},
    {4, 7, 9, 0, "Drive ID", HexAscii, nullptr},
    {10, 7, 11, 0, "Reserved", Hex, nullptr},
    {12, 7, 51, 0, "Drive Public Key", Hex, nullptr},
    {52, 7, 91, 0, "Signature Data", Hex, nullptr},
    kFieldTableEnd,
};

constexpr FieldTableEntry kAgid[] = {
    {0, 7, 2, 0, "Reserved", Hex, nullptr},
    {3, 7, 3, 6, "AGID", Binary, nullptr},
    {3, 5, 3, 0, "Reserved", Hex, nullptr},
    kFieldTableEnd,
};

constexpr FieldTableEntry kKey1[] = {
    {0, 7, 4, 0, "KEY1 Value", Hex, nullptr},
    {5, 7, 7, 0, "Reserved", Hex, nullptr},
    kFieldTableEnd,
};

constexpr FieldTableEntry kTitleKey[] = {
    {0, 7, 0, 7, "CPM", Binary, nullptr},
    {0, 6, 0, 6, "CP_SEC", Binary, nullptr},
    {0, 5, 0, 4, "CGMS", Hex, nullptr},
    {0, 3, 0, 0, "CP_MOD", Hex, nullptr},
    {1, 7, 5, 0, "Title Key Value", Hex, nullptr},
    {6, 7, 7, 0, "Reserved", Hex, nullptr},
    kFieldTableEnd,
};

constexpr FieldTableEntry kAsf[] = {
    {0, 7, 2, 0, "Reserved", Hex, nullptr},
    {3, 7, 3, 1, "Reserved", Hex, nullptr},
    {3, 0, 3, 0, "ASF", Binary, nullptr},
    kFieldTableEnd,
};

constexpr FieldTableEntry kRegionSettings[] = {
    {0, 7, 0, 6, "Type Code", Enumerated, kRegionTypeCodeNames},
    {0, 5, 0, 3, "# of Vendor Resets Available", Hex, nullptr},
    {0, 2, 0, 0, "# of User Controlled Changes Available", Hex, nullptr},
    {1, 7, 1, 0, "Region Mask", Binary, nullptr},
    {2, 7, 2, 0, "RPC Scheme", Hex, nullptr},
    {3, 7, 3, 0, "Reserved", Hex, nullptr},
    kFieldTableEnd,
};

constexpr FieldTableEntry kBindingNonce[] = {
    {0, 7, 15, 0, "Binding Nonce", Hex, nullptr},
    {16, 7, 31, 0, "Message Authentication Code", Hex, nullptr},
    kFieldTableEnd,
};

constexpr uint8_t kKeyClassCss = 0x00;
constexpr uint8_t kKeyClassAacs = 0x02;
constexpr uint8_t kKeyClassVcps = 0x20;
constexpr uint8_t kKeyClassSecurDisc = 0x21;

// The nonce, then the certificate at 24 when its type is the expected one, else raw chunks.
void AddNonceAndCertificate(CLSDatabase& context, CLSFieldWndArray& fields, uint8_t certificateType,
                            const FieldTableEntry* certificate, const char* unrecognized) {
    DecodeFieldTable(context, fields, kNonce, 1, 4, Shade1);
    if (!context.Holds(1, 24))
        return;
    if (context.ByteAt(1, 24) == certificateType)
        DecodeFieldTable(context, fields, certificate, 1, 24, Shade2);
    else
        AddRepeatedFields(fields, context, 24, context.m_nDataLength - 1, unrecognized, 4, Shade2);
}

const FieldTableEntry* SendKeyCdb(uint8_t keyClass) {
    switch (keyClass) {
    case kKeyClassCss:
        return kSendKeyCss;
    case kKeyClassAacs:
        return kSendKeyAacs;
    case kKeyClassVcps:
        return kSendKeyVcps;
    default:
        return kSendKeyOther;
    }
}

void DecodeSendKey(CLSDatabase& context, CLSFieldWndArray& fields, int isData) {
    const uint8_t keyClass = context.ByteAt(0, 7);
    DecodeCdbThen(context, fields, isData, SendKeyCdb(keyClass), [&] {
        DecodeFieldTable(context, fields, kSendKeyHeader, 1);
        const uint8_t format = context.ByteAt(0, 10) & 0x3F;
        if (keyClass == kKeyClassCss) {
            const FieldTableEntry* layout = format == 0x01   ? kChallengeKey
                                            : format == 0x03 ? kKey2
                                            : format == 0x06 ? kSetRegion
                                                             : nullptr;
            if (layout != nullptr)
                DecodeFieldTable(context, fields, layout, 1, 4, Shade1);
        } else if (keyClass == kKeyClassAacs && format == 0x01) {
            AddNonceAndCertificate(context, fields, 0x02, kHostCertificate,
                                   "Unrecognized Host Certificate Data");
        } else if (keyClass == kKeyClassAacs && format == 0x02) {
            DecodeFieldTable(context, fields, kEllipticCurvePoint, 1, 4, Shade1);
        }
    });
}

const FieldTableEntry* ReportKeyCdb(uint8_t keyClass) {
    switch (keyClass) {
    case kKeyClassCss:
        return kReportKeyCss;
    case kKeyClassAacs:
        return kReportKeyAacs;
    case kKeyClassVcps:
        return kReportKeyVcps;
    case kKeyClassSecurDisc:
        return kReportKeySecurDisc;
    default:
        return kReportKeyOther;
    }
}

const FieldTableEntry* ReportKeyCssData(uint8_t format) {
    switch (format) {
    case 0x00:
    case 0x11:
        return kAgid;
    case 0x01:
        return kChallengeKey;
    case 0x02:
        return kKey1;
    case 0x04:
        return kTitleKey;
    case 0x05:
        return kAsf;
    case 0x08:
        return kRegionSettings;
    default:
        return nullptr;
    }
}

void DecodeReportKey(CLSDatabase& context, CLSFieldWndArray& fields, int isData) {
    const uint8_t keyClass = context.ByteAt(0, 7);
    DecodeCdbThen(context, fields, isData, ReportKeyCdb(keyClass), [&] {
        DecodeFieldTable(context, fields, kReportKeyHeader, 1);
        const uint8_t format = context.ByteAt(0, 10) & 0x3F;
        const FieldTableEntry* layout = nullptr;
        if (keyClass == kKeyClassCss) {
            layout = ReportKeyCssData(format);
        } else if (keyClass == kKeyClassAacs) {
            if (format == 0x01) {
                AddNonceAndCertificate(context, fields, 0x01, kDriveCertificate,
                                       "Unrecognized Drive Certificate Data");
                return;
            }
            layout = format == 0x00                     ? kAgid
                     : format == 0x02                   ? kEllipticCurvePoint
                     : format == 0x20 || format == 0x21 ? kBindingNonce
                                                        : nullptr;
        }
        if (layout != nullptr)
            DecodeFieldTable(context, fields, layout, 1, 4, Shade1);
    });
}

// --- SET STREAMING -------------------------------------------------------------------------------

constexpr FieldTableEntry kSetStreamingCdb[] = {
    {8, 7, 8, 0, "Type", Enumerated, kStreamingTypeNames},
    {9, 7, 10, 0, "Parameter List Length", HexDecimal, nullptr},
    kFieldTableEnd,
};

constexpr FieldTableEntry kPerformanceDescriptor[] = {
    {0, 7, 0, 6, "Reserved", Hex, nullptr},
    {0, 5, 0, 5, "HIE", Binary, nullptr},
    {0, 4, 0, 3, "WRC", Enumerated, kRotationControlNames},
    {0, 2, 0, 2, "RDD", Binary, nullptr},
    {0, 1, 0, 1, "Exact", Binary, nullptr},
    {0, 0, 0, 0, "MRW", Binary, nullptr},
    {1, 7, 3, 0, "Reserved", Hex, nullptr},
    {4, 7, 7, 0, "Start LBA", HexDecimal, nullptr},
    {8, 7, 11, 0, "End LBA", HexDecimal, nullptr},
    {12, 7, 15, 0, "Read Size", HexDecimal, nullptr},
    {16, 7, 19, 0, "Read Time", HexDecimal, nullptr},
    {20, 7, 23, 0, "Write Size", HexDecimal, nullptr},
    {24, 7, 27, 0, "Write Time", HexDecimal, nullptr},
    kFieldTableEnd,
};

void InsertUnit(CLSFieldWnd* field, const char* unit) {
    if (field == nullptr || field->m_strValue.empty() || field->m_strValue == kFieldNotInMemory)
        return;
    field->m_strValue.insert(field->m_strValue.size() - 1, unit);
}

void DecodeSetStreaming(CLSDatabase& context, CLSFieldWndArray& fields, int isData) {
    DecodeCdbThen(context, fields, isData, kSetStreamingCdb, [&] {
        if (context.ByteAt(0, 8) != 0)
            return;
        DecodeFieldTable(context, fields, kPerformanceDescriptor, 1);
        // The start/end pair, the read pair and the write pair stand apart by shade.
        const struct {
            int32_t start;
            int32_t shade;
            const char* unit;
        } pairs[] = {
            {4, Shade1, nullptr},  {8, Shade1, nullptr},    {12, Shade2, " Kbytes"},
            {16, Shade2, " msec"}, {20, Shade1, " Kbytes"}, {24, Shade1, " msec"},
        };
        for (const auto& pair : pairs) {
            CLSFieldWnd* field = FindField(fields, pair.start, 7);
            if (field == nullptr)
                continue;
            field->m_nHighlight = pair.shade;
            if (pair.unit != nullptr)
                InsertUnit(field, pair.unit);
        }
    });
}

// --- SET CD SPEED --------------------------------------------------------------------------------

constexpr FieldTableEntry kSetCdSpeed[] = {
    {1, 1, 1, 0, "Rotational Control", Enumerated, kCdSpeedRotationNames},
    {2, 7, 3, 0, "Read Speed (Kbytes/sec)", HexDecimal, nullptr},
    {4, 7, 5, 0, "Write Speed (Kbytes/sec)", HexDecimal, nullptr},
    kFieldTableEnd,
};

void ShowSpeed(const CLSDatabase& context, CLSFieldWndArray& fields, int32_t start, const char* best) {
    CLSFieldWnd* field = FindField(fields, start, 7);
    if (field == nullptr)
        return;
    const auto speed = static_cast<uint32_t>(context.ReadAt(0, start, 2));
    if (speed == 0xFFFF) {
        field->m_strValue += best;
        return;
    }
    field->m_strValue += FormatSpeedFactors(speed);
    AttachSpeedNote(*field);
}

void DecodeSetCdSpeed(CLSDatabase& context, CLSFieldWndArray& fields, int isData) {
    DecodeCdbThen(context, fields, isData, kSetCdSpeed, [] {});
    if (isData != 0)
        return;
    ShowSpeed(context, fields, 2, " (Use Best Read Speed)");
    ShowSpeed(context, fields, 4, " (Use Best Write Speed)");
}

// --- MECHANISM STATUS ----------------------------------------------------------------------------

constexpr FieldTableEntry kMechanismStatusHeader[] = {
    {0, 7, 0, 7, "Fault", Binary, nullptr},
    {0, 6, 0, 5, "Changer State", Enumerated, kChangerStateNames},
    {0, 4, 0, 0, "Changer Slot (Low order 5 bits)", Binary, nullptr},
    {1, 7, 1, 5, "Mechanism State", Enumerated, kMechanismStateNames},
    {1, 4, 1, 4, "Door Open", Binary, nullptr},
    {1, 3, 1, 3, "Reserved", Binary, nullptr},
    {1, 2, 1, 0, "Current Slot (High order 3 bits)", Binary, nullptr},
    {2, 7, 4, 0, "Current LBA", HexDecimal, nullptr},
    {5, 7, 5, 0, "Number of Slots Available", HexDecimal, nullptr},
    {6, 7, 7, 0, "Length of Slot Table(s)", HexDecimal, nullptr},
    kFieldTableEnd,
};

void DecodeMechanismStatus(CLSDatabase& context, CLSFieldWndArray& fields, int isData) {
    DecodeCdbThen(context, fields, isData, kAllocationLength89,
                  [&] { DecodeFieldTable(context, fields, kMechanismStatusHeader, 1); });
}

// --- Command titles -------------------------------------------------------------------------------

std::string SubChannelTitle(const CLSDatabase& context) {
    if (context.m_nCdbLength < 10)
        return {};
    const uint8_t format = context.ByteAt(0, 3);
    const char* name = FindValueName(kSubChannelFormatNames, format);
    if (name == nullptr)
        return {};
    if (format == 3)
        return StringPrintf("%s Track #%d", name, context.ByteAt(0, 6));
    return name;
}

std::string TocTitle(const CLSDatabase& context) {
    return context.m_nCdbLength < 10 ? std::string() : TocFormatName(context.ByteAt(0, 2) & 0x0F);
}

std::string ConfigurationTitle(const CLSDatabase& context) {
    if (context.m_nCdbLength < 10)
        return {};
    const auto feature = static_cast<uint16_t>(context.ReadAt(0, 2, 2));
    if (feature == 0 && (context.ByteAt(0, 1) & 0x03) == 0)
        return "All Feature Descriptors";
    return FeatureName(feature);
}

std::string TrackInformationTitle(const CLSDatabase& context) {
    if (context.m_nCdbLength < 10 || (context.ByteAt(0, 1) & 0x03) != 1)
        return {};
    const auto number = static_cast<uint32_t>(context.ReadAt(0, 2, 4));
    if (number == 0)
        return "Lead-in Area";
    if (number <= 254)
        return StringPrintf("Track #%u", number);
    if (number == 255)
        return "Invisible/Incomplete Track";
    return {};
}

std::string ReportKeyTitle(const CLSDatabase& context) {
    if (context.m_nCdbLength < 12)
        return {};
    const uint8_t format = context.ByteAt(0, 10) & 0x3F;
    const char* name = nullptr;
    switch (context.ByteAt(0, 7)) {
    case kKeyClassCss:
        name = FindValueName(kReportKeyCssFormats, format);
        break;
    case kKeyClassAacs:
        name = FindValueName(kReportKeyAacsFormats, format);
        break;
    case kKeyClassVcps:
        name = FindValueName(kReportKeyVcpsFunctions, context.ByteAt(0, 6));
        break;
    case kKeyClassSecurDisc:
        name = FindValueName(kSecurDiscFormats, format);
        break;
    default:
        break;
    }
    return name != nullptr ? name : "";
}

std::string PerformanceTitle(const CLSDatabase& context) {
    if (context.m_nCdbLength < 12)
        return {};
    const uint8_t type = context.ByteAt(0, 10);
    const char* name = FindValueName(kPerformanceTypeNames, type);
    if (name == nullptr)
        return {};
    if (type == 0)
        return StringPrintf("%s (%s)", name, (context.ByteAt(0, 1) & 0x04) != 0 ? "Write" : "Read");
    return name;
}

bool IsBdMedia(const CLSDatabase& context) {
    return (context.ByteAt(0, 1) & 0x0F) == 1;
}

std::string DiscStructureTitle(const CLSDatabase& context) {
    return DiscStructureFormatName(IsBdMedia(context), context.ByteAt(0, 7));
}

// --- Length rules --------------------------------------------------------------------------------

Lengths ReadFormatCapacitiesLengths(const CLSPluginBase& c) {
    return AllocationAndAnnounced(c, 4, 7, 2, 3, 1, 4);
}

Lengths ReadSubChannelLengths(const CLSPluginBase& c) {
    return AllocationAndAnnounced(c, 4, 7, 2, 2, 2, 4);
}

// Allocation length in bytes 7-8, data length in data bytes 0-1 (READ TOC/PMA/ATIP, GET EVENT
// STATUS NOTIFICATION, READ DISC and TRACK INFORMATION, READ BUFFER CAPACITY).
Lengths DataLengthIn2Bytes(const CLSPluginBase& c) {
    return AllocationAndAnnounced(c, 2, 7, 2, 0, 2, 2);
}

// READ HEADER returns 8 bytes whatever it is asked for.
Lengths ReadHeaderLengths(const CLSPluginBase& c) {
    Lengths lengths = AllocationAndAnnounced(c, 1, 7, 2, 0, 1, 0);
    if (lengths.hasAnnounced)
        lengths.announced = 8;
    return lengths;
}

Lengths GetConfigurationLengths(const CLSPluginBase& c) {
    return AllocationAndAnnounced(c, 4, 7, 2, 0, 4, 4);
}

// The cue sheet is as long as the CDB says; there is nothing in it to compare with.
Lengths SendCueSheetLengths(const CLSPluginBase& c) {
    Lengths lengths = AllocationAndAnnounced(c, 1, 6, 3, 0, 1, 0);
    lengths.announced = lengths.allocation;
    return lengths;
}

Lengths KeyLengths(const CLSPluginBase& c) {
    return AllocationAndAnnounced(c, 2, 8, 2, 0, 2, 2);
}

// The descriptors GET PERFORMANCE asks for times their size by Type (and Except for type 0).
Lengths GetPerformanceLengths(const CLSPluginBase& c) {
    Lengths lengths = AllocationAndAnnounced(c, 4, 8, 2, 0, 4, 4);
    if (!lengths.hasAllocation || !c.Holds(0, 10))
        return Lengths{};
    uint32_t size = 0;
    switch (c.ByteAt(0, 10)) {
    case 0:
        size = (c.ByteAt(0, 1) & 0x03) != 0 ? 6 : 16;
        break;
    case 1:
        size = 8;
        break;
    case 2:
        size = 2048;
        break;
    case 3:
        size = 16;
        break;
    default:
        break;
    }
    lengths.allocation = size == 0 ? 0 : 8 + lengths.allocation * size;
    return lengths;
}

Lengths ReadDiscStructureLengths(const CLSPluginBase& c) {
    return AllocationAndAnnounced(c, 4, 8, 2, 0, 2, 2);
}

Lengths MechanismStatusLengths(const CLSPluginBase& c) {
    return AllocationAndAnnounced(c, 8, 8, 2, 6, 2, 8);
}

constexpr uint32_t kMultimedia = DeviceTypes({0x05});
// Disks answer READ FORMAT CAPACITIES too (USB floppy and flash units).
constexpr uint32_t kMultimediaAndBlock = DeviceTypes({0x00, 0x04, 0x05, 0x07, 0x0E});

// SEND KEY and REPORT KEY share A3h and A4h with MAINTENANCE IN and OUT (SPC-4), which every
// device type may be sent (REPORT SUPPORTED OPERATION CODES, REPORT TARGET PORT GROUPS). Byte 1
// is reserved in the key commands, so a service action there makes the CDB the common one.
constexpr uint16_t kKeyServiceAction = 0x00;

// The multimedia command set (MMC-6).
// clang-format off
constexpr OperationCodeEntry kMultimediaOperationCodes[] = {
    {0x04, kAnyServiceAction, DataOut, "Format Unit", kMultimedia, nullptr, nullptr, DecodeFormatUnit},
    {0x15, kAnyServiceAction, DataOut, "Mode Select (6)", kMultimedia, nullptr, nullptr, DecodeModeCommand},
    {0x1A, kAnyServiceAction, DataIn, "Mode Sense (6)", kMultimedia, ModeSensePageName, ModeSense6Lengths, DecodeModeCommand},
    {0x1B, kAnyServiceAction, NoData, "Start Stop Unit", kMultimedia, nullptr, nullptr, DecodeMultimediaCdb},
    {0x23, kAnyServiceAction, DataIn, "Read Format Capacities", kMultimediaAndBlock, nullptr, ReadFormatCapacitiesLengths, DecodeReadFormatCapacities},
    {0x25, kAnyServiceAction, DataIn, "Read Capacity (10)", kMultimedia, nullptr, nullptr, DecodeReadCapacity10},
    {0x28, kAnyServiceAction, DataIn, "Read (10)", kMultimedia, nullptr, nullptr, DecodeMultimediaCdb},
    {0x2A, kAnyServiceAction, DataOut, "Write (10)", kMultimedia, nullptr, nullptr, DecodeMultimediaCdb},
    {0x2B, kAnyServiceAction, NoData, "Seek (10)", kMultimedia, nullptr, nullptr, DecodeMultimediaCdb},
    {0x2C, kAnyServiceAction, NoData, "Erase (10)", kMultimedia, nullptr, nullptr, DecodeMultimediaCdb},
    {0x2E, kAnyServiceAction, DataOut, "Write and Verify (10)", kMultimedia, nullptr, nullptr, DecodeMultimediaCdb},
    {0x2F, kAnyServiceAction, NoData, "Verify (10)", kMultimedia, nullptr, nullptr, DecodeMultimediaCdb},
    {0x35, kAnyServiceAction, NoData, "Synchronize Cache (10)", kMultimedia, nullptr, nullptr, DecodeMultimediaCdb},
    {0x42, kAnyServiceAction, DataIn, "Read Sub-Channel", kMultimedia, SubChannelTitle, ReadSubChannelLengths, DecodeReadSubChannel},
    {0x43, kAnyServiceAction, DataIn, "Read TOC/PMA/ATIP", kMultimedia, TocTitle, DataLengthIn2Bytes, DecodeReadTocPmaAtip},
    {0x44, kAnyServiceAction, DataIn, "Read Header", kMultimedia, nullptr, ReadHeaderLengths, DecodeReadHeader},
    {0x45, kAnyServiceAction, NoData, "Play Audio (10)", kMultimedia, nullptr, nullptr, DecodeMultimediaCdb},
    {0x46, kAnyServiceAction, DataIn, "Get Configuration", kMultimedia, ConfigurationTitle, GetConfigurationLengths, DecodeGetConfiguration},
    {0x47, kAnyServiceAction, NoData, "Play Audio MSF", kMultimedia, nullptr, nullptr, DecodeMultimediaCdb},
    {0x4A, kAnyServiceAction, DataIn, "Get Event/Status Notification", kMultimedia, nullptr, DataLengthIn2Bytes, DecodeGetEventStatus},
    {0x4B, kAnyServiceAction, NoData, "Pause/Resume", kMultimedia, nullptr, nullptr, DecodeMultimediaCdb},
    {0x4E, kAnyServiceAction, NoData, "Stop Play/Scan", kMultimedia, nullptr, nullptr, DecodeMultimediaCdb},
    {0x51, kAnyServiceAction, DataIn, "Read Disc Information", kMultimedia, nullptr, DataLengthIn2Bytes, DecodeReadDiscInformation},
    {0x52, kAnyServiceAction, DataIn, "Read Track Information", kMultimedia, TrackInformationTitle, DataLengthIn2Bytes, DecodeReadTrackInformation},
    {0x53, kAnyServiceAction, NoData, "Reserve Track", kMultimedia, nullptr, nullptr, DecodeReserveTrack},
    {0x54, kAnyServiceAction, DataOut, "Send OPC Information", kMultimedia, nullptr, nullptr, DecodeMultimediaCdb},
    {0x55, kAnyServiceAction, DataOut, "Mode Select (10)", kMultimedia, nullptr, nullptr, DecodeModeCommand},
    {0x58, kAnyServiceAction, NoData, "Repair Track", kMultimedia, nullptr, nullptr, DecodeMultimediaCdb},
    {0x5A, kAnyServiceAction, DataIn, "Mode Sense (10)", kMultimedia, ModeSensePageName, ModeSense10Lengths, DecodeModeCommand},
    {0x5B, kAnyServiceAction, NoData, "Close Track/Session", kMultimedia, nullptr, nullptr, DecodeMultimediaCdb},
    {0x5C, kAnyServiceAction, DataIn, "Read Buffer Capacity", kMultimedia, nullptr, DataLengthIn2Bytes, DecodeReadBufferCapacity},
    {0x5D, kAnyServiceAction, DataOut, "Send Cue Sheet", kMultimedia, nullptr, SendCueSheetLengths, DecodeSendCueSheet},
    {0xA1, kAnyServiceAction, NoData, "Blank", kMultimedia, nullptr, nullptr, DecodeMultimediaCdb},
    {0xA2, kAnyServiceAction, DataOut, "Send Event", kMultimedia, nullptr, nullptr, DecodeMultimediaCdb},
    {0xA3, kKeyServiceAction, DataOut, "Send Key", kMultimedia, nullptr, KeyLengths, DecodeSendKey},
    {0xA4, kKeyServiceAction, DataIn, "Report Key", kMultimedia, ReportKeyTitle, KeyLengths, DecodeReportKey},
    {0xA5, kAnyServiceAction, NoData, "Play Audio (12)", kMultimedia, nullptr, nullptr, DecodeMultimediaCdb},
    {0xA6, kAnyServiceAction, NoData, "Load/Unload Medium", kMultimedia, nullptr, nullptr, DecodeMultimediaCdb},
    {0xA7, kAnyServiceAction, NoData, "Set Read Ahead", kMultimedia, nullptr, nullptr, DecodeMultimediaCdb},
    {0xA8, kAnyServiceAction, DataIn, "Read (12)", kMultimedia, nullptr, nullptr, DecodeMultimediaCdb},
    {0xAA, kAnyServiceAction, DataOut, "Write (12)", kMultimedia, nullptr, nullptr, DecodeMultimediaCdb},
    {0xAC, kAnyServiceAction, DataIn, "Get Performance", kMultimedia, PerformanceTitle, GetPerformanceLengths, DecodeGetPerformance},
    {0xAD, kAnyServiceAction, DataIn, "Read Disc Structure (DVD)", kMultimedia, DiscStructureTitle, ReadDiscStructureLengths, DecodeReadDiscStructure},
    {0xB6, kAnyServiceAction, DataOut, "Set Streaming", kMultimedia, nullptr, nullptr, DecodeSetStreaming},
    {0xB9, kAnyServiceAction, DataIn, "Read CD MSF", kMultimedia, nullptr, nullptr, DecodeMultimediaCdb},
    {0xBA, kAnyServiceAction, NoData, "Scan", kMultimedia, nullptr, nullptr, DecodeMultimediaCdb},
    {0xBB, kAnyServiceAction, NoData, "Set CD Speed", kMultimedia, nullptr, nullptr, DecodeSetCdSpeed},
    {0xBC, kAnyServiceAction, NoData, "Play CD", kMultimedia, nullptr, nullptr, DecodeMultimediaCdb},
    {0xBD, kAnyServiceAction, DataIn, "Mechanism Status", kMultimedia, nullptr, MechanismStatusLengths, DecodeMechanismStatus},
    {0xBE, kAnyServiceAction, DataIn, "Read CD", kMultimedia, nullptr, nullptr, DecodeMultimediaCdb},
    {0xBF, kAnyServiceAction, DataOut, "Send Disc Structure", kMultimedia, nullptr, nullptr, DecodeSendDiscStructure},
    kOperationCodeTableEnd,
};
// clang-format on

} // namespace

const FieldTableEntry* const kMediaCatalogNumberLayout = kMediaCatalogNumber;
const FieldTableEntry* const kTrackIsrcLayout = kTrackIsrc;

const OperationCodeEntry* CLSPluginType5::OperationCodes() const {
    return kMultimediaOperationCodes;
}

// READ and SEND DISC STRUCTURE name the BD forms after the media type they ask for.
void CLSPluginType5::CompleteCommandName() {
    if (m_strCommandName.empty() || m_nCdbLength < 2 || !IsBdMedia(*this))
        return;
    if (m_pCdb[0] == 0xAD)
        m_strCommandName.replace(0, std::string("Read Disc Structure (DVD)").size(),
                                 "Read Disc Structure (BD)");
    else if (m_pCdb[0] == 0xBF)
        m_strCommandName += " (BD)";
}

int32_t CLSPluginType5::DecodeCommand(CLSFieldWndArray& fields, int isData, uint32_t /*id*/) {
    return DecodeByTable(fields, isData);
}

} // namespace DatabaseEngine
