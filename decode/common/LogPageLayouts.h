// The log page decoders, and the rows (LogPageTable.cpp) that choose among them by page code,
// device type and drive family. Each decoder decodes what follows the four-byte page header.
#pragma once

#include "common/LogPageWalk.h"

namespace DatabaseEngine {

// Pages of every device type (SPC-4).
void DecodeSupportedLogPages(LogPageDecode& page);                       // 00h
void DecodeBufferOverrunPage(LogPageDecode& page);                       // 01h
void DecodeCounterPage(LogPageDecode& page, const ValueName* codeNames); // 02h-06h
void DecodeErrorCounterPage(LogPageDecode& page);                        // 02h-05h
void DecodeNonMediumErrorPage(LogPageDecode& page);                      // 06h
void DecodeLastErrorEventsPage(LogPageDecode& page);                     // 07h
void DecodeDeferredErrorsPage(LogPageDecode& page);                      // 0Bh
void DecodeTemperaturePage(LogPageDecode& page);                         // 0Dh
void DecodeStartStopCyclePage(LogPageDecode& page);                      // 0Eh
void DecodeApplicationClientPage(LogPageDecode& page);                   // 0Fh
void DecodeSelfTestResultsPage(LogPageDecode& page);                     // 10h
void DecodeParameterValuePage(LogPageDecode& page);                      // 17h, 1Bh
void DecodeProtocolSpecificPortPage(LogPageDecode& page);                // 18h
void DecodeInformationalExceptionsPage(LogPageDecode& page);             // 2Fh

// SPC-5 pages and the pages in subpage format (SPF set).
void DecodeSupportedSubpages(LogPageDecode& page);             // 00h/FFh and every xxh/FFh
void DecodeGeneralStatisticsPage(LogPageDecode& page);         // 19h/00h-1Fh
void DecodePowerConditionTransitionsPage(LogPageDecode& page); // 1Ah
void DecodeSolidStateMediaPage(LogPageDecode& page);           // 11h, block devices
// A page with SPF set, by page and subpage code; pages without a layout of their own get the
// parameter headers and values that every log page has.
void DecodeLogSubpage(LogPageDecode& page);

// Block devices (SBC-3).
void DecodeFormatStatusPage(LogPageDecode& page);      // 08h
void DecodeBlockProvisioningPage(LogPageDecode& page); // 0Ch
void DecodeBackgroundScanPage(LogPageDecode& page);    // 15h

// Sequential-access devices and medium changers (SSC-3).
void DecodeSequentialAccessPage(LogPageDecode& page);  // 0Ch
void DecodeDtDeviceStatusPage(LogPageDecode& page);    // 11h
void DecodeTapeAlertResponsePage(LogPageDecode& page); // 12h
void DecodeRequestedRecoveryPage(LogPageDecode& page); // 13h
void DecodeDeviceStatisticsPage(LogPageDecode& page);  // 14h
void DecodeServiceBuffersPage(LogPageDecode& page);    // 15h
void DecodeTapeDiagnosticPage(LogPageDecode& page);    // 16h
void DecodeTapeAlertPage(LogPageDecode& page);         // 2Eh

// Vendor pages 30h-3Fh of the drive families.
void DecodeHitachiPerformanceCountersPage(LogPageDecode& page); // Hitachi 30h
void DecodeHitachiCountersPage(LogPageDecode& page);            // Hitachi 37h
void DecodeDlt7000LogPage(LogPageDecode& page);                 // DLT7000 30h-3Fh
void DecodeTandbergLogPage(LogPageDecode& page);                // Tandberg 30h-3Fh
void DecodeHpUltriumLogPage(LogPageDecode& page);               // HP Ultrium 30h-3Fh

// One row per log page (page, subpage range), in lookup order. The name lookup takes the first
// row with a name that matches; the decoder of a page in the page format (SPF clear) is the first
// matching row's for subpage 00h; nameless rows give a decoder to pages that have no name. Pages
// in the subpage format go to DecodeLogSubpage.
using LogPageFn = void (*)(LogPageDecode& page);
struct LogPageRow {
    uint8_t firstPage;
    uint8_t lastPage;
    uint8_t firstSubpage;
    uint8_t lastSubpage;
    uint32_t deviceTypes; // tables/DeviceTypes.h
    int32_t family;       // DriveFamily; FamilyNone: every device of those types
    const char* name;     // nullptr: decodes only; "%d" in a name stands for the subpage code
    LogPageFn decode;     // nullptr: the header alone
};

const LogPageRow* FindLogPageDecoder(const CLSDatabase& context, uint8_t page);

} // namespace DatabaseEngine
