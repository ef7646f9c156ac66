/*
 * Implements compact storage for field records. CFieldName either points at static text or owns a
 * heap copy, marked by the kOwned bit of its size. CFieldValue keeps short text inline in its raw
 * bytes and longer text in a heap block headed by its capacity. CFieldMessage allocates only when
 * a message is non-empty, and CLSFieldWndArray holds records in fixed blocks of kBlockFields with
 * checked indexing in GetAt.
 */
#include "disklens/FieldWnd.h"

#include <algorithm>
#include <climits>
#include <cstdint>
#include <cstring>
#include <ostream>
#include <stdexcept>

namespace DatabaseEngine {

// Empty names point at a literal and own nothing, and other names are copied with a NUL. A length
// that reaches kOwned would collide with the flag bit, so it throws.
void CFieldName::Copy(std::string_view text) {
    if (text.empty()) {
        m_pText = "";
        m_nSize = 0;
        return;
    }
    if (text.size() >= kOwned)
        throw std::length_error("CFieldName: name too long");
    char* owned = new char[text.size() + 1];
    std::memcpy(owned, text.data(), text.size());
    owned[text.size()] = '\0';
    m_pText = owned;
    m_nSize = static_cast<uint32_t>(text.size()) | kOwned;
}

// Static names are shared by pointer. Owned names are deep-copied into a temporary and
// move-assigned, so the old text is released only after the copy exists.
CFieldName& CFieldName::operator=(const CFieldName& other) {
    if (this == &other)
        return *this;
    if ((other.m_nSize & kOwned) == 0) {
        Release();
        m_pText = other.m_pText;
        m_nSize = other.m_nSize;
        return *this;
    }
    CFieldName copy(other.view());
    return *this = std::move(copy);
}

std::ostream& operator<<(std::ostream& out, const CFieldName& name) {
    return out << name.view();
}

// A heap block: its capacity (not counting the NUL), then the text.
namespace {
constexpr size_t kBlockHeader = sizeof(size_t);

// Capacity must fit the 32-bit size kept in the value's raw bytes, and one extra byte holds the
// NUL.
char* NewBlock(size_t capacity) {
    if (capacity > UINT32_MAX)
        throw std::length_error("CFieldValue: text too long");
    char* block = static_cast<char*>(::operator new(kBlockHeader + capacity + 1));
    std::memcpy(block, &capacity, sizeof capacity);
    return block;
}

size_t BlockCapacity(const char* block) noexcept {
    size_t capacity;
    std::memcpy(&capacity, block, sizeof capacity);
    return capacity;
}
} // namespace

// The block pointer sits in the first bytes of m_raw and is read with memcpy, which has no
// alignment requirement.
char* CFieldValue::Block() const noexcept {
    char* block;
    std::memcpy(&block, m_raw, sizeof block);
    return block;
}

const char* CFieldValue::HeapText() const noexcept {
    return Block() + kBlockHeader;
}

// Bytes 8..11 of m_raw hold the heap text's size.
size_t CFieldValue::HeapSize() const noexcept {
    uint32_t size;
    std::memcpy(&size, m_raw + 8, sizeof size);
    return size;
}

char* CFieldValue::MutableData() noexcept {
    return IsHeap() ? Block() + kBlockHeader : reinterpret_cast<char*>(m_raw);
}

void CFieldValue::ResizeHeap(size_t size) noexcept {
    const auto size32 = static_cast<uint32_t>(size);
    std::memcpy(m_raw + 8, &size32, sizeof size32);
    // Every resize rewrites the NUL after the text, so the text stays terminated.
    Block()[kBlockHeader + size] = '\0';
}

// Takes over the raw bytes, block pointer included, and leaves the source inline and empty, so
// only one value frees the block.
void CFieldValue::Steal(CFieldValue& other) noexcept {
    std::memcpy(m_raw, other.m_raw, sizeof m_raw);
    other.SetInline(0);
}

void CFieldValue::Free() noexcept {
    if (IsHeap())
        ::operator delete(Block());
    SetInline(0);
}

// Grows to exactly the capacity asked for, and a smaller request does nothing. The text is copied
// before Free releases the old storage.
void CFieldValue::reserve(size_t capacity) {
    const size_t current = IsHeap() ? BlockCapacity(Block()) : kInline;
    if (capacity <= current)
        return;
    const size_t size = this->size();
    char* block = NewBlock(capacity);
    std::memcpy(block + kBlockHeader, data(), size);
    Free();
    std::memcpy(m_raw, &block, sizeof block);
    m_raw[kInline] = kHeap;
    Resize(size);
}

CFieldValue& CFieldValue::assign(std::string_view text) {
    // Heap text assigned from itself is copied out first, because writing would overwrite the
    // source.
    if (IsHeap() && text.data() >= data() && text.data() <= data() + size()) {
        // Part of our own text: copy it out before the buffer is reused.
        CFieldValue copy(text);
        return *this = std::move(copy);
    }
    // Inline text is copied to a stack buffer because Resize(0) and append rewrite the same bytes.
    if (!IsHeap() && text.data() >= data() && text.data() <= data() + kInline) {
        char inlineCopy[kInline];
        std::memcpy(inlineCopy, text.data(), text.size());
        Resize(0);
        return append(std::string_view(inlineCopy, text.size()));
    }
    Resize(0);
    return append(text);
}

CFieldValue& CFieldValue::AppendOutOfLine(std::string_view text) {
    const size_t size = this->size();
    const size_t capacity = IsHeap() ? BlockCapacity(Block()) : kInline;
    if (size + text.size() > capacity) {
        // Our own text may be what is appended: keep the old block until it is copied.
        const size_t grown = std::max(size + text.size(), 2 * capacity);
        char* block = NewBlock(grown);
        std::memcpy(block + kBlockHeader, data(), size);
        std::memcpy(block + kBlockHeader + size, text.data(), text.size());
        Free();
        std::memcpy(m_raw, &block, sizeof block);
        m_raw[kInline] = kHeap;
        Resize(size + text.size());
        return *this;
    }
    // memmove is used because the text may lie in this value's own storage.
    std::memmove(MutableData() + size, text.data(), text.size());
    Resize(size + text.size());
    return *this;
}

CFieldValue& CFieldValue::AppendOutOfLine(size_t count, char c) {
    const size_t size = this->size();
    // reserve(0) does nothing, so text that still fits inline is never moved to the heap.
    reserve(size + count > kInline ? std::max(size + count, 2 * size) : 0);
    std::memset(MutableData() + size, c, count);
    Resize(size + count);
    return *this;
}

// Returns the start of count new bytes, already counted in the size but not yet written, and the
// caller must fill all of them. Growth is to at least twice the current size.
char* CFieldValue::Extend(size_t count) {
    const size_t size = this->size();
    if (size + count > (IsHeap() ? BlockCapacity(Block()) : kInline))
        reserve(std::max(size + count, 2 * size));
    Resize(size + count);
    return MutableData() + size;
}

// Builds the whole new text in a temporary string, so each insert copies the entire value.
CFieldValue& CFieldValue::insert(size_t pos, std::string_view text) {
    std::string whole(view());
    whole.insert(std::min(pos, whole.size()), text);
    return assign(whole);
}

std::ostream& operator<<(std::ostream& out, const CFieldValue& value) {
    return out << value.view();
}

// A message without text has no string allocated, and str() then returns a shared empty one.
const std::string& CFieldMessage::str() const noexcept {
    static const std::string kEmpty;
    return m_pText ? *m_pText : kEmpty;
}

CFieldMessage& CFieldMessage::assign(std::string_view text) {
    if (text.empty()) {
        m_pText.reset();
    } else if (m_pText) {
        m_pText->assign(text);
    } else {
        m_pText = std::make_unique<std::string>(text);
    }
    return *this;
}

// Appending to an empty message allocates the same way assign does.
CFieldMessage& CFieldMessage::operator+=(std::string_view text) {
    if (!m_pText)
        return assign(text);
    m_pText->append(text);
    return *this;
}

std::ostream& operator<<(std::ostream& out, const CFieldMessage& message) {
    return out << message.str();
}

// Out-of-range indexes throw std::invalid_argument rather than reading past the blocks.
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

// Adds one block of kBlockFields default-constructed records. Records in existing blocks keep
// their addresses, since only the owning pointers move.
void CLSFieldWndArray::AddBlock() {
    m_arrBlocks.push_back(std::make_unique<CLSFieldWnd[]>(kBlockFields));
}

static_assert(sizeof(CLSFieldWnd) <= 48,
              "a field record grew: pages of tens of thousands of fields pay for every byte");

// One past the highest end byte of any field, whatever the order, and 0 for an empty list. Fields
// at 0..3 and 8..11 give 12.
int32_t CoveredLength(const CLSFieldWndArray& fields) {
    int32_t covered = 0;
    for (const CLSFieldWnd& field : fields)
        covered = std::max(covered, field.m_nEndByte + 1);
    return covered;
}

} // namespace DatabaseEngine
