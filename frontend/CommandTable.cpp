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
