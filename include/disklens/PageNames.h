// Names of log, mode, VPD and diagnostic pages and of medium auxiliary memory attributes, with
// the vendor pages of the drive families that the decoders know.
#pragma once

#include "disklens/Database.h"
#include "disklens/FieldWnd.h"

#include <cstdint>
#include <string>

namespace DatabaseEngine {

// Empty when the page has no name. Log and VPD page names are read from the rows that also
// choose each page's decoder (common/LogPageTable.cpp, common/VpdPageTable.cpp).
std::string GetLogPageName(const CLSDatabase& context, uint8_t page, uint8_t subpage);
std::string GetModePageName(const CLSDatabase& context, uint8_t page, uint8_t subpage);
std::string GetVpdPageName(const CLSDatabase& context, uint8_t page);
// direction: 0 RECEIVE DIAGNOSTIC RESULTS (data-in), 1 SEND DIAGNOSTIC (data-out). Read from the
// diagnostic page registry, whose rows also hold each page's decoder (common/DiagnosticPages.cpp).
std::string GetDiagnosticPageName(const CLSDatabase& context, uint8_t page, int32_t direction);
std::string GetAttributeName(const CLSDatabase& context, uint16_t identifier);

// When `field` is not null its value becomes "%02Xh (name)", or "%02Xh" without a name
// ("%04Xh" for attributes).
void SetLogPageNameText(const CLSDatabase& context, CLSFieldWnd* field, uint8_t page, uint8_t subpage);
void SetVpdPageNameText(const CLSDatabase& context, CLSFieldWnd* field, uint8_t page);
void SetDiagnosticPageNameText(const CLSDatabase& context, CLSFieldWnd* field, uint8_t page,
                               int32_t direction);
void SetAttributeNameText(const CLSDatabase& context, CLSFieldWnd* field, uint16_t identifier);
// The common form of the above: "%0*Xh (name)", or "%0*Xh" when `name` is empty.
void SetNameText(CLSFieldWnd* field, uint32_t code, int digits, const std::string& name);

} // namespace DatabaseEngine
