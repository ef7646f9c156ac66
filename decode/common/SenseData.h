// REQUEST SENSE and sense data in fixed (70h/71h) and descriptor (72h/73h) format.
#pragma once

#include "disklens/Database.h"
#include "disklens/FieldWnd.h"

#include <cstdint>

namespace DatabaseEngine {

// CDB (isData 0) or data (isData 1) of REQUEST SENSE (03h).
void DecodeRequestSense(CLSDatabase& context, CLSFieldWndArray& fields, int isData);

// Decodes m_pData from offset 0 up to m_nDataLength as sense data. Only appends fields.
void DecodeSenseData(CLSDatabase& context, CLSFieldWndArray& fields, bool descRequested);

// The two-byte field at `field`'s start gets LookupSenseCodeText of its value.
void SetSenseCodeText(const CLSDatabase& context, CLSFieldWnd* field);

// The field starting at `offset` bit 7 gets "%04Xh (%.1f%%)" of its 16-bit progress indication.
void SetProgressText(const CLSDatabase& context, CLSFieldWndArray& fields, int32_t offset);

} // namespace DatabaseEngine
