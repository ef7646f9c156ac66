#include "disklens/Plugins.h"
#include "disklens/SenseSummary.h"
#include "tables/OperationCodes.h"

#include <algorithm>

namespace DatabaseEngine {

namespace {

// Windows error codes (and their Linux stand-ins) that mean the command never delivered data:
// invalid function, not supported, network busy, invalid parameter, semaphore time-out, I/O
// device error, device not connected, request aborted.
constexpr uint32_t kNoDataSystemErrors[] = {1, 50, 55, 87, 121, 1117, 1167, 1235};

bool IsNtStatusError(uint32_t status) {
    return (status & 0xC0000000u) == 0xC0000000u;
}

} // namespace

int32_t CLSPluginBase::Prepare(const uint8_t* cdb, int32_t cdbLength, const uint8_t* data, int32_t dataLength,
                               const uint8_t* sense, int32_t senseLength, uint32_t systemError) {
    m_pCdb = cdb;
    m_nCdbLength = cdb != nullptr ? std::max(cdbLength, 0) : 0;
    m_pData = data;
    m_nDataLength = data != nullptr ? std::max(dataLength, 0) : 0;
    m_pSense = sense;
    m_nSenseLength = sense != nullptr ? std::max(senseLength, 0) : 0;
    m_nSystemError = systemError;
    m_strCommandName.clear();
    m_nDataDirection = DirectionNotGiven;
    m_nExpectedLength = -1;

    // The name needs a whole 6-byte CDB; a length rule only the fields it reads.
    const OperationCodeEntry* entry = nullptr;
    const OperationCodeEntry* row = nullptr;
    if (m_nCdbLength >= 1) {
        const uint8_t operationCode = m_pCdb[0];
        const uint16_t serviceAction = ServiceActionOf(*this);
        row = FindCommandRow(OperationCodes(), operationCode, serviceAction, m_nDeviceType);
        if (m_nCdbLength >= 6)
            entry = FindOperationCode(OperationCodes(), operationCode, serviceAction, m_nDeviceType);
    }
    if (entry != nullptr) {
        m_strCommandName = entry->name;
        m_nDataDirection = entry->direction;
        if (entry->nameSuffix != nullptr) {
            const std::string suffix = entry->nameSuffix(*this);
            if (!suffix.empty())
                m_strCommandName += " - " + suffix;
        }
    }
    CompleteCommandName();

    CLSDecodeOptions& options = CLSDecodeOptions::Get();
    Lengths lengths = row != nullptr && row->lengths != nullptr ? row->lengths(*this) : Lengths{};
    if (lengths.hasAllocation && lengths.hasAnnounced) {
        if (!lengths.hasNewLength) {
            lengths.hasNewLength = true;
            lengths.newLength = std::min(lengths.allocation, lengths.announced);
        }
        m_nExpectedLength = static_cast<int32_t>(
            std::min<uint32_t>(std::min(lengths.allocation, lengths.announced), INT32_MAX));
    }
    if (lengths.hasNewLength && options.m_bCheckLengths)
        m_nDataLength =
            static_cast<int32_t>(std::min(static_cast<uint32_t>(m_nDataLength), lengths.newLength));

    // A command named only as a fallback has no direction the rule could go by.
    if (options.m_bCheckLengths)
        ApplyFailedCommandRule(entry != nullptr && entry->direction != DirectionNotGiven);
    return m_nDataLength;
}

int32_t CLSPluginBase::DecodeByTable(CLSFieldWndArray& fields, int isData) {
    if (m_pCdb == nullptr || m_nCdbLength < 6)
        return 0;
    const OperationCodeEntry* row =
        FindCommandRow(OperationCodes(), m_pCdb[0], ServiceActionOf(*this), m_nDeviceType);
    if (row == nullptr)
        DecodeUnroutedCommand(fields, isData);
    else if (row->decode != nullptr)
        row->decode(*this, fields, isData);
    return CoveredLength(fields);
}

void CLSPluginBase::ApplyFailedCommandRule(bool found) {
    // The rule needs the whole code: ILLEGAL REQUEST alone cannot tell LOGICAL UNIT NOT
    // SUPPORTED (whose data still describes the LUN) from a refused command.
    const SenseSummary sense =
        SummarizeSense(m_pSense, m_pSense != nullptr ? static_cast<size_t>(std::max(m_nSenseLength, 0)) : 0);
    const bool senseKnown = sense.m_bKeyValid && sense.m_bCodeValid;
    const uint32_t code = sense.Code();
    if (senseKnown && code == 0x052500)
        return;
    if (senseKnown && (sense.m_nSenseKey == 0x05 || code == 0x023A00)) {
        if (found && m_nDataDirection != DataOut)
            m_nDataLength = 0;
        return;
    }
    if (!found || m_nDataDirection != DataIn || m_nSystemError == 0 || m_nSystemError == 0xFFFFFFFFu)
        return;
    if (IsNtStatusError(m_nSystemError) ||
        std::find(std::begin(kNoDataSystemErrors), std::end(kNoDataSystemErrors), m_nSystemError) !=
            std::end(kNoDataSystemErrors))
        m_nDataLength = 0;
}

bool CLSPluginBase::CdbValue(int32_t index, int count, uint32_t& value) const {
    if (!Holds(0, index) || !Holds(0, index + count - 1))
        return false;
    value = static_cast<uint32_t>(ReadAt(0, index, count));
    return true;
}

uint32_t CLSPluginBase::DataValue(int32_t index, int count, uint32_t add) const {
    const uint64_t v = ReadAt(1, index, count) + add;
    return static_cast<uint32_t>(std::min<uint64_t>(v, UINT32_MAX));
}

} // namespace DatabaseEngine
