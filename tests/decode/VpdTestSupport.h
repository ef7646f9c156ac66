// A VPD page decoded straight from bytes, and the lookups the VPD tests share.
#pragma once

#include "common/Vpd.h"
#include "disklens/FieldOps.h"
#include "support/DecodeFixture.h"

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

namespace DiskLensTest {

// Concatenation of byte runs: Join({HexBytes("00 83 00 10"), Text("ATA     ")}).
inline Bytes Join(std::initializer_list<Bytes> parts) {
    Bytes out;
    for (const Bytes& part : parts)
        out.insert(out.end(), part.begin(), part.end());
    return out;
}

inline Bytes Text(const std::string& text) {
    return Bytes(text.begin(), text.end());
}

// INQUIRY with EVPD for `page` (allocation length `allocation`) answered by `data`, decoded by
// DecodeVpdPage alone. The data vector is exactly as long as the data, so a read past it trips
// AddressSanitizer.
struct VpdDecode {
    Context context;
    DatabaseEngine::CLSFieldWndArray fields;

    VpdDecode(uint8_t page, Bytes data, const Device& device = {}, uint16_t allocation = 0xFFFF)
        : context(Bytes{0x12, 0x01, page, static_cast<uint8_t>(allocation >> 8),
                        static_cast<uint8_t>(allocation & 0xFF), 0x00},
                  std::move(data)) {
        context.m_nDeviceType = device.deviceType;
        context.m_strVendorId = device.vendor;
        context.m_strProductId = device.product;
        context.m_nBusType = device.busType;
        DatabaseEngine::DecodeVpdPage(fields, context);
    }

    // The n-th field (from 0) with this name, or nullptr.
    const DatabaseEngine::CLSFieldWnd* Named(const std::string& name, int n = 0) const {
        for (const auto& field : fields) {
            if (field.m_strName == name && n-- == 0)
                return &field;
        }
        return nullptr;
    }

    const DatabaseEngine::CLSFieldWnd* At(int32_t byte, int32_t bit = 7) const {
        for (const auto& field : fields) {
            if (field.m_nStartByte == byte && field.m_nStartBit == bit)
                return &field;
        }
        return nullptr;
    }

    std::string ValueOf(const std::string& name, int n = 0) const {
        const auto* field = Named(name, n);
        return field != nullptr ? std::string(field->m_strValue) : "<no field " + name + ">";
    }

    // "name@byte: message" for every field that carries a finding.
    std::vector<std::string> Findings() const {
        std::vector<std::string> out;
        for (const auto& field : fields) {
            if (!field.m_strMessage.empty())
                out.push_back(field.m_strName + "@" + std::to_string(field.m_nStartByte) + ": " +
                              field.m_strMessage);
        }
        return out;
    }
};

} // namespace DiskLensTest
