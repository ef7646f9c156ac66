#include "tables/PageNames.h"

#include "disklens/Format.h"

namespace DatabaseEngine {

bool IsHitachiHusDevice(const std::string&, const std::string&, int32_t) { return false; }
bool IsTandbergDevice(const std::string&, const std::string&) { return false; }
bool IsHpUltriumDevice(const std::string&, const std::string&) { return false; }

std::string GetLogPageName(const CLSDatabase&, uint8_t, uint8_t) { return {}; }
std::string GetModePageName(const CLSDatabase&, uint8_t, uint8_t) { return {}; }
std::string GetVpdPageName(const CLSDatabase&, uint8_t) { return {}; }
std::string GetDiagnosticPageName(const CLSDatabase&, uint8_t, int32_t) { return {}; }
std::string GetAttributeName(const CLSDatabase&, uint16_t) { return {}; }

void SetLogPageNameText(const CLSDatabase&, CLSFieldWnd* field, uint8_t page, uint8_t) {
    if (field != nullptr)
        field->m_strValue = HexText(page, 2);
}
void SetVpdPageNameText(const CLSDatabase&, CLSFieldWnd* field, uint8_t page) {
    if (field != nullptr)
        field->m_strValue = HexText(page, 2);
}
void SetDiagnosticPageNameText(const CLSDatabase&, CLSFieldWnd* field, uint8_t page, int32_t) {
    if (field != nullptr)
        field->m_strValue = HexText(page, 2);
}
void SetAttributeNameText(const CLSDatabase&, CLSFieldWnd* field, uint16_t identifier) {
    if (field != nullptr)
        field->m_strValue = HexText(identifier, 4);
}

} // namespace DatabaseEngine
