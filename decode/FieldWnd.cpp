#include "disklens/FieldWnd.h"

#include <algorithm>
#include <stdexcept>

namespace DatabaseEngine {

CLSFieldWnd& CLSFieldWndArray::GetAt(int32_t index) {
    if (index < 0 || index >= GetCount())
        throw std::invalid_argument("CLSFieldWndArray: index out of range");
    return *m_arrFields[static_cast<size_t>(index)];
}

const CLSFieldWnd& CLSFieldWndArray::GetAt(int32_t index) const {
    if (index < 0 || index >= GetCount())
        throw std::invalid_argument("CLSFieldWndArray: index out of range");
    return *m_arrFields[static_cast<size_t>(index)];
}

CLSFieldWnd* CLSFieldWndArray::Add(std::unique_ptr<CLSFieldWnd> field) {
    m_arrFields.push_back(std::move(field));
    return m_arrFields.back().get();
}

int32_t CoveredLength(const CLSFieldWndArray& fields) {
    int32_t covered = 0;
    for (const CLSFieldWnd& field : fields)
        covered = std::max(covered, field.m_nEndByte + 1);
    return covered;
}

} // namespace DatabaseEngine
