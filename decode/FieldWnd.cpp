#include "disklens/FieldWnd.h"

#include <algorithm>
#include <cstring>
#include <ostream>
#include <stdexcept>

namespace DatabaseEngine {

void CFieldName::Copy(std::string_view text) {
    if (text.empty()) {
        m_pText = "";
        m_nSize = 0;
        m_bOwned = false;
        return;
    }
    char* owned = new char[text.size() + 1];
    std::memcpy(owned, text.data(), text.size());
    owned[text.size()] = '\0';
    m_pText = owned;
    m_nSize = static_cast<uint32_t>(text.size());
    m_bOwned = true;
}

void CFieldName::Release() noexcept {
    if (m_bOwned)
        delete[] m_pText;
    m_pText = "";
    m_nSize = 0;
    m_bOwned = false;
}

CFieldName& CFieldName::operator=(const CFieldName& other) {
    if (this == &other)
        return *this;
    if (!other.m_bOwned) {
        Release();
        m_pText = other.m_pText;
        m_nSize = other.m_nSize;
        return *this;
    }
    CFieldName copy(other.view());
    return *this = std::move(copy);
}

CFieldName& CFieldName::operator=(CFieldName&& other) noexcept {
    if (this == &other)
        return *this;
    Release();
    m_pText = std::exchange(other.m_pText, "");
    m_nSize = std::exchange(other.m_nSize, 0);
    m_bOwned = std::exchange(other.m_bOwned, false);
    return *this;
}

CFieldName CFieldName::Static(const char* text) noexcept {
    CFieldName name;
    if (text != nullptr) {
        name.m_pText = text;
        name.m_nSize = static_cast<uint32_t>(std::strlen(text));
    }
    return name;
}

std::ostream& operator<<(std::ostream& out, const CFieldName& name) {
    return out << name.view();
}

CLSFieldWnd& CLSFieldWndArray::GetAt(int32_t index) {
    if (index < 0 || index >= GetCount())
        throw std::invalid_argument("CLSFieldWndArray: index out of range");
    return Slot(index);
}

const CLSFieldWnd& CLSFieldWndArray::GetAt(int32_t index) const {
    if (index < 0 || index >= GetCount())
        throw std::invalid_argument("CLSFieldWndArray: index out of range");
    return Slot(index);
}

CLSFieldWnd& CLSFieldWndArray::AddNew() {
    if (m_nCount % kBlockFields == 0 && static_cast<size_t>(m_nCount / kBlockFields) == m_arrBlocks.size())
        m_arrBlocks.push_back(std::make_unique<CLSFieldWnd[]>(kBlockFields));
    return Slot(m_nCount++);
}

int32_t CoveredLength(const CLSFieldWndArray& fields) {
    int32_t covered = 0;
    for (const CLSFieldWnd& field : fields)
        covered = std::max(covered, field.m_nEndByte + 1);
    return covered;
}

} // namespace DatabaseEngine
