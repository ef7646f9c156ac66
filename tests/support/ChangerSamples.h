// Answers of an IBM TS3100-class LTO tape library (one LTO-5 drive, one mail slot, 23 storage
// slots), laid out from SMC-3: no emulator returns element status with volume tags.
#pragma once

namespace DiskLensTest::ChangerSamples {

inline constexpr const char* kLibraryVendor = "IBM";
inline constexpr const char* kLibraryProduct = "3573-TL";

// READ ELEMENT STATUS, VOLTAG and DVCID set: two storage slots (1000h holds ABC123L5), the mail
// slot, and the drive with ABC124L5 loaded from slot 1002h and its T10 vendor ID designator.
inline constexpr const char* kReadElementStatusCdb = "B8 10 00 00 FF FF 03 00 10 00 00 00";
inline constexpr const char* kReadElementStatus =
    // header
    "01 00 00 04 00 00 01 08 "
    // storage page header
    "02 80 00 34 00 00 00 68 "
    // slot 1000h
    "10 00 09 00 00 00 00 00 00 01 00 00 41 42 43 31 32 33 4C 35 20 20 20 20 "
    "20 20 20 20 20 20 20 20 20 20 20 20 20 20 20 20 20 20 20 20 00 00 00 00 "
    "00 00 00 00 "
    // slot 1001h
    "10 01 08 00 00 00 00 00 00 00 00 00 20 20 20 20 20 20 20 20 20 20 20 20 "
    "20 20 20 20 20 20 20 20 20 20 20 20 20 20 20 20 20 20 20 20 00 00 00 00 "
    "00 00 00 00 "
    // mail slot page header
    "03 80 00 34 00 00 00 34 "
    // mail slot 0010h
    "00 10 38 00 00 00 00 00 00 00 00 00 20 20 20 20 20 20 20 20 20 20 20 20 "
    "20 20 20 20 20 20 20 20 20 20 20 20 20 20 20 20 20 20 20 20 00 00 00 00 "
    "00 00 00 00 "
    // drive page header
    "04 80 00 54 00 00 00 54 "
    // drive 0100h
    "01 00 09 00 00 00 00 00 00 81 10 02 41 42 43 31 32 34 4C 35 20 20 20 20 "
    "20 20 20 20 20 20 20 20 20 20 20 20 20 20 20 20 20 20 20 20 00 00 00 00 "
    "02 01 00 20 49 42 4D 20 20 20 20 20 55 4C 54 33 35 38 30 2D 54 44 35 20 "
    "20 20 20 20 31 30 57 54 30 31 32 33";

// The same library's answer to READ ELEMENT STATUS with VOLTAG alone, as the viewer sends it: the
// elements above without the drive's designator, and the byte counts to match.
inline constexpr const char* kVolumeTagsOnlyCdb = "B8 10 00 00 FF FF 02 00 10 00 00 00";
inline constexpr const char* kVolumeTagsOnly =
    // header
    "01 00 00 04 00 00 00 E8 "
    // storage page header
    "02 80 00 34 00 00 00 68 "
    // slot 1000h
    "10 00 09 00 00 00 00 00 00 01 00 00 41 42 43 31 32 33 4C 35 20 20 20 20 "
    "20 20 20 20 20 20 20 20 20 20 20 20 20 20 20 20 20 20 20 20 00 00 00 00 "
    "00 00 00 00 "
    // slot 1001h
    "10 01 08 00 00 00 00 00 00 00 00 00 20 20 20 20 20 20 20 20 20 20 20 20 "
    "20 20 20 20 20 20 20 20 20 20 20 20 20 20 20 20 20 20 20 20 00 00 00 00 "
    "00 00 00 00 "
    // mail slot page header
    "03 80 00 34 00 00 00 34 "
    // mail slot 0010h
    "00 10 38 00 00 00 00 00 00 00 00 00 20 20 20 20 20 20 20 20 20 20 20 20 "
    "20 20 20 20 20 20 20 20 20 20 20 20 20 20 20 20 20 20 20 20 00 00 00 00 "
    "00 00 00 00 "
    // drive page header
    "04 80 00 34 00 00 00 34 "
    // drive 0100h
    "01 00 09 00 00 00 00 00 00 81 10 02 41 42 43 31 32 34 4C 35 20 20 20 20 "
    "20 20 20 20 20 20 20 20 20 20 20 20 20 20 20 20 20 20 20 20 00 00 00 00 "
    "00 00 00 00";

// MODE SENSE (6) of all pages: the SBC Disconnect-Reconnect page the library also reports, then
// Element Address Assignment, Transport Geometry and Device Capabilities.
inline constexpr const char* kModeSenseCdb = "1A 00 3F 00 FF 00";
inline constexpr const char* kModeSense = "3B 00 00 00"
                                          " 02 0E 00 00 00 00 00 00 00 00 00 00 00 00 00 00"
                                          " 1D 12 00 01 00 01 10 00 00 17 00 10 00 01 01 00 00 01 00 00"
                                          " 1E 02 00 00"
                                          " 1F 12 0F 00 0E 0F 0F 0E 00 00 00 00 00 00 00 00 00 00 00 00";

} // namespace DiskLensTest::ChangerSamples
