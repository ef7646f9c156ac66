#include "tables/PageNames.h"

#include "common/ModePages.h"
#include "disklens/Format.h"

#include <cctype>

namespace DatabaseEngine {

namespace {

struct CodeName {
    uint32_t code;
    const char* name;
};

const char* FindCodeName(const CodeName* table, uint32_t code) {
    for (; table->name != nullptr; ++table) {
        if (table->code == code)
            return table->name;
    }
    return nullptr;
}

std::string UpperTrimmed(const std::string& text) {
    std::string out = Trim(text);
    for (char& c : out)
        c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return out;
}

bool StartsWith(const std::string& text, const char* prefix) {
    return text.rfind(prefix, 0) == 0;
}

constexpr const char* kTandbergProducts[] = {"TS1600", "TS800", "TS400", "TS200", nullptr};
constexpr const char* kHpProducts[] = {"ULTRIUM", nullptr};

bool StartsWithAny(const std::string& text, const char* const* prefixes) {
    for (; *prefixes != nullptr; ++prefixes) {
        if (StartsWith(text, *prefixes))
            return true;
    }
    return false;
}

bool IsHitachi(const CLSDatabase& c) {
    return c.IsHitachiHusDisk();
}
bool IsDlt7000Tape(const CLSDatabase& c) {
    return c.IsDlt7000Tape();
}
bool IsTandbergTape(const CLSDatabase& c) {
    return c.IsTandbergTape();
}
bool IsHpUltriumTape(const CLSDatabase& c) {
    return c.IsHpUltriumTape();
}

// ---- Log pages: code = page << 8 | subpage ----

constexpr CodeName kLogPages[] = {
    {0x0000, "Supported Log Pages"},
    {0x00FF, "Supported Log Pages and Subpages"},
    {0x0100, "Buffer Over-Run/Under-Run"},
    {0x0200, "Write Error Counter"},
    {0x0300, "Read Error Counter"},
    {0x0400, "Read Reverse Error Counter"},
    {0x0500, "Verify Error Counter"},
    {0x0600, "Non-Medium Error"},
    {0x0700, "Last n Error Events"},
    {0x0B00, "Last n Deferred Errors or Asynchronous Events"},
    {0x0B01, "Last n Inquiry Data Changed"},
    {0x0B02, "Last n Mode Page Data Changed"},
    {0x0D00, "Temperature"},
    {0x0D01, "Environmental Reporting"},
    {0x0D02, "Environmental Limits"},
    {0x0E00, "Start-Stop Cycle Counter"},
    {0x0E01, "Utilization"},
    {0x0F00, "Application Client"},
    {0x1000, "Self-Test Results"},
    {0x1900, "General Statistics and Performance"},
    {0x1A00, "Power Condition Transitions"},
    {0x1920, "Cache Memory Statistics"},
    {0x1921, "Command Duration Limits Statistics"},
    {0x2F00, "Informational Exceptions"},
    {0, nullptr},
};

// Device-type pages, subpage 00h; keyed by page code.
constexpr CodeName kDirectAccessLogPages[] = {
    {0x08, "Format Status"},           {0x0C, "Logical Block Provisioning"}, {0x11, "Solid State Media"},
    {0x15, "Background Scan Results"}, {0x17, "Non-volatile Cache"},         {0, nullptr},
};

constexpr CodeName kSequentialLogPages[] = {
    {0x0C, "Sequential Access Device"},    {0x11, "DT Device Status"},  {0x12, "TapeAlert Response"},
    {0x13, "Requested Recovery"},          {0x14, "Device Statistics"}, {0x15, "Service Buffers Information"},
    {0x16, "Tape Diagnostic Data"},        {0x17, "Volume Statistics"}, {0x1B, "Data Compression"},
    {0x2D, "Current Service Information"}, {0x2E, "TapeAlert"},         {0, nullptr},
};

constexpr CodeName kHitachiLogPages[] = {
    {0x30, "Hitachi Performance Counters"}, {0x37, "Hitachi Counters"}, {0, nullptr}};
constexpr CodeName kDlt7000LogPages[] = {
    {0x32, "DLT 7000 Read/Write Compression Page"},
    {0x33, "DLT 7000 Device Wellness Usage"},
    {0x3E, "DLT 7000 Device Status Page"},
    {0, nullptr},
};
constexpr CodeName kTandbergLogPages[] = {{0x30, "Tandberg Tape Usage"},
                                          {0x31, "Tandberg Tape Capacity"},
                                          {0x33, "Tandberg Error History"},
                                          {0, nullptr}};
constexpr CodeName kHpUltriumLogPages[] = {
    {0x30, "HP Ultrium Tape Usage"},
    {0x31, "HP Ultrium Tape Capacity"},
    {0x32, "HP Ultrium Data Compression"},
    {0x33, "HP Ultrium Wellness"},
    {0x34, "HP Ultrium Performance"},
    {0x3E, "HP Ultrium Device Status"},
    {0, nullptr},
};

// ---- Mode pages: the registry (common/ModePages.cpp) names the pages of the standards ----

// Optical libraries whose vendor identification begins with "IDE" or "PLASMON"; subpage 00h.
constexpr CodeName kOpticalLibraryModePages[] = {
    {0x1D, "Transport Geometry Parameters Mode Page"},
    {0x1E, "Transport Geometry Parameters Mode Page"},
    {0x1F, "Device Capabilities Mode Page"},
    {0x20, "Vendor Unique Mode Page"},
    {0x21, "Vendor Unique Mode Page"},
    {0x22, "Drive Assignments Mode Page"},
    {0x23, "Front Panel Display Page"},
    {0, nullptr},
};
constexpr CodeName kHpUltriumModePages[] = {
    {0x3B, "HP Ultrium Serial Number Override Page"},
    {0x3C, "HP Ultrium Device Time Page"},
    {0x3D, "HP Ultrium Extended Reset Page"},
    {0x3E, "HP Ultrium CD-ROM Emulation Page"},
    {0, nullptr},
};

// ---- VPD pages ----

constexpr CodeName kVpdPages[] = {
    {0x00, "Supported VPD Pages"},
    {0x80, "Unit Serial Number"},
    {0x81, "Implemented Operating Definitions"},
    {0x82, "ASCII Implemented Operating Definition"},
    {0x83, "Device Identification"},
    {0x84, "Software Interface Identification"},
    {0x85, "Management Network Addresses"},
    {0x86, "Extended INQUIRY Data"},
    {0x87, "Mode Page Policy"},
    {0x88, "SCSI Ports"},
    {0x89, "ATA Information"},
    {0x8A, "Power Condition"},
    {0x8B, "Device Constituents"},
    {0x8C, "CFA Profile Information"},
    {0x8D, "Power Consumption"},
    {0x8F, "Third-party Copy"},
    {0x90, "Protocol Specific Logical Unit Information"},
    {0x91, "Protocol Specific Port Information"},
    {0x92, "SCSI Feature Sets"},
    {0, nullptr},
};
constexpr CodeName kDirectAccessVpdPages[] = {
    {0xB0, "Block Limits"},
    {0xB1, "Block Device Characteristics"},
    {0xB2, "Logical Block Provisioning"},
    {0xB3, "Referrals"},
    {0xB4, "Supported Block Lengths and Protection Types"},
    {0xB5, "Block Device Characteristics Extension"},
    {0xB6, "Zoned Block Device Characteristics"},
    {0xB7, "Block Limits Extension"},
    {0xB8, "Format Presets"},
    {0xB9, "Concurrent Positioning Ranges"},
    {0, nullptr},
};
constexpr CodeName kSequentialVpdPages[] = {
    {0xB0, "Sequential-Access Device Capabilities"},
    {0xB1, "Manufacturer-Assigned Serial Number"},
    {0xB2, "TapeAlert Supported Flags"},
    {0xB3, "Automation Device Serial Number"},
    {0xB4, "Data Transfer Device Element Address"},
    {0, nullptr},
};
constexpr CodeName kDlt7000VpdPages[] = {
    {0xC0, "DLT 7000 Firmware Build Information Page"},
    {0xC1, "DLT 7000 Subsystem Components Revision Page"},
    {0, nullptr},
};
constexpr CodeName kTandbergVpdPages[] = {{0xF0, "Tandberg ADC Code Page"}, {0, nullptr}};
constexpr CodeName kHpUltriumVpdPages[] = {
    {0xC0, "HP Ultrium Firmware Revision Levels"},
    {0xC1, "HP Ultrium Hardware Revision Levels"},
    {0xC2, "HP Ultrium PCA Revision Levels"},
    {0xC3, "HP Ultrium Mechanism Revision Levels"},
    {0xC4, "HP Ultrium Head Assembly Revision Levels"},
    {0xC5, "HP Ultrium Auto-Changer Interface Revision Levels"},
    {0xC6, "HP Ultrium ARM Firmware Revision Levels"},
    {0xC7, "HP Ultrium HI Glue Logic Levels"},
    {0, nullptr},
};

// ---- Diagnostic pages ----

constexpr CodeName kDiagnosticPages[] = {
    {0x00, "Supported Diagnostic Pages"},
    {0x01, "Configuration"},
    {0x02, "Enclosure Status/Control"},
    {0x03, "Help Text"},
    {0x04, "String In/Out"},
    {0x05, "Threshold In/Out"},
    {0x06, "Array Status/Control"},
    {0x07, "Element Descriptor"},
    {0x08, "Short Enclosure Status"},
    {0x09, "Enclosure Busy"},
    {0x0A, "Device Element Status"},
    {0, nullptr},
};

// ---- Medium auxiliary memory attributes ----

constexpr CodeName kAttributes[] = {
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
    {0, nullptr},
};
static_assert(sizeof kAttributes / sizeof kAttributes[0] == 46);
constexpr CodeName kTapeFamilyAttributes[] = {{0x1000, "Unique Cartridge Identity"}, {0, nullptr}};

std::string Named(const char* name) {
    return name != nullptr ? std::string(name) : std::string();
}

void SetNameText(CLSFieldWnd* field, uint32_t code, int digits, const std::string& name) {
    if (field == nullptr)
        return;
    field->m_strValue = HexText(code, digits);
    if (!name.empty())
        field->m_strValue += " (" + name + ")";
}

} // namespace

bool IsHitachiHusDevice(const std::string& vendorId, const std::string& productId, int32_t deviceType) {
    return deviceType == 0 && UpperTrimmed(vendorId) == "HITACHI" &&
           StartsWith(UpperTrimmed(productId), "HUS");
}

bool IsTandbergDevice(const std::string& vendorId, const std::string& productId) {
    return UpperTrimmed(vendorId) == "TANDBERG" || StartsWithAny(UpperTrimmed(productId), kTandbergProducts);
}

bool IsHpUltriumDevice(const std::string& vendorId, const std::string& productId) {
    return UpperTrimmed(vendorId) == "HP" && StartsWithAny(UpperTrimmed(productId), kHpProducts);
}

std::string GetLogPageName(const CLSDatabase& context, uint8_t page, uint8_t subpage) {
    const uint32_t code = static_cast<uint32_t>(page) << 8 | subpage;
    if (const char* name = FindCodeName(kLogPages, code))
        return name;
    if (code >= 0x1901 && code <= 0x191F)
        return StringPrintf("Group Statistics and Performance %d", subpage);
    if (code >= 0x1800 && code <= 0x18FE)
        return "Protocol Specific Port";
    if (page != 0x00 && subpage == 0xFF)
        return "Supported Subpages";
    if (subpage == 0x00) {
        const char* name = nullptr;
        if (context.UsesBlockCommands())
            name = FindCodeName(kDirectAccessLogPages, page);
        else if (context.m_nDeviceType == 1 || context.m_nDeviceType == 8)
            name = FindCodeName(kSequentialLogPages, page);
        if (name == nullptr) {
            // Only the first family that applies is consulted.
            if (IsHitachi(context))
                name = FindCodeName(kHitachiLogPages, page);
            else if (IsDlt7000Tape(context))
                name = FindCodeName(kDlt7000LogPages, page);
            else if (IsTandbergTape(context))
                name = FindCodeName(kTandbergLogPages, page);
            else if (IsHpUltriumTape(context))
                name = FindCodeName(kHpUltriumLogPages, page);
        }
        if (name != nullptr)
            return name;
    }
    if (page >= 0x30 && page <= 0x3E)
        return "Vendor Specific Log Page";
    if (page == 0x3F && subpage == 0x00)
        return "Reserved";
    return {};
}

std::string GetModePageName(const CLSDatabase& context, uint8_t page, uint8_t subpage) {
    if (const char* name = FindModePageName(context.m_nDeviceType, page, subpage))
        return name;
    if (subpage == 0x00) {
        if (context.IsIdeOrPlasmonVendor()) {
            if (const char* name = FindCodeName(kOpticalLibraryModePages, page))
                return name;
        } else if (IsHpUltriumTape(context)) {
            if (const char* name = FindCodeName(kHpUltriumModePages, page))
                return name;
        }
    }
    if (page >= 0x20 && page <= 0x3E)
        return "Vendor Specific";
    return {};
}

std::string GetVpdPageName(const CLSDatabase& context, uint8_t page) {
    if (page >= 0x01 && page <= 0x7F)
        return "ASCII Information";
    if (const char* name = FindCodeName(kVpdPages, page))
        return name;
    if (context.UsesBlockCommands()) {
        if (const char* name = FindCodeName(kDirectAccessVpdPages, page))
            return name;
    } else if (context.m_nDeviceType == 1) {
        if (const char* name = FindCodeName(kSequentialVpdPages, page))
            return name;
    }
    if (IsHitachi(context))
        return StringPrintf("Hitachi Ultrastar Page %02Xh", page);
    const char* name = nullptr;
    if (IsDlt7000Tape(context))
        name = FindCodeName(kDlt7000VpdPages, page);
    else if (IsTandbergTape(context))
        name = FindCodeName(kTandbergVpdPages, page);
    else if (IsHpUltriumTape(context))
        name = FindCodeName(kHpUltriumVpdPages, page);
    if (name != nullptr)
        return name;
    if (page >= 0xC0)
        return "Vendor Specific VPD Page";
    return {};
}

std::string GetDiagnosticPageName(const CLSDatabase& context, uint8_t page, int32_t direction) {
    if (const char* name = FindCodeName(kDiagnosticPages, page))
        return name;
    if (context.m_nDeviceType == 0) {
        if (page == 0x40)
            return direction == 1 ? "Translate Address Output" : "Translate Address Input";
        if (page == 0x41)
            return "Device Status";
    }
    if (page == 0x98 && IsTandbergTape(context))
        return "Tandberg Stand Alone Diagnostic Result Page";
    if (page >= 0x80)
        return "Vendor Specific";
    if (page == 0x3F)
        return "Protocol Specific Diagnostic Page";
    return {};
}

std::string GetAttributeName(const CLSDatabase& context, uint16_t identifier) {
    if (const char* name = FindCodeName(kAttributes, identifier))
        return name;
    if (IsTandbergTape(context) || IsHpUltriumTape(context))
        return Named(FindCodeName(kTapeFamilyAttributes, identifier));
    return {};
}

void SetLogPageNameText(const CLSDatabase& context, CLSFieldWnd* field, uint8_t page, uint8_t subpage) {
    if (field != nullptr)
        SetNameText(field, page, 2, GetLogPageName(context, page, subpage));
}

void SetVpdPageNameText(const CLSDatabase& context, CLSFieldWnd* field, uint8_t page) {
    if (field != nullptr)
        SetNameText(field, page, 2, GetVpdPageName(context, page));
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
