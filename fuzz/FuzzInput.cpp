#include "FuzzInput.h"

#include <algorithm>
#include <cstring>
#include <iterator>

namespace DiskLensFuzz {

namespace {

Buffer Take(const uint8_t*& input, size_t& size, size_t wanted, bool emptyAllocation) {
    Buffer buffer;
    const size_t length = std::min(wanted, size);
    if (length > 0) {
        buffer.bytes.reset(new uint8_t[length]);
        std::memcpy(buffer.bytes.get(), input, length);
    } else if (emptyAllocation) {
        buffer.bytes.reset(new uint8_t[1]{});
        buffer.emptyAllocation = true;
    }
    buffer.length = static_cast<int32_t>(length);
    input += length;
    size -= length;
    return buffer;
}

} // namespace

bool ReadRequest(const uint8_t* input, size_t size, Request& request) {
    if (size < kHeaderLength)
        return false;
    const uint8_t type = input[0] % 33;
    request.deviceType = type == 32 ? -1 : type;
    request.busType = input[1] % 12;
    const Identity& identity = kIdentities[input[2] % std::size(kIdentities)];
    request.vendor = identity.vendor;
    request.product = identity.product;
    const size_t cdbLength = input[3];
    const size_t senseLength = input[4];
    request.systemError = kSystemErrors[input[5] % std::size(kSystemErrors)];
    request.flags = input[6];
    input += kHeaderLength;
    size -= kHeaderLength;
    const bool empty = (request.flags & EmptyBuffers) != 0;
    request.cdb = Take(input, size, cdbLength, empty);
    request.sense = Take(input, size, senseLength, empty);
    request.data = Take(input, size, size, empty);
    return true;
}

void ApplyOptions(const Request& request) {
    DatabaseEngine::CLSDecodeOptions& options = DatabaseEngine::CLSDecodeOptions::Get();
    options.m_bCheckLengths = (request.flags & NoLengthChecks) == 0;
    options.m_nReportMask =
        ((request.flags & NoErrors) != 0 ? 0u : 1u) | ((request.flags & NoWarnings) != 0 ? 0u : 2u);
}

void CheckFields(const DatabaseEngine::CLSFieldWndArray& fields) {
    for (const auto& field : fields) {
        const bool bitsValid =
            field.m_nStartBit >= 0 && field.m_nStartBit <= 7 && field.m_nEndBit >= 0 && field.m_nEndBit <= 7;
        const bool ordered = field.m_nStartByte >= 0 && field.m_nStartByte <= field.m_nEndByte &&
                             (field.m_nStartByte < field.m_nEndByte || field.m_nStartBit >= field.m_nEndBit);
        if (!bitsValid || !ordered)
            __builtin_trap();
    }
}

} // namespace DiskLensFuzz
