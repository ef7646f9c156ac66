// Decoded fields: one named run of bits in the CDB or in the data, and the list that owns them.
#pragma once

#include <cstdint>
#include <cstring>
#include <iosfwd>
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace DatabaseEngine {

// How a field's value text is made. The numbers are part of the layout tables and of the
// external decoder interface, so they never change.
enum FieldFormat : int32_t {
    Binary = 1,
    YesNo = 2,
    OnOff = 3,
    EnabledDisabled = 4,
    Decimal = 5,
    Hex = 6,
    HexDecimal = 7,
    Ascii = 8,
    Enumerated = 9,
    HexAscii = 10,
};

// Fill of a field's box in the view. Error outranks Warning.
enum FieldHighlight : int32_t {
    None = 0,
    Shade1 = 1,
    Shade2 = 2,
    Error = 3,
    Warning = 4,
};

// Repeated items (descriptors, list entries) alternate between the two shades.
inline int32_t NextShade(int32_t highlight) {
    return highlight == Shade1 ? Shade2 : Shade1;
}

// A field's name. Nearly every name is a layout table's text, which lives as long as the program:
// the name points at it instead of copying it (a 64 KiB page has tens of thousands of fields).
// A name made while decoding - a numbered descriptor, an external decoder's text - is copied and
// owned. It reads as a std::string_view and converts to std::string where one is needed.
class CFieldName {
public:
    CFieldName() noexcept = default;
    CFieldName(std::string_view text) { Copy(text); }
    CFieldName(const std::string& text) { Copy(text); }
    CFieldName(const char* text) { Copy(text != nullptr ? std::string_view(text) : std::string_view()); }
    CFieldName(const CFieldName& other) { *this = other; }
    CFieldName(CFieldName&& other) noexcept { *this = std::move(other); }
    CFieldName& operator=(const CFieldName& other);
    CFieldName& operator=(CFieldName&& other) noexcept {
        if (this != &other) {
            Release();
            m_pText = std::exchange(other.m_pText, "");
            m_nSize = std::exchange(other.m_nSize, 0);
        }
        return *this;
    }
    ~CFieldName() { Release(); }

    // Points at `text`, which must last as long as the program: a layout table's name, a literal.
    static CFieldName Static(const char* text) noexcept {
        CFieldName name;
        if (text != nullptr) {
            name.m_pText = text;
            name.m_nSize = static_cast<uint32_t>(std::strlen(text)) & ~kOwned;
        }
        return name;
    }

    const char* c_str() const noexcept { return m_pText; }
    const char* data() const noexcept { return m_pText; }
    size_t size() const noexcept { return m_nSize & ~kOwned; }
    bool empty() const noexcept { return size() == 0; }
    std::string_view view() const noexcept { return {m_pText, size()}; }
    operator std::string_view() const noexcept { return view(); }
    operator std::string() const { return std::string(view()); }

    friend bool operator==(const CFieldName& a, std::string_view b) noexcept { return a.view() == b; }
    friend std::string operator+(const CFieldName& a, std::string_view b) {
        return std::string(a.view()).append(b);
    }
    friend std::string operator+(std::string_view a, const CFieldName& b) {
        return std::string(a).append(b.view());
    }
    friend std::string operator+(const std::string& a, const CFieldName& b) {
        return a + std::string(b.view());
    }
    friend std::string operator+(const char* a, const CFieldName& b) {
        return std::string(a).append(b.view());
    }
    friend std::ostream& operator<<(std::ostream& out, const CFieldName& name);

private:
    static constexpr uint32_t kOwned = 0x80000000u; // the top bit of m_nSize: m_pText is ours

    void Copy(std::string_view text);
    void Release() noexcept {
        if ((m_nSize & kOwned) != 0)
            delete[] m_pText;
        m_pText = "";
        m_nSize = 0;
    }

    const char* m_pText = "";
    uint32_t m_nSize = 0;
};

// A field's value text. Nearly every value is short ("1b", "0000h", "No", "12,345"): up to 15
// characters live in the record itself, and only longer texts take a heap block. It takes 16
// bytes of the record where a std::string takes 32 - on a page of tens of thousands of fields
// that is the larger part of the decode's memory. The calls mirror std::string's.
class CFieldValue {
public:
    CFieldValue() noexcept { SetInline(0); }
    CFieldValue(std::string_view text) : CFieldValue() { append(text); }
    CFieldValue(const std::string& text) : CFieldValue(std::string_view(text)) {}
    CFieldValue(const char* text) : CFieldValue(std::string_view(text)) {}
    CFieldValue(const CFieldValue& other) : CFieldValue(other.view()) {}
    CFieldValue(CFieldValue&& other) noexcept { Steal(other); }
    CFieldValue& operator=(const CFieldValue& other) { return this == &other ? *this : assign(other.view()); }
    CFieldValue& operator=(CFieldValue&& other) noexcept {
        if (this != &other) {
            Free();
            Steal(other);
        }
        return *this;
    }
    CFieldValue& operator=(std::string_view text) { return assign(text); }
    CFieldValue& operator=(const std::string& text) { return assign(text); }
    CFieldValue& operator=(const char* text) { return assign(text); }
    ~CFieldValue() { Free(); }

    const char* data() const noexcept { return IsHeap() ? HeapText() : reinterpret_cast<const char*>(m_raw); }
    const char* c_str() const noexcept { return data(); }
    size_t size() const noexcept { return IsHeap() ? HeapSize() : kInline - m_raw[kInline]; }
    size_t length() const noexcept { return size(); }
    bool empty() const noexcept { return size() == 0; }
    char back() const noexcept { return data()[size() - 1]; }
    char operator[](size_t i) const noexcept { return data()[i]; }
    std::string_view view() const noexcept { return {data(), size()}; }
    operator std::string_view() const noexcept { return view(); }
    operator std::string() const { return std::string(view()); }

    bool ends_with(std::string_view s) const noexcept { return view().ends_with(s); }
    bool ends_with(char c) const noexcept { return view().ends_with(c); }
    bool starts_with(std::string_view s) const noexcept { return view().starts_with(s); }
    size_t find(std::string_view s, size_t pos = 0) const noexcept { return view().find(s, pos); }
    size_t find(char c, size_t pos = 0) const noexcept { return view().find(c, pos); }
    size_t rfind(std::string_view s, size_t pos = std::string_view::npos) const noexcept {
        return view().rfind(s, pos);
    }
    size_t rfind(char c, size_t pos = std::string_view::npos) const noexcept { return view().rfind(c, pos); }
    std::string substr(size_t pos, size_t n = std::string_view::npos) const {
        return std::string(view().substr(pos, n));
    }

    void clear() noexcept { Resize(0); }
    void pop_back() noexcept { Resize(size() - 1); }
    void reserve(size_t capacity);
    CFieldValue& assign(std::string_view text);
    // The inline cases, which are nearly all, stay in the caller.
    CFieldValue& append(std::string_view text) {
        const size_t size = InlineSize();
        if (IsHeap() || size + text.size() > kInline)
            return AppendOutOfLine(text);
        std::memmove(m_raw + size, text.data(), text.size());
        SetInline(size + text.size());
        return *this;
    }
    CFieldValue& append(const char* text, size_t count) { return append(std::string_view(text, count)); }
    CFieldValue& append(size_t count, char c) {
        const size_t size = InlineSize();
        if (IsHeap() || size + count > kInline)
            return AppendOutOfLine(count, c);
        std::memset(m_raw + size, c, count);
        SetInline(size + count);
        return *this;
    }
    CFieldValue& insert(size_t pos, std::string_view text);
    // Grows the text by `count` characters and returns where they go, for the caller to write.
    char* Extend(size_t count);
    void push_back(char c) { append(1, c); }
    CFieldValue& operator+=(std::string_view text) { return append(text); }
    CFieldValue& operator+=(const std::string& text) { return append(text); }
    CFieldValue& operator+=(const char* text) { return append(text); }
    CFieldValue& operator+=(const CFieldValue& text) { return append(text.view()); }
    CFieldValue& operator+=(char c) { return append(1, c); }

    friend bool operator==(const CFieldValue& a, std::string_view b) noexcept { return a.view() == b; }
    friend bool operator==(const CFieldValue& a, const std::string& b) noexcept { return a.view() == b; }
    friend bool operator==(const CFieldValue& a, const char* b) noexcept { return a.view() == b; }
    friend std::string operator+(const CFieldValue& a, std::string_view b) {
        return std::string(a.view()).append(b);
    }
    friend std::string operator+(const std::string& a, const CFieldValue& b) {
        return a + std::string(b.view());
    }
    friend std::string operator+(const char* a, const CFieldValue& b) {
        return std::string(a).append(b.view());
    }
    friend std::ostream& operator<<(std::ostream& out, const CFieldValue& value);

private:
    // Inline: the text in m_raw[0..14], a NUL after it, and 15 - size in m_raw[15], which is the
    // terminating NUL itself when 15 characters fill the buffer. Heap: the block's address in
    // m_raw[0..7], the size in m_raw[8..11], kHeap in m_raw[15]; the block starts with its capacity.
    static constexpr size_t kInline = 15;
    static constexpr unsigned char kHeap = 0x80;

    bool IsHeap() const noexcept { return m_raw[kInline] == kHeap; }
    size_t InlineSize() const noexcept { return kInline - m_raw[kInline]; } // when not on the heap
    CFieldValue& AppendOutOfLine(std::string_view text);
    CFieldValue& AppendOutOfLine(size_t count, char c);
    char* Block() const noexcept;
    const char* HeapText() const noexcept;
    size_t HeapSize() const noexcept;
    char* MutableData() noexcept;
    void SetInline(size_t size) noexcept {
        m_raw[size] = 0;
        m_raw[kInline] = static_cast<unsigned char>(kInline - size);
    }
    void Resize(size_t size) noexcept { // to at most the current capacity
        if (IsHeap())
            ResizeHeap(size);
        else
            SetInline(size);
    }
    void ResizeHeap(size_t size) noexcept;
    void Steal(CFieldValue& other) noexcept;
    void Free() noexcept;

    alignas(8) unsigned char m_raw[16];
};

// A field's findings: the ERROR and WARNING paragraphs joined by "\n\n". Most fields have none,
// so the text lives on the heap and an empty message costs the record one pointer.
class CFieldMessage {
public:
    CFieldMessage() noexcept = default;
    CFieldMessage(const CFieldMessage& other) { *this = other; }
    CFieldMessage(CFieldMessage&&) noexcept = default;
    CFieldMessage& operator=(const CFieldMessage& other) {
        return this == &other ? *this : assign(other.str());
    }
    CFieldMessage& operator=(CFieldMessage&&) noexcept = default;
    CFieldMessage& operator=(std::string_view text) { return assign(text); }
    CFieldMessage& operator=(const std::string& text) { return assign(text); }
    CFieldMessage& operator=(const char* text) { return assign(text); }

    const std::string& str() const noexcept;
    operator const std::string&() const noexcept { return str(); }
    operator std::string_view() const noexcept { return str(); }
    const char* c_str() const noexcept { return str().c_str(); }
    size_t size() const noexcept { return m_pText ? m_pText->size() : 0; }
    bool empty() const noexcept { return size() == 0; }
    size_t find(std::string_view s, size_t pos = 0) const noexcept { return str().find(s, pos); }
    size_t find(char c, size_t pos = 0) const noexcept { return str().find(c, pos); }
    size_t rfind(std::string_view s, size_t pos = std::string::npos) const noexcept {
        return str().rfind(s, pos);
    }
    std::string substr(size_t pos, size_t n = std::string::npos) const { return str().substr(pos, n); }

    void clear() noexcept { m_pText.reset(); }
    CFieldMessage& assign(std::string_view text);
    CFieldMessage& operator+=(std::string_view text);
    CFieldMessage& operator+=(const std::string& text) { return *this += std::string_view(text); }
    CFieldMessage& operator+=(const char* text) { return *this += std::string_view(text); }

    friend bool operator==(const CFieldMessage& a, std::string_view b) noexcept { return a.str() == b; }
    friend std::string operator+(const CFieldMessage& a, std::string_view b) {
        return a.str() + std::string(b);
    }
    friend std::string operator+(const std::string& a, const CFieldMessage& b) { return a + b.str(); }
    friend std::string operator+(const char* a, const CFieldMessage& b) { return a + b.str(); }
    friend std::ostream& operator<<(std::ostream& out, const CFieldMessage& message);

private:
    std::unique_ptr<std::string> m_pText;
};

// One field. (m_nStartByte, m_nStartBit) address its most significant bit, (m_nEndByte,
// m_nEndBit) its least significant bit; bits are numbered 7..0 and multi-byte values are
// big-endian, so the start byte never exceeds the end byte.
// A decode of a 64 KiB page holds tens of thousands of records, so the record is kept to 48
// bytes: the small members are bit-fields that share the last four bytes of the name.
#if defined(__MINGW32__)
// MinGW lays out bit-fields as MSVC does by default, which would give the two flags a unit of
// their own; the record is not shared with any Windows interface, so GCC's layout serves.
#define DISKLENS_PACKED_BITFIELDS __attribute__((gcc_struct))
#else
#define DISKLENS_PACKED_BITFIELDS
#endif
class DISKLENS_PACKED_BITFIELDS CLSFieldWnd {
public:
    [[no_unique_address]] CFieldName m_strName;
    int32_t m_nStartBit : 5 = -1; // 7..0, -1 until set
    int32_t m_nEndBit : 5 = -1;
    int32_t m_nFormat : 6 = Hex;     // a FieldFormat
    int32_t m_nHighlight : 6 = None; // a FieldHighlight
    bool m_bExternal : 1 = false;    // supplied by an external decoder library
    // The data ended inside the field: it stops at the last byte that arrived, its value shows
    // those bytes, and no check judges it (GetFieldValue, IsFieldNonZero and CheckAsciiField
    // treat it as not in memory, FindField passes it by).
    bool m_bCutShort : 1 = false;
    int32_t m_nStartByte = -1;
    int32_t m_nEndByte = -1;
    CFieldValue m_strValue;
    CFieldMessage m_strMessage; // ERROR and WARNING paragraphs joined by "\n\n"

    int32_t ByteCount() const { return m_nEndByte - m_nStartByte + 1; }
    int32_t BitWidth() const { return m_nStartBit + 8 * ByteCount() - m_nEndBit - 7; }
};

// Owns its fields and keeps them in insertion order. Fields live in blocks of kBlockFields, so a
// decode of thousands of parameters allocates a block now and then instead of one record per
// field, and a field's address stays put while later fields are added.
class CLSFieldWndArray {
public:
    static constexpr int32_t kBlockFields = 64;

    CLSFieldWndArray() = default;
    CLSFieldWndArray(const CLSFieldWndArray&) = delete;
    CLSFieldWndArray& operator=(const CLSFieldWndArray&) = delete;
    CLSFieldWndArray(CLSFieldWndArray&& other) noexcept
        : m_arrBlocks(std::move(other.m_arrBlocks)), m_nCount(std::exchange(other.m_nCount, 0)) {}
    CLSFieldWndArray& operator=(CLSFieldWndArray&& other) noexcept {
        m_arrBlocks = std::move(other.m_arrBlocks);
        m_nCount = std::exchange(other.m_nCount, 0);
        return *this;
    }

    int32_t GetCount() const { return m_nCount; }
    bool IsEmpty() const { return m_nCount == 0; }

    // Throws std::invalid_argument for an index outside 0..count-1.
    CLSFieldWnd& GetAt(int32_t index);
    const CLSFieldWnd& GetAt(int32_t index) const;
    CLSFieldWnd& operator[](int32_t index) { return GetAt(index); }
    const CLSFieldWnd& operator[](int32_t index) const { return GetAt(index); }

    // Appends a new record with default values and returns it.
    CLSFieldWnd& AddNew() {
        if (m_nCount % kBlockFields == 0 &&
            static_cast<size_t>(m_nCount / kBlockFields) == m_arrBlocks.size())
            AddBlock();
        return Slot(m_nCount++);
    }
    // Appends the record and returns the list's copy of it.
    CLSFieldWnd* Add(CLSFieldWnd field) { return &(AddNew() = std::move(field)); }
    void RemoveAll() {
        m_arrBlocks.clear();
        m_nCount = 0;
    }

    // Iteration over the records themselves, in list order.
    template <typename List, typename Ref>
    class BasicIterator {
    public:
        BasicIterator(List* list, int32_t index) : m_pList(list), m_nIndex(index) {}
        Ref operator*() const { return m_pList->Slot(m_nIndex); }
        auto operator->() const { return &m_pList->Slot(m_nIndex); }
        BasicIterator& operator++() {
            ++m_nIndex;
            return *this;
        }
        bool operator==(const BasicIterator& other) const { return m_nIndex == other.m_nIndex; }

    private:
        List* m_pList;
        int32_t m_nIndex;
    };
    using iterator = BasicIterator<CLSFieldWndArray, CLSFieldWnd&>;
    using const_iterator = BasicIterator<const CLSFieldWndArray, const CLSFieldWnd&>;
    iterator begin() { return {this, 0}; }
    iterator end() { return {this, m_nCount}; }
    const_iterator begin() const { return {this, 0}; }
    const_iterator end() const { return {this, m_nCount}; }

private:
    CLSFieldWnd& Slot(int32_t index) const {
        return m_arrBlocks[static_cast<size_t>(index / kBlockFields)][index % kBlockFields];
    }

    void AddBlock();

    std::vector<std::unique_ptr<CLSFieldWnd[]>> m_arrBlocks;
    int32_t m_nCount = 0;
};

// Largest end byte + 1 over the list: the number of bytes the fields reach; 0 for an empty list.
int32_t CoveredLength(const CLSFieldWndArray& fields);

} // namespace DatabaseEngine
