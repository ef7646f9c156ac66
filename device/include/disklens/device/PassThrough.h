// One SCSI command through pass-through: the request block that travels to the platform, the
// command-table input, the aligned data buffer, and the record of one exchange.
#pragma once

#include "disklens/SenseSummary.h"

#include <cstdint>
#include <memory>
#include <vector>

namespace DeviceAccess {

class CSCSIDevice;

// Values of PassThroughRequest::DataIn (SCSI_IOCTL_DATA_*).
enum : uint8_t {
    ScsiIoctlDataOut = 0, // never sent: device access refuses every data-out request
    ScsiIoctlDataIn = 1,
    ScsiIoctlDataUnspecified = 2, // used for commands without data
};

inline constexpr uint32_t MaxTransferLength = 65536;  // allocation lengths above this are cut
inline constexpr uint8_t RequestSenseLength = 18;     // sense bytes asked for with every command
inline constexpr uint32_t RequestTimeOutSeconds = 60; // time-out of every command
inline constexpr uint16_t RequestBlockLength = 44;    // Length and SenseInfoOffset: the 32-bit
                                                      // SCSI_PASS_THROUGH_DIRECT size

// The SCSI_PASS_THROUGH_DIRECT fields in their order, followed by the sense area. DataBuffer is a
// native pointer, so this is the neutral form of the request; a back-end copies it into its own
// system structure (sg_io_hdr_t, or the real SCSI_PASS_THROUGH_DIRECT of the build's width).
// On return the back-end sets ScsiStatus, DataTransferLength (bytes actually transferred),
// SenseInfoLength (sense bytes written) and SenseData.
struct PassThroughRequest {
    uint16_t Length = 0;
    uint8_t ScsiStatus = 0;
    uint8_t PathId = 0;
    uint8_t TargetId = 0;
    uint8_t Lun = 0;
    uint8_t CdbLength = 0;
    uint8_t SenseInfoLength = 0;
    uint8_t DataIn = 0;
    uint32_t DataTransferLength = 0;
    uint32_t TimeOutValue = 0; // seconds
    uint8_t* DataBuffer = nullptr;
    uint32_t SenseInfoOffset = 0;
    uint8_t Cdb[16] = {};
    uint8_t SenseData[252] = {}; // the rest of the 296-byte block
};

// What to send: a command-table entry's CDB and data length.
struct ScsiCommand {
    uint8_t m_nCdbLength = 0;
    uint8_t m_abCdb[16] = {};
    uint32_t m_nDataLength = 0; // allocation length; 0 for a command without data
};

// The request block and the 64 KiB data buffer of one caller (one command in flight). The data
// buffer starts on a 4096-byte boundary, as pass-through-direct wants it.
class CPassThroughSession {
public:
    CPassThroughSession();
    CPassThroughSession(const CPassThroughSession&) = delete;
    CPassThroughSession& operator=(const CPassThroughSession&) = delete;

    PassThroughRequest m_request;
    uint8_t* Data() const { return m_pData; }
    static constexpr uint32_t DataSize() { return MaxTransferLength; }

private:
    std::unique_ptr<uint8_t[]> m_pAllocation;
    uint8_t* m_pData = nullptr;
};

// One exchange with a device: what was sent and what came back. This is also the record a
// replay file stores for each response.
struct CSCSIExchange {
    std::vector<uint8_t> m_abCdb;
    uint8_t m_nDirection = ScsiIoctlDataUnspecified; // the DataIn value sent
    uint32_t m_nRequestedLength = 0;
    uint32_t m_nTransferredLength = 0;
    bool m_bCallSucceeded = false; // the platform accepted and completed the request
    uint8_t m_nScsiStatus = 0;
    std::vector<uint8_t> m_abSense; // sense bytes written by the device (at most 18)
    uint32_t m_nSystemError = 0;    // SystemError value; 0 when the call succeeded
    std::vector<uint8_t> m_abData;  // the m_nTransferredLength bytes that came back

    // GOOD status from a completed call: the only outcome whose data may be decoded as an answer.
    bool Succeeded() const { return m_bCallSucceeded && m_nScsiStatus == 0; }
    // Invalid function from the platform, or CHECK CONDITION with sense key ILLEGAL REQUEST.
    bool IsNotSupported() const;
    // Sense key and additional sense code of m_abSense, where the sense data holds them.
    DatabaseEngine::SenseSummary Sense() const;
};

// Builds the request for `command` in `session` (block zeroed, data buffer filled with CCh so that
// bytes the device does not write stay recognisable), runs it on `device` and returns the
// platform's success flag (1 or 0). `systemError` receives 0 on success, else the SystemError code.
// The caller reads ScsiStatus, DataTransferLength and the sense bytes from session.m_request and the
// data from session.Data().
int SendCommand(CSCSIDevice& device, const ScsiCommand& command, CPassThroughSession& session,
                uint32_t& systemError);

// The same, returning the whole exchange as one record.
CSCSIExchange SendCommand(CSCSIDevice& device, const ScsiCommand& command, CPassThroughSession& session);

} // namespace DeviceAccess
