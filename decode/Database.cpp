#include "disklens/Database.h"

#include "disklens/FieldOps.h"
#include "disklens/Format.h"
#include "tables/DriveFamilies.h"

#include <algorithm>
#include <vector>

namespace DatabaseEngine {

CLSDecodeOptions& CLSDecodeOptions::Get() {
    static CLSDecodeOptions options;
    return options;
}

uint64_t CLSDatabase::ReadAt(int isData, int64_t index, int count) const {
    if (count < 1 || count > 8 || !Holds(isData, index) || !Holds(isData, index + count - 1))
        return 0;
    const uint8_t* p = Buffer(isData) + index;
    uint64_t v = 0;
    for (int i = 0; i < count; ++i)
        v = (v << 8) | p[i];
    return v;
}

bool CLSDatabase::IsHitachiHusDisk() const {
    return IsHitachiHusDevice(m_strVendorId, m_strProductId, m_nDeviceType);
}

bool CLSDatabase::IsTandbergTape() const {
    return m_nDeviceType == 1 && IsTandbergDevice(m_strVendorId, m_strProductId);
}

bool CLSDatabase::IsHpUltriumTape() const {
    return m_nDeviceType == 1 && IsHpUltriumDevice(m_strVendorId, m_strProductId);
}

bool CLSDatabase::IsDlt7000Tape() const {
    return m_nDeviceType == 1 && IsDlt7000Device(m_strVendorId, m_strProductId);
}

bool CLSDatabase::IsIdeOrPlasmonVendor() const {
    return DatabaseEngine::IsIdeOrPlasmonVendor(m_strVendorId);
}

bool CLSDatabase::IsDifaImScsiDevice() const {
    return DatabaseEngine::IsDifaImScsiDevice(m_strVendorId, m_strProductId);
}

bool CLSDatabase::IsSafteProcessor() const {
    return m_nDeviceType == 3 && m_strProductId.find(kSafteProductSuffix) != std::string::npos;
}

uint32_t CLSDatabase::Identify(std::string& name) {
    name = m_strCommandName;
    return m_strCommandName.empty() ? 0u : static_cast<uint32_t>(m_nDecoderIndex & 0xFFFF);
}

int32_t CLSDatabase::DecodeCommand(CLSFieldWndArray& /*fields*/, int /*isData*/, uint32_t /*id*/) {
    return 0;
}

void CLSDatabase::DecodeModePage(CLSFieldWndArray& /*fields*/, int /*isData*/, int32_t /*pageOffset*/,
                                 int32_t /*highlight*/) {}

namespace {

// Marks the bits of `field` that lie within the first `length` bytes.
void MarkCoverage(std::vector<uint8_t>& map, const CLSFieldWnd& field) {
    // Bits low..high of one byte, clamped to 0..7.
    const auto bits = [](int32_t low, int32_t high) -> uint8_t {
        low = std::max(low, 0);
        high = std::min(high, 7);
        if (low > high)
            return 0;
        return static_cast<uint8_t>(((2u << high) - 1) & ~((1u << low) - 1));
    };
    const int32_t length = static_cast<int32_t>(map.size());
    const int32_t first = std::max(field.m_nStartByte, 0);
    const int32_t last = std::min(field.m_nEndByte, length - 1);
    for (int32_t j = first; j <= last; ++j) {
        const auto byte = static_cast<size_t>(j);
        if (field.m_nStartByte == field.m_nEndByte)
            map[byte] |= bits(field.m_nEndBit, field.m_nStartBit);
        else if (j == field.m_nStartByte)
            map[byte] |= bits(0, field.m_nStartBit);
        else if (j == field.m_nEndByte)
            map[byte] |= bits(field.m_nEndBit, 7);
        else
            map[byte] = 0xFF;
    }
}

} // namespace

namespace {

// A note, not a finding: the page is sound, it is only not the device's own answer.
void AttachDerivedNote(CLSFieldWnd& field, const std::string& derivedFrom) {
    if (!field.m_strMessage.empty())
        field.m_strMessage += "\n\n";
    field.m_strMessage += "Note:  " + derivedFrom +
                          ".  The device does not return this page itself; DiskLens laid it out from "
                          "the answers of the commands named.";
}

} // namespace

int32_t CLSDatabase::Decode(CLSFieldWndArray& fields, int isData, uint32_t id) {
    if (m_pCdb == nullptr || m_nCdbLength == 0)
        return 0;
    const int32_t covered = DecodeCommand(fields, isData, id);
    if (covered <= 0)
        return 0;

    std::vector<uint8_t> map(static_cast<size_t>(covered), 0);
    for (const CLSFieldWnd& field : fields)
        MarkCoverage(map, field);

    // Every maximal run of clear bits becomes one "Reserved" field, byte by byte, runs from the
    // least significant bit up.
    for (int32_t p = 0; p < covered; ++p) {
        const uint8_t claimed = map[static_cast<size_t>(p)];
        if (claimed == 0xFF)
            continue;
        const unsigned bits = claimed | 0x100u;
        int32_t bit = 0;
        while (bit < 8) {
            if (bits & (1u << bit)) {
                ++bit;
                continue;
            }
            const int32_t f = bit;
            while (!(bits & (1u << bit)))
                ++bit;
            const int32_t g = bit - 1;
            AddField(fields, *this, isData, "Reserved", f == g ? Binary : Hex, p, g, p, f, None);
        }
    }
    if (isData == 1 && !m_strDerivedFrom.empty() && fields.GetCount() > 0)
        AttachDerivedNote(fields[0], m_strDerivedFrom);
    return covered;
}

} // namespace DatabaseEngine
