// The read-only command set. A command belongs here only if no value of its settable fields can
// write, format, move a medium, reserve, change a mode or log page, or return user data; the
// fields that could (LOG SENSE SP, READ BUFFER modes other than descriptor, SECURITY PROTOCOL IN
// protocols other than 00h, REPORT KEY formats that allocate or use an AGID) are left out, so
// those bits must stay zero or hold their one safe value.
#include "disklens/device/VettedCommands.h"

#include "disklens/Format.h"
#include "disklens/device/SystemErrors.h"

#include <bit>

namespace DeviceAccess {

namespace {

using DatabaseEngine::HexText;

constexpr VettedField Bits(const char* name, uint8_t byte, uint8_t mask, uint32_t minimum, uint32_t maximum) {
    return {name, byte, 1, mask, minimum, maximum};
}
constexpr VettedField Flag(const char* name, uint8_t byte, uint8_t mask) {
    return Bits(name, byte, mask, 0, 1);
}
constexpr VettedField Bytes(const char* name, uint8_t byte, uint8_t length) {
    const uint32_t maximum = length >= 4 ? 0xFFFFFFFFu : (1u << (8 * length)) - 1;
    return {name, byte, length, 0xFF, 0, maximum};
}
constexpr const char* kAllocationLength = "Allocation Length";
constexpr VettedField Allocation(uint8_t byte, uint8_t length) {
    return Bytes(kAllocationLength, byte, length);
}
constexpr VettedField PageControl(uint8_t byte) {
    return Bits("Page Control", byte, 0xC0, 0, 3);
}
constexpr VettedField PageCode(uint8_t byte) {
    return Bits("Page Code", byte, 0x3F, 0, 0x3F);
}

constexpr uint8_t In = ScsiIoctlDataIn;
constexpr uint8_t None = ScsiIoctlDataUnspecified;

// clang-format off
constexpr VettedCommand kVettedCommands[] = {
    // Primary commands (SPC-5).
    {"TEST UNIT READY", 0x00, -1, 6, None, FamilyAll, 0, {}},
    {"REQUEST SENSE", 0x03, -1, 6, In, FamilyAll, 0, {Flag("DESC", 1, 0x01), Allocation(4, 1)}},
    {"INQUIRY", 0x12, -1, 6, In, FamilyAll, 0,
     {Flag("EVPD", 1, 0x01), Bytes("Page Code", 2, 1), Allocation(3, 2)}},
    {"MODE SENSE (6)", 0x1A, -1, 6, In, FamilyAll, 0,
     {Flag("DBD", 1, 0x08), PageControl(2), PageCode(2), Bytes("Subpage Code", 3, 1), Allocation(4, 1)}},
    {"MODE SENSE (10)", 0x5A, -1, 10, In, FamilyAll, 0,
     {Flag("LLBAA", 1, 0x10), Flag("DBD", 1, 0x08), PageControl(2), PageCode(2), Bytes("Subpage Code", 3, 1),
      Allocation(7, 2)}},
    // SP would save the parameters; PPC only chooses where the list starts.
    {"LOG SENSE", 0x4D, -1, 10, In, FamilyAll, 0,
     {Flag("PPC", 1, 0x02), PageControl(2), PageCode(2), Bytes("Subpage Code", 3, 1),
      Bytes("Parameter Pointer", 5, 2), Allocation(7, 2)}},
    {"REPORT LUNS", 0xA0, -1, 12, In, FamilyAll, 0, {Bytes("Select Report", 2, 1), Allocation(6, 4)}},
    {"REPORT SUPPORTED OPERATION CODES", 0xA3, 0x0C, 12, In, FamilyAll, 0,
     {Flag("RCTD", 2, 0x80), Bits("Reporting Options", 2, 0x07, 0, 7), Bytes("Requested Operation Code", 3, 1),
      Bytes("Requested Service Action", 4, 2), Allocation(6, 4)}},
    {"REPORT TARGET PORT GROUPS", 0xA3, 0x0A, 12, In, FamilyAll, 0,
     {Bits("Parameter Data Format", 1, 0xE0, 0, 1), Allocation(6, 4)}},
    {"PERSISTENT RESERVE IN - READ KEYS", 0x5E, 0x00, 10, In, FamilyAll, 0, {Allocation(7, 2)}},
    {"PERSISTENT RESERVE IN - READ RESERVATION", 0x5E, 0x01, 10, In, FamilyAll, 0, {Allocation(7, 2)}},
    {"PERSISTENT RESERVE IN - REPORT CAPABILITIES", 0x5E, 0x02, 10, In, FamilyAll, 0, {Allocation(7, 2)}},
    {"PERSISTENT RESERVE IN - READ FULL STATUS", 0x5E, 0x03, 10, In, FamilyAll, 0, {Allocation(7, 2)}},
    {"RECEIVE DIAGNOSTIC RESULTS", 0x1C, -1, 6, In, FamilyAll, 0,
     {Flag("PCV", 1, 0x01), Bytes("Page Code", 2, 1), Allocation(3, 2)}},
    // Descriptor mode only: the other modes return the buffer's contents.
    {"READ BUFFER", 0x3C, -1, 10, In, FamilyAll, 0,
     {Bits("Mode", 1, 0x1F, 0x03, 0x03), Bytes("Buffer ID", 2, 1), Allocation(6, 3)}},
    {"READ ATTRIBUTE", 0x8C, -1, 16, In, FamilyAll, 0,
     {Bits("Service Action", 1, 0x1F, 0x00, 0x05), Bytes("Logical Volume Number", 5, 1),
      Bytes("Partition Number", 7, 1), Bytes("First Attribute Identifier", 8, 2), Allocation(10, 4),
      Flag("CACHE", 14, 0x01)}},
    // Protocol 00h lists the protocols and certificates; every other protocol is a session.
    {"SECURITY PROTOCOL IN", 0xA2, -1, 12, In, FamilyAll, 0,
     {Bytes("Security Protocol Specific", 2, 2), Allocation(6, 4)}},
    {"READ MEDIA SERIAL NUMBER", 0xAB, 0x01, 12, In, FamilyAll, 0, {Allocation(6, 4)}},

    // Block commands (SBC-4, ZBC).
    {"READ CAPACITY (10)", 0x25, -1, 10, In, FamilyBlock, 8, {}},
    {"READ CAPACITY (16)", 0x9E, 0x10, 16, In, FamilyBlock, 0, {Allocation(10, 4)}},
    {"GET LBA STATUS", 0x9E, 0x12, 16, In, FamilyBlock, 0,
     {Bytes("Starting Logical Block Address", 2, 8), Allocation(10, 4)}},
    {"REPORT ZONES", 0x95, 0x00, 16, In, FamilyBlock, 0,
     {Bytes("Zone Start LBA", 2, 8), Allocation(10, 4), Flag("Partial", 14, 0x80),
      Bits("Reporting Options", 14, 0x3F, 0, 0x3F)}},

    // Temperature of an ATA disk behind a SCSI/ATA translation (SAT-4, ACS-4): PIO data-in of one
    // 512-byte block, and only two ATA commands. The protocol and EXTEND bits tell them apart as a
    // service action would: SMART READ DATA (B0h/D0h, 28-bit), and READ LOG EXT (2Fh, 48-bit) of
    // the device statistics log's temperature page (04h page 05h).
    {"ATA PASS-THROUGH (16) - SMART READ DATA", 0x85, 0x08, 16, In, FamilyBlock, 512,
     {Bits("T_DIR, BYT_BLOK, T_LENGTH", 2, 0xFF, 0x0E, 0x0E), Bits("Features", 4, 0xFF, 0xD0, 0xD0),
      Bits("Count", 6, 0xFF, 0x01, 0x01), Bits("LBA Mid", 10, 0xFF, 0x4F, 0x4F), Bits("LBA High", 12, 0xFF, 0xC2, 0xC2),
      Bits("Command", 14, 0xFF, 0xB0, 0xB0)}},
    {"ATA PASS-THROUGH (16) - READ LOG EXT", 0x85, 0x09, 16, In, FamilyBlock, 512,
     {Bits("T_DIR, BYT_BLOK, T_LENGTH", 2, 0xFF, 0x0E, 0x0E), Bits("Count", 6, 0xFF, 0x01, 0x01),
      Bits("Log Address", 8, 0xFF, 0x04, 0x04), Bits("Page Number", 10, 0xFF, 0x05, 0x05),
      Bits("Command", 14, 0xFF, 0x2F, 0x2F)}},

    // Stream commands (SSC-5). The short and long forms of READ POSITION have a fixed length
    // and want the allocation length zero.
    {"READ BLOCK LIMITS", 0x05, -1, 6, In, FamilyStream, 6, {Flag("MLOI", 1, 0x01)}},
    {"READ POSITION - SHORT FORM", 0x34, 0x00, 10, In, FamilyStream, 20, {}},
    {"READ POSITION - SHORT FORM VENDOR SPECIFIC", 0x34, 0x01, 10, In, FamilyStream, 20, {}},
    {"READ POSITION - LONG FORM", 0x34, 0x06, 10, In, FamilyStream, 32, {}},
    {"READ POSITION - EXTENDED FORM", 0x34, 0x08, 10, In, FamilyStream, 0, {Allocation(7, 2)}},
    {"REPORT DENSITY SUPPORT", 0x44, -1, 10, In, FamilyStream, 0,
     {Flag("Medium Type", 1, 0x02), Flag("Media", 1, 0x01), Allocation(7, 2)}},

    // Multimedia commands (MMC-6).
    {"GET CONFIGURATION", 0x46, -1, 10, In, FamilyMultimedia, 0,
     {Bits("RT", 1, 0x03, 0, 2), Bytes("Starting Feature Number", 2, 2), Allocation(7, 2)}},
    // Polled only: an asynchronous request would leave an event pending on the unit.
    {"GET EVENT STATUS NOTIFICATION", 0x4A, -1, 10, In, FamilyMultimedia, 0,
     {Bits("Polled", 1, 0x01, 1, 1), Bytes("Notification Class Request", 4, 1), Allocation(7, 2)}},
    {"READ TOC/PMA/ATIP", 0x43, -1, 10, In, FamilyMultimedia, 0,
     {Flag("MSF", 1, 0x02), Bits("Format", 2, 0x0F, 0, 5), Bytes("Track/Session Number", 6, 1),
      Allocation(7, 2)}},
    {"READ DISC INFORMATION", 0x51, -1, 10, In, FamilyMultimedia, 0,
     {Bits("Data Type", 1, 0x07, 0, 2), Allocation(7, 2)}},
    {"READ TRACK INFORMATION", 0x52, -1, 10, In, FamilyMultimedia, 0,
     {Flag("Open", 1, 0x04), Bits("Address/Number Type", 1, 0x03, 0, 2),
      Bytes("Logical Block Address/Track/Session Number", 2, 4), Allocation(7, 2)}},
    {"READ DISC STRUCTURE", 0xAD, -1, 12, In, FamilyMultimedia, 0,
     {Bits("Media Type", 1, 0x0F, 0, 1), Bytes("Address", 2, 4), Bytes("Layer Number", 6, 1),
      Bytes("Format Code", 7, 1), Allocation(8, 2)}},
    {"READ FORMAT CAPACITIES", 0x23, -1, 10, In, FamilyMultimedia, 0, {Allocation(7, 2)}},
    {"MECHANISM STATUS", 0xBD, -1, 12, In, FamilyMultimedia, 0, {Allocation(8, 2)}},
    {"GET PERFORMANCE", 0xAC, -1, 12, In, FamilyMultimedia, 0xFFFF,
     {Bits("Data Type", 1, 0x1F, 0, 0x1F), Bytes("Starting LBA", 2, 4), Bytes("Maximum Number of Descriptors", 8, 2),
      Bytes("Type", 10, 1)}},
    // Key class 0, format RPC State: the one format that neither grants nor needs an AGID.
    {"REPORT KEY", 0xA4, -1, 12, In, FamilyMultimedia, 0, {Allocation(8, 2), Bits("Key Format", 10, 0xFF, 8, 8)}},
    {"READ SUB-CHANNEL", 0x42, -1, 10, In, FamilyMultimedia, 0,
     {Flag("MSF", 1, 0x02), Flag("SubQ", 2, 0x40), Bits("Sub-channel Data Format", 3, 0xFF, 0, 3),
      Bytes("Track Number", 6, 1), Allocation(7, 2)}},

    // Medium changer commands (SMC-3).
    {"READ ELEMENT STATUS", 0xB8, -1, 12, In, FamilyChanger, 0,
     {Flag("VolTag", 1, 0x10), Bits("Element Type Code", 1, 0x0F, 0, 5), Bytes("Starting Element Address", 2, 2),
      Bytes("Number of Elements", 4, 2), Flag("CurData", 6, 0x02), Flag("DVCID", 6, 0x01), Allocation(7, 3)}},
};
// clang-format on

bool HasServiceAction(uint8_t operationCode) {
    for (const VettedCommand& command : kVettedCommands) {
        if (command.m_nOperationCode == operationCode && command.m_nServiceAction >= 0)
            return true;
    }
    return false;
}

uint32_t FieldValue(const VettedField& field, const uint8_t* cdb) {
    if (field.m_nLength == 1)
        return static_cast<uint32_t>(cdb[field.m_nByte] & field.m_nMask) >> std::countr_zero(field.m_nMask);
    uint32_t value = 0;
    for (int i = 0; i < field.m_nLength; ++i)
        value = value << 8 | cdb[field.m_nByte + i];
    return value;
}

// "byte 1 bits 4-0", "byte 2 bit 7", "bytes 6-9".
std::string Where(int byte, uint8_t bits) {
    if (bits == 0xFF)
        return "byte " + std::to_string(byte);
    const int high = 7 - std::countl_zero(bits);
    const int low = std::countr_zero(bits);
    std::string text = "byte " + std::to_string(byte);
    if (high == low)
        return text + " bit " + std::to_string(high);
    if (std::popcount(bits) == high - low + 1)
        return text + " bits " + std::to_string(high) + "-" + std::to_string(low);
    return text + " bits " + HexText(bits, 2);
}

} // namespace

std::span<const VettedCommand> VettedCommandSet() {
    return kVettedCommands;
}

const VettedCommand* FindVettedCommand(const uint8_t* cdb, size_t length) {
    if (cdb == nullptr || length == 0)
        return nullptr;
    const bool serviceAction = HasServiceAction(cdb[0]);
    if (serviceAction && length < 2)
        return nullptr;
    for (const VettedCommand& command : kVettedCommands) {
        if (command.m_nOperationCode == cdb[0] &&
            (!serviceAction || command.m_nServiceAction == (cdb[1] & 0x1F)))
            return &command;
    }
    return nullptr;
}

VettedFamily VettedFamilyOf(int deviceType) {
    switch (deviceType) {
    case 0x00: // direct access
    case 0x04: // write once
    case 0x07: // optical memory
    case 0x0E: // simplified direct access
    case 0x14: // host-managed zoned
        return FamilyBlock;
    case 0x01:
        return FamilyStream;
    case 0x05:
        return FamilyMultimedia;
    case 0x08:
        return FamilyChanger;
    default:
        return FamilyAll;
    }
}

bool IsVettedCdb(const uint8_t* cdb, size_t length, int deviceType, std::string& reason) {
    reason.clear();
    if (cdb == nullptr || length == 0) {
        reason = "an empty CDB is not a command";
        return false;
    }
    if (length > 16) {
        reason = "a CDB of " + std::to_string(length) +
                 " bytes is longer than any command of the read-only set (16 bytes)";
        return false;
    }
    const VettedCommand* command = FindVettedCommand(cdb, length);
    if (command == nullptr) {
        reason = "operation code " + HexText(cdb[0], 2);
        if (HasServiceAction(cdb[0]) && length > 1)
            reason += " with service action " + HexText(cdb[1] & 0x1Fu, 2);
        reason += " is not in the read-only command set";
        return false;
    }
    const std::string name = command->m_pszName;
    if (deviceType != AnyDeviceType && command->m_nFamily != FamilyAll &&
        command->m_nFamily != VettedFamilyOf(deviceType)) {
        reason = name + " is in the read-only command set only for its own device types, not for " +
                 (deviceType < 0 ? std::string("a unit of unknown type")
                                 : "peripheral device type " + HexText(static_cast<uint32_t>(deviceType), 2));
        return false;
    }
    if (length != command->m_nCdbLength) {
        reason = name + " is " + std::to_string(command->m_nCdbLength) + " bytes long, not " +
                 std::to_string(length);
        return false;
    }
    // Which bits a caller may set, byte by byte; everything else must be zero.
    uint8_t settable[16] = {0xFF};
    if (command->m_nServiceAction >= 0)
        settable[1] |= 0x1F;
    for (const VettedField& field : command->m_aFields) {
        if (field.m_pszName == nullptr)
            break;
        for (int i = 0; i < field.m_nLength; ++i)
            settable[field.m_nByte + i] |= field.m_nMask;
    }
    for (size_t byte = 1; byte < length; ++byte) {
        if (const uint8_t stray = cdb[byte] & static_cast<uint8_t>(~settable[byte]); stray != 0) {
            reason = name + ": " + Where(static_cast<int>(byte), stray) +
                     " lies outside the fields the read-only command set lets a caller set";
            return false;
        }
    }
    for (const VettedField& field : command->m_aFields) {
        if (field.m_pszName == nullptr)
            break;
        const uint32_t value = FieldValue(field, cdb);
        if (value < field.m_nMinimum || value > field.m_nMaximum) {
            reason = name + ": " + field.m_pszName + " " + HexText(value, field.m_nLength * 2) +
                     (field.m_nMinimum == field.m_nMaximum
                          ? " is not the only value the read-only command set allows (" +
                                HexText(field.m_nMinimum, field.m_nLength * 2) + ")"
                          : " is outside the range the read-only command set allows (" +
                                HexText(field.m_nMinimum, field.m_nLength * 2) + " to " +
                                HexText(field.m_nMaximum, field.m_nLength * 2) + ")");
            return false;
        }
    }
    return true;
}

uint32_t VettedAllocationLength(const uint8_t* cdb, size_t length) {
    if (!IsVettedCdb(cdb, length, AnyDeviceType))
        return 0;
    const VettedCommand* command = FindVettedCommand(cdb, length);
    if (command->m_nDataIn != ScsiIoctlDataIn)
        return 0;
    for (const VettedField& field : command->m_aFields) {
        if (field.m_pszName != nullptr && std::string_view(field.m_pszName) == kAllocationLength)
            return FieldValue(field, cdb);
    }
    return command->m_nFixedLength;
}

uint32_t RefusalOf(const PassThroughRequest& request, int deviceType) {
    if (request.DataIn != ScsiIoctlDataIn && request.DataIn != ScsiIoctlDataUnspecified)
        return ErrorWriteProtect;
    if (request.CdbLength == 0 || request.CdbLength > sizeof request.Cdb)
        return ErrorInvalidParameter;
    return IsVettedCdb(request.Cdb, request.CdbLength, deviceType) ? ErrorSuccess : ErrorRefusedByPolicy;
}

} // namespace DeviceAccess
