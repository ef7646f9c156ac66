#include "types/MultimediaValues.h"

#include "disklens/FieldOps.h"
#include "disklens/Format.h"

namespace DatabaseEngine {

namespace {

constexpr const char* kSpeedNote =
    "NOTE:  Since we do not know if there is CD, DVD, or Blu-ray media in the drive, we are showing\nyou the "
    "calculated 'x' factor for all three types of media";

// The MSF addresses of minutes 90 to 100 lie in the lead-in, before LBA 0.
constexpr uint32_t kLeadInFirst = 0x005A0000u;
constexpr uint32_t kLeadInLast = 0x00640000u;
constexpr int64_t kLeadInBlocks = 450000;

} // namespace

std::string FormatControlNibble(uint8_t value) {
    std::string text = StringPrintf("%02Xh (", value);
    switch (value & 0x0D) {
    case 0x0:
        text += "2 audio channels without pre-emphasis + ";
        break;
    case 0x1:
        text += "2 audio channels with pre-emphasis of 50/15\xC2\xB5s + ";
        break;
    case 0x8:
        text += "Audio channels without pre-emphasis (reserved in CD-R/RW) + ";
        break;
    case 0x9:
        text += "Audio channels with pre-emphasis of 50/15 \xC2\xB5s (reserved in CD-R/RW) + ";
        break;
    case 0x4:
        text += "Data track, recorded uninterrupted + ";
        break;
    case 0x5:
        text += "Data track, recorded incremental + ";
        break;
    default:
        break;
    }
    text += (value & 0x02) != 0 ? "Digital copy permitted + " : "Digital copy prohibited + ";
    while (!text.empty() && (text.back() == ' ' || text.back() == '+'))
        text.pop_back();
    return text + ")";
}

std::string FormatMsfAddress(uint32_t value, bool allowHours) {
    const int h = static_cast<int>(value >> 24);
    const int m = static_cast<int>((value >> 16) & 0xFF);
    const int s = static_cast<int>((value >> 8) & 0xFF);
    const int f = static_cast<int>(value & 0xFF);
    std::string text = h != 0 && allowHours ? StringPrintf("%02d:%02d:%02d:%02d (HMSF)", h, m, s, f)
                                            : StringPrintf("%02d:%02d:%02d (MSF)", m, s, f);
    if (value == 0xFFFFFFFFu || value == 0x00FFFFFFu)
        return text;
    int64_t lba = ((int64_t{h} * 60 + m) * 60 + s) * 75 + f - 150;
    if (value >= kLeadInFirst && value <= kLeadInLast)
        lba -= kLeadInBlocks;
    return text + " or " + FormatDecimal64(static_cast<uint64_t>(lba), true) + " (LBA)";
}

std::string FormatSpeedFactors(uint32_t kBps) {
    const double speed = kBps;
    // DVD 1x is 1,385 kB/s; drives that count it as 1,350 report exact multiples of that.
    const double dvd = kBps % 1350 == 0 ? 1350.0 : 1385.0;
    return StringPrintf(" (CD=%.0fx DVD=%.1fx BD=%.1fx)", speed / 176.4, speed / dvd, speed / 4495.625);
}

void AttachSpeedNote(CLSFieldWnd& field) {
    if (!field.m_strMessage.empty())
        field.m_strMessage += "\n\n";
    field.m_strMessage += kSpeedNote;
}

void AppendNegativeLba(CLSFieldWnd& field, const CLSDatabase& context, int isData) {
    if (field.m_nStartBit != 7 || field.m_nEndBit != 0 || field.ByteCount() != 4)
        return;
    const auto value = static_cast<uint32_t>(context.ReadAt(isData, field.m_nStartByte, 4));
    if (value < 0xFFFF0000u)
        return;
    field.m_strValue += " (-" + FormatDecimal(0x10000u - (value & 0xFFFFu)) + ")";
}

// The format, feature and structure names belong to the READ TOC/PMA/ATIP, GET CONFIGURATION and
// disc structure decoders; until those name them, the titles carry no sub-name.
std::string TocFormatName(uint8_t /*format*/) {
    return {};
}

std::string FeatureName(uint16_t /*feature*/) {
    return {};
}

} // namespace DatabaseEngine
