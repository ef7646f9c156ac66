// Decoded fields: one named run of bits in the CDB or in the data, and the list that owns them.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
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

// One field. (m_nStartByte, m_nStartBit) address its most significant bit, (m_nEndByte,
// m_nEndBit) its least significant bit; bits are numbered 7..0 and multi-byte values are
// big-endian, so the start byte never exceeds the end byte.
class CLSFieldWnd {
public:
    std::string m_strName;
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
    bool m_bShowTip = false;  // written by the field view only

    int32_t ByteCount() const { return m_nEndByte - m_nStartByte + 1; }
    int32_t BitWidth() const { return m_nStartBit + 8 * ByteCount() - m_nEndBit - 7; }
};

// Owns its fields and keeps them in insertion order.
class CLSFieldWndArray {
public:
    CLSFieldWndArray() = default;
    CLSFieldWndArray(const CLSFieldWndArray&) = delete;
    CLSFieldWndArray& operator=(const CLSFieldWndArray&) = delete;
    CLSFieldWndArray(CLSFieldWndArray&&) noexcept = default;
    CLSFieldWndArray& operator=(CLSFieldWndArray&&) noexcept = default;

    int32_t GetCount() const { return static_cast<int32_t>(m_arrFields.size()); }
    bool IsEmpty() const { return m_arrFields.empty(); }

    // Throws std::invalid_argument for an index outside 0..count-1.
    CLSFieldWnd& GetAt(int32_t index);
    const CLSFieldWnd& GetAt(int32_t index) const;
    CLSFieldWnd& operator[](int32_t index) { return GetAt(index); }
    const CLSFieldWnd& operator[](int32_t index) const { return GetAt(index); }

    // Appends the record and returns it; the list owns it from now on.
    CLSFieldWnd* Add(std::unique_ptr<CLSFieldWnd> field);
    void RemoveAll() { m_arrFields.clear(); }

    // Iteration over the records themselves, in list order.
    template <typename Ptr, typename Ref>
    class BasicIterator {
    public:
        using Base = typename std::vector<std::unique_ptr<CLSFieldWnd>>::const_iterator;
        explicit BasicIterator(Base it) : m_it(it) {}
        Ref operator*() const { return **m_it; }
        Ptr operator->() const { return m_it->get(); }
        BasicIterator& operator++() {
            ++m_it;
            return *this;
        }
        bool operator==(const BasicIterator& other) const { return m_it == other.m_it; }

    private:
        Base m_it;
    };
    using iterator = BasicIterator<CLSFieldWnd*, CLSFieldWnd&>;
    using const_iterator = BasicIterator<const CLSFieldWnd*, const CLSFieldWnd&>;
    iterator begin() { return iterator(m_arrFields.cbegin()); }
    iterator end() { return iterator(m_arrFields.cend()); }
    const_iterator begin() const { return const_iterator(m_arrFields.cbegin()); }
    const_iterator end() const { return const_iterator(m_arrFields.cend()); }

private:
    std::vector<std::unique_ptr<CLSFieldWnd>> m_arrFields;
};

// Largest end byte + 1 over the list: the number of bytes the fields reach; 0 for an empty list.
int32_t CoveredLength(const CLSFieldWndArray& fields);

} // namespace DatabaseEngine
