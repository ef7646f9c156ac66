// Names of log, mode, VPD and diagnostic pages and of medium auxiliary memory attributes, with
// the vendor pages of the drive families that the decoders know.
#pragma once

#include <cstdint>
#include <string>

#include "disklens/Database.h"
#include "disklens/FieldWnd.h"

namespace DatabaseEngine {

// Drive families, from trimmed, upper-cased vendor and product identification. Callers add the
// device-type condition (sequential access) for the three tape families.
bool IsHitachiHusDevice(const std::string& vendorId, const std::string& productId, int32_t deviceType);
bool IsTandbergDevice(const std::string& vendorId, const std::string& productId);
bool IsHpUltriumDevice(const std::string& vendorId, const std::string& productId);
// IsDlt7000Device lives with the sense code tables (tables/SenseCodes.h).

// Empty when the page has no name.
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
void SetDiagnosticPageNameText(const CLSDatabase& context, CLSFieldWnd* field, uint8_t page, int32_t direction);
void SetAttributeNameText(const CLSDatabase& context, CLSFieldWnd* field, uint16_t identifier);

} // namespace DatabaseEngine
