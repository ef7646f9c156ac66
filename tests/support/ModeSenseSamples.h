// Realistic MODE SENSE answers, built from the standards where no emulator answers with the pages
// in question. Each names the device it imitates; the decode and CLI tests share them.
#pragma once

namespace DiskLensTest {

// A dual-port 600 GB SAS disk (Seagate-like "SEAGATE ST600MM0088", peripheral device type 0, SAS
// bus) answering MODE SENSE (10) of every page and subpage, current values, with one short block
// descriptor: 1,172,123,568 blocks of 512 bytes. Phy 0 is attached at 6 Gbit/s to an HBA's SSP
// initiator port; phy 1 is not attached.
inline constexpr const char* kSasDiskModeSenseCdb = "5A 00 3F FF 00 00 00 10 00 00";
inline constexpr const char* kSasDiskModeSenseData =
    // Mode parameter header: mode data length 013Eh, DPOFUA, block descriptor length 8.
    "01 3E 00 10 00 00 00 08 "
    "45 DD 2F B0 00 00 02 00 "
    // 01h Read/Write Error Recovery
    "01 0A C0 14 FF 00 00 00 05 00 FF FF "
    // 02h Disconnect-Reconnect
    "02 0E 00 00 00 00 00 00 00 00 00 00 00 00 00 00 "
    // 08h Caching
    "08 12 14 00 FF FF 00 00 FF FF FF FF 80 20 00 00 00 00 00 00 "
    // 0Ah Control: D_SENSE, GLTSD, unrestricted reordering, TAS, self-test 3,692 s
    "0A 0A 06 10 00 40 00 00 FF FF 0E 6C "
    // 0Ah/01h Control Extension
    "4A 01 00 1C 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 "
    // 18h Protocol Specific Logical Unit, SAS
    "18 06 06 00 00 00 00 00 "
    // 19h Protocol Specific Port, short format, SAS: I_T nexus loss time 2,000 ms
    "19 0E 06 00 07 D0 00 00 00 00 00 00 00 00 00 00 "
    // 19h/01h Phy Control And Discover: two phy mode descriptors
    "59 01 00 64 00 06 01 02 "
    "00 00 00 00 10 0A 08 00 50 00 C5 00 12 34 56 71 50 06 05 B0 01 23 45 60 03 00 00 00 00 00 00 00 "
    "88 AA 00 00 00 00 00 00 00 00 00 00 00 00 00 00 "
    "00 01 00 00 00 00 00 00 50 00 C5 00 12 34 56 72 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 "
    "88 AA 00 00 00 00 00 00 00 00 00 00 00 00 00 00 "
    // 19h/02h Shared Port Control
    "59 02 00 0C 00 06 00 00 00 00 00 00 00 00 00 00 "
    // 1Ah Power Condition: Idle_A timer 2 s (not enabled)
    "1A 26 00 00 00 00 00 14 00 00 00 00 00 00 00 00 00 00 00 00 "
    "00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 "
    // 1Ch Informational Exceptions Control: EWasc, MRIE 3, report count 1
    "1C 0A 10 03 00 00 00 00 00 00 00 01 "
    // 1Ch/01h Background Control: EN_BMS, scan every 168 hours, 500 ms idle, 200 ms to suspend
    "5C 01 00 0C 01 00 00 A8 00 00 01 F4 00 C8 00 00";

// A SATA disk behind Linux libata's SCSI translation answering MODE SENSE (6) of all pages:
// libata's short block descriptor, its Read/Write Error Recovery, Caching (write cache enabled),
// Control (GLTSD, extended self-test 30 s) and Informational Exceptions Control (DExcpt) pages.
inline constexpr const char* kSataDiskModeSenseCdb = "1A 00 3F 00 FF 00";
inline constexpr const char* kSataDiskModeSenseData =
    "43 00 10 08 "
    "0E 8E 0D B0 00 00 02 00 "
    "01 0A 80 00 00 00 00 00 00 00 00 00 "
    "08 12 04 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 "
    "0A 0A 02 00 00 00 00 00 FF FF 00 1E "
    "1C 0A 08 06 00 00 00 00 00 00 00 00";

// An IBM LTO-4 drive ("IBM ULT3580-TD4", peripheral device type 1) with an Ultrium 4 cartridge
// loaded answering MODE SENSE (6) of its Device Configuration page: buffered mode 1, one block
// descriptor with density code 46h and variable block length.
inline constexpr const char* kLto4ModeSenseCdb = "1A 00 10 00 FF 00";
inline constexpr const char* kLto4ModeSenseData = "1B 00 10 08 "
                                                  "46 00 00 00 00 00 00 00 "
                                                  "10 0E 00 00 00 00 00 00 00 00 00 00 00 00 00 00";

} // namespace DiskLensTest
