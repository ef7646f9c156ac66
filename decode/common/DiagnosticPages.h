// RECEIVE DIAGNOSTIC RESULTS (1Ch) and SEND DIAGNOSTIC (1Dh), and the diagnostic pages they carry:
// the supported pages list, the SES configuration and enclosure status/control pages, the
// translate address pages of direct-access devices and the vendor pages the decoder knows.
#pragma once

#include "disklens/Database.h"
#include "disklens/FieldTable.h"
#include "disklens/FieldWnd.h"

#include <cstdint>

namespace DatabaseEngine {

// Which way a diagnostic page travels: status pages come back from RECEIVE DIAGNOSTIC RESULTS,
// control pages go out with SEND DIAGNOSTIC. Pages such as 02h and 40h differ by direction.
enum DiagnosticDirection : int32_t {
    DiagnosticStatus = 0,
    DiagnosticControl = 1,
};

// The SELF-TEST CODE of SEND DIAGNOSTIC, which the self-test results log page reports back.
extern const ValueName kSelfTestCodeNames[];

// CDB; data only when PCV is set (the device then returns the page the CDB names).
void DecodeReceiveDiagnostic(CLSDatabase& context, CLSFieldWndArray& fields, int isData);
// CDB; data only when PF is set (the parameter list is a diagnostic page) and holds more than
// the 4-byte page header.
void DecodeSendDiagnostic(CLSDatabase& context, CLSFieldWndArray& fields, int isData);

// One diagnostic page at data byte 0. Nothing when the data holds no more than the page header
// or the page length is 0; no field reaches past the data or past the page's own length. The
// page names (GetDiagnosticPageName, tables/PageNames.h) come from the same registry rows.
void DecodeDiagnosticPage(const CLSDatabase& context, CLSFieldWndArray& fields, int32_t direction);

} // namespace DatabaseEngine
