// Decoded fields: one named run of bits in the CDB or in the data, and the list that owns them.
#pragma once

#include <cstdint>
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

struct FieldRect {
    int32_t left = -1;
    int32_t top = -1;
    int32_t right = -1;
    int32_t bottom = -1;
};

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
    CFieldName& operator=(CFieldName&& other) noexcept;
    ~CFieldName() { Release(); }

    // Points at `text`, which must last as long as the program: a layout table's name, a literal.
    static CFieldName Static(const char* text) noexcept;

    const char* c_str() const noexcept { return m_pText; }
    const char* data() const noexcept { return m_pText; }
    size_t size() const noexcept { return m_nSize; }
    bool empty() const noexcept { return m_nSize == 0; }
    std::string_view view() const noexcept { return {m_pText, m_nSize}; }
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
    void Copy(std::string_view text);
    void Release() noexcept;

    const char* m_pText = "";
    uint32_t m_nSize = 0;
    bool m_bOwned = false;
};

// One field. (m_nStartByte, m_nStartBit) address its most significant bit, (m_nEndByte,
// m_nEndBit) its least significant bit; bits are numbered 7..0 and multi-byte values are
// big-endian, so the start byte never exceeds the end byte.
class CLSFieldWnd {
public:
    CFieldName m_strName;
    std::string m_strValue;
    std::string m_strMessage; // ERROR and WARNING paragraphs joined by "\n\n"
    int32_t m_nFormat = Hex;
    int32_t m_nStartByte = -1;
    int32_t m_nStartBit = -1;
    int32_t m_nEndByte = -1;
    int32_t m_nEndBit = -1;
    int32_t m_nHighlight = None;
    FieldRect m_rcField;      // written by the field view only
    bool m_bExternal = false; // supplied by an external decoder library
    // The data ended inside the field: it stops at the last byte that arrived, its value shows
    // those bytes, and no check judges it (GetFieldValue, IsFieldNonZero and CheckAsciiField
    // treat it as not in memory, FindField passes it by).
    bool m_bCutShort = false;
    bool m_bShowTip = false; // written by the field view only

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
    CLSFieldWnd& AddNew();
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

    std::vector<std::unique_ptr<CLSFieldWnd[]>> m_arrBlocks;
    int32_t m_nCount = 0;
};

// Largest end byte + 1 over the list: the number of bytes the fields reach; 0 for an empty list.
int32_t CoveredLength(const CLSFieldWndArray& fields);

} // namespace DatabaseEngine
