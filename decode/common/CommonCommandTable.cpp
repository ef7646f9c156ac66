// Every command common to all device types, one row each, in lookup order (the first row that
// matches wins): its name and data direction, the suffix its name gets, its length rule, and its
// decoder. Rows without a name route the service actions the table does not name.
#include "common/BufferCommands.h"
#include "common/CdbOnlyTables.h"
#include "common/DiagnosticPages.h"
#include "common/Inquiry.h"
#include "common/LengthRules.h"
#include "common/LogPages.h"
#include "common/ModeParameters.h"
#include "common/OtherCommands.h"
#include "common/SecurityProtocol.h"
#include "common/SenseData.h"
#include "tables/OperationCodes.h"
#include "tables/PageNames.h"

#include <algorithm>

namespace DatabaseEngine {

namespace {

constexpr uint16_t kAny = kAnyServiceAction;
constexpr uint32_t kAll = kAllDeviceTypes;
constexpr uint32_t kScanner = DeviceTypes({0x06});
using Lengths = CLSPluginBase::Lengths;

// ---- Name suffixes ----

std::string InquiryPageName(const CLSDatabase& c) {
    if ((c.ByteAt(0, 1) & 0x03) == 0x01)
        return GetVpdPageName(c, c.ByteAt(0, 2));
    if ((c.ByteAt(0, 1) & 0x03) == 0x02)
        return "CmdDt";
    return {};
}

std::string LogPageName(const CLSDatabase& c) {
    return GetLogPageName(c, c.ByteAt(0, 2) & 0x3F, c.ByteAt(0, 3));
}

constexpr ValueName kReadAttributeServiceActions[] = {
    {0, "Attribute Values"}, {1, "Attribute List"}, {2, "Volume List"}, {3, "Partition List"}, kValueNameEnd,
};

std::string ReadAttributeServiceAction(const CLSDatabase& c) {
    const char* name = FindValueName(kReadAttributeServiceActions, c.ByteAt(0, 1) & 0x1F);
    return name != nullptr ? name : std::string();
}

// ---- Length rules ----

Lengths InquiryCommandLengths(const CLSPluginBase& c) {
    return InquiryLengthRule(c);
}
Lengths RequestSenseLengths(const CLSPluginBase& c) {
    return AllocationAndAnnounced(c, 8, 4, 1, 7, 1, 8);
}
Lengths LogSenseLengths(const CLSPluginBase& c) {
    return AllocationAndAnnounced(c, 4, 7, 2, 2, 2, 4);
}
Lengths ReportLunsLengths(const CLSPluginBase& c) {
    return AllocationAndAnnounced(c, 4, 6, 4, 0, 4, 8);
}

Lengths SecurityProtocolLengths(const CLSPluginBase& c) {
    Lengths lengths;
    if (!c.CdbValue(6, 4, lengths.allocation))
        return lengths;
    const int32_t data = c.m_pData != nullptr ? c.m_nDataLength : 0;
    lengths.hasAllocation = true;
    if (c.ByteAt(0, 4) & 0x80) { // INC_512: the length counts 512-byte blocks
        lengths.allocation =
            static_cast<uint32_t>(std::min<uint64_t>(uint64_t{lengths.allocation} * 512, UINT32_MAX));
    } else {
        const uint8_t protocol = c.ByteAt(0, 1);
        const uint32_t specific = static_cast<uint32_t>(c.ReadAt(0, 2, 2));
        // The supported protocol list (00h/0000h) announces its length in bytes 6-7; fewer
        // than 8 bytes announce nothing, and are not read as a certificate's header.
        if (protocol == 0x00 && specific == 0) {
            if (data >= 8) {
                lengths.hasAnnounced = true;
                lengths.announced = c.DataValue(6, 2, 8);
            }
        } else if ((protocol == 0x00 || protocol == 0x20) && data >= 4) {
            lengths.hasAnnounced = true;
            lengths.announced = c.DataValue(2, 2, 4);
        } else if (protocol == 0xEE && data >= 4) {
            lengths.hasAnnounced = true;
            lengths.announced = c.DataValue(0, 4, 0);
        }
    }
    lengths.hasNewLength = true;
    lengths.newLength = std::min(lengths.allocation, lengths.hasAnnounced ? lengths.announced : UINT32_MAX);
    return lengths;
}

Lengths MaintenanceInLengths(const CLSPluginBase& c) {
    const uint8_t serviceAction = c.ByteAt(0, 1) & 0x1F;
    const uint8_t reportingOptions = c.ByteAt(0, 2) & 0x07;
    Lengths lengths;
    if (serviceAction == 0x0C && reportingOptions >= 1 && reportingOptions <= 3) {
        // One command: CDB usage data, then the command timeouts descriptor when CTDP is set.
        lengths = AllocationAndAnnounced(c, 4, 6, 4, 2, 2, (c.ByteAt(1, 1) & 0x80) != 0 ? 4 + 12 : 4);
    } else if (serviceAction == 0x0D) {
        lengths = AllocationAndAnnounced(c, 4, 6, 4, 3, 1, 4);
    } else {
        lengths = AllocationAndAnnounced(c, 4, 6, 4, 0, 4, 4);
    }
    // Bytes 0-3 all CCh: the fill of a buffer that received nothing.
    if (lengths.hasAnnounced && lengths.announced == 0xCCCCCCD0u) {
        lengths.allocation = lengths.announced = 0;
        lengths.hasNewLength = true;
        lengths.newLength = 0;
    }
    return lengths;
}

Lengths SetIdentifyingInformationLengths(const CLSPluginBase& c) {
    Lengths lengths;
    if (c.CdbValue(6, 4, lengths.allocation)) {
        lengths.hasAllocation = lengths.hasAnnounced = lengths.hasNewLength = true;
        lengths.announced = lengths.newLength = lengths.allocation;
    }
    return lengths;
}

// ---- Decoders that the command decoders' own signatures do not fit ----

void DecodeCdbOnlyCommand(CLSDatabase& c, CLSFieldWndArray& fields, int isData) {
    if (isData == 0)
        DecodeCdbOnly(c, fields);
}

void DecodeInquiryCommand(CLSDatabase& c, CLSFieldWndArray& fields, int isData) {
    DecodeInquiry(fields, c, isData);
}

// LOG SELECT: its own CDB table, and log pages as parameter data.
void DecodeLogSelect(CLSDatabase& c, CLSFieldWndArray& fields, int isData) {
    if (isData == 0)
        DecodeCdbOnly(c, fields);
    else
        DecodeLogPage(c, fields, isData);
}

void DecodeLogSense(CLSDatabase& c, CLSFieldWndArray& fields, int isData) {
    DecodeLogPage(c, fields, isData);
}

constexpr auto kCdbOnly = DecodeCdbOnlyCommand;

} // namespace

// clang-format off
const OperationCodeEntry kCommonOperationCodes[] = {
    // op   service action  direction  name                                   types  suffix  length rule  decoder
    {0x00, kAny, NoData, "Test Unit Ready", kAll, nullptr, nullptr, kCdbOnly},
    {0x01, kAny, NoData, "Rezero Unit", kAll, nullptr, nullptr, kCdbOnly},
    {0x03, kAny, DataIn, "Request Sense", kAll, nullptr, RequestSenseLengths, DecodeRequestSense},
    {0x12, kAny, DataIn, "Inquiry", kAll, InquiryPageName, InquiryCommandLengths, DecodeInquiryCommand},
    {0x15, kAny, DataOut, "Mode Select (6)", kAll, nullptr, ParameterListLength6, DecodeModeCommand},
    {0x16, kAny, DataOut, "Reserve (6)", kAll, nullptr, nullptr, kCdbOnly},
    {0x17, kAny, NoData, "Release (6)", kAll, nullptr, nullptr, kCdbOnly},
    {0x18, kAny, DataOut, "Copy", kAll, nullptr, nullptr, kCdbOnly},
    {0x1A, kAny, DataIn, "Mode Sense (6)", kAll, ModeSensePageName, ModeSense6Lengths, DecodeModeCommand},
    {0x1C, kAny, DataIn, "Receive Diagnostic Results", kAll, nullptr, nullptr, DecodeReceiveDiagnostic},
    {0x1D, kAny, DataOut, "Send Diagnostic", kAll, nullptr, nullptr, DecodeSendDiagnostic},
    {0x1E, kAny, NoData, "Prevent/Allow Medium Removal", kAll, nullptr, nullptr, kCdbOnly},
    {0x39, kAny, DataOut, "Compare", kAll, nullptr, nullptr, kCdbOnly},
    {0x3A, kAny, DataOut, "Copy and Verify", kAll, nullptr, nullptr, kCdbOnly},
    {0x3B, kAny, DataOut, "Write Buffer", kAll, nullptr, nullptr, DecodeWriteBuffer},
    {0x3C, kAny, DataIn, "Read Buffer", kAll, nullptr, nullptr, DecodeReadBuffer},
    {0x40, kAny, DataOut, "Change Definition", kAll, nullptr, nullptr, kCdbOnly},
    {0x4C, kAny, DataOut, "Log Select", kAll, nullptr, ParameterListLength10, DecodeLogSelect},
    {0x4D, kAny, DataIn, "Log Sense", kAll, LogPageName, LogSenseLengths, DecodeLogSense},
    {0x55, kAny, DataOut, "Mode Select (10)", kAll, nullptr, ParameterListLength10, DecodeModeCommand},
    {0x56, kAny, DataOut, "Reserve (10)", kAll, nullptr, nullptr, kCdbOnly},
    {0x57, kAny, DataOut, "Release (10)", kAll, nullptr, nullptr, kCdbOnly},
    {0x5A, kAny, DataIn, "Mode Sense (10)", kAll, ModeSensePageName, ModeSense10Lengths, DecodeModeCommand},
    {0x5E, 0x00, DataIn, "Persistent Reserve In - Read Keys", kAll, nullptr, nullptr, DecodePersistentReserve},
    {0x5E, 0x01, DataIn, "Persistent Reserve In - Read Reservation", kAll, nullptr, nullptr, DecodePersistentReserve},
    {0x5E, 0x02, DataIn, "Persistent Reserve In - Report Capabilities", kAll, nullptr, nullptr, DecodePersistentReserve},
    {0x5E, 0x03, DataIn, "Persistent Reserve In - Read Full Status", kAll, nullptr, nullptr, DecodePersistentReserve},
    {0x5E, kAny, DataIn, nullptr, kAll, nullptr, nullptr, DecodePersistentReserve},
    {0x5F, 0x00, DataOut, "Persistent Reserve Out - Register", kAll, nullptr, nullptr, DecodePersistentReserve},
    {0x5F, 0x01, DataOut, "Persistent Reserve Out - Reserve", kAll, nullptr, nullptr, DecodePersistentReserve},
    {0x5F, 0x02, DataOut, "Persistent Reserve Out - Release", kAll, nullptr, nullptr, DecodePersistentReserve},
    {0x5F, 0x03, DataOut, "Persistent Reserve Out - Clear", kAll, nullptr, nullptr, DecodePersistentReserve},
    {0x5F, 0x04, DataOut, "Persistent Reserve Out - Preempt", kAll, nullptr, nullptr, DecodePersistentReserve},
    {0x5F, 0x05, DataOut, "Persistent Reserve Out - Preempt and Abort", kAll, nullptr, nullptr, DecodePersistentReserve},
    {0x5F, 0x06, DataOut, "Persistent Reserve Out - Register and Ignore Existing Key", kAll, nullptr, nullptr, DecodePersistentReserve},
    {0x5F, 0x07, DataOut, "Persistent Reserve Out - Register and Move", kAll, nullptr, nullptr, DecodePersistentReserve},
    {0x5F, kAny, DataOut, nullptr, kAll, nullptr, nullptr, DecodePersistentReserve},
    {0x83, 0x00, DataOut, "Extended Copy (LID1)", kAll, nullptr, nullptr, DecodeExtendedCopy},
    {0x83, 0x01, DataOut, "Extended Copy (LID4)", kAll, nullptr, nullptr, kCdbOnly},
    {0x83, 0x1C, NoData, "Copy Operation Abort", kAll, nullptr, nullptr, kCdbOnly},
    {0x83, kAny, DataOut, nullptr, kAll, nullptr, nullptr, nullptr},
    {0x84, 0x00, DataIn, "Receive Copy Status (LID1)", kAll, nullptr, nullptr, kCdbOnly},
    {0x84, 0x01, DataIn, "Receive Copy Data (LID1)", kAll, nullptr, nullptr, kCdbOnly},
    {0x84, 0x03, DataIn, "Receive Copy Operating Parameters", kAll, nullptr, nullptr, kCdbOnly},
    {0x84, 0x04, DataIn, "Receive Copy Failure Details (LID1)", kAll, nullptr, nullptr, kCdbOnly},
    {0x84, 0x05, DataIn, "Receive Copy Status (LID4)", kAll, nullptr, nullptr, kCdbOnly},
    {0x84, 0x06, DataIn, "Receive Copy Data (LID4)", kAll, nullptr, nullptr, kCdbOnly},
    {0x84, 0x07, DataIn, "Receive ROD Token Information", kAll, nullptr, nullptr, DecodeRodTokenInformation},
    {0x84, 0x08, DataIn, "Report All ROD Tokens", kAll, nullptr, nullptr, kCdbOnly},
    {0x84, kAny, DataIn, nullptr, kAll, nullptr, nullptr, nullptr},
    {0x86, kAny, DataIn, "Access Control In", kAll, nullptr, nullptr, kCdbOnly},
    {0x87, kAny, DataOut, "Access Control Out", kAll, nullptr, nullptr, kCdbOnly},
    {0x8C, kAny, DataIn, "Read Attribute", kAll, ReadAttributeServiceAction, nullptr, DecodeReadAttribute},
    {0x8D, kAny, DataOut, "Write Attribute", kAll, nullptr, nullptr, kCdbOnly},
    {0xA0, kAny, DataIn, "Report LUNs", kAll, nullptr, ReportLunsLengths, DecodeReportLuns},
    {0xA2, kAny, DataIn, "Security Protocol In", kAll, nullptr, SecurityProtocolLengths, DecodeSecurityProtocolIn},
    {0xA3, 0x00, DataIn, "Report Assigned/Unassigned P_Extent", kAll, nullptr, nullptr, nullptr},
    {0xA3, 0x05, DataIn, "Report Identifying Information", kAll, nullptr, MaintenanceInLengths, DecodeMaintenanceIn},
    {0xA3, 0x0A, DataIn, "Report Target Port Groups", kAll, nullptr, MaintenanceInLengths, DecodeMaintenanceIn},
    {0xA3, 0x0B, DataIn, "Report Aliases", kAll, nullptr, MaintenanceInLengths, kCdbOnly},
    {0xA3, 0x0C, DataIn, "Report Supported Operation Codes", kAll, nullptr, MaintenanceInLengths, DecodeMaintenanceIn},
    {0xA3, 0x0D, DataIn, "Report Supported Task Management Functions", kAll, nullptr, MaintenanceInLengths, DecodeMaintenanceIn},
    {0xA3, 0x0E, DataIn, "Report Priority", kAll, nullptr, MaintenanceInLengths, kCdbOnly},
    {0xA3, 0x0F, DataIn, "Report Timestamp", kAll, nullptr, MaintenanceInLengths, DecodeMaintenanceIn},
    {0xA3, 0x10, DataIn, "Management Protocol In", kAll, nullptr, nullptr, kCdbOnly},
    {0xA3, 0x1F, DataIn, "Maintenance In - Vendor Specific", kAll, nullptr, nullptr, nullptr},
    {0xA3, kAny, DataIn, nullptr, kAll, nullptr, nullptr, nullptr},
    {0xA4, 0x06, DataOut, "Set Identifying Information", kAll, nullptr, SetIdentifyingInformationLengths, DecodeMaintenanceOut},
    {0xA4, 0x0A, DataOut, "Set Target Port Groups", kAll, nullptr, nullptr, kCdbOnly},
    {0xA4, 0x0B, DataOut, "Change Aliases", kAll, nullptr, nullptr, kCdbOnly},
    {0xA4, 0x0C, DataOut, "Remove I_T Nexus", kAll, nullptr, nullptr, kCdbOnly},
    {0xA4, 0x0E, DataOut, "Set Priority", kAll, nullptr, nullptr, kCdbOnly},
    {0xA4, 0x0F, DataOut, "Set Timestamp", kAll, nullptr, nullptr, DecodeMaintenanceOut},
    {0xA4, 0x10, DataOut, "Management Protocol Out", kAll, nullptr, nullptr, kCdbOnly},
    {0xA4, 0x1F, DataOut, "Maintenance Out - Vendor Specific", kAll, nullptr, nullptr, nullptr},
    {0xA4, kAny, DataOut, nullptr, kAll, nullptr, nullptr, nullptr},
    {0xAB, 0x01, DataIn, "Read Media Serial Number", kAll, nullptr, nullptr, DecodeReadMediaSerialNumber},
    {0xAB, kAny, DataIn, nullptr, kAll, nullptr, nullptr, nullptr},
    {0xB5, kAny, DataOut, "Security Protocol Out", kAll, nullptr, SecurityProtocolLengths, DecodeSecurityProtocolOut},

    // Scanners (device type 6): the SCSI-2 command set, named when nothing above names the code.
    {0x1B, kAny, DirectionNotGiven, "Scan", kScanner, nullptr, nullptr, DecodeScannerCommand},
    {0x24, kAny, DirectionNotGiven, "Set Window", kScanner, nullptr, nullptr, DecodeScannerCommand},
    {0x25, kAny, DirectionNotGiven, "Get Window", kScanner, nullptr, nullptr, DecodeScannerCommand},
    {0x28, kAny, DirectionNotGiven, "Read", kScanner, nullptr, nullptr, DecodeScannerCommand},
    {0x2A, kAny, DirectionNotGiven, "Send", kScanner, nullptr, nullptr, DecodeScannerCommand},
    {0x31, kAny, DirectionNotGiven, "Object Position", kScanner, nullptr, nullptr, DecodeScannerCommand},
    {0x34, kAny, DirectionNotGiven, "Get Data Buffer Status", kScanner, nullptr, nullptr, DecodeScannerCommand},
    kOperationCodeTableEnd,
};
// clang-format on

namespace {

size_t CountSharedNamedRows() {
    size_t count = 0;
    for (const OperationCodeEntry* row = kCommonOperationCodes; row->direction != kEndOfTable; ++row) {
        if (row->name != nullptr && row->deviceTypes == kAll)
            ++count;
    }
    return count;
}

} // namespace

const size_t kCommonOperationCodeCount = CountSharedNamedRows();

} // namespace DatabaseEngine
