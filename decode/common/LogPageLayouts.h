// The log page decoders that DecodeLogPage chooses among by page code and device type. Each one
// decodes what follows the four-byte page header.
#pragma once

#include "common/LogPageWalk.h"

namespace DatabaseEngine {

// Pages of every device type (SPC-4).
void DecodeSupportedLogPages(LogPageDecode& page);                       // 00h
void DecodeBufferOverrunPage(LogPageDecode& page);                       // 01h
void DecodeCounterPage(LogPageDecode& page, const ValueName* codeNames); // 02h-06h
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
void DecodeVendorLogPage(LogPageDecode& page);

} // namespace DatabaseEngine
