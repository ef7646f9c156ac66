#include "disklens/FieldWnd.h"

#include <algorithm>
#include <stdexcept>

namespace DatabaseEngine {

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
