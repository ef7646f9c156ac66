// Which fields of a list reach which byte rows, so that painting and hit-testing look only at
// the fields near the rows on screen: their cost stays the same however long the buffer is.
#pragma once

#include "disklens/FieldWnd.h"

#include <cstdint>
#include <vector>

namespace GraphicsEngine {

class CCDBFieldIndex {
public:
    // Indexes the fields as they are now; build again after the list changes.
    void Build(const DatabaseEngine::CLSFieldWndArray& fields);
    void Clear();

    // Appends to `out`, in list order, the positions of the fields that can be laid out and
    // whose rows meet firstRow..lastRow.
    void Query(int32_t firstRow, int32_t lastRow, std::vector<int32_t>& out) const;
    // One past the last row any field reaches; 0 without fields.
    int32_t EndRow() const { return m_nEndRow; }

private:
    // Rows are grouped in chunks; a field is listed in every chunk it reaches.
    static constexpr int kChunkShift = 4;
    struct Span {
        int32_t first = -1; // -1: not laid out
        int32_t last = -1;
    };
    std::vector<Span> m_spans;
    std::vector<std::vector<int32_t>> m_chunks;
    int32_t m_nEndRow = 0;
};

} // namespace GraphicsEngine
