// Vital product data pages: the data of an INQUIRY with EVPD set.
#pragma once

#include "disklens/Database.h"
#include "disklens/FieldWnd.h"

#include <cstdint>

namespace DatabaseEngine {

// Decodes the VPD page in the data buffer.
void DecodeVpdPage(CLSFieldWndArray& fields, CLSDatabase& context);

// The field that begins at `byte` bit 7 gets "%02Xh (name)" with the page's name, or "%02Xh".
void AddVpdPageName(CLSFieldWndArray& fields, const CLSDatabase& context, int32_t byte, uint8_t page);

} // namespace DatabaseEngine
