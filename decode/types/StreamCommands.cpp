// The stream command set of tape drives (SSC-4): command names, CDB layouts, and the data of
// READ BLOCK LIMITS, READ POSITION and REPORT DENSITY SUPPORT.
#include "common/LengthRules.h"
#include "common/ModeParameters.h"
#include "common/OtherCommandsShared.h"
#include "common/VpdPages.h"
#include "disklens/FieldOps.h"
#include "disklens/FieldTable.h"
#include "disklens/Format.h"
#include "disklens/Plugins.h"
#include "tables/DensityCodes.h"
#include "tables/DeviceTypes.h"
#include "tables/OperationCodes.h"

namespace DatabaseEngine {

namespace {

constexpr ValueName kFormatNames[] = {
    {0x0, "Use Default Partition"},
    {0x1, "Partition Medium"},
    {0x2, "Default Format then Partition"},
    kValueNameEnd,
};

constexpr ValueName kSpaceCodeNames[] = {
    {0x0, "Logical Blocks"}, {0x1, "Filemarks"}, {0x2, "Sequential Filemarks"},
    {0x3, "End-of-data"},    {0x4, "Setmarks"},  {0x5, "Sequential Setmarks"},
    kValueNameEnd,
};

constexpr ValueName kDestinationTypeNames[] = {
    {0x0, "Logical Object Identifier"},
    {0x1, "Logical File Identifier"},
    {0x2, "Logical Set Identifier"},
    kValueNameEnd,
};

constexpr ValueName kReadPositionServiceActionNames[] = {
    {0x0, "Short Form - Block ID"},
    {0x1, "Short Form - Vendor Specific"},
    {0x6, "Long Form"},
    {0x8, "Extended Form"},
    kValueNameEnd,
};

constexpr FieldTableEntry kRewind[] = {
    {1, 0, 1, 0, "Immed", Binary, nullptr},
    kFieldTableEnd,
};

constexpr FieldTableEntry kFormatMedium[] = {
    {1, 1, 1, 1, "Verify", Binary, nullptr},
    {1, 0, 1, 0, "Immed", Binary, nullptr},
    {2, 3, 2, 0, "Format", Enumerated, kFormatNames},
    {3, 7, 4, 0, "Transfer Length", HexDecimal, nullptr},
    kFieldTableEnd,
};

constexpr FieldTableEntry kRead6[] = {
    {1, 1, 1, 1, "SILI", Binary, nullptr},
    {1, 0, 1, 0, "Fixed", Binary, nullptr},
    {2, 7, 4, 0, "Transfer Length", HexDecimal, nullptr},
    kFieldTableEnd,
};

constexpr FieldTableEntry kWrite6[] = {
    {1, 0, 1, 0, "Fixed", Binary, nullptr},
    {2, 7, 4, 0, "Transfer Length", HexDecimal, nullptr},
    kFieldTableEnd,
};

constexpr FieldTableEntry kSetCapacity[] = {
    {1, 0, 1, 0, "Immed", Binary, nullptr},
    {3, 7, 4, 0, "Capacity Proportion Value", HexDecimal, nullptr},
    kFieldTableEnd,
};

constexpr FieldTableEntry kReadReverse6[] = {
    {1, 2, 1, 2, "BytOrd", Binary, nullptr},
    {1, 1, 1, 1, "SILI", Binary, nullptr},
    {1, 0, 1, 0, "Fixed", Binary, nullptr},
    {2, 7, 4, 0, "Transfer Length", HexDecimal, nullptr},
    kFieldTableEnd,
};

constexpr FieldTableEntry kWriteFilemarks6[] = {
    {1, 1, 1, 1, "WSMK (Obsolete)", Binary, nullptr},
    {1, 0, 1, 0, "Immed", Binary, nullptr},
    {2, 7, 4, 0, "Filemark Count", HexDecimal, nullptr},
    kFieldTableEnd,
};

constexpr FieldTableEntry kVerify6[] = {
    {1, 2, 1, 2, "Immed", Binary, nullptr},
    {1, 1, 1, 1, "BytCmp", Binary, nullptr},
    {1, 0, 1, 0, "Fixed", Binary, nullptr},
    {2, 7, 4, 0, "Verification Length", HexDecimal, nullptr},
    kFieldTableEnd,
};

constexpr FieldTableEntry kErase6[] = {
    {1, 1, 1, 1, "Immed", Binary, nullptr},  {1, 0, 1, 0, "LONG", Binary, nullptr},
    {2, 5, 2, 4, "Method", Binary, nullptr}, {2, 1, 2, 1, "SMD", Binary, nullptr},
    {2, 0, 2, 0, "VCM", Binary, nullptr},    kFieldTableEnd,
};

constexpr FieldTableEntry kLoadUnload[] = {
    {1, 0, 1, 0, "Immed", Binary, nullptr}, {4, 3, 4, 3, "HOLD", Binary, nullptr},
    {4, 2, 4, 2, "EOT", Binary, nullptr},   {4, 1, 4, 1, "RETEN", Binary, nullptr},
    {4, 0, 4, 0, "LOAD", Binary, nullptr},  kFieldTableEnd,
};

constexpr FieldTableEntry kLocate10[] = {
    {1, 2, 1, 2, "BT", Binary, nullptr},
    {1, 1, 1, 1, "CP", Binary, nullptr},
    {1, 0, 1, 0, "Immed", Binary, nullptr},
    {3, 7, 6, 0, "Logical Object Identifier", Hex, nullptr},
    {8, 7, 8, 0, "Partition", HexDecimal, nullptr},
    kFieldTableEnd,
};

constexpr FieldTableEntry kWriteFilemarks16[] = {
    {1, 3, 1, 3, "FCS", Binary, nullptr},
    {1, 2, 1, 2, "LCS", Binary, nullptr},
    {1, 1, 1, 1, "Obsolete", Binary, nullptr},
    {1, 0, 1, 0, "Immed", Binary, nullptr},
    {3, 7, 3, 0, "Partition", Hex, nullptr},
    {4, 7, 11, 0, "Logical Object Identifier", Hex, nullptr},
    {12, 7, 14, 0, "Filemark Count", HexDecimal, nullptr},
    kFieldTableEnd,
};

constexpr FieldTableEntry kReadReverse16[] = {
    {1, 2, 1, 2, "BytOrd", Binary, nullptr},
    {1, 1, 1, 1, "SILI", Binary, nullptr},
    {1, 0, 1, 0, "Fixed", Binary, nullptr},
    {3, 7, 3, 0, "Partition", Hex, nullptr},
    {4, 7, 11, 0, "Logical Object Identifier", Hex, nullptr},
    {12, 7, 14, 0, "Transfer Length", HexDecimal, nullptr},
    kFieldTableEnd,
};

constexpr FieldTableEntry kAllowOverwrite[] = {
    {2, 3, 2, 0, "Allow Overwrite", Hex, nullptr},
    {3, 7, 3, 0, "Partition", Hex, nullptr},
    {4, 7, 11, 0, "Logical Object Identifier", Hex, nullptr},
    kFieldTableEnd,
};

constexpr FieldTableEntry kRead16[] = {
    {1, 1, 1, 1, "SILI", Binary, nullptr},
    {1, 0, 1, 0, "Fixed", Binary, nullptr},
    {3, 7, 3, 0, "Partition", Hex, nullptr},
    {4, 7, 11, 0, "Logical Object Identifier", Hex, nullptr},
    {12, 7, 14, 0, "Transfer Length", HexDecimal, nullptr},
    kFieldTableEnd,
};

constexpr FieldTableEntry kWrite16[] = {
    {1, 3, 1, 3, "FCS", Binary, nullptr},
    {1, 2, 1, 2, "LCS", Binary, nullptr},
    {1, 0, 1, 0, "Fixed", Binary, nullptr},
    {3, 7, 3, 0, "Partition", Hex, nullptr},
    {4, 7, 11, 0, "Logical Object Identifier", Hex, nullptr},
    {12, 7, 14, 0, "Transfer Length", HexDecimal, nullptr},
    kFieldTableEnd,
};

constexpr FieldTableEntry kVerify16[] = {
    {1, 2, 1, 2, "Immed", Binary, nullptr},
    {1, 1, 1, 1, "BytCmp", Binary, nullptr},
    {1, 0, 1, 0, "Fixed", Binary, nullptr},
    {3, 7, 3, 0, "Partition", Hex, nullptr},
    {4, 7, 11, 0, "Logical Object Identifier", Hex, nullptr},
    {12, 7, 14, 0, "Verification Length", HexDecimal, nullptr},
    kFieldTableEnd,
};

constexpr FieldTableEntry kSpace16[] = {
    {1, 3, 1, 0, "Code", Enumerated, kSpaceCodeNames},
    {4, 7, 11, 0, "Count", Hex, nullptr},
    {12, 7, 13, 0, "Parameter Length", HexDecimal, nullptr},
    kFieldTableEnd,
};

constexpr FieldTableEntry kLocate16[] = {
    {1, 4, 1, 3, "DestType", Enumerated, kDestinationTypeNames},
    {1, 1, 1, 1, "CP", Binary, nullptr},
    {1, 0, 1, 0, "Immed", Binary, nullptr},
    {2, 0, 2, 0, "BAM", Binary, nullptr},
    {3, 7, 3, 0, "Partition", Hex, nullptr},
    {4, 7, 11, 0, "Logical Identifier", Hex, nullptr},
    kFieldTableEnd,
};

constexpr FieldTableEntry kErase16[] = {
    {1, 3, 1, 3, "FCS", Binary, nullptr},
    {1, 2, 1, 2, "LCS", Binary, nullptr},
    {1, 1, 1, 1, "Immed", Binary, nullptr},
    {1, 0, 1, 0, "LONG", Binary, nullptr},
    {2, 5, 2, 4, "Method", Binary, nullptr},
    {2, 1, 2, 1, "SMD", Binary, nullptr},
    {2, 0, 2, 0, "VCM", Binary, nullptr},
    {3, 7, 3, 0, "Partition", Hex, nullptr},
    {4, 7, 11, 0, "Logical Object Identifier", Hex, nullptr},
    kFieldTableEnd,
};

constexpr FieldTableEntry kSpace6[] = {
    {1, 3, 1, 0, "Code", Enumerated, kSpaceCodeNames},
    {2, 7, 4, 0, "Count", HexDecimal, nullptr},
    kFieldTableEnd,
};

// READ BLOCK LIMITS data.
constexpr FieldTableEntry kBlockLimits[] = {
    {0, 7, 0, 5, "Reserved", Hex, nullptr},
    {0, 4, 0, 0, "Granularity", Hex, nullptr},
    {1, 7, 3, 0, "Maximum Block Length Limit", HexDecimal, nullptr},
    {4, 7, 5, 0, "Minimum Block Length Limit", HexDecimal, nullptr},
    kFieldTableEnd,
};

// SSC-4: with MLOI set the device returns its maximum logical object identifier instead.
constexpr FieldTableEntry kReadBlockLimitsCdb[] = {
    {1, 0, 1, 0, "MLOI", Binary, nullptr},
    kFieldTableEnd,
};

constexpr FieldTableEntry kMaximumLogicalObjectIdentifier[] = {
    {0, 7, 11, 0, "Reserved", Hex, nullptr},
    {12, 7, 19, 0, "Maximum Logical Object Identifier", HexDecimal, nullptr},
    kFieldTableEnd,
};

constexpr FieldTableEntry kReadPositionCdb[] = {
    {1, 4, 1, 0, "Service Action", Enumerated, kReadPositionServiceActionNames},
    {7, 7, 8, 0, "Allocation Length", HexDecimal, nullptr},
    kFieldTableEnd,
};

// The position flags that the short and the extended form share.
#define DISKLENS_POSITION_FLAGS                                                                              \
    {0, 7, 0, 7, "BOP", Binary, nullptr}, {0, 6, 0, 6, "EOP", Binary, nullptr},                              \
        {0, 5, 0, 5, "LOCU", Binary, nullptr}, {0, 4, 0, 4, "BYCU", Binary, nullptr},                        \
        {0, 3, 0, 3, "Reserved", Binary, nullptr}, {0, 2, 0, 2, "LOLU", Binary, nullptr},                    \
        {0, 1, 0, 1, "PERR", Binary, nullptr}, {                                                             \
        0, 0, 0, 0, "BPEW", Binary, nullptr                                                                  \
    }

constexpr FieldTableEntry kPositionShortForm[] = {
    DISKLENS_POSITION_FLAGS,
    {1, 7, 1, 0, "Partition Number", Hex, nullptr},
    {2, 7, 2, 0, "Reserved", Hex, nullptr},
    {3, 7, 3, 0, "Reserved", Hex, nullptr},
    {4, 7, 7, 0, "First Logical Object Location", Hex, nullptr},
    {8, 7, 11, 0, "Last Logical Object Location", Hex, nullptr},
    {12, 7, 12, 0, "Reserved", Hex, nullptr},
    {13, 7, 15, 0, "Number of Logical Objects in Object Buffer", Hex, nullptr},
    {16, 7, 19, 0, "Number of Bytes in Object Buffer", Hex, nullptr},
    kFieldTableEnd,
};

constexpr FieldTableEntry kPositionLongForm[] = {
    {0, 7, 0, 7, "BOP", Binary, nullptr},
    {0, 6, 0, 6, "EOP", Binary, nullptr},
    {0, 5, 0, 4, "Reserved", Hex, nullptr},
    {0, 3, 0, 3, "MPU", Binary, nullptr},
    {0, 2, 0, 2, "LONU", Binary, nullptr},
    {0, 1, 0, 1, "Reserved", Binary, nullptr},
    {0, 0, 0, 0, "BPEW", Binary, nullptr},
    {1, 7, 1, 0, "Reserved", Hex, nullptr},
    {2, 7, 2, 0, "Reserved", Hex, nullptr},
    {3, 7, 3, 0, "Reserved", Hex, nullptr},
    {4, 7, 7, 0, "Partition Number", Hex, nullptr},
    {8, 7, 15, 0, "Logical Object Number", Hex, nullptr},
    {16, 7, 23, 0, "Logical File Identifier", Hex, nullptr},
    {24, 7, 31, 0, "Logical Set Identifier", Hex, nullptr},
    kFieldTableEnd,
};

constexpr FieldTableEntry kPositionExtendedForm[] = {
    DISKLENS_POSITION_FLAGS,
    {1, 7, 1, 0, "Partition Number", Hex, nullptr},
    {2, 7, 3, 0, "Additional Length", Hex, nullptr},
    {4, 7, 4, 0, "Reserved", Hex, nullptr},
    {5, 7, 7, 0, "Number of Logical Objects in Object Buffer", Hex, nullptr},
    {8, 7, 15, 0, "First Logical Object Location", Hex, nullptr},
    {16, 7, 23, 0, "Last Logical Object Location", Hex, nullptr},
    {24, 7, 31, 0, "Number of Bytes in Object Buffer", Hex, nullptr},
    kFieldTableEnd,
};

#undef DISKLENS_POSITION_FLAGS

void DecodePositionShortForm(const CLSDatabase& context, CLSFieldWndArray& fields) {
    DecodeFieldTable(context, fields, kPositionShortForm, 1);
}
void DecodePositionLongForm(const CLSDatabase& context, CLSFieldWndArray& fields) {
    DecodeFieldTable(context, fields, kPositionLongForm, 1);
}
void DecodePositionExtendedForm(const CLSDatabase& context, CLSFieldWndArray& fields) {
    DecodeFieldTable(context, fields, kPositionExtendedForm, 1);
}

// Service actions of READ POSITION that return data; the others return nothing decodable.
constexpr ServiceActionDecoder kReadPositionForms[] = {
    {0x00, kReadPositionCdb, DecodePositionShortForm},
    {0x01, kReadPositionCdb, DecodePositionShortForm},
    {0x06, kReadPositionCdb, DecodePositionLongForm},
    {0x08, kReadPositionCdb, DecodePositionExtendedForm},
    {0, nullptr, nullptr},
};

constexpr FieldTableEntry kReportDensityCdb[] = {
    {1, 1, 1, 1, "Medium Type", Binary, nullptr},
    {1, 0, 1, 0, "Media", Binary, nullptr},
    {7, 7, 8, 0, "Allocation Length", HexDecimal, nullptr},
    kFieldTableEnd,
};

constexpr FieldTableEntry kDensitySupportHeader[] = {
    {0, 7, 1, 0, "Available Density Support Length", HexDecimal, nullptr},
    {2, 7, 2, 0, "Reserved", Hex, nullptr},
    {3, 7, 3, 0, "Reserved", Hex, nullptr},
    kFieldTableEnd,
};

constexpr int32_t kDensityDescriptorLength = 52;

constexpr FieldTableEntry kDensitySupportDescriptor[] = {
    {0, 7, 0, 0, "Primary Density Code", Enumerated, kDensityCodeNames},
    {1, 7, 1, 0, "Secondary Density Code", Enumerated, kDensityCodeNames},
    {2, 7, 2, 7, "WRTOK", Binary, nullptr},
    {2, 6, 2, 6, "DUP", Binary, nullptr},
    {2, 5, 2, 5, "DEFLT", Binary, nullptr},
    {2, 4, 2, 0, "Reserved", Hex, nullptr},
    {3, 7, 3, 0, "Reserved", Hex, nullptr},
    {4, 7, 4, 0, "Reserved", Hex, nullptr},
    {5, 7, 7, 0, "Bits per MM", HexDecimal, nullptr},
    {8, 7, 9, 0, "Media Width", HexDecimal, nullptr},
    {10, 7, 11, 0, "Tracks", HexDecimal, nullptr},
    {12, 7, 15, 0, "Capacity", HexDecimal, nullptr},
    {16, 7, 23, 0, "Assigning Organization", Ascii, nullptr},
    {24, 7, 31, 0, "Density Name", Ascii, nullptr},
    {32, 7, 51, 0, "Description", Ascii, nullptr},
    kFieldTableEnd,
};

// The commands whose CDB a layout alone describes.
struct StreamCdbLayout {
    uint8_t operationCode;
    const FieldTableEntry* layout;
};

constexpr StreamCdbLayout kStreamCdbLayouts[] = {
    {0x01, kRewind},           {0x04, kFormatMedium},  {0x08, kRead6},
    {0x0A, kWrite6},           {0x0B, kSetCapacity},   {0x0F, kReadReverse6},
    {0x10, kWriteFilemarks6},  {0x13, kVerify6},       {0x14, kRead6},
    {0x19, kErase6},           {0x1B, kLoadUnload},    {0x2B, kLocate10},
    {0x80, kWriteFilemarks16}, {0x81, kReadReverse16}, {0x82, kAllowOverwrite},
    {0x88, kRead16},           {0x8A, kWrite16},       {0x8F, kVerify16},
    {0x91, kSpace16},          {0x92, kLocate16},      {0x93, kErase16},
};

const FieldTableEntry* FindStreamCdbLayout(uint8_t operationCode) {
    for (const StreamCdbLayout& row : kStreamCdbLayouts) {
        if (row.operationCode == operationCode)
            return row.layout;
    }
    return nullptr;
}

void DecodeReadBlockLimits(CLSDatabase& context, CLSFieldWndArray& fields, int isData) {
    if (isData == 0) {
        AddOperationCodeFields(context, fields);
        DecodeFieldTable(context, fields, kReadBlockLimitsCdb, 0);
        return;
    }
    if (context.ByteAt(0, 1) & 0x01) {
        DecodeFieldTable(context, fields, kMaximumLogicalObjectIdentifier, 1);
        return;
    }
    DecodeFieldTable(context, fields, kBlockLimits, 1);
    // The block length must be a multiple of 2^granularity bytes.
    if (CLSFieldWnd* granularity = FindField(fields, 0, 4))
        granularity->m_strValue += StringPrintf(" (2^Granularity=%u)", 1u << (context.ByteAt(1, 0) & 0x1F));
}

void DecodeSpace6(CLSDatabase& context, CLSFieldWndArray& fields, int isData) {
    if (isData != 0)
        return;
    AddOperationCodeFields(context, fields);
    DecodeFieldTable(context, fields, kSpace6, 0);
    const auto count = static_cast<uint32_t>(context.ReadAt(0, 2, 3));
    // A negative count spaces backward, toward the beginning of the partition.
    if ((count & 0x800000u) == 0)
        return;
    if (CLSFieldWnd* field = FindField(fields, 2, 7)) {
        const int32_t backward = static_cast<int32_t>(count) - 0x1000000;
        field->m_strValue = StringPrintf("%06Xh (%d)", count, backward);
    }
}

void DecodeReportDensitySupport(CLSDatabase& context, CLSFieldWndArray& fields, int isData) {
    if (isData == 0) {
        AddOperationCodeFields(context, fields);
        DecodeFieldTable(context, fields, kReportDensityCdb, 0);
        return;
    }
    DecodeFieldTable(context, fields, kDensitySupportHeader, 1);
    if (!context.Holds(1, 4))
        return;
    const int64_t descriptorBytes = static_cast<int64_t>(context.ReadAt(1, 0, 2)) - 2;
    if (descriptorBytes <= 0 || descriptorBytes % kDensityDescriptorLength != 0)
        return;
    const int64_t end = 4 + descriptorBytes;
    int32_t shade = Shade1;
    for (int64_t offset = 4; offset < end && context.Holds(1, offset); offset += kDensityDescriptorLength) {
        DecodeFieldTable(context, fields, kDensitySupportDescriptor, 1, static_cast<int32_t>(offset), shade);
        shade = NextShade(shade);
    }
}

// CDB: the operation code fields and the command's layout.
void DecodeStreamCdb(CLSDatabase& context, CLSFieldWndArray& fields, int isData) {
    const FieldTableEntry* layout = FindStreamCdbLayout(context.ByteAt(0, 0));
    if (isData != 0 || layout == nullptr)
        return;
    AddOperationCodeFields(context, fields);
    DecodeFieldTable(context, fields, layout, 0);
}

void DecodeReadPosition(CLSDatabase& context, CLSFieldWndArray& fields, int isData) {
    DecodeByServiceAction(context, fields, isData, kReadPositionForms, context.ByteAt(0, 1) & 0x1F,
                          kReadPositionCdb);
}

CLSPluginBase::Lengths ReportDensitySupportLengths(const CLSPluginBase& c) {
    return AllocationAndAnnounced(c, 2, 7, 2, 0, 2, 2);
}

constexpr uint32_t kTape = DeviceTypes({0x01});

// Every command of the stream command set (SSC-4); none of them is told apart by a service
// action. The same operation codes mean other commands on other device types.
// clang-format off
constexpr OperationCodeEntry kStreamOperationCodes[] = {
    {0x01, kAnyServiceAction, NoData, "Rewind", kTape, nullptr, nullptr, DecodeStreamCdb},
    {0x04, kAnyServiceAction, DataOut, "Format Medium", kTape, nullptr, nullptr, DecodeStreamCdb},
    {0x05, kAnyServiceAction, DataIn, "Read Block Limits", kTape, nullptr, nullptr, DecodeReadBlockLimits},
    {0x08, kAnyServiceAction, DataIn, "Read (6)", kTape, nullptr, nullptr, DecodeStreamCdb},
    {0x0A, kAnyServiceAction, DataOut, "Write (6)", kTape, nullptr, nullptr, DecodeStreamCdb},
    {0x0B, kAnyServiceAction, NoData, "Set Capacity", kTape, nullptr, nullptr, DecodeStreamCdb},
    {0x0F, kAnyServiceAction, DataIn, "Read Reverse (6)", kTape, nullptr, nullptr, DecodeStreamCdb},
    {0x10, kAnyServiceAction, NoData, "Write Filemarks (6)", kTape, nullptr, nullptr, DecodeStreamCdb},
    {0x11, kAnyServiceAction, NoData, "Space (6)", kTape, nullptr, nullptr, DecodeSpace6},
    {0x13, kAnyServiceAction, NoData, "Verify (6)", kTape, nullptr, nullptr, DecodeStreamCdb},
    {0x14, kAnyServiceAction, DataIn, "Recover Buffered Data", kTape, nullptr, nullptr, DecodeStreamCdb},
    {0x15, kAnyServiceAction, DataOut, "Mode Select (6)", kTape, nullptr, ParameterListLength6, DecodeModeCommand},
    {0x19, kAnyServiceAction, NoData, "Erase (6)", kTape, nullptr, nullptr, DecodeStreamCdb},
    {0x1A, kAnyServiceAction, DataIn, "Mode Sense (6)", kTape, ModeSensePageName, ModeSense6Lengths, DecodeModeCommand},
    {0x1B, kAnyServiceAction, NoData, "Load Unload", kTape, nullptr, nullptr, DecodeStreamCdb},
    {0x2B, kAnyServiceAction, NoData, "Locate (10)", kTape, nullptr, nullptr, DecodeStreamCdb},
    {0x34, kAnyServiceAction, DataIn, "Read Position", kTape, nullptr, nullptr, DecodeReadPosition},
    {0x44, kAnyServiceAction, DataIn, "Report Density Support", kTape, nullptr, ReportDensitySupportLengths, DecodeReportDensitySupport},
    {0x55, kAnyServiceAction, DataOut, "Mode Select (10)", kTape, nullptr, ParameterListLength10, DecodeModeCommand},
    {0x5A, kAnyServiceAction, DataIn, "Mode Sense (10)", kTape, ModeSensePageName, ModeSense10Lengths, DecodeModeCommand},
    {0x80, kAnyServiceAction, NoData, "Write Filemarks (16)", kTape, nullptr, nullptr, DecodeStreamCdb},
    {0x81, kAnyServiceAction, DataIn, "Read Reverse (16)", kTape, nullptr, nullptr, DecodeStreamCdb},
    {0x82, kAnyServiceAction, NoData, "Allow Overwrite", kTape, nullptr, nullptr, DecodeStreamCdb},
    {0x88, kAnyServiceAction, DataIn, "Read (16)", kTape, nullptr, nullptr, DecodeStreamCdb},
    {0x8A, kAnyServiceAction, DataOut, "Write (16)", kTape, nullptr, nullptr, DecodeStreamCdb},
    {0x8F, kAnyServiceAction, NoData, "Verify (16)", kTape, nullptr, nullptr, DecodeStreamCdb},
    {0x91, kAnyServiceAction, DataOut, "Space (16)", kTape, nullptr, nullptr, DecodeStreamCdb},
    {0x92, kAnyServiceAction, NoData, "Locate (16)", kTape, nullptr, nullptr, DecodeStreamCdb},
    {0x93, kAnyServiceAction, NoData, "Erase (16)", kTape, nullptr, nullptr, DecodeStreamCdb},
    kOperationCodeTableEnd,
};
// clang-format on

} // namespace

const OperationCodeEntry* CLSPluginType1::OperationCodes() const {
    return kStreamOperationCodes;
}

int32_t CLSPluginType1::DecodeCommand(CLSFieldWndArray& fields, int isData, uint32_t /*id*/) {
    return DecodeByTable(fields, isData);
}

} // namespace DatabaseEngine
