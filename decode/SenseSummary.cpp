#include "disklens/SenseSummary.h"

namespace DatabaseEngine {

namespace {
constexpr size_t kFixedKeyByte = 2;
constexpr size_t kFixedAdditionalLengthByte = 7;
constexpr size_t kFixedAscqByte = 13;
constexpr size_t kDescriptorKeyByte = 1;
constexpr size_t kDescriptorAscqByte = 3;
} // namespace

SenseSummary SummarizeSense(const uint8_t* sense, size_t length) {
    SenseSummary summary;
    if (sense == nullptr || length == 0)
        return summary;
    summary.m_nResponseCode = sense[0] & 0x7F;
    switch (summary.m_nResponseCode) {
    case 0x70:
    case 0x71:
        summary.m_bDeferred = summary.m_nResponseCode == 0x71;
        if (length > kFixedKeyByte) {
            summary.m_bKeyValid = true;
            summary.m_nSenseKey = sense[kFixedKeyByte] & 0x0F;
        }
        // Bytes past the additional sense length are no part of the sense data, whatever the
        // transport delivered.
        if (length > kFixedAscqByte &&
            kFixedAdditionalLengthByte + sense[kFixedAdditionalLengthByte] >= kFixedAscqByte) {
            summary.m_bCodeValid = true;
            summary.m_nAsc = sense[12];
            summary.m_nAscq = sense[13];
        }
        break;
    case 0x72:
    case 0x73:
        summary.m_bDescriptor = true;
        summary.m_bDeferred = summary.m_nResponseCode == 0x73;
        if (length > kDescriptorKeyByte) {
            summary.m_bKeyValid = true;
            summary.m_nSenseKey = sense[kDescriptorKeyByte] & 0x0F;
        }
        if (length > kDescriptorAscqByte) {
            summary.m_bCodeValid = true;
            summary.m_nAsc = sense[2];
            summary.m_nAscq = sense[3];
        }
        break;
    default:
        break;
    }
    return summary;
}

} // namespace DatabaseEngine
