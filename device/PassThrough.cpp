// Turning a command-table entry into a pass-through request, and the record of one exchange.
#include "disklens/device/PassThrough.h"

#include "disklens/device/SCSIDevice.h"
#include "disklens/device/SystemErrors.h"

#include <algorithm>
#include <cstring>

namespace DeviceAccess {

namespace {
constexpr uintptr_t BufferAlignment = 4096;
constexpr uint8_t StatusCheckCondition = 0x02;
constexpr int SenseKeyIllegalRequest = 0x05;
} // namespace

CPassThroughSession::CPassThroughSession() : m_pAllocation(new uint8_t[MaxTransferLength + BufferAlignment]) {
    const auto start = reinterpret_cast<uintptr_t>(m_pAllocation.get());
    const uintptr_t aligned = (start + BufferAlignment - 1) & ~(BufferAlignment - 1);
    m_pData = m_pAllocation.get() + (aligned - start);
}

int SendCommand(CSCSIDevice& device, const ScsiCommand& command, CPassThroughSession& session,
                uint32_t& systemError) {
    PassThroughRequest& request = session.m_request;
    request = PassThroughRequest{};
    std::memset(session.Data(), 0xCC, CPassThroughSession::DataSize());

    request.Length = RequestBlockLength;
    request.CdbLength = command.m_nCdbLength;
    request.SenseInfoLength = RequestSenseLength;
    request.DataIn = command.m_nDataLength != 0 ? ScsiIoctlDataIn : ScsiIoctlDataUnspecified;
    // The CDB goes out unchanged even when its allocation length asks for more than this.
    request.DataTransferLength = std::min(command.m_nDataLength, MaxTransferLength);
    request.DataBuffer = session.Data();
    request.TimeOutValue = RequestTimeOutSeconds;
    request.SenseInfoOffset = RequestBlockLength;
    std::memcpy(request.Cdb, command.m_abCdb, sizeof request.Cdb);

    return device.ExecutePassThrough(request, systemError);
}

CSCSIExchange SendCommand(CSCSIDevice& device, const ScsiCommand& command, CPassThroughSession& session) {
    CSCSIExchange exchange;
    exchange.m_abCdb.assign(command.m_abCdb, command.m_abCdb + std::min<size_t>(command.m_nCdbLength, 16));
    exchange.m_nDirection = command.m_nDataLength != 0 ? ScsiIoctlDataIn : ScsiIoctlDataUnspecified;
    exchange.m_nRequestedLength = std::min(command.m_nDataLength, MaxTransferLength);

    uint32_t systemError = 0;
    exchange.m_bCallSucceeded = SendCommand(device, command, session, systemError) == 1;
    exchange.m_nSystemError = systemError;
    if (!exchange.m_bCallSucceeded)
        return exchange;

    const PassThroughRequest& request = session.m_request;
    exchange.m_nScsiStatus = request.ScsiStatus;
    if (request.ScsiStatus != 0) {
        // Whatever a driver reports as transferred with a status other than GOOD is no answer
        // (often stale bytes of its own buffer); the sense data says what happened.
        const size_t senseLength = std::min<size_t>(request.SenseInfoLength, RequestSenseLength);
        exchange.m_abSense.assign(request.SenseData, request.SenseData + senseLength);
        return exchange;
    }
    exchange.m_nTransferredLength = std::min(request.DataTransferLength, exchange.m_nRequestedLength);
    exchange.m_abData.assign(session.Data(), session.Data() + exchange.m_nTransferredLength);
    return exchange;
}

int CSCSIExchange::SenseKey() const {
    if (m_abSense.empty())
        return -1;
    const uint8_t responseCode = m_abSense[0] & 0x7F;
    // Fixed format keeps the sense key in byte 2, descriptor format in byte 1.
    if ((responseCode == 0x70 || responseCode == 0x71) && m_abSense.size() > 2)
        return m_abSense[2] & 0x0F;
    if ((responseCode == 0x72 || responseCode == 0x73) && m_abSense.size() > 1)
        return m_abSense[1] & 0x0F;
    return -1;
}

bool CSCSIExchange::IsNotSupported() const {
    if (!m_bCallSucceeded)
        return m_nSystemError == ErrorInvalidFunction;
    return m_nScsiStatus == StatusCheckCondition && SenseKey() == SenseKeyIllegalRequest;
}

} // namespace DeviceAccess
