#include "CommandTable.h"

#include "disklens/SenseSummary.h"

namespace DiskLensApp {

const CommandTableEntry kCommandTable[] = {
    {"Device Inquiry", 0xFFFFFFFFu, 6, {0x12, 0x00, 0x00, 0x00, 0xF0, 0x00}, 240, "inquiry"},
    {"Inquiry - Supported VPD Pages", 0xFFFFFFFFu, 6, {0x12, 0x01, 0x00, 0x00, 0xF0, 0x00}, 240, "vpd-pages"},
    // LOG SENSE with page control 01b (cumulative values), allocation length 4096.
    {"Log Sense - Supported Log Pages",
     0xFFFFFFFFu,
     10,
     {0x4D, 0x00, 0x40, 0x00, 0x00, 0x00, 0x00, 0x10, 0x00, 0x00},
     4096,
     "log-pages"},
    {"Log Sense - Device Temperature",
     0xFFFFFFFFu,
     10,
     {0x4D, 0x00, 0x4D, 0x00, 0x00, 0x00, 0x00, 0x10, 0x00, 0x00},
     4096,
     "temperature"},
    {nullptr, 0, 0, {}, 0, nullptr},
};

// Allocation lengths: 4096 for lists of unknown length; the fixed size of answers that have one.
// clang-format off
const CommandTableEntry kExtendedCommandTable[] = {
    {"Mode Sense - All Pages", 0xFFFFFFFFu, 10, {0x5A, 0x00, 0x3F, 0x00, 0, 0, 0, 0x10, 0x00, 0}, 4096, "mode-pages"},
    {"Report LUNs", 0xFFFFFFFFu, 12, {0xA0, 0, 0x00, 0, 0, 0, 0x00, 0x00, 0x10, 0x00, 0, 0}, 4096, "report-luns"},
    {"Report Supported Operation Codes", 0xFFFFFFFFu, 12,
     {0xA3, 0x0C, 0x00, 0, 0, 0, 0x00, 0x00, 0x40, 0x00, 0, 0}, 16384, "opcodes"},
    // Block devices.
    {"Read Capacity (10)", 0xFFFFFFFFu, 10, {0x25, 0, 0, 0, 0, 0, 0, 0, 0, 0}, 8, "capacity"},
    {"Read Capacity (16)", 0xFFFFFFFFu, 16, {0x9E, 0x10, 0, 0, 0, 0, 0, 0, 0, 0, 0x00, 0x00, 0x00, 0x20, 0, 0},
     32, "capacity-16"},
    // Tape drives.
    {"Read Block Limits", 0xFFFFFFFFu, 6, {0x05, 0, 0, 0, 0, 0}, 6, "block-limits"},
    {"Read Position - Long Form", 0xFFFFFFFFu, 10, {0x34, 0x06, 0, 0, 0, 0, 0, 0, 0, 0}, 32, "position"},
    {"Report Density Support", 0xFFFFFFFFu, 10, {0x44, 0x00, 0, 0, 0, 0, 0, 0x10, 0x00, 0}, 4096, "densities"},
    // Multimedia drives.
    {"Get Configuration - All Features", 0xFFFFFFFFu, 10, {0x46, 0x00, 0, 0, 0, 0, 0, 0x10, 0x00, 0}, 4096,
     "configuration"},
    {"Read Disc Information", 0xFFFFFFFFu, 10, {0x51, 0x00, 0, 0, 0, 0, 0, 0x01, 0x00, 0}, 256, "disc-info"},
    {"Read TOC", 0xFFFFFFFFu, 10, {0x43, 0x00, 0x00, 0, 0, 0, 0x00, 0x10, 0x00, 0}, 4096, "toc"},
    // Medium changers: every element, with volume tags.
    {"Read Element Status", 0xFFFFFFFFu, 12, {0xB8, 0x10, 0, 0, 0xFF, 0xFF, 0x02, 0x00, 0x10, 0x00, 0, 0}, 4096,
     "elements"},
    {nullptr, 0, 0, {}, 0, nullptr},
};
// clang-format on

bool IsOfferedFor(const CommandTableEntry& entry, int32_t deviceType) {
    return (entry.deviceTypeMask >> (static_cast<uint32_t>(deviceType) & 31u)) & 1u;
}

std::string FailureText(uint32_t errorCode, uint8_t scsiStatus, const uint8_t* sense, int32_t senseLength) {
    constexpr uint32_t kInvalidFunction = 1;
    constexpr uint8_t kCheckCondition = 0x02;
    constexpr uint8_t kIllegalRequest = 0x05;
    if (errorCode == kInvalidFunction)
        return kNotSupportedText;
    const DatabaseEngine::SenseSummary summary = DatabaseEngine::SummarizeSense(
        sense, sense != nullptr && senseLength > 0 ? static_cast<size_t>(senseLength) : 0);
    // A deferred error reports an earlier command: it says nothing of whether this one is supported.
    if (scsiStatus == kCheckCondition && summary.m_bKeyValid && !summary.m_bDeferred &&
        summary.m_nSenseKey == kIllegalRequest)
        return kNotSupportedText;
    return kNotSuccessfulText;
}

} // namespace DiskLensApp
