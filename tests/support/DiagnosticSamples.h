// Answers of enclosures and disks to the diagnostic and buffer commands, written from SES-3, SPC-4
// and SAF-TE 1.00 where no emulator answers these commands. Each says which device it imitates.
// Shared by the decoder tests and the command-line tests.
#pragma once

namespace DiskLensTest::DiagnosticSamples {

// A 12-slot SAS JBOD whose enclosure services are an LSI SAS2X28 expander (device type 0Dh).
inline constexpr const char* kSesVendor = "LSI";
inline constexpr const char* kSesProduct = "SAS2X28";
inline constexpr int kSesDeviceType = 0x0D;

// RECEIVE DIAGNOSTIC RESULTS, PCV set, page 00h: the SES pages it supports, in ascending order.
inline constexpr const char* kSesSupportedPagesCdb = "1C 01 00 00 40 00";
inline constexpr const char* kSesSupportedPages = "00 00 00 06 00 01 02 05 07 0A";

// Page 01h: one enclosure (no secondary subenclosures), a 36-byte enclosure descriptor with an
// NAA 5 logical identifier, and four element types with their texts: two power supplies, three
// fans, one temperature sensor and twelve array device slots.
inline constexpr const char* kSesConfigurationCdb = "1C 01 01 04 00 00";
inline constexpr const char* kSesConfiguration =
    "01 00 00 6C 00 00 00 01 "
    // enclosure descriptor: one enclosure services process, 4 element types, length 24h
    "11 00 04 24 50 0A 0B 81 23 45 67 BF 4C 53 49 20 20 20 20 20 "
    "53 41 53 32 58 32 38 20 20 20 20 20 20 20 20 20 30 37 31 37 "
    // type descriptor headers: power supply, cooling, temperature sensor, array device slot
    "02 02 00 0C 03 03 00 07 04 01 00 12 17 0C 00 0B "
    // their texts
    "50 6F 77 65 72 20 53 75 70 70 6C 79 "                   // Power Supply
    "43 6F 6F 6C 69 6E 67 "                                  // Cooling
    "54 65 6D 70 65 72 61 74 75 72 65 20 53 65 6E 73 6F 72 " // Temperature Sensor
    "44 72 69 76 65 20 53 6C 6F 74 73";                      // Drive Slots

// Page 02h: CRIT set because the second power supply lost AC; per element type an overall
// element (status code 0, unsupported) and the individual elements: power supplies OK and
// critical, three fans near 5,000 rpm, the sensor at 25 degrees C, ten slots OK, two empty.
inline constexpr const char* kSesEnclosureStatusCdb = "1C 01 02 04 00 00";
inline constexpr const char* kSesEnclosureStatus = "02 02 00 5C 00 00 00 01 00 00 00 00 01 00 00 A0 "
                                                   "02 00 00 E2 00 00 00 00 01 01 F4 23 01 01 EA 23 "
                                                   "01 01 FE 23 00 00 00 00 01 00 2D 00 00 00 00 00 "
                                                   "01 80 00 00 01 80 00 00 01 80 00 00 01 80 00 00 "
                                                   "01 80 00 00 01 80 00 00 01 80 00 00 01 80 00 00 "
                                                   "01 80 00 00 01 80 00 00 05 00 00 00 05 00 00 00";

// SEND DIAGNOSTIC, PF set, page 02h: the host asks the slot of the twelfth drive to identify
// (SELECT on its element, IDENT in byte 2) and leaves every other element alone.
inline constexpr const char* kSesEnclosureControlCdb = "1D 10 00 00 60 00";
inline constexpr const char* kSesEnclosureControl = "02 00 00 5C 00 00 00 01 00 00 00 00 00 00 00 00 "
                                                    "00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 "
                                                    "00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 "
                                                    "00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 "
                                                    "00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 "
                                                    "00 00 00 00 00 00 00 00 00 00 00 00 80 00 02 00";

// The backplane processor of an Intel SCA hot-swap backplane (device type 3), which the device
// layer marks with the SAF-TE suffix. READ BUFFER in the vendor specific mode.
inline constexpr const char* kSafteVendor = "ESG-SHV";
inline constexpr const char* kSafteProduct = "SCA HSBP M18_SAFTE_";
inline constexpr int kSafteDeviceType = 3;

// Buffer 00h, Read Enclosure Configuration: no fans or power supplies of its own, six slots, no
// door lock, one temperature sensor, an audible alarm, Celsius, no thermostats.
inline constexpr const char* kSafteConfigurationCdb = "3C 01 00 00 00 00 00 00 40 00";
inline constexpr const char* kSafteConfiguration = "00 00 06 00 01 01 80 00 00 00 00 00 00 00 00 00 "
                                                   "00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 "
                                                   "00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 "
                                                   "00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00";

// Buffer 04h, Read Device Slot Status: six drives, each without error and inserted; the fourth
// is a hot spare.
inline constexpr const char* kSafteSlotStatusCdb = "3C 01 04 00 00 00 00 00 18 00";
inline constexpr const char* kSafteSlotStatus = "01 00 00 01 01 00 00 01 01 00 00 01 "
                                                "01 01 00 01 01 00 00 01 01 00 00 01";

// A SAS disk (device type 0): the default background short self-test that smartctl -t short
// sends, and a firmware download in 32 KiB pieces (the second piece, at offset 8000h).
inline constexpr const char* kShortSelfTestCdb = "1D 20 00 00 00 00";
inline constexpr const char* kDownloadMicrocodeCdb = "3B 07 00 00 80 00 00 80 00 00";

} // namespace DiskLensTest::DiagnosticSamples
