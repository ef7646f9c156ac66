// MAINTENANCE IN (A3h) and MAINTENANCE OUT (A4h) reports that the common decoder decodes in full:
// identifying information, target port groups, supported operation codes and task management
// functions, and the timestamp.
#include "common/CdbUsageMap.h"
#include "common/OtherCommands.h"
#include "common/OtherCommandsShared.h"
#include "common/VpdPages.h"
#include "disklens/FieldOps.h"
#include "disklens/Format.h"
#include "disklens/Plugins.h"

#include <algorithm>

namespace DatabaseEngine {

namespace {

// REPORT IDENTIFYING INFORMATION (A3h/05h) and SET IDENTIFYING INFORMATION (A4h/06h).
constexpr FieldTableEntry kReportIdentifyingInformationCdb[] = {
    {1, 4, 1, 0, "Service Action", Hex, nullptr},
    {4, 7, 5, 0, "Restricted", Hex, nullptr},
    {6, 7, 9, 0, "Allocation Length", HexDecimal, nullptr},
    {10, 7, 10, 1, "Information Type", Binary, nullptr},
    kFieldTableEnd,
};
constexpr FieldTableEntry kSetIdentifyingInformationCdb[] = {
    {1, 4, 1, 0, "Service Action", Hex, nullptr},
    {4, 7, 5, 0, "Restricted", Hex, nullptr},
    {6, 7, 9, 0, "Parameter List Length", HexDecimal, nullptr},
    {10, 7, 10, 1, "Information Type", Binary, nullptr},
    kFieldTableEnd,
};
constexpr FieldTableEntry kIdentifierLength[] = {
    {0, 7, 3, 0, "Identifier Length", HexDecimal, nullptr},
    kFieldTableEnd,
};
constexpr int32_t kIdentifierChunk = 8;

void DecodeReportIdentifyingInformation(const CLSDatabase& context, CLSFieldWndArray& fields) {
    DecodeFieldTable(context, fields, kIdentifierLength, 1);
    const int32_t n = context.m_nDataLength;
    if (n <= 4)
        return;
    const int64_t length = std::min<int64_t>(n - 4, context.ReadAt(1, 0, 4));
    AddClippedChunks(fields, context, "Identifier", Hex, 4, length + 3, n, kIdentifierChunk, Shade1);
}

void DecodeSetIdentifyingInformation(const CLSDatabase& context, CLSFieldWndArray& fields) {
    AddClippedChunks(fields, context, "Identifier", Hex, 0, context.m_nDataLength - 1, context.m_nDataLength,
                     kIdentifierChunk, Shade1);
}

// REPORT TARGET PORT GROUPS (A3h/0Ah).
constexpr FieldTableEntry kReportTargetPortGroupsCdb[] = {
    {1, 7, 1, 5, "Parameter Data Format", Binary, nullptr},
    {1, 4, 1, 0, "Service Action", Hex, nullptr},
    {6, 7, 9, 0, "Allocation Length", HexDecimal, nullptr},
    kFieldTableEnd,
};
constexpr FieldTableEntry kReturnDataLength[] = {
    {0, 7, 3, 0, "Return Data Length", HexDecimal, nullptr},
    kFieldTableEnd,
};
constexpr FieldTableEntry kExtendedHeader[] = {
    {4, 7, 4, 7, "Reserved", Binary, nullptr}, {4, 6, 4, 4, "Format Type", Binary, nullptr},
    {4, 3, 4, 0, "Reserved", Hex, nullptr},    {5, 7, 5, 0, "Implicit Transition Time", HexDecimal, nullptr},
    {6, 7, 7, 0, "Reserved", Hex, nullptr},    kFieldTableEnd,
};

constexpr ValueName kAsymmetricAccessStateNames[] = {
    {0x0, "Active/optimized"},
    {0x1, "Active/non-optimized"},
    {0x2, "Standby"},
    {0x3, "Unavailable"},
    {0x4, "Logical block dependent"},
    {0xE, "Offline"},
    {0xF, "Transitioning between states"},
    kValueNameEnd,
};

constexpr ValueName kTargetPortGroupStatusNames[] = {
    {0, "No status available"},
    {1, "Target port group asymmetric access state altered by Set Target Port Groups command"},
    {2, "Target port group asymmetric access state altered by implicit asymmetrical logical unit access "
        "behavior"},
    kValueNameEnd,
};

constexpr FieldTableEntry kTargetPortGroupDescriptor[] = {
    {0, 7, 0, 7, "PREF", Binary, nullptr},
    {0, 6, 0, 4, "Reserved", Hex, nullptr},
    {0, 3, 0, 0, "Asymmetric Access State", Enumerated, kAsymmetricAccessStateNames},
    {1, 7, 1, 7, "T_SUP", Binary, nullptr},
    {1, 6, 1, 6, "O_SUP", Binary, nullptr},
    {1, 5, 1, 5, "Reserved", Binary, nullptr},
    {1, 4, 1, 4, "LBD_SUP", Binary, nullptr},
    {1, 3, 1, 3, "U_SUP", Binary, nullptr},
    {1, 2, 1, 2, "S_SUP", Binary, nullptr},
    {1, 1, 1, 1, "AN_SUP", Binary, nullptr},
    {1, 0, 1, 0, "AO_SUP", Binary, nullptr},
    {2, 7, 3, 0, "Target Port Group", Hex, nullptr},
    {4, 7, 4, 0, "Reserved", Hex, nullptr},
    {5, 7, 5, 0, "Status Code", Enumerated, kTargetPortGroupStatusNames},
    {6, 7, 6, 0, "Vendor Specific", Hex, nullptr},
    {7, 7, 7, 0, "Target Port Count", HexDecimal, nullptr},
    kFieldTableEnd,
};

constexpr FieldTableEntry kTargetPortDescriptor[] = {
    {0, 7, 1, 0, "Reserved", Hex, nullptr},
    {2, 7, 3, 0, "Relative Target Port Identifier", Hex, nullptr},
    kFieldTableEnd,
};

constexpr uint8_t kExtendedHeaderFormat = 0x01;

void DecodeReportTargetPortGroups(const CLSDatabase& context, CLSFieldWndArray& fields) {
    DecodeFieldTable(context, fields, kReturnDataLength, 1);
    const int32_t n = context.m_nDataLength;
    if (n < 5)
        return;
    const int64_t end = ClippedEnd(context, int64_t(context.ReadAt(1, 0, 4)) + 4);
    int64_t p = 4;
    // The extended header is returned only when asked for, and then says so in its format type.
    if (((context.ByteAt(0, 1) >> 5) & 0x07) == kExtendedHeaderFormat &&
        ((context.ByteAt(1, 4) >> 4) & 0x07) == kExtendedHeaderFormat) {
        DecodeFieldTable(context, fields, kExtendedHeader, 1);
        p = 8;
    }
    int32_t highlight = Shade1;
    while (p < end) {
        DecodeFieldTable(context, fields, kTargetPortGroupDescriptor, 1, static_cast<int32_t>(p), highlight,
                         LimitFrom(end, p));
        if (p + 8 >= end)
            return;
        const int32_t ports = context.ByteAt(1, p + 7);
        p += 8;
        for (int32_t i = 0; i < ports && p < end; ++i, p += 4)
            DecodeFieldTable(context, fields, kTargetPortDescriptor, 1, static_cast<int32_t>(p), highlight,
                             LimitFrom(end, p));
        highlight = NextShade(highlight);
    }
}

// REPORT SUPPORTED OPERATION CODES (A3h/0Ch).
constexpr ValueName kReportingOptionNames[] = {
    {0, "Return all commands"},
    {1, "Return one command based on opcode"},
    {2, "Return one command based on opcode and service action"},
    {3, "Return one command based on opcode and, if it has service actions, service action"},
    kValueNameEnd,
};

constexpr FieldTableEntry kReportSupportedOperationCodesCdb[] = {
    {1, 4, 1, 0, "Service Action", Hex, nullptr},
    {2, 7, 2, 7, "RCTD", Binary, nullptr},
    {2, 2, 2, 0, "Reporting Options", Enumerated, kReportingOptionNames},
    {3, 7, 3, 0, "Requested Operation Code", Hex, nullptr},
    {4, 7, 5, 0, "Requested Service Action", Hex, nullptr},
    {6, 7, 9, 0, "Allocation Length", HexDecimal, nullptr},
    kFieldTableEnd,
};

constexpr FieldTableEntry kCommandDataLength[] = {
    {0, 7, 3, 0, "Command Data Length", HexDecimal, nullptr},
    kFieldTableEnd,
};

// RWCDLP, MLU and CDLP are the command duration limit and multiple logical unit fields of SPC-5.
constexpr FieldTableEntry kCommandDescriptor[] = {
    {0, 7, 0, 0, "Operation Code", Hex, nullptr},
    {1, 7, 1, 0, "Reserved", Hex, nullptr},
    {2, 7, 3, 0, "Service Action", Hex, nullptr},
    {4, 7, 4, 0, "Reserved", Hex, nullptr},
    {5, 7, 5, 7, "Reserved", Binary, nullptr},
    {5, 6, 5, 6, "RWCDLP", Binary, nullptr},
    {5, 5, 5, 4, "MLU", Binary, nullptr},
    {5, 3, 5, 2, "CDLP", Binary, nullptr},
    {5, 1, 5, 1, "CTDP", Binary, nullptr},
    {5, 0, 5, 0, "SERVACT", Binary, nullptr},
    {6, 7, 7, 0, "CDB Length", HexDecimal, nullptr},
    kFieldTableEnd,
};

constexpr FieldTableEntry kCommandTimeoutsDescriptor[] = {
    {0, 7, 1, 0, "Command Timeout Descriptor Length", HexDecimal, nullptr},
    {2, 7, 2, 0, "Reserved", Hex, nullptr},
    {3, 7, 3, 0, "Command Specific", Hex, nullptr},
    {4, 7, 7, 0, "Nominal Command Processing Timeout", HexDecimal, nullptr},
    {8, 7, 11, 0, "Recommended Command Timeout", HexDecimal, nullptr},
    kFieldTableEnd,
};

constexpr ValueName kSupportNames[] = {
    {0, "Data not currently available"},
    {1, "Requested command not supported"},
    {3, "Command support is SCSI standard"},
    {5, "Command support is vendor specific"},
    kValueNameEnd,
};

constexpr FieldTableEntry kOneCommandHeader[] = {
    {0, 7, 0, 1, "Reserved", Hex, nullptr},        {0, 0, 0, 0, "RWCDLP", Binary, nullptr},
    {1, 7, 1, 7, "CTDP", Binary, nullptr},         {1, 6, 1, 5, "MLU", Binary, nullptr},
    {1, 4, 1, 3, "CDLP", Binary, nullptr},         {1, 2, 1, 0, "Support", Enumerated, kSupportNames},
    {2, 7, 3, 0, "CDB Size", HexDecimal, nullptr}, kFieldTableEnd,
};

// Reporting option 1 asks for an operation code alone; its REQUESTED SERVICE ACTION is ignored.
uint16_t RequestedServiceAction(const CLSDatabase& context) {
    return (context.ByteAt(0, 2) & 0x07) == 1 ? 0 : static_cast<uint16_t>(context.ReadAt(0, 4, 2));
}

constexpr int32_t kCommandDescriptorLength = 8;
constexpr int32_t kCommandTimeoutsLength = 12;

void DecodeAllCommands(const CLSDatabase& context, CLSFieldWndArray& fields) {
    DecodeFieldTable(context, fields, kCommandDataLength, 1);
    const int64_t end = ClippedEnd(context, int64_t(context.ReadAt(1, 0, 4)) + 4);
    if (end < 5)
        return;
    // One dispatcher names every operation code of the list.
    CLSPluginMaster namer;
    namer.SetDeviceInfo(context.m_strVendorId, context.m_strProductId, context.m_nDeviceType, BusUnknown);
    int32_t highlight = Shade1;
    for (int64_t p = 4; p + kCommandDescriptorLength <= end;) {
        const auto base = static_cast<int32_t>(p);
        const int32_t first = fields.GetCount();
        DecodeFieldTable(context, fields, kCommandDescriptor, 1, base, highlight);
        const uint8_t flags = context.ByteAt(1, p + 5);
        if (fields.GetCount() > first) {
            // SERVACT: the service action field holds one; otherwise it is reserved.
            const uint16_t serviceAction =
                (flags & 0x01) != 0 ? static_cast<uint16_t>(context.ReadAt(1, p + 2, 2)) : 0;
            AppendCommandName(fields[first], namer.NameCommand(context.ByteAt(1, p), serviceAction));
        }
        p += kCommandDescriptorLength;
        if ((flags & 0x02) != 0) { // CTDP
            DecodeFieldTable(context, fields, kCommandTimeoutsDescriptor, 1, static_cast<int32_t>(p),
                             highlight, LimitFrom(end, p));
            if (p + kCommandTimeoutsLength > end)
                return;
            // The descriptor length counts the bytes after itself: 0Ah for the descriptor defined today.
            p += std::max<int64_t>(kCommandTimeoutsLength, int64_t(context.ReadAt(1, p, 2)) + 2);
        }
        highlight = NextShade(highlight);
    }
}

void DecodeOneCommand(const CLSDatabase& context, CLSFieldWndArray& fields) {
    DecodeFieldTable(context, fields, kOneCommandHeader, 1);
    const int32_t n = context.m_nDataLength;
    const uint8_t support = context.ByteAt(1, 1) & 0x07;
    if (n < 5 || (support != 3 && support != 5))
        return;
    const auto usageSize = static_cast<int32_t>(context.ReadAt(1, 2, 2));
    if (4 + int64_t{usageSize} > n)
        return;
    DecodeCdbUsageMap(fields, context, 4, usageSize, context.ByteAt(0, 3), RequestedServiceAction(context));
    if ((context.ByteAt(1, 1) & 0x80) != 0)
        DecodeFieldTable(context, fields, kCommandTimeoutsDescriptor, 1, 4 + usageSize, Shade2);
}

void DecodeReportSupportedOperationCodes(const CLSDatabase& context, CLSFieldWndArray& fields) {
    if (context.m_nDataLength <= 3)
        return;
    switch (context.ByteAt(0, 2) & 0x07) {
    case 0:
        DecodeAllCommands(context, fields);
        break;
    case 1:
    case 2:
    case 3:
        DecodeOneCommand(context, fields);
        break;
    default:
        break;
    }
}

// REPORT SUPPORTED TASK MANAGEMENT FUNCTIONS (A3h/0Dh).
constexpr FieldTableEntry kReportSupportedTmfCdb[] = {
    {1, 4, 1, 0, "Service Action", Hex, nullptr},
    {2, 7, 2, 7, "REPD", Binary, nullptr},
    {6, 7, 9, 0, "Allocation Length", HexDecimal, nullptr},
    kFieldTableEnd,
};

// The basic parameter data, and with REPD the extended part with its timeouts (100 ms units).
constexpr FieldTableEntry kSupportedTmfData[] = {
    {0, 7, 0, 7, "ATS", Binary, nullptr},
    {0, 6, 0, 6, "ATSS", Binary, nullptr},
    {0, 5, 0, 5, "CACAS", Binary, nullptr},
    {0, 4, 0, 4, "CTSS", Binary, nullptr},
    {0, 3, 0, 3, "LURS", Binary, nullptr},
    {0, 2, 0, 2, "QTS", Binary, nullptr},
    {0, 1, 0, 1, "TRS (Obsolete)", Binary, nullptr},
    {0, 0, 0, 0, "WAKES (Obsolete)", Binary, nullptr},
    {1, 7, 1, 3, "Reserved", Hex, nullptr},
    {1, 2, 1, 2, "QAES", Binary, nullptr},
    {1, 1, 1, 1, "QTSS", Binary, nullptr},
    {1, 0, 1, 0, "ITNRS", Binary, nullptr},
    {2, 7, 2, 0, "Reserved", Hex, nullptr},
    {3, 7, 3, 0, "Additional Length", HexDecimal, nullptr},
    {4, 7, 4, 1, "Reserved", Hex, nullptr},
    {4, 0, 4, 0, "TMFTMOV", Binary, nullptr},
    {5, 7, 5, 0, "Reserved", Hex, nullptr},
    {6, 7, 6, 7, "ATTS", Binary, nullptr},
    {6, 6, 6, 6, "ATSTS", Binary, nullptr},
    {6, 5, 6, 5, "CACATS", Binary, nullptr},
    {6, 4, 6, 4, "CTSTS", Binary, nullptr},
    {6, 3, 6, 3, "LURTS", Binary, nullptr},
    {6, 2, 6, 2, "QTTS", Binary, nullptr},
    {6, 1, 6, 1, "TRTS (Obsolete)", Binary, nullptr},
    {6, 0, 6, 0, "WAKETS (Obsolete)", Binary, nullptr},
    {7, 7, 7, 3, "Reserved", Hex, nullptr},
    {7, 2, 7, 2, "QAETS", Binary, nullptr},
    {7, 1, 7, 1, "QTSTS", Binary, nullptr},
    {7, 0, 7, 0, "ITNRTS", Binary, nullptr},
    {8, 7, 11, 0, "Task Management Functions Long Timeout", HexDecimal, nullptr},
    {12, 7, 15, 0, "Task Management Functions Short Timeout", HexDecimal, nullptr},
    kFieldTableEnd,
};

void DecodeSupportedTaskManagementFunctions(const CLSDatabase& context, CLSFieldWndArray& fields) {
    // Bytes past the announced additional length are not parameter data.
    DecodeFieldTable(context, fields, kSupportedTmfData, 1, 0, None,
                     context.m_nDataLength > 3 ? context.ByteAt(1, 3) + 4 : 4);
}

// REPORT TIMESTAMP (A3h/0Fh) and SET TIMESTAMP (A4h/0Fh).
constexpr FieldTableEntry kReportTimestampCdb[] = {
    {1, 4, 1, 0, "Service Action", Hex, nullptr},
    {6, 7, 9, 0, "Allocation Length", HexDecimal, nullptr},
    kFieldTableEnd,
};
constexpr FieldTableEntry kSetTimestampCdb[] = {
    {1, 4, 1, 0, "Service Action", Hex, nullptr},
    {6, 7, 9, 0, "Parameter List Length", HexDecimal, nullptr},
    kFieldTableEnd,
};

constexpr ValueName kTimestampOriginNames[] = {
    {0, "Power-on or Hard Reset"},
    {2, "Set Timestamp Command"},
    {3, "Vendor Specific"},
    kValueNameEnd,
};

constexpr FieldTableEntry kReportTimestampData[] = {
    {0, 7, 1, 0, "Timestamp Parameter Data Length", HexDecimal, nullptr},
    {2, 7, 2, 3, "Reserved", Hex, nullptr},
    {2, 2, 2, 0, "Timestamp Origin", Enumerated, kTimestampOriginNames},
    {3, 7, 3, 0, "Reserved", Hex, nullptr},
    {4, 7, 9, 0, "Timestamp", Hex, nullptr},
    {10, 7, 11, 0, "Reserved", Hex, nullptr},
    kFieldTableEnd,
};
constexpr FieldTableEntry kSetTimestampData[] = {
    {0, 7, 3, 0, "Reserved", Hex, nullptr},
    {4, 7, 9, 0, "Timestamp", Hex, nullptr},
    {10, 7, 11, 0, "Reserved", Hex, nullptr},
    kFieldTableEnd,
};

// The timestamp counts milliseconds; its hexadecimal text gets the count in decimal.
void AddTimestampMilliseconds(const CLSDatabase& context, CLSFieldWndArray& fields) {
    if (CLSFieldWnd* timestamp = FindField(fields, 4, 7); timestamp != nullptr && context.Holds(1, 9))
        timestamp->m_strValue += " (" + FormatDecimal64(context.ReadAt(1, 4, 6)) + " msec)";
}

void DecodeReportTimestamp(const CLSDatabase& context, CLSFieldWndArray& fields) {
    DecodeFieldTable(context, fields, kReportTimestampData, 1);
    AddTimestampMilliseconds(context, fields);
}

void DecodeSetTimestamp(const CLSDatabase& context, CLSFieldWndArray& fields) {
    DecodeFieldTable(context, fields, kSetTimestampData, 1);
    AddTimestampMilliseconds(context, fields);
}

const ServiceActionDecoder kMaintenanceIn[] = {
    {0x05, kReportIdentifyingInformationCdb, DecodeReportIdentifyingInformation},
    {0x0A, kReportTargetPortGroupsCdb, DecodeReportTargetPortGroups},
    {0x0C, kReportSupportedOperationCodesCdb, DecodeReportSupportedOperationCodes},
    {0x0D, kReportSupportedTmfCdb, DecodeSupportedTaskManagementFunctions},
    {0x0F, kReportTimestampCdb, DecodeReportTimestamp},
    {0x00, nullptr, nullptr},
};

const ServiceActionDecoder kMaintenanceOut[] = {
    {0x06, kSetIdentifyingInformationCdb, DecodeSetIdentifyingInformation},
    {0x0F, kSetTimestampCdb, DecodeSetTimestamp},
    {0x00, nullptr, nullptr},
};

} // namespace

void DecodeMaintenanceIn(CLSDatabase& context, CLSFieldWndArray& fields, int isData) {
    const uint8_t serviceAction = context.ByteAt(0, 1) & 0x1F;
    DecodeByServiceAction(context, fields, isData, kMaintenanceIn, serviceAction);
    // The operation code asked about carries its name.
    if (isData == 0 && serviceAction == 0x0C && (context.ByteAt(0, 2) & 0x07) != 0 &&
        context.m_nCdbLength > 5) {
        if (CLSFieldWnd* requested = FindField(fields, 3, 7))
            AppendOperationCodeName(*requested, context, context.ByteAt(0, 3),
                                    RequestedServiceAction(context));
    }
}

void DecodeMaintenanceOut(CLSDatabase& context, CLSFieldWndArray& fields, int isData) {
    DecodeByServiceAction(context, fields, isData, kMaintenanceOut, context.ByteAt(0, 1) & 0x1F);
}

} // namespace DatabaseEngine
