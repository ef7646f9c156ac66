// The other primary commands: reservations, copy, attributes, REPORT LUNS, maintenance in/out,
// READ MEDIA SERIAL NUMBER and the scanner commands.
#pragma once

#include "disklens/Database.h"
#include "disklens/FieldWnd.h"

namespace DatabaseEngine {

void DecodePersistentReserve(CLSDatabase& context, CLSFieldWndArray& fields, int isData);     // 5Eh, 5Fh
void DecodeExtendedCopy(CLSDatabase& context, CLSFieldWndArray& fields, int isData);          // 83h/00h
void DecodeRodTokenInformation(CLSDatabase& context, CLSFieldWndArray& fields, int isData);   // 84h/07h
void DecodeReadAttribute(CLSDatabase& context, CLSFieldWndArray& fields, int isData);         // 8Ch
void DecodeReportLuns(CLSDatabase& context, CLSFieldWndArray& fields, int isData);            // A0h
void DecodeMaintenanceIn(CLSDatabase& context, CLSFieldWndArray& fields, int isData);         // A3h
void DecodeMaintenanceOut(CLSDatabase& context, CLSFieldWndArray& fields, int isData);        // A4h
void DecodeReadMediaSerialNumber(CLSDatabase& context, CLSFieldWndArray& fields, int isData); // ABh/01h
void DecodeScannerCommand(CLSDatabase& context, CLSFieldWndArray& fields, int isData);        // device type 6

} // namespace DatabaseEngine
