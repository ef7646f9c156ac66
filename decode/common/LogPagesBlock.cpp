// Log pages of direct-access block devices (SBC-3).
#include "common/LogPageLayouts.h"
#include "disklens/FieldOps.h"
#include "disklens/Format.h"
#include "disklens/SenseCodes.h"
#include "tables/LogParameterCodes.h"

namespace DatabaseEngine {

namespace {

constexpr ValueName kBackgroundScanStatusNames[] = {
    {0x0, "No background scans active"},
    {0x1, "Background medium scan is active"},
    {0x2, "Background pre-scan is active"},
    {0x3, "Background medium scan halted due to fatal error"},
    {0x4, "Background medium scan halted due to a vendor-specific pattern of errors"},
    {0x5, "Background medium scan halted due to medium formatted without P-list"},
    {0x6, "Background medium scan halted - vendor-specific cause"},
    {0x7, "Background medium scan halted due to temperature out of allowed range"},
    {0x8, "Background medium scan halted, waiting for Background Medium Interval timer expiration"},
    kValueNameEnd,
};

// Parameter 0000h, from its first header byte.
constexpr FieldTableEntry kBackgroundScanStatus[] = {
    {4, 7, 7, 0, "Accumulated Power on Minutes", HexDecimal, nullptr},
    {8, 7, 8, 0, "Reserved", Hex, nullptr},
    {9, 7, 9, 0, "Background Scan Status", Enumerated, kBackgroundScanStatusNames},
    {10, 7, 11, 0, "Number of Background Scans Performed", HexDecimal, nullptr},
    {12, 7, 13, 0, "Background Scan Progress", HexDecimal, nullptr},
    {14, 7, 15, 0, "Number of Background Medium Scans Performed", HexDecimal, nullptr},
    kFieldTableEnd,
};

// Parameters 0001h-0800h: one medium error found by a background scan.
constexpr FieldTableEntry kBackgroundMediumScan[] = {
    {4, 7, 7, 0, "Accumulated Power on Minutes", HexDecimal, nullptr},
    {8, 7, 8, 4, "Reassign Status", Hex, nullptr},
    {8, 3, 8, 0, "Sense Key", Enumerated, kSenseKeyNames},
    {9, 7, 10, 0, "Additional Sense Code / Qualifier", Hex, nullptr},
    {11, 7, 15, 0, "Vendor Specific", Hex, nullptr},
    {16, 7, 23, 0, "Logical Block Address", HexDecimal, nullptr},
    kFieldTableEnd,
};

constexpr uint16_t kLastMediumScanParameter = 0x0800;
constexpr int32_t kScanStatusSize = 0x10;
constexpr int32_t kMediumScanSize = 0x18;

constexpr const char* kIncorrectField =
    "ERROR:  Firmware bug detected.  The returned \"%s\" is incorrect.  It should be %02Xh";

} // namespace

void DecodeFormatStatusPage(LogPageDecode& page) {
    ParameterWalk walk;
    walk.codeNames = kFormatStatusCodes;
    WalkParameters(page, walk, [&](const LogParameter& parameter) {
        AddParameterChunks(page, parameter, parameter.ValueOffset(), parameter.LastByte(), "Parameter Data",
                           4);
        return true;
    });
}

void DecodeBlockProvisioningPage(LogPageDecode& page) {
    ParameterWalk walk;
    walk.codeNames = kBlockProvisioningCodes;
    WalkParameters(page, walk, [&](const LogParameter& parameter) {
        AddParameterChunks(page, parameter, parameter.ValueOffset(), parameter.LastByte(), "Parameter Data",
                           8);
        return true;
    });
}

void DecodeBackgroundScanPage(LogPageDecode& page) {
    WalkParameters(page, ParameterWalk{}, [&](const LogParameter& parameter) {
        // Codes above the last medium scan parameter are vendor specific and of unknown size.
        if (parameter.code > kLastMediumScanParameter)
            return false;
        const bool status = parameter.code == 0x0000;
        const int32_t size = status ? kScanStatusSize : kMediumScanSize;
        if (4 + parameter.length != size && parameter.lengthField != nullptr)
            AttachError(*parameter.lengthField,
                        StringPrintf(kIncorrectField, parameter.lengthField->m_strName.c_str(), size - 4));
        AddParameterLayout(page, parameter, status ? kBackgroundScanStatus : kBackgroundMediumScan,
                           parameter.offset);
        if (!status)
            SetSenseCodeTextAt(page, parameter.offset + 9);
        return true;
    });
}

} // namespace DatabaseEngine
