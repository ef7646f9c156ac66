/*
 * Indexes, for each laid-out field, the byte rows it reaches, so a row range can be turned into
 * field positions without scanning the whole list. Build stores one span per list position and
 * buckets positions into chunks of 16 rows (1 << kChunkShift). Query visits only the chunks that
 * meet the asked rows and returns positions sorted into list order. Build must run before Query,
 * and again whenever the list changes.
 */
#include "CDBFieldIndex.h"

#include "CDBPaintLayout.h"

#include <algorithm>

namespace GraphicsEngine {

void CCDBFieldIndex::Clear() {
    m_spans.clear();
    m_chunks.clear();
    m_nEndRow = 0;
}

void CCDBFieldIndex::Build(const DatabaseEngine::CLSFieldWndArray& fields) {
    Clear();
    m_spans.resize(static_cast<size_t>(fields.GetCount()));
    int32_t position = 0;
    for (const auto& field : fields) {
        if (IsLaidOutField(field)) {
            // Fields that cannot be laid out keep first = -1; they get no chunk entries and so
            // never reach Query.
            m_spans[position] = {field.m_nStartByte, field.m_nEndByte};
            m_nEndRow = std::max(m_nEndRow, field.m_nEndByte + 1);
        }
        ++position;
    }
    // For example, m_nEndRow 40 gives 40 >> 4 = 2, plus 1, so 3 chunks covering rows 0..47; with
    // no fields there is one empty chunk.
    m_chunks.resize(static_cast<size_t>((m_nEndRow >> kChunkShift) + 1));
    for (int32_t i = 0; i < static_cast<int32_t>(m_spans.size()); ++i) {
        const Span& span = m_spans[i];
        if (span.first < 0)
            continue;
        for (int32_t chunk = span.first >> kChunkShift; chunk <= span.last >> kChunkShift; ++chunk)
            m_chunks[chunk].push_back(i);
    }
}

void CCDBFieldIndex::Query(int32_t firstRow, int32_t lastRow, std::vector<int32_t>& out) const {
    firstRow = std::max(firstRow, 0);
    // Clamping lastRow below m_nEndRow keeps every visited chunk index inside m_chunks.
    lastRow = std::min(lastRow, m_nEndRow - 1);
    if (firstRow > lastRow)
        return;
    const size_t begin = out.size();
    const int32_t firstChunk = firstRow >> kChunkShift;
    for (int32_t chunk = firstChunk; chunk <= lastRow >> kChunkShift; ++chunk) {
        for (int32_t i : m_chunks[chunk]) {
            const Span& span = m_spans[i];
            // A field spanning several chunks is taken once, from the first chunk looked at.
            if (std::max(span.first >> kChunkShift, firstChunk) != chunk)
                continue;
            if (span.first <= lastRow && span.last >= firstRow)
                out.push_back(i);
        }
    }
    // Positions come out grouped by chunk, not by list order, so the appended part is sorted;
    // entries already in `out` before the call are left untouched.
    std::sort(out.begin() + static_cast<std::ptrdiff_t>(begin), out.end());
}

} // namespace GraphicsEngine
