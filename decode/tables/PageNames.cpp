#include "tables/PageNames.h"

#include "common/ModePages.h"
#include "disklens/FieldTable.h"
#include "disklens/Format.h"

namespace DatabaseEngine {

namespace {

// ---- Mode pages: the registry (common/ModePages.cpp) names the pages of the standards ----

// Optical libraries whose vendor identification begins with "IDE" or "PLASMON"; subpage 00h.
constexpr ValueName kOpticalLibraryModePages[] = {
    {0x1D, "Transport Geometry Parameters Mode Page"},
    {0x1E, "Transport Geometry Parameters Mode Page"},
    {0x1F, "Device Capabilities Mode Page"},
    {0x20, "Vendor Unique Mode Page"},
    {0x21, "Vendor Unique Mode Page"},
    {0x22, "Drive Assignments Mode Page"},
    {0x23, "Front Panel Display Page"},
    kValueNameEnd,
};
constexpr ValueName kHpUltriumModePages[] = {
    {0x3B, "HP Ultrium Serial Number Override Page"},
    {0x3C, "HP Ultrium Device Time Page"},
    {0x3D, "HP Ultrium Extended Reset Page"},
    {0x3E, "HP Ultrium CD-ROM Emulation Page"},
    kValueNameEnd,
};

// ---- Medium auxiliary memory attributes ----

constexpr ValueName kAttributes[] = {
    {0x0000, "Remaining capacity in partition"},
    {0x0001, "Maximum capacity in partition"},
    {0x0002, "TapeAlert Flags"},
    {0x0003, "Load count"},
    {0x0004, "MAM space remaining"},
    {0x0005, "Assigning Organization"},
    {0x0006, "Formatted Density Code"},
    {0x0007, "Initialization count"},
    {0x0008, "Volume identifier"},
    {0x0009, "Volume Change Reference"},
    {0x020A, "Device vendor/serial number at last load"},
    {0x020B, "Device vendor/serial number at load-1"},
    {0x020C, "Device vendor/serial number at load-2"},
    {0x020D, "Device vendor/serial number at load-3"},
    {0x0220, "Total Mbytes written in medium life"},
    {0x0221, "Total Mbytes read in medium life"},
    {0x0222, "Total Mbytes written in current/last load"},
    {0x0223, "Total Mbytes read in current/last load"},
    {0x0224, "Logical position of first encrypted block"},
    {0x0225, "Logical position of first unencrypted block after the first encrypted block"},
    {0x0340, "Medium usage history"},
    {0x0341, "Partition usage history"},
    {0x0400, "Medium manufacturer"},
    {0x0401, "Medium serial number"},
    {0x0402, "Medium Length"},
    {0x0403, "Medium Width"},
    {0x0404, "Assigning Organization"},
    {0x0405, "Medium Density Code"},
    {0x0406, "Medium manufacture date"},
    {0x0407, "MAM capacity"},
    {0x0408, "Medium type"},
    {0x0409, "Medium type information"},
    {0x040A, "Numeric medium serial number"},
    {0x0800, "Application vendor"},
    {0x0801, "Application name"},
    {0x0802, "Application version"},
    {0x0803, "User medium text label"},
    {0x0804, "Date and time last written"},
    {0x0805, "Text localization identifier"},
    {0x0806, "Barcode"},
    {0x0807, "Owning host textual name"},
    {0x0808, "Media pool"},
    {0x0809, "Partition user text label"},
    {0x080A, "Load/unload at partition"},
    {0x080B, "Application format version"},
    kValueNameEnd,
};
static_assert(sizeof kAttributes / sizeof kAttributes[0] == 46);
constexpr ValueName kTapeFamilyAttributes[] = {{0x1000, "Unique Cartridge Identity"}, kValueNameEnd};

std::string Named(const char* name) {
    return name != nullptr ? std::string(name) : std::string();
}

} // namespace

void SetNameText(CLSFieldWnd* field, uint32_t code, int digits, const std::string& name) {
    if (field == nullptr)
        return;
    field->m_strValue = HexText(code, digits);
    if (!name.empty())
        field->m_strValue += " (" + name + ")";
}

std::string GetModePageName(const CLSDatabase& context, uint8_t page, uint8_t subpage) {
    if (const char* name = FindModePageName(context.m_nDeviceType, page, subpage))
        return name;
    if (subpage == 0x00) {
        if (context.IsIdeOrPlasmonVendor()) {
            if (const char* name = FindValueName(kOpticalLibraryModePages, page))
                return name;
        } else if (context.IsHpUltriumTape()) {
            if (const char* name = FindValueName(kHpUltriumModePages, page))
                return name;
        }
    }
    if (page >= 0x20 && page <= 0x3E)
        return "Vendor Specific";
    return {};
}

std::string GetAttributeName(const CLSDatabase& context, uint16_t identifier) {
    if (const char* name = FindValueName(kAttributes, identifier))
        return name;
    if (context.IsTandbergTape() || context.IsHpUltriumTape())
        return Named(FindValueName(kTapeFamilyAttributes, identifier));
    return {};
}

void SetDiagnosticPageNameText(const CLSDatabase& context, CLSFieldWnd* field, uint8_t page,
                               int32_t direction) {
    if (field != nullptr)
        SetNameText(field, page, 2, GetDiagnosticPageName(context, page, direction));
}

void SetAttributeNameText(const CLSDatabase& context, CLSFieldWnd* field, uint16_t identifier) {
    if (field != nullptr)
        SetNameText(field, identifier, 4, GetAttributeName(context, identifier));
}

} // namespace DatabaseEngine
