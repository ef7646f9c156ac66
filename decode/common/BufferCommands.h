// WRITE BUFFER (3Bh) and READ BUFFER (3Ch), including the SAF-TE enclosure protocol that runs over
// them to SAF-TE enclosure processors.
#pragma once

#include "disklens/Database.h"
#include "disklens/FieldWnd.h"

namespace DatabaseEngine {

// A SAF-TE processor (CLSDatabase::IsSafteProcessor) addressed in the vendor specific mode gets the
// SAF-TE CDB and its commands' data; every other CDB gets the SPC layout. WRITE BUFFER data is
// decoded only for SAF-TE; READ BUFFER data by mode (header, descriptor, echo buffer descriptor)
// and, for SAF-TE, by buffer ID.
void DecodeWriteBuffer(CLSDatabase& context, CLSFieldWndArray& fields, int isData);
void DecodeReadBuffer(CLSDatabase& context, CLSFieldWndArray& fields, int isData);

} // namespace DatabaseEngine
