// Every log page the decoder names or decodes, one row each, in lookup order: the SPC pages and
// subpages of every device, the subpage ranges, the pages whose meaning the device type's command
// set gives, the vendor pages of the drive families, then the vendor-specific range.
#include "common/LogPageLayouts.h"
#include "disklens/Format.h"
#include "tables/DeviceTypes.h"
#include "tables/DriveFamilies.h"
#include "tables/PageNames.h"

#include <cstring>

namespace DatabaseEngine {

namespace {

constexpr uint32_t kAll = kAllDeviceTypes;
constexpr uint32_t kBlock = DeviceTypes({0x00, 0x14}); // direct access, host managed zoned
constexpr uint32_t kTape = DeviceTypes({0x01});
constexpr uint32_t kChanger = DeviceTypes({0x08});
constexpr uint32_t kTapeAndChanger = DeviceTypes({0x01, 0x08});
constexpr uint32_t kHitachiDisk = DeviceTypes({0x00});

// clang-format off
constexpr LogPageRow kLogPages[] = {
    // SPC: every device type.
    {0x00, 0x00, 0x00, 0x00, kAll, FamilyNone, "Supported Log Pages", DecodeSupportedLogPages},
    {0x00, 0x00, 0xFF, 0xFF, kAll, FamilyNone, "Supported Log Pages and Subpages", nullptr},
    {0x01, 0x01, 0x00, 0x00, kAll, FamilyNone, "Buffer Over-Run/Under-Run", DecodeBufferOverrunPage},
    {0x02, 0x02, 0x00, 0x00, kAll, FamilyNone, "Write Error Counter", DecodeErrorCounterPage},
    {0x03, 0x03, 0x00, 0x00, kAll, FamilyNone, "Read Error Counter", DecodeErrorCounterPage},
    {0x04, 0x04, 0x00, 0x00, kAll, FamilyNone, "Read Reverse Error Counter", DecodeErrorCounterPage},
    {0x05, 0x05, 0x00, 0x00, kAll, FamilyNone, "Verify Error Counter", DecodeErrorCounterPage},
    {0x06, 0x06, 0x00, 0x00, kAll, FamilyNone, "Non-Medium Error", DecodeNonMediumErrorPage},
    {0x07, 0x07, 0x00, 0x00, kAll, FamilyNone, "Last n Error Events", DecodeLastErrorEventsPage},
    {0x0B, 0x0B, 0x00, 0x00, kAll, FamilyNone, "Last n Deferred Errors or Asynchronous Events",
     DecodeDeferredErrorsPage},
    {0x0B, 0x0B, 0x01, 0x01, kAll, FamilyNone, "Last n Inquiry Data Changed", nullptr},
    {0x0B, 0x0B, 0x02, 0x02, kAll, FamilyNone, "Last n Mode Page Data Changed", nullptr},
    {0x0D, 0x0D, 0x00, 0x00, kAll, FamilyNone, "Temperature", DecodeTemperaturePage},
    {0x0D, 0x0D, 0x01, 0x01, kAll, FamilyNone, "Environmental Reporting", nullptr},
    {0x0D, 0x0D, 0x02, 0x02, kAll, FamilyNone, "Environmental Limits", nullptr},
    {0x0E, 0x0E, 0x00, 0x00, kAll, FamilyNone, "Start-Stop Cycle Counter", DecodeStartStopCyclePage},
    {0x0E, 0x0E, 0x01, 0x01, kAll, FamilyNone, "Utilization", nullptr},
    {0x0F, 0x0F, 0x00, 0x00, kAll, FamilyNone, "Application Client", DecodeApplicationClientPage},
    {0x10, 0x10, 0x00, 0x00, kAll, FamilyNone, "Self-Test Results", DecodeSelfTestResultsPage},
    {0x19, 0x19, 0x00, 0x00, kAll, FamilyNone, "General Statistics and Performance", DecodeGeneralStatisticsPage},
    {0x1A, 0x1A, 0x00, 0x00, kAll, FamilyNone, "Power Condition Transitions", DecodePowerConditionTransitionsPage},
    {0x19, 0x19, 0x20, 0x20, kAll, FamilyNone, "Cache Memory Statistics", nullptr},
    {0x19, 0x19, 0x21, 0x21, kAll, FamilyNone, "Command Duration Limits Statistics", nullptr},
    {0x2F, 0x2F, 0x00, 0x00, kAll, FamilyNone, "Informational Exceptions", DecodeInformationalExceptionsPage},

    // Subpage ranges.
    {0x19, 0x19, 0x01, 0x1F, kAll, FamilyNone, "Group Statistics and Performance %d", nullptr},
    {0x18, 0x18, 0x00, 0xFE, kAll, FamilyNone, "Protocol Specific Port", DecodeProtocolSpecificPortPage},
    {0x01, 0x3F, 0xFF, 0xFF, kAll, FamilyNone, "Supported Subpages", nullptr},

    // SBC and ZBC: direct-access and host managed zoned block devices.
    {0x08, 0x08, 0x00, 0x00, kBlock, FamilyNone, "Format Status", DecodeFormatStatusPage},
    {0x0C, 0x0C, 0x00, 0x00, kBlock, FamilyNone, "Logical Block Provisioning", DecodeBlockProvisioningPage},
    {0x11, 0x11, 0x00, 0x00, kBlock, FamilyNone, "Solid State Media", DecodeSolidStateMediaPage},
    {0x15, 0x15, 0x00, 0x00, kBlock, FamilyNone, "Background Scan Results", DecodeBackgroundScanPage},
    {0x17, 0x17, 0x00, 0x00, kBlock, FamilyNone, "Non-volatile Cache", DecodeParameterValuePage},

    // SSC and SMC: sequential-access devices decode what changers only name.
    {0x0C, 0x0C, 0x00, 0x00, kTape, FamilyNone, "Sequential Access Device", DecodeSequentialAccessPage},
    {0x0C, 0x0C, 0x00, 0x00, kChanger, FamilyNone, "Sequential Access Device", nullptr},
    {0x11, 0x11, 0x00, 0x00, kTape, FamilyNone, "DT Device Status", DecodeDtDeviceStatusPage},
    {0x11, 0x11, 0x00, 0x00, kChanger, FamilyNone, "DT Device Status", nullptr},
    {0x12, 0x12, 0x00, 0x00, kTape, FamilyNone, "TapeAlert Response", DecodeTapeAlertResponsePage},
    {0x12, 0x12, 0x00, 0x00, kChanger, FamilyNone, "TapeAlert Response", nullptr},
    {0x13, 0x13, 0x00, 0x00, kTape, FamilyNone, "Requested Recovery", DecodeRequestedRecoveryPage},
    {0x13, 0x13, 0x00, 0x00, kChanger, FamilyNone, "Requested Recovery", nullptr},
    {0x14, 0x14, 0x00, 0x00, kTape, FamilyNone, "Device Statistics", DecodeDeviceStatisticsPage},
    {0x14, 0x14, 0x00, 0x00, kChanger, FamilyNone, "Device Statistics", nullptr},
    {0x15, 0x15, 0x00, 0x00, kTapeAndChanger, FamilyNone, "Service Buffers Information", DecodeServiceBuffersPage},
    {0x16, 0x16, 0x00, 0x00, kTape, FamilyNone, "Tape Diagnostic Data", DecodeTapeDiagnosticPage},
    {0x16, 0x16, 0x00, 0x00, kChanger, FamilyNone, "Tape Diagnostic Data", nullptr},
    {0x17, 0x17, 0x00, 0x00, kTapeAndChanger, FamilyNone, "Volume Statistics", DecodeParameterValuePage},
    {0x1B, 0x1B, 0x00, 0x00, kTapeAndChanger, FamilyNone, "Data Compression", DecodeParameterValuePage},
    {0x2D, 0x2D, 0x00, 0x00, kTapeAndChanger, FamilyNone, "Current Service Information", nullptr},
    {0x2E, 0x2E, 0x00, 0x00, kTapeAndChanger, FamilyNone, "TapeAlert", DecodeTapeAlertPage},

    // Parameter-value pages that other device types return without a name of their own.
    {0x17, 0x17, 0x00, 0x00, kAll, FamilyNone, nullptr, DecodeParameterValuePage},
    {0x1B, 0x1B, 0x00, 0x00, kAll, FamilyNone, nullptr, DecodeParameterValuePage},

    // Hitachi Ultrastar disks.
    {0x30, 0x30, 0x00, 0x00, kHitachiDisk, FamilyHitachiHus, "Hitachi Performance Counters",
     DecodeHitachiPerformanceCountersPage},
    {0x37, 0x37, 0x00, 0x00, kHitachiDisk, FamilyHitachiHus, "Hitachi Counters", DecodeHitachiCountersPage},
    {0x30, 0x3F, 0x00, 0x00, kHitachiDisk, FamilyHitachiHus, nullptr, nullptr},

    // Quantum DLT7000 tape drives: every vendor page is a parameter list.
    {0x32, 0x32, 0x00, 0x00, kTape, FamilyDlt7000, "DLT 7000 Read/Write Compression Page", DecodeDlt7000LogPage},
    {0x33, 0x33, 0x00, 0x00, kTape, FamilyDlt7000, "DLT 7000 Device Wellness Usage", DecodeDlt7000LogPage},
    {0x3E, 0x3E, 0x00, 0x00, kTape, FamilyDlt7000, "DLT 7000 Device Status Page", DecodeDlt7000LogPage},
    {0x30, 0x3F, 0x00, 0x00, kTape, FamilyDlt7000, nullptr, DecodeDlt7000LogPage},

    // Tandberg tape drives.
    {0x30, 0x30, 0x00, 0x00, kTape, FamilyTandberg, "Tandberg Tape Usage", DecodeTandbergLogPage},
    {0x31, 0x31, 0x00, 0x00, kTape, FamilyTandberg, "Tandberg Tape Capacity", DecodeTandbergLogPage},
    {0x33, 0x33, 0x00, 0x00, kTape, FamilyTandberg, "Tandberg Error History", DecodeTandbergLogPage},
    {0x30, 0x3F, 0x00, 0x00, kTape, FamilyTandberg, nullptr, DecodeTandbergLogPage},

    // HP Ultrium tape drives.
    {0x30, 0x30, 0x00, 0x00, kTape, FamilyHpUltrium, "HP Ultrium Tape Usage", DecodeHpUltriumLogPage},
    {0x31, 0x31, 0x00, 0x00, kTape, FamilyHpUltrium, "HP Ultrium Tape Capacity", DecodeHpUltriumLogPage},
    {0x32, 0x32, 0x00, 0x00, kTape, FamilyHpUltrium, "HP Ultrium Data Compression", DecodeHpUltriumLogPage},
    {0x33, 0x33, 0x00, 0x00, kTape, FamilyHpUltrium, "HP Ultrium Wellness", DecodeHpUltriumLogPage},
    {0x34, 0x34, 0x00, 0x00, kTape, FamilyHpUltrium, "HP Ultrium Performance", DecodeHpUltriumLogPage},
    {0x3E, 0x3E, 0x00, 0x00, kTape, FamilyHpUltrium, "HP Ultrium Device Status", DecodeHpUltriumLogPage},
    {0x30, 0x3F, 0x00, 0x00, kTape, FamilyHpUltrium, nullptr, DecodeHpUltriumLogPage},

    // Any other device.
    {0x30, 0x3E, 0x00, 0xFF, kAll, FamilyNone, "Vendor Specific Log Page", nullptr},
    {0x3F, 0x3F, 0x00, 0x00, kAll, FamilyNone, "Reserved", nullptr},
};
// clang-format on

constexpr bool RowsAreWellFormed() {
    for (const LogPageRow& row : kLogPages) {
        if (row.firstPage > row.lastPage || row.lastPage > 0x3F || row.firstSubpage > row.lastSubpage ||
            (row.name == nullptr && row.decode == nullptr && row.family == FamilyNone))
            return false;
    }
    return true;
}
static_assert(RowsAreWellFormed(),
              "log page rows: page codes 00h-3Fh, ranges in order, each row names or decodes");

bool Matches(const LogPageRow& row, const CLSDatabase& context, DriveFamily family, uint8_t page,
             uint8_t subpage) {
    return page >= row.firstPage && page <= row.lastPage && subpage >= row.firstSubpage &&
           subpage <= row.lastSubpage && HasDeviceType(row.deviceTypes, context.m_nDeviceType) &&
           (row.family == FamilyNone || row.family == family);
}

} // namespace

const LogPageRow* FindLogPageDecoder(const CLSDatabase& context, uint8_t page) {
    const DriveFamily family = DriveFamilyOf(context);
    for (const LogPageRow& row : kLogPages) {
        if (Matches(row, context, family, page, 0x00))
            return &row;
    }
    return nullptr;
}

std::string GetLogPageName(const CLSDatabase& context, uint8_t page, uint8_t subpage) {
    const DriveFamily family = DriveFamilyOf(context);
    for (const LogPageRow& row : kLogPages) {
        if (row.name == nullptr || !Matches(row, context, family, page, subpage))
            continue;
        return std::strchr(row.name, '%') != nullptr ? StringPrintf(row.name, subpage)
                                                     : std::string(row.name);
    }
    return {};
}

void SetLogPageNameText(const CLSDatabase& context, CLSFieldWnd* field, uint8_t page, uint8_t subpage) {
    if (field != nullptr)
        SetNameText(field, page, 2, GetLogPageName(context, page, subpage));
}

} // namespace DatabaseEngine
