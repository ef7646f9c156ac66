// Whole GET CONFIGURATION replies of three kinds of drive, laid out from MMC-6 and the drives'
// published feature sets: QEMU's drives report only the Profile List, Core and Removable Medium.
#pragma once

namespace DiskLensTest::ConfigurationSamples {

inline constexpr const char* kAllFeaturesCdb = "46 00 00 00 00 00 00 10 00 00";

// A SATA super-multi DVD writer with a DVD+R in the tray (after an HL-DT-ST GH24NSD1).
inline constexpr const char* kDvdWriterVendor = "HL-DT-ST";
inline constexpr const char* kDvdWriterProduct = "DVDRAM GH24NSD1";
inline constexpr const char* kDvdWriterReply =
    "00 00 00 D4 00 00 00 1B "
    // Profile List: DVD+R DL down to CD-ROM, DVD+R current.
    "00 00 03 34 00 2B 00 00 00 1B 01 00 00 1A 00 00 00 16 00 00 00 15 00 00 00 14 00 00 "
    "00 13 00 00 00 12 00 00 00 11 00 00 00 10 00 00 00 0A 00 00 00 09 00 00 00 08 00 00 "
    "00 01 0B 08 00 00 00 07 01 00 00 00 "             // Core v2: Serial ATAPI, DBEvent
    "00 02 07 04 02 00 00 00 "                         // Morphing v1: OCEvent
    "00 03 0B 04 39 00 00 00 "                         // Removable Medium v2: tray, Load, Eject, Lock
    "00 10 01 08 00 00 08 00 00 10 01 00 "             // Random Readable: 2048-byte blocks, blocking 16
    "00 1D 01 00 "                                     // Multi-Read
    "00 1E 09 04 03 00 00 00 "                         // CD Read v2: C2 Flags, CD-Text
    "00 1F 05 04 01 00 01 00 "                         // DVD Read v1: MULTI110, Dual-R
    "00 20 04 0C 00 00 00 00 00 00 08 00 00 10 01 00 " // Random Writable v1 (DVD-RAM)
    "00 21 0C 08 01 00 01 01 10 00 00 00 "             // Incremental Streaming v3: Mode 1, link size 16
    "00 2B 01 04 01 00 00 00 "                         // DVD+R: Write
    "00 2D 08 04 5F 00 03 0F "                         // CD Track at Once v2
    "01 00 03 00 "                                     // Power Management
    "01 07 11 04 1F 00 00 00 "                         // Real Time Streaming v4
    "01 08 03 0C 4B 5A 38 45 33 48 46 32 33 33 34 20 " // Drive Serial Number "KZ8E3HF2334 "
    "01 0C 03 10 32 30 31 32 30 34 31 37 31 33 34 35 32 32 00 00"; // Firmware Information

// That writer's profile descriptors as the device-query hook answers them.
inline constexpr const char* kDvdWriterProfiles =
    "00 2B 00 00 00 1B 01 00 00 1A 00 00 00 16 00 00 00 15 00 00 00 14 00 00 00 13 00 00 "
    "00 12 00 00 00 11 00 00 00 10 00 00 00 0A 00 00 00 09 00 00 00 08 00 00";

// A SATA BD-RE drive with a BD-RE in the tray (after a Pioneer BDR-209M).
inline constexpr const char* kBdWriterVendor = "PIONEER";
inline constexpr const char* kBdWriterProduct = "BD-RW   BDR-209M";
inline constexpr const char* kBdWriterReply =
    "00 00 00 C0 00 00 00 43 "
    "00 00 03 44 00 43 01 00 00 42 00 00 00 41 00 00 00 40 00 00 00 2B 00 00 00 1B 00 00 "
    "00 1A 00 00 00 16 00 00 00 15 00 00 00 14 00 00 00 13 00 00 00 12 00 00 00 11 00 00 "
    "00 10 00 00 00 0A 00 00 00 09 00 00 00 08 00 00 "
    "00 01 0B 08 00 00 00 07 01 00 00 00 "
    "00 03 0B 04 39 00 00 00 "
    "00 1F 09 04 01 00 03 00 "             // DVD Read v2: MULTI110, Dual-RW, Dual-R
    "00 23 05 08 0F 00 00 00 01 00 00 00 " // Formattable v1
    "00 24 05 04 80 00 00 00 "             // Hardware Defect Management v1: SSA
    // BD Read v1: BCA, BD-RE versions 1 and 2, BD-R version 1, BD-ROM version 1.
    "00 40 05 1C 01 00 00 00 00 06 00 00 00 00 00 00 00 02 00 00 00 00 00 00 00 02 00 00 00 00 00 00 "
    // BD Write v0: SVNR, BD-RE version 2, BD-R version 1.
    "00 41 01 14 01 00 00 00 00 04 00 00 00 00 00 00 00 02 00 00 00 00 00 00 "
    "01 08 03 08 53 4A 44 43 30 31 32 33"; // Drive Serial Number "SJDC0123"

// An ATAPI CD-ROM drive of the first Mt. Fuji generation, version 0 throughout (after a LITE-ON
// LTN-486S).
inline constexpr const char* kOldCdRomVendor = "LITE-ON";
inline constexpr const char* kOldCdRomProduct = "LTN486S";
inline constexpr const char* kOldCdRomReply = "00 00 00 4C 00 00 00 08 "
                                              "00 00 03 04 00 08 01 00 "
                                              "00 01 03 04 00 00 00 02 " // Core v0: ATAPI
                                              "00 02 03 04 00 00 00 00 " // Morphing v0
                                              "00 03 03 04 29 00 00 00 " // Removable Medium v0: tray
                                              "00 10 01 08 00 00 08 00 00 01 00 00 " // Random Readable
                                              "00 1E 01 00 "                         // CD Read v0
                                              "01 00 03 00 "                         // Power Management v0
                                              "01 03 01 04 07 00 01 00 "             // CD Audio Analog Play
                                              "01 04 03 00 "                         // Microcode Upgrade v0
                                              "01 05 03 00 "                         // Time-out v0
                                              "01 07 01 00";                         // Real Time Streaming v0

} // namespace DiskLensTest::ConfigurationSamples
