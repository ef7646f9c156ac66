// The read-only command set: every CDB that may leave the program is one of these commands, with
// only the fields named here set and each within its range. Everything else is refused before it
// reaches a back-end.
#pragma once

#include "disklens/device/PassThrough.h"

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>

namespace DeviceAccess {

// One field a caller may set. A field within one byte is the bits of `m_nMask`; a wider field
// covers whole bytes, big-endian.
struct VettedField {
    const char* m_pszName = nullptr;
    uint8_t m_nByte = 0;
    uint8_t m_nLength = 0; // bytes; 1 for a field within a byte
    uint8_t m_nMask = 0;   // the field's bits in m_nByte; FFh for a field of whole bytes
    uint32_t m_nMinimum = 0;
    uint32_t m_nMaximum = 0;
};

// Peripheral device type families a command belongs to; a capture sends a family's commands to
// the units of its types.
enum VettedFamily : uint8_t {
    FamilyAll = 0,        // every device type
    FamilyBlock = 1,      // direct access, optical memory, simplified direct access, zoned
    FamilyStream = 2,     // sequential access
    FamilyMultimedia = 3, // CD/DVD/BD
    FamilyChanger = 4,    // medium changer
};

inline constexpr int MaxVettedFields = 7;

struct VettedCommand {
    const char* m_pszName;
    uint8_t m_nOperationCode;
    int16_t m_nServiceAction; // byte 1 bits 4-0 when the command has service actions, else -1
    uint8_t m_nCdbLength;
    uint8_t m_nDataIn; // ScsiIoctlDataIn or ScsiIoctlDataUnspecified; never data-out
    VettedFamily m_nFamily;
    uint16_t m_nFixedLength;                // data-in bytes of a command without an allocation length field
    VettedField m_aFields[MaxVettedFields]; // unused entries have no name
};

// The whole set, one row per command (and per service action where the action is the command).
std::span<const VettedCommand> VettedCommandSet();

// The row whose operation code (and service action) the CDB carries; null when there is none.
// Says nothing about the rest of the CDB.
const VettedCommand* FindVettedCommand(const uint8_t* cdb, size_t length);

// A device type for which the type-specific check is left out: the CDB is checked against the
// table alone. Only a first sieve may use it; what goes to a unit is checked with its type.
inline constexpr int AnyDeviceType = 0x100;

// The family whose commands a unit of `deviceType` takes; FamilyAll for types without one (and
// for an unknown type, -1).
VettedFamily VettedFamilyOf(int deviceType);

// Whether `cdb` may be sent to a unit of `deviceType`: its command is in the set and belongs to
// every type or to the type's family (an operation code means another command to another type:
// 42h is READ SUB-CHANNEL to a CD drive and UNMAP to a disk), its length is the command's, every
// bit outside the command's fields is zero and every field is within range. When it may not,
// `reason` says which rule it breaks.
bool IsVettedCdb(const uint8_t* cdb, size_t length, int deviceType, std::string& reason);
inline bool IsVettedCdb(const uint8_t* cdb, size_t length, int deviceType) {
    std::string reason;
    return IsVettedCdb(cdb, length, deviceType, reason);
}

// The data-in length a vetted CDB asks for: its allocation length field, the fixed length of a
// command that has none, 0 for a command without data or a CDB that is not vetted.
uint32_t VettedAllocationLength(const uint8_t* cdb, size_t length);

// The check every layer makes, with the type of the unit addressed, before a request goes further:
// ErrorWriteProtect for a data-out request, ErrorInvalidParameter for a CDB length of 0 or above 16,
// ErrorRefusedByPolicy for a CDB outside the set; ErrorSuccess (0) when the request may go.
uint32_t RefusalOf(const PassThroughRequest& request, int deviceType);

} // namespace DeviceAccess
