#include "tables/LogParameterCodes.h"

namespace DatabaseEngine {

const ValueName kErrorCounterCodes[] = {
    {0x0000, "Errors corrected without substantial delay"},
    {0x0001, "Errors corrected with possible delays"},
    {0x0002, "Total (e.g., rewrites or rereads)"},
    {0x0003, "Total errors corrected"},
    {0x0004, "Total times correction algorithm processed"},
    {0x0005, "Total bytes processed"},
    {0x0006, "Total uncorrected errors"},
    kValueNameEnd,
};

const ValueName kNonMediumErrorCodes[] = {
    {0x0000, "Non-medium error count"},
    kValueNameEnd,
};

const ValueName kFormatStatusCodes[] = {
    {0x0000, "Format Data Out"},
    {0x0001, "Grown Defects During Certification"},
    {0x0002, "Total Blocks Reallocated During Format"},
    {0x0003, "Total New Blocks Reallocated"},
    {0x0004, "Power On Minutes Since Format"},
    kValueNameEnd,
};

const ValueName kBlockProvisioningCodes[] = {
    {0x0001, "Available LBA Mapping Resource Count"},
    {0x0002, "Used LBA Mapping Resource Count"},
    {0x0003, "Available Provisioning Resource Percentage"},
    {0x0100, "De-duplicated LBA Resource Count"},
    {0x0101, "Compressed LBA Resource Count"},
    {0x0102, "Total Efficiency LBA Resource Count"},
    kValueNameEnd,
};

const ValueName kTemperatureCodes[] = {
    {0x0000, "Temperature"},
    {0x0001, "Reference Temperature"},
    kValueNameEnd,
};

const ValueName kStartStopCycleCodes[] = {
    {0x0001, "Date of Manufacture"},
    {0x0002, "Accounting Date"},
    {0x0003, "Specified Cycle Count Over Device Lifetime"},
    {0x0004, "Accumulated Start-Stop Cycles"},
    {0x0005, "Specified Load-Unload Count Over Device Lifetime"},
    {0x0006, "Accumulated Load-Unload Cycles"},
    kValueNameEnd,
};

const ValueName kEnvironmentalReportingCodes[] = {
    {0x0000, "Temperature"},
    {0x0100, "Relative Humidity"},
    kValueNameEnd,
};

const ValueName kEnvironmentalLimitsCodes[] = {
    {0x0000, "Temperature Limits"},
    {0x0100, "Relative Humidity Limits"},
    kValueNameEnd,
};

const ValueName kGeneralStatisticsCodes[] = {
    {0x0001, "General Access Statistics and Performance"},
    {0x0002, "Idle Time"},
    {0x0003, "Time Interval"},
    {0x0004, "Force Unit Access Statistics and Performance"},
    kValueNameEnd,
};

const ValueName kPowerConditionTransitionCodes[] = {
    {0x0001, "Accumulated Transitions to Active"},
    {0x0002, "Accumulated Transitions to Idle_A"},
    {0x0003, "Accumulated Transitions to Idle_B"},
    {0x0004, "Accumulated Transitions to Idle_C"},
    {0x0008, "Accumulated Transitions to Standby_Z"},
    {0x0009, "Accumulated Transitions to Standby_Y"},
    kValueNameEnd,
};

const ValueName kSolidStateMediaCodes[] = {
    {0x0001, "Percentage Used Endurance Indicator"},
    kValueNameEnd,
};

const ValueName kUtilizationCodes[] = {
    {0x0000, "Workload Utilization"},
    {0x0001, "Utilization Usage Rate Based on Date and Time"},
    kValueNameEnd,
};

const ValueName kPendingDefectsCodes[] = {
    {0x0000, "Pending Defect Count"},
    kValueNameEnd,
};

const ValueName kBackgroundOperationCodes[] = {
    {0x0000, "Background Operation"},
    kValueNameEnd,
};

const ValueName kZonedBlockDeviceStatisticsCodes[] = {
    {0x0000, "Maximum Open Zones"},
    {0x0001, "Maximum Explicitly Open Sequential Write Required Zones"},
    {0x0002, "Maximum Implicitly Open Sequential Write Required Zones"},
    {0x0003, "Minimum Empty Zones"},
    {0x0004, "Maximum Non-sequential Zones"},
    {0x0005, "Zones Emptied"},
    {0x0006, "Suboptimal Write Commands"},
    {0x0007, "Commands Exceeding Optimal Limit"},
    {0x0008, "Failed Explicit Opens"},
    {0x0009, "Read Rule Violations"},
    {0x000A, "Write Rule Violations"},
    {0x000B, "Maximum Implicitly Open Sequential or Before Required Zones"},
    kValueNameEnd,
};

const ValueName kSequentialAccessCodes[] = {
    {0x0000, "Data Bytes Received"},
    {0x0001, "Data Bytes Written"},
    {0x0002, "Data Bytes Read"},
    {0x0003, "Data Bytes Sent"},
    {0x0004, "Approximate Native Capacity from BOP to EOD"},
    {0x0005, "Approximate Native Capacity between BOP and EW"},
    {0x0006, "Minimum Native Capacity between EW and EOP"},
    {0x0007, "Approximate Native Capacity from BOP to current"},
    {0x0008, "Maximum Native Capacity allowed in buffer"},
    {0x0100, "Cleaning Required"},
    kValueNameEnd,
};

const ValueName kRequestedRecoveryCodes[] = {
    {0x0000, "Recovery procedures"},
    kValueNameEnd,
};

const ValueName kDeviceStatisticsCodes[] = {
    {0x0000, "Lifetime media loads"},
    {0x0001, "Lifetime cleaning operations"},
    {0x0002, "Lifetime power on hours"},
    {0x0003, "Lifetime media motion hours"},
    {0x0004, "Lifetime meters of tape processed"},
    {0x0005, "Lifetime media motion hours when incompatible media last loaded"},
    {0x0006, "Lifetime power on hours when last temperature condition occurred"},
    {0x0007, "Lifetime power on hours when last power consumption condition occurred"},
    {0x0008, "Media motion hours since last successful cleaning operation"},
    {0x0009, "Media motion hours since second to last successful cleaning operation"},
    {0x000A, "Media motion hours since third to last successful cleaning operation"},
    {0x000B, "Lifetime power on hours when the last operator initiated forced reset"},
    {0x000C, "Lifetime power cycles"},
    {0x000D, "Volume loads sine last parameter reset"},
    {0x000E, "Hard write errors"},
    {0x000F, "Hard read errors"},
    {0x0010, "Duty cycle sample time"},
    {0x0011, "Read duty cycle"},
    {0x0012, "Write duty cycle"},
    {0x0013, "Activity duty cycle"},
    {0x0014, "Volume not present duty cycle"},
    {0x0015, "Ready duty cycle"},
    {0x0016, "Megabytes transferred from application client in duty cycle sample time"},
    {0x0017, "Megabytes transferred to application client in duty cycle sample time"},
    {0x0040, "Drive manufacturer's serial number"},
    {0x0041, "Drive serial number"},
    {0x0080, "Medium removal prevented"},
    {0x0081, "Maximum recommended mechanism temperature exceeded"},
    {0x1000, "Media motion hours for each medium type"},
    kValueNameEnd,
};

// SSC-3 TapeAlert flags, one parameter code per flag.
const ValueName kTapeAlertFlagNames[] = {
    {0x01, "Read warning"},
    {0x02, "Write warning"},
    {0x03, "Hard error"},
    {0x04, "Media"},
    {0x05, "Read failure"},
    {0x06, "Write failure"},
    {0x07, "Media life"},
    {0x08, "Not data grade"},
    {0x09, "Write protect"},
    {0x0A, "No removal"},
    {0x0B, "Cleaning media"},
    {0x0C, "Unsupported format"},
    {0x0D, "Recoverable mechanical cartridge failure"},
    {0x0E, "Unrecoverable mechanical cartridge failure"},
    {0x0F, "Memory chip in cartridge failure"},
    {0x10, "Forced eject"},
    {0x11, "Read only format"},
    {0x12, "Tape directory corrupted on load"},
    {0x13, "Nearing media life"},
    {0x14, "Cleaning required"},
    {0x15, "Cleaning requested"},
    {0x16, "Expired cleaning media"},
    {0x17, "Invalid cleaning tape"},
    {0x18, "Retension requested"},
    {0x19, "Dual-port interface error"},
    {0x1A, "Cooling fan failure"},
    {0x1B, "Power supply failure"},
    {0x1C, "Power consumption"},
    {0x1D, "Drive maintenance"},
    {0x1E, "Hardware A"},
    {0x1F, "Hardware B"},
    {0x20, "Interface"},
    {0x21, "Eject media"},
    {0x22, "Microcode update fail"},
    {0x23, "Drive humidity"},
    {0x24, "Drive temperature"},
    {0x25, "Drive voltage"},
    {0x26, "Predictive failure"},
    {0x27, "Diagnostics required"},
    {0x28, "Loader hardware A"},
    {0x29, "Loader stray tape"},
    {0x2A, "Loader hardware B"},
    {0x2B, "Loader door"},
    {0x2C, "Loader hardware C"},
    {0x2D, "Loader magazine"},
    {0x2E, "Loader predictive failure"},
    {0x2F, "External data encryption control - communication failure"},
    {0x30, "External data encryption control - key manager returned an error"},
    {0x31, "Diminished native capacity"},
    {0x32, "Lost statistics"},
    {0x33, "Tape directory invalid at unload"},
    {0x34, "Tape system area write failure"},
    {0x35, "Tape system area read failure"},
    {0x36, "No start of data"},
    {0x37, "Loading failure"},
    {0x38, "Unrecoverable unload failure"},
    {0x39, "Automation interface failure"},
    {0x3A, "Microcode failure"},
    {0x3B, "WORM medium integrity check failed"},
    {0x3C, "WORM medium overwrite attempted"},
    {0x3D, "Reserved"},
    {0x3E, "Reserved"},
    {0x3F, "Reserved"},
    {0x40, "Reserved"},
    kValueNameEnd,
};
static_assert(sizeof(kTapeAlertFlagNames) / sizeof(kTapeAlertFlagNames[0]) == 64 + 1,
              "one name for each of the 64 TapeAlert flags");

const ValueName kTandbergSequentialAccessCodes[] = {
    {0x8000, "Time Since Last Head Cleaning"},
    {0x8001, "Cumulative Head Cleaning Count"},
    {0x8002, "Cumulative Cartridge Load Counter"},
    {0x8003, "Total Power on Time"},
    {0x8004, "Total Number of Power Cycles"},
    {0x8005, "Total Drive Motion Time"},
    {0x8006, "Drive Motion Time Counter, Cleaning Cartridge"},
    {0x8007, "Drive Motion Time, LTO1 Cartridge"},
    {0x8008, "Drive Motion Time, LTO2 Cartridge"},
    {0x8009, "Drive Motion Time, Unknown Cartridge"},
    {0x8100, "Number of Head Brush Operations Initiated"},
    kValueNameEnd,
};

const ValueName kTandbergTapeUsageCodes[] = {
    {0x0001, "Thread Counter"},
    {0x0002, "Total Data Sets Written"},
    {0x0003, "Total Write Retries"},
    {0x0004, "Total Unrecovered Write Errors"},
    {0x0005, "Total Suspended Writes"},
    {0x0006, "Total Fatal Suspended Writes"},
    {0x0007, "Total Data Sets Read"},
    {0x0008, "Total Read Retries"},
    {0x0009, "Total Unrecovered Read Errors"},
    kValueNameEnd,
};

const ValueName kTandbergTapeCapacityCodes[] = {
    {0x0001, "Remaining Capacity - Main Partition"},
    {0x0002, "Remaining Capacity - Current partition"},
    {0x0003, "Maximum Capacity - Main Partition"},
    {0x0004, "Maximum Capacity - Current Partition"},
    kValueNameEnd,
};

const ValueName kDlt7000CompressionCodes[] = {
    {0x0000, "Read Compression Ratio x 100"},
    {0x0001, "Write Compression Ratio x 100"},
    {0x0002, "Mbytes Transferred to Host"},
    {0x0003, "Bytes Transferred to Host"},
    {0x0004, "Mbytes Read from Tape"},
    {0x0005, "Bytes Read from Tape"},
    {0x0006, "Mbytes Transferred from Host"},
    {0x0007, "Bytes Transferred from Host"},
    {0x0008, "Mbytes Written to Tape"},
    {0x0009, "Bytes Written to Tape"},
    kValueNameEnd,
};

const ValueName kDlt7000DeviceStatusCodes[] = {
    {0x0000, "Device Type"},
    {0x0001, "Device cleaning-related status"},
    {0x0002, "Number of loads over lifetime of tape drive"},
    {0x0003, "Number of cleaning sessions per cartridge"},
    {0x0004, "Vendor Unique"},
    kValueNameEnd,
};

const ValueName kHpUltriumCompressionCodes[] = {
    {0x0000, "Read compression ratio X 100"},
    {0x0001, "Write compression ratio X 100"},
    {0x0002, "Megabytes transferred to host"},
    {0x0003, "Bytes transferred to host"},
    {0x0004, "Megabytes read from tape"},
    {0x0005, "Bytes read from tape"},
    {0x0006, "Megabytes transferred from host"},
    {0x0007, "Bytes transferred from host"},
    {0x0008, "Megabytes written to tape"},
    {0x0009, "Bytes written to tape"},
    kValueNameEnd,
};

const ValueName kHpUltriumPerformanceCodes[] = {
    {0x0000, "Repositions per 100 MB"}, {0x0001, "Data rate into buffer"}, {0x0002, "Maximum data rate"},
    {0x0003, "Current data rate"},      {0x0004, "Native data rate"},      kValueNameEnd,
};

const ValueName kHpUltriumDeviceStatusCodes[] = {
    {0x0000, "Device Type"},           {0x0001, "Device Status Bits"},
    {0x0002, "Total Number of Loads"}, {0x0003, "Cleaning Cartridge Status"},
    {0x0004, "Product Number"},        kValueNameEnd,
};

} // namespace DatabaseEngine
