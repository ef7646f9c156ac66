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

// MMC-6 profile numbers, with the value a logical unit reports when it follows no standard profile.
const ValueName kProfileNames[] = {
    {0x0000, "No profiles currently active"},
    {0x0001, "Non-removable Disk"},
    {0x0002, "Removable Disk"},
    {0x0003, "MO Erasable"},
    {0x0004, "Optical Write Once"},
    {0x0005, "AS-MO"},
    {0x0008, "CD-ROM"},
    {0x0009, "CD-R"},
    {0x000A, "CD-RW"},
    {0x0010, "DVD-ROM"},
    {0x0011, "DVD-R Sequential Recording"},
    {0x0012, "DVD-RAM"},
    {0x0013, "DVD-RW Restricted Overwrite"},
    {0x0014, "DVD-RW Sequential Recording"},
    {0x0015, "DVD-R Dual Layer Sequential Recording"},
    {0x0016, "DVD-R Dual Layer Jump Recording"},
    {0x0017, "DVD-RW Dual Layer"},
    {0x0018, "DVD-Download Disc Recording"},
    {0x001A, "DVD+RW"},
    {0x001B, "DVD+R"},
    {0x0020, "Read only DDCD"},
    {0x0021, "Write only DDCD"},
    {0x0022, "Re-Write only DDCD"},
    {0x002A, "DVD+RW Dual Layer"},
    {0x002B, "DVD+R Dual Layer"},
    {0x0040, "BD-ROM"},
    {0x0041, "BD-R Sequential Recording"},
    {0x0042, "BD-R Random Recording"},
    {0x0043, "BD-RE"},
    {0x0050, "HD DVD-ROM"},
    {0x0051, "HD DVD-R"},
    {0x0052, "HD DVD-RAM"},
    {0x0053, "HD DVD-RW"},
    {0x0058, "HD DVD-R Dual Layer"},
    {0x005A, "HD DVD-RW Dual Layer"},
    {0xFFFF, "Logical Unit does not conform to a Standard Profile."},
    kValueNameEnd,
};

const ValueName kFeatureNames[] = {
    {0x0000, "Profile List"},
    {0x0001, "Core"},
    {0x0002, "Morphing"},
    {0x0003, "Removable Medium"},
    {0x0004, "Write Protect"},
    {0x0010, "Random Readable"},
    {0x001D, "Multi-Read"},
    {0x001E, "CD Read"},
    {0x001F, "DVD Read"},
    {0x0020, "Random Writable"},
    {0x0021, "Incremental Streaming Writable"},
    {0x0022, "Sector Erasable"},
    {0x0023, "Formattable"},
    {0x0024, "Hardware Defect Management"},
    {0x0025, "Write Once"},
    {0x0026, "Restricted Overwrite"},
    {0x0027, "CD-RW CAV Write"},
    {0x0028, "MRW"},
    {0x0029, "Enhanced Defect Reporting"},
    {0x002A, "DVD+RW"},
    {0x002B, "DVD+R"},
    {0x002C, "Rigid Restricted Overwrite"},
    {0x002D, "CD Track at Once"},
    {0x002E, "CD Mastering"},
    {0x002F, "DVD-R/-RW Write"},
    {0x0030, "DDCD Read"},
    {0x0031, "DDCD-R Write"},
    {0x0032, "DDCD-RW Write"},
    {0x0033, "Layer Jump Recording"},
    {0x0034, "LJ Rigid Restricted Overwrite"},
    {0x0035, "Stop Long Operation"},
    {0x0037, "CD-RW Media Write Support"},
    {0x0038, "BD-R POW"},
    {0x003A, "DVD+RW Dual Layer"},
    {0x003B, "DVD+R Dual Layer"},
    {0x0040, "BD Read"},
    {0x0041, "BD Write"},
    {0x0042, "Timely Safe Recording (TSR)"},
    {0x0050, "HD DVD Read"},
    {0x0051, "HD DVD Write"},
    {0x0052, "HD DVD-RW Fragment Recording"},
    {0x0080, "Hybrid Disc"},
    {0x0100, "Power Management"},
    {0x0101, "S.M.A.R.T."},
    {0x0102, "Embedded Changer"},
    {0x0103, "CD Audio Analog Play"},
    {0x0104, "Microcode Upgrade"},
    {0x0105, "Time-out"},
    {0x0106, "DVD-CSS"},
    {0x0107, "Real Time Streaming"},
    {0x0108, "Drive Serial Number"},
    {0x0109, "Media Serial Number"},
    {0x010A, "Disc Control Blocks"},
    {0x010B, "DVD CPRM"},
    {0x010C, "Firmware Information"},
    {0x010D, "AACS"},
    {0x010E, "DVD CSS Managed Recording"},
    {0x0110, "Video Copy Protection System"},
    {0x0113, "SecurDisc"},
    {0x0120, "BD Copy Protection System"},
    {0x0142, "OSSC Feature"},
    kValueNameEnd,
};

const char* const kDataBlockTypeNames[16] = {
    "Block Size = 2352 - Raw data 2352 bytes of raw data",
    "Block Size = 2368 - Raw data with P and Q Sub-channel",
    "Block Size = 2448 - Raw data with P-W Sub-channel appended",
    "Block Size = 2448 - Raw data with raw P-W Sub-channel appended",
    "Reserved",
    "Reserved",
    "Reserved",
    "Vendor Specific",
    "Block Size = 2048 - Mode 1 (ISO/IEC 10149): 2048 bytes of user data",
    "Block Size = 2336 - Mode 2 (ISO/IEC 10149): 2336 bytes of user data",
    "Block Size = 2048 - Mode 2 (CD-ROM XA, form 1): 2048 bytes of user data, sub-header from write "
    "parameters",
    "Block Size = 2056 - Mode 2 (CD-ROM XA, form 1): 8 bytes of sub-header, 2048 bytes of user data",
    "Block Size = 2324 - Mode 2 (CD-ROM XA, form 2): 2324 bytes of user data, sub-header is taken from write "
    "parameters",
    "Block Size = 2332 - Mode 2 (CD-ROM XA, form 1, form 2, or mixed form): 8 bytes of sub-header, 2324 "
    "bytes of user data",
    "Reserved",
    "Vendor Specific",
};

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

constexpr ValueName kAdrNames[] = {
    {0x0, "Q Sub-channel mode information not supplied"},
    {0x1, "Q Sub-channel encodes current position data"},
    {0x2, "Q Sub-channel encodes media catalog number"},
    {0x3, "Q Sub-channel encodes ISRC"},
    kValueNameEnd,
};

constexpr ValueName kRotationControlNames[] = {
    {0x0, "Media default rotation control"},
    {0x1, "CAV"},
    kValueNameEnd,
};

constexpr ValueName kPerformanceTypeNames[] = {
    {0x0, "Performance"}, {0x1, "Unusable Area"}, {0x2, "Defect Status Data"},
    {0x3, "Write Speed"}, {0x4, "DBI"},           {0x5, "DBI cache zone"},
    kValueNameEnd,
};

std::string FeatureName(uint16_t feature) {
    const char* name = FindValueName(kFeatureNames, feature);
    return name != nullptr ? name : std::string();
}

} // namespace DatabaseEngine
