// The sense key and additional sense code of sense data, read by the rules of SPC-4: the one
// place where anything outside the sense decoder looks into sense bytes.
#pragma once

#include <cstddef>
#include <cstdint>

namespace DatabaseEngine {

struct SenseSummary {
    uint8_t m_nResponseCode = 0; // byte 0 bits 6-0, whatever it holds
    bool m_bKeyValid = false;    // response code 70h-73h and the byte of the sense key present
    bool m_bDescriptor = false;  // 72h/73h: descriptor format; else fixed format
    bool m_bDeferred = false;    // 71h/73h: the error of an earlier command
    uint8_t m_nSenseKey = 0;
    bool m_bCodeValid = false; // ASC and ASCQ present (fixed: within the additional sense length)
    uint8_t m_nAsc = 0;
    uint8_t m_nAscq = 0;

    // ASC << 8 | ASCQ, the key of the additional sense code table.
    uint32_t AdditionalSenseCode() const { return static_cast<uint32_t>(m_nAsc) << 8 | m_nAscq; }
    // Key << 16 | ASC << 8 | ASCQ.
    uint32_t Code() const { return static_cast<uint32_t>(m_nSenseKey) << 16 | AdditionalSenseCode(); }
};

// Reads `length` bytes of sense data (null or empty: nothing valid). Fixed format (70h/71h)
// keeps the key in byte 2 and ASC/ASCQ in bytes 12-13, which count only when the additional
// sense length (byte 7) reaches them; descriptor format (72h/73h) keeps all three in bytes 1-3.
// Any other response code (00h, the vendor specific 7Fh, the reserved ones) carries neither.
SenseSummary SummarizeSense(const uint8_t* sense, size_t length);

} // namespace DatabaseEngine
