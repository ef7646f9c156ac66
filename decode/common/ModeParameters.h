// MODE SELECT and MODE SENSE (15h, 1Ah, 55h, 5Ah): header, block descriptors and mode pages.
#pragma once

#include "disklens/Database.h"
#include "disklens/FieldWnd.h"

namespace DatabaseEngine {

void DecodeModeCommand(CLSDatabase& context, CLSFieldWndArray& fields, int isData);

// Walks the mode pages of MODE SENSE / MODE SELECT data, handing each page to `pageDecoder`.
void WalkModePages(CLSDatabase& context, CLSFieldWndArray& fields, CLSDatabase& pageDecoder);

} // namespace DatabaseEngine
