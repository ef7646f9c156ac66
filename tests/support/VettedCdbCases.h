// One table of CDBs for the refusal tests of every layer: each command of the read-only set (at
// the lowest and the highest values of its fields) must pass, and everything that writes,
// formats, moves a medium, reserves, changes a page or reads user data must be refused.
#pragma once

#include "disklens/device/VettedCommands.h"

#include <bit>
#include <cstdint>
#include <string>
#include <vector>

namespace DiskLensTest {

struct CdbCase {
    std::string m_strName;
    std::vector<uint8_t> m_abCdb;
    bool m_bAllowed;
    int m_nDeviceType = 0;       // the type of the unit it goes to
    bool m_bForTypeOnly = false; // in the set, refused only for this type of unit
};

// A device type of each family, for the cases of that family's commands.
inline int TypeOfFamily(DeviceAccess::VettedFamily family) {
    switch (family) {
    case DeviceAccess::FamilyStream:
        return 1;
    case DeviceAccess::FamilyMultimedia:
        return 5;
    case DeviceAccess::FamilyChanger:
        return 8;
    default:
        return 0;
    }
}

// A CDB of `command` with every field at its minimum (or maximum).
inline std::vector<uint8_t> CdbOf(const DeviceAccess::VettedCommand& command, bool maximum) {
    std::vector<uint8_t> cdb(command.m_nCdbLength, 0);
    cdb[0] = command.m_nOperationCode;
    if (command.m_nServiceAction >= 0)
        cdb[1] = static_cast<uint8_t>(command.m_nServiceAction);
    for (const DeviceAccess::VettedField& field : command.m_aFields) {
        if (field.m_pszName == nullptr)
            break;
        const uint32_t value = maximum ? field.m_nMaximum : field.m_nMinimum;
        if (field.m_nLength == 1) {
            cdb[field.m_nByte] |=
                static_cast<uint8_t>((value << std::countr_zero(field.m_nMask)) & field.m_nMask);
        } else {
            for (int i = 0; i < field.m_nLength; ++i)
                cdb[field.m_nByte + field.m_nLength - 1 - i] =
                    static_cast<uint8_t>(i < 4 ? value >> (8 * i) : 0);
        }
    }
    return cdb;
}

inline std::vector<CdbCase> VettedCdbCases() {
    std::vector<CdbCase> cases;
    for (const DeviceAccess::VettedCommand& command : DeviceAccess::VettedCommandSet()) {
        const int type = TypeOfFamily(command.m_nFamily);
        cases.push_back(
            {std::string(command.m_pszName) + " (lowest fields)", CdbOf(command, false), true, type});
        cases.push_back(
            {std::string(command.m_pszName) + " (highest fields)", CdbOf(command, true), true, type});
    }
    const std::vector<CdbCase> refused = {
        {"WRITE (6)", {0x0A, 0, 0, 0, 1, 0}, false},
        {"WRITE (10)", {0x2A, 0, 0, 0, 0, 0, 0, 0, 1, 0}, false},
        {"WRITE (16)", {0x8A, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 1, 0, 0}, false},
        {"WRITE SAME (16) with UNMAP", {0x93, 0x08, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 1, 0, 0}, false},
        {"UNMAP", {0x42, 0, 0, 0, 0, 0, 0, 0, 0x18, 0}, false, 0, true},
        {"FORMAT UNIT", {0x04, 0, 0, 0, 0, 0}, false},
        {"MODE SELECT (6)", {0x15, 0x10, 0, 0, 0x0C, 0}, false},
        {"MODE SELECT (10)", {0x55, 0x10, 0, 0, 0, 0, 0, 0, 0x0C, 0}, false},
        {"LOG SELECT", {0x4C, 0x02, 0x40, 0, 0, 0, 0, 0, 0, 0}, false},
        {"LOG SENSE with SP", {0x4D, 0x01, 0x40, 0, 0, 0, 0, 0x10, 0, 0}, false},
        {"START STOP UNIT", {0x1B, 0, 0, 0, 0x01, 0}, false},
        {"START STOP UNIT, eject", {0x1B, 0, 0, 0, 0x02, 0}, false},
        {"LOAD UNLOAD", {0x1B, 0, 0, 0, 0x00, 0}, false},
        {"PREVENT ALLOW MEDIUM REMOVAL", {0x1E, 0, 0, 0, 0x01, 0}, false},
        {"RESERVE (6)", {0x16, 0, 0, 0, 0, 0}, false},
        {"RELEASE (6)", {0x17, 0, 0, 0, 0, 0}, false},
        {"RESERVE (10)", {0x56, 0, 0, 0, 0, 0, 0, 0, 0, 0}, false},
        {"RELEASE (10)", {0x57, 0, 0, 0, 0, 0, 0, 0, 0, 0}, false},
        {"PERSISTENT RESERVE OUT", {0x5F, 0x00, 0, 0, 0, 0, 0, 0, 0x18, 0}, false},
        {"PERSISTENT RESERVE IN, unknown action", {0x5E, 0x04, 0, 0, 0, 0, 0, 0x10, 0, 0}, false},
        {"SEND DIAGNOSTIC", {0x1D, 0x04, 0, 0, 0, 0}, false},
        {"WRITE BUFFER", {0x3B, 0x05, 0, 0, 0, 0, 0, 0x10, 0, 0}, false},
        {"READ BUFFER, data mode", {0x3C, 0x02, 0, 0, 0, 0, 0, 0x10, 0, 0}, false},
        {"READ BUFFER, descriptor mode with offset", {0x3C, 0x03, 0, 0, 0, 1, 0, 0, 4, 0}, false},
        {"SECURITY PROTOCOL OUT", {0xB5, 0x01, 0, 0, 0, 0, 0, 0, 2, 0, 0, 0}, false},
        {"SECURITY PROTOCOL IN, protocol 01h", {0xA2, 0x01, 0, 0, 0, 0, 0, 0, 2, 0, 0, 0}, false},
        {"REPORT KEY, AGID", {0xA4, 0, 0, 0, 0, 0, 0, 0, 0, 8, 0x00, 0}, false},
        {"GET EVENT STATUS NOTIFICATION, asynchronous", {0x4A, 0x00, 0, 0, 0x10, 0, 0, 0, 8, 0}, false},
        {"INQUIRY with CmdDt", {0x12, 0x02, 0x12, 0, 0xFF, 0}, false},
        {"INQUIRY with a NACA control byte", {0x12, 0, 0, 0, 0xFF, 0x04}, false},
        {"INQUIRY of 5 bytes", {0x12, 0, 0, 0, 0xFF}, false},
        {"READ (10)", {0x28, 0, 0, 0, 0, 0, 0, 0, 1, 0}, false},
        {"READ (16)", {0x88, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 1, 0, 0}, false},
        {"READ CD", {0xBE, 0, 0, 0, 0, 0, 0, 0, 1, 0x10, 0, 0}, false},
        {"MOVE MEDIUM", {0xA5, 0, 0, 0, 0, 1, 0, 2, 0, 0, 0, 0}, false},
        {"LOCATE (10)", {0x2B, 0, 0, 0, 0, 0, 0, 0, 0, 0}, false},
        {"REWIND", {0x01, 0, 0, 0, 0, 0}, false},
        {"ERASE (6)", {0x19, 0, 0, 0, 0, 0}, false},
        {"SYNCHRONIZE CACHE (10)", {0x35, 0, 0, 0, 0, 0, 0, 0, 0, 0}, false},
        {"ATA PASS-THROUGH (16)", {0x85, 0x08, 0x0E, 0, 0, 0, 1, 0, 0, 0, 0, 0, 0, 0, 0xEC, 0}, false},
        // Of ATA, only SMART READ DATA and the temperature page of the device statistics log.
        {"ATA SMART EXECUTE OFF-LINE IMMEDIATE",
         {0x85, 0x06, 0x20, 0, 0xD4, 0, 0, 0, 0x81, 0, 0x4F, 0, 0xC2, 0, 0xB0, 0},
         false},
        {"ATA SMART READ LOG",
         {0x85, 0x08, 0x0E, 0, 0xD5, 0, 1, 0, 0x06, 0, 0x4F, 0, 0xC2, 0, 0xB0, 0},
         false},
        {"ATA SMART READ DATA with CK_COND",
         {0x85, 0x08, 0x2E, 0, 0xD0, 0, 1, 0, 0, 0, 0x4F, 0, 0xC2, 0, 0xB0, 0},
         false},
        {"ATA READ LOG EXT of another statistics page",
         {0x85, 0x09, 0x0E, 0, 0, 0, 1, 0, 0x04, 0, 0x01, 0, 0, 0, 0x2F, 0},
         false},
        {"ATA READ LOG EXT of the NCQ error log",
         {0x85, 0x09, 0x0E, 0, 0, 0, 1, 0, 0x10, 0, 0x00, 0, 0, 0, 0x2F, 0},
         false},
        {"ATA WRITE LOG EXT", {0x85, 0x0B, 0x06, 0, 0, 0, 1, 0, 0x04, 0, 0x05, 0, 0, 0, 0x3F, 0}, false},
        {"ATA PASS-THROUGH (12) SMART READ DATA",
         {0xA1, 0x08, 0x0E, 0xD0, 1, 0, 0x4F, 0xC2, 0, 0xB0, 0, 0},
         false},
        {"ATA SMART READ DATA to a tape",
         {0x85, 0x08, 0x0E, 0, 0xD0, 0, 1, 0, 0, 0, 0x4F, 0, 0xC2, 0, 0xB0, 0},
         false,
         1,
         true},
        // Commands of one family are other commands to other types.
        {"READ SUB-CHANNEL to a disk (UNMAP)", {0x42, 0x02, 0x40, 0x01, 0, 0, 0, 0, 0x30, 0}, false, 0, true},
        {"REPORT KEY to a disk (MAINTENANCE OUT)", {0xA4, 0, 0, 0, 0, 0, 0, 0, 0, 8, 8, 0}, false, 0, true},
        {"READ POSITION to a disk (PRE-FETCH (10))", {0x34, 0, 0, 0, 0, 0, 0, 0, 0, 0}, false, 0, true},
        {"READ DISC INFORMATION to a disk (XPWRITE (10))",
         {0x51, 0, 0, 0, 0, 0, 0, 0x01, 0, 0},
         false,
         0,
         true},
        {"GET PERFORMANCE to optical memory (ERASE (12))",
         {0xAC, 0x10, 0, 0, 0, 0, 0, 0, 0, 8, 0, 0},
         false,
         7,
         true},
        {"READ ELEMENT STATUS to a unit of unknown type",
         {0xB8, 0x10, 0, 0, 0xFF, 0xFF, 0x02, 0, 0x10, 0, 0, 0},
         false,
         -1,
         true},
        {"0-byte CDB", {}, false},
        {"17-byte CDB", std::vector<uint8_t>(17, 0), false},
    };
    cases.insert(cases.end(), refused.begin(), refused.end());
    return cases;
}

} // namespace DiskLensTest
