// INQUIRY (12h): CDB, standard data, CmdDt data, and the choice of VPD data.
#pragma once

#include "disklens/Database.h"
#include "disklens/FieldWnd.h"
#include "disklens/Plugins.h"

#include <cstdint>

namespace DatabaseEngine {

// Decodes the INQUIRY CDB (isData 0) or its data (isData 1). Returns the covered length.
int32_t DecodeInquiry(CLSFieldWndArray& fields, CLSDatabase& context, int isData);

// True when the data of this INQUIRY is decoded as a VPD page rather than as standard data.
bool IsVpdResponse(const CLSDatabase& context);

// The INQUIRY length rule for the prepare step: m = allocation length, l = what the data
// announces, and the data length to trim to. Each is set only when the rule gives it.
using InquiryLengths = CLSPluginBase::Lengths;
InquiryLengths InquiryLengthRule(const CLSDatabase& context);

} // namespace DatabaseEngine
