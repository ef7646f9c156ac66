// SCSI commands answered by an NVMe controller: the read-only set's INQUIRY pages, LOG SENSE pages,
// READ CAPACITY and REPORT LUNS built from Identify and Get Log Page data, the way NVM Express'
// SCSI translation reference lays them out. Nothing here touches a device: the caller passes the
// function that issues the admin commands, so a test can answer them from fixtures.
#pragma once

#include "disklens/device/PassThrough.h"

#include <cstdint>
#include <functional>
#include <span>
#include <vector>

namespace DeviceAccess {

// The admin opcodes the translation issues; they read and change nothing.
enum : uint8_t {
    NvmeAdminGetLogPage = 0x02,
    NvmeAdminIdentify = 0x06,
};
// Identify CNS values and log page identifiers.
enum : uint8_t {
    NvmeIdentifyNamespace = 0x00,
    NvmeIdentifyController = 0x01,
    NvmeLogErrorInformation = 0x01,
    NvmeLogSmartHealth = 0x02,
};
inline constexpr uint32_t NvmeIdentifyLength = 4096;
inline constexpr uint32_t NvmeSmartHealthLength = 512;
inline constexpr uint32_t NvmeErrorEntryLength = 64;
inline constexpr uint32_t NvmeAllNamespaces = 0xFFFFFFFF;

// One admin command: the fields of the submission entry a read-only command may carry.
struct NvmeAdminCommand {
    uint8_t m_nOpcode = 0;
    uint32_t m_nNamespaceId = 0;
    uint32_t m_nCdw10 = 0;
    uint32_t m_nCdw11 = 0;
    uint32_t m_nDataLength = 0; // data-in bytes
};

// Whether a command is one of the read-only admin commands: Identify controller or namespace,
// Get Log Page SMART / Health Information or Error Information with Retain Asynchronous Event
// set, no log specific field and no offset, at most 4096 bytes.
bool IsVettedNvmeAdminCommand(const NvmeAdminCommand& command);

// The read-only admin commands, built the one way the translation sends them.
NvmeAdminCommand NvmeIdentify(uint8_t cns, uint32_t namespaceId);
NvmeAdminCommand NvmeGetLogPage(uint8_t logId, uint32_t length);

// What issuing one admin command gave: the system call failed (m_nSystemError), or the controller
// completed it with m_nStatus (the completion's status field without its phase tag: SC in bits
// 7-0, SCT in bits 10-8; 0 is success).
struct NvmeAdminResult {
    uint32_t m_nSystemError = 0;
    uint16_t m_nStatus = 0;
};
using NvmeAdminIssuer = std::function<NvmeAdminResult(const NvmeAdminCommand&, std::span<uint8_t> data)>;

// The namespace a SCSI unit stands for, and the controller's namespaces (its logical units).
struct NvmeTarget {
    uint32_t m_nNamespaceId = 1;
    std::vector<uint32_t> m_arrNamespaceIds; // ascending; REPORT LUNS lists them
};

// Answers `request` as the namespace would if it spoke SCSI, through `issue`. Returns 1 when the
// command completed (ScsiStatus GOOD with the data, or CHECK CONDITION with fixed-format sense in
// SenseData), 0 with `systemError` set when an admin command could not be issued. CDBs outside
// what the translation answers complete with ILLEGAL REQUEST, INVALID COMMAND OPERATION CODE.
int TranslateNvmeCommand(const NvmeTarget& target, PassThroughRequest& request, const NvmeAdminIssuer& issue,
                         uint32_t& systemError);

// The operation codes (and service actions) the translation answers, for listings and tests.
struct NvmeTranslatedCommand {
    uint8_t m_nOperationCode;
    int16_t m_nServiceAction; // -1 when the operation code has none
};
std::vector<NvmeTranslatedCommand> NvmeTranslatedCommands();

} // namespace DeviceAccess
