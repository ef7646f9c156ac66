// Shared helpers of the log page tests: decode a page and look fields up by position.
#pragma once

#include "common/LogPages.h"
#include "disklens/FieldOps.h"
#include "support/DecodeFixture.h"

#include <cstdio>
#include <string>
#include <vector>

namespace DiskLensTest {

// Hex text of one log parameter: code, control byte, then the value (hex, spaces allowed) with
// the parameter length that it takes.
inline std::string Param(uint16_t code, uint8_t control, const std::string& value) {
    const Bytes bytes = HexBytes(value);
    std::string text;
    char head[16];
    std::snprintf(head, sizeof head, "%04X%02X%02X", code, control, static_cast<unsigned>(bytes.size()));
    text = head;
    for (uint8_t b : bytes) {
        std::snprintf(head, sizeof head, "%02X", b);
        text += head;
    }
    return text;
}

// Hex text of a log page: the header with the page length that `parameters` take.
inline std::string Page(uint8_t pageCode, const std::vector<std::string>& parameters, uint8_t subpage = 0) {
    std::string body;
    for (const std::string& parameter : parameters)
        body += parameter;
    const size_t length = HexBytes(body).size();
    char head[16];
    std::snprintf(head, sizeof head, "%02X%02X%04X", pageCode, subpage, static_cast<unsigned>(length));
    return head + body;
}

// A LOG SENSE of `page` (PC 01b, allocation length 1000h) with `data` on a device of `deviceType`.
inline Context LogSense(uint8_t page, const std::string& data, int32_t deviceType = 0) {
    Context context(
        Bytes{0x4D, 0x00, static_cast<uint8_t>(0x40 | page), 0x00, 0x00, 0x00, 0x00, 0x10, 0x00, 0x00},
        HexBytes(data));
    context.m_nDeviceType = deviceType;
    return context;
}

inline DatabaseEngine::CLSFieldWndArray DecodeData(Context& context) {
    DatabaseEngine::CLSFieldWndArray fields;
    DatabaseEngine::DecodeLogPage(context, fields, 1);
    return fields;
}

// The first field that starts at byte.bit, or nullptr.
inline const DatabaseEngine::CLSFieldWnd* FieldAt(const DatabaseEngine::CLSFieldWndArray& fields,
                                                  int32_t byte, int32_t bit = 7) {
    for (const auto& field : fields) {
        if (field.m_nStartByte == byte && field.m_nStartBit == bit)
            return &field;
    }
    return nullptr;
}

// "byte.bit name=value" of every field with a finding.
inline std::vector<std::string> FindingLines(const DatabaseEngine::CLSFieldWndArray& fields) {
    std::vector<std::string> out;
    for (const auto& field : fields) {
        if (!field.m_strMessage.empty())
            out.push_back(std::to_string(field.m_nStartByte) + "." + std::to_string(field.m_nStartBit) + " " +
                          field.m_strName + ": " + field.m_strMessage);
    }
    return out;
}

// Every "Reserved" field holding a set bit: what the dispatcher would flag.
inline std::vector<std::string> NonZeroReserved(const DatabaseEngine::CLSFieldWndArray& fields,
                                                const Context& context) {
    std::vector<std::string> out;
    for (const auto& field : fields) {
        if (field.m_strName == "Reserved" && DatabaseEngine::IsFieldNonZero(field, context, 1))
            out.push_back(std::to_string(field.m_nStartByte) + "." + std::to_string(field.m_nStartBit));
    }
    return out;
}

// No field reaches past the first `length` bytes.
inline bool FieldsInside(const DatabaseEngine::CLSFieldWndArray& fields, int32_t length) {
    for (const auto& field : fields) {
        if (field.m_nStartByte < 0 || field.m_nEndByte >= length || field.m_nStartByte > field.m_nEndByte)
            return false;
    }
    return true;
}

// "byte.bit" of every bit that two fields claim: a layout that decodes the same bits twice.
inline std::vector<std::string> OverlappingBits(const DatabaseEngine::CLSFieldWndArray& fields) {
    std::vector<std::vector<bool>> claimed;
    std::vector<std::string> out;
    for (const auto& field : fields) {
        for (int32_t byte = field.m_nStartByte; byte <= field.m_nEndByte; ++byte) {
            const int32_t high = byte == field.m_nStartByte ? field.m_nStartBit : 7;
            const int32_t low = byte == field.m_nEndByte ? field.m_nEndBit : 0;
            if (claimed.size() <= static_cast<size_t>(byte))
                claimed.resize(static_cast<size_t>(byte) + 1, std::vector<bool>(8, false));
            for (int32_t bit = low; bit <= high; ++bit) {
                if (claimed[static_cast<size_t>(byte)][static_cast<size_t>(bit)])
                    out.push_back(std::to_string(byte) + "." + std::to_string(bit));
                claimed[static_cast<size_t>(byte)][static_cast<size_t>(bit)] = true;
            }
        }
    }
    return out;
}

// "byte.bit" of every bit of the first `length` bytes that no field claims; the dispatcher would
// cover those with generated "Reserved" fields.
inline std::vector<std::string> UnclaimedBits(const DatabaseEngine::CLSFieldWndArray& fields,
                                              int32_t length) {
    std::vector<std::vector<bool>> claimed(static_cast<size_t>(length), std::vector<bool>(8, false));
    for (const auto& field : fields) {
        for (int32_t byte = field.m_nStartByte; byte <= field.m_nEndByte && byte < length; ++byte) {
            const int32_t high = byte == field.m_nStartByte ? field.m_nStartBit : 7;
            const int32_t low = byte == field.m_nEndByte ? field.m_nEndBit : 0;
            for (int32_t bit = low; bit <= high; ++bit)
                claimed[static_cast<size_t>(byte)][static_cast<size_t>(bit)] = true;
        }
    }
    std::vector<std::string> out;
    for (int32_t byte = 0; byte < length; ++byte) {
        for (int32_t bit = 0; bit < 8; ++bit) {
            if (!claimed[static_cast<size_t>(byte)][static_cast<size_t>(bit)])
                out.push_back(std::to_string(byte) + "." + std::to_string(bit));
        }
    }
    return out;
}

} // namespace DiskLensTest
