// Vendor pages of the drive families the decoder knows: Quantum DLT7000 and HP Ultrium tape drives
// (C0h-C7h), Hitachi Ultrastar disks (D1h, D2h and the operating state in an ASCII information
// page) and Tandberg tape drives (F0h). Any other device gets the header only.
#include "common/VpdPages.h"

namespace DatabaseEngine {

const FieldTableEntry kDltFirmwareBuild[] = {
    {4, 7, 5, 0, "Servo Firmware Checksum", Hex, nullptr},
    {6, 7, 7, 0, "Servo EEPROM Checksum", Hex, nullptr},
    {8, 7, 11, 0, "Read/Write Firmware Checksum", Hex, nullptr},
    {12, 7, 35, 0, "Read/Write Firmware Build Date", Ascii, nullptr},
    kFieldTableEnd,
};

const FieldTableEntry kDltSubsystemComponents[] = {
    {4, 7, 4, 4, "Product Family", Hex, nullptr},
    {4, 3, 4, 0, "Released Firmware", Hex, nullptr},
    {5, 7, 5, 0, "Firmware Major Version #", Hex, nullptr},
    {6, 7, 6, 0, "Firmware Minor Version #", Hex, nullptr},
    {7, 7, 7, 0, "EEPROM Format Major Version #", Hex, nullptr},
    {8, 7, 8, 0, "EEPROM Format Minor Version #", Hex, nullptr},
    {9, 7, 9, 0, "Firmware Personality", Hex, nullptr},
    {10, 7, 10, 0, "Firmware Sub-Personality", Hex, nullptr},
    {11, 7, 11, 0, "Vendor Unique Subtype", Hex, nullptr},
    {12, 7, 12, 0, "Controller Hardware Version #", Hex, nullptr},
    {13, 7, 13, 0, "Drive EEPROM Version #", Hex, nullptr},
    {14, 7, 14, 0, "Drive Hardware Version #", Hex, nullptr},
    {15, 7, 15, 0, "Media Loader Firmware Version #", Hex, nullptr},
    {16, 7, 16, 0, "Media Loader Hardware Version #", Hex, nullptr},
    {17, 7, 17, 0, "Media Loader Mechanical Version #", Hex, nullptr},
    {18, 7, 18, 0, "Media Loader Present Flag", Hex, nullptr},
    {19, 7, 19, 0, "Library Present Flag", Hex, nullptr},
    {20, 7, 23, 0, "Module Revision", Ascii, nullptr},
    kFieldTableEnd,
};

namespace {

// HP Ultrium revision level pages: four text fields, the second and fourth set off by the other shade.
constexpr FieldTableEntry kHpUltriumRevisionLevels[] = {
    {4, 7, 29, 0, "Field #0", Ascii, nullptr},
    {30, 7, 48, 0, "Field #1", Ascii, nullptr},
    {49, 7, 72, 0, "Field #2", Ascii, nullptr},
    {73, 7, 95, 0, "Field #3", Ascii, nullptr},
    kFieldTableEnd,
};

} // namespace

const FieldTableEntry kHitachiSerialNumbers[] = {
    {4, 7, 19, 0, "Media Disk Definition", Ascii, nullptr},
    {20, 7, 35, 0, "Motor Serial Number", Ascii, nullptr},
    {36, 7, 51, 0, "Flex Assembly Serial Number", Ascii, nullptr},
    {52, 7, 67, 0, "Actuator Serial Number", Ascii, nullptr},
    {68, 7, 83, 0, "Device Enclosure Serial Number", Ascii, nullptr},
    kFieldTableEnd,
};

const FieldTableEntry kHitachiCardInformation[] = {
    {4, 7, 4, 0, "HDC Version Length", HexDecimal, nullptr},
    {5, 7, 20, 0, "HDC Version", Ascii, nullptr},
    {21, 7, 21, 0, "Card Serial Number Length", HexDecimal, nullptr},
    {22, 7, 37, 0, "Card Serial Number", Ascii, nullptr},
    {38, 7, 38, 0, "Card Assembly Part Number Length", HexDecimal, nullptr},
    {39, 7, 54, 0, "Card Assembly Part Number", Ascii, nullptr},
    {55, 7, 55, 0, "Reserved", Hex, nullptr},
    kFieldTableEnd,
};

const FieldTableEntry kTandbergAdcCode[] = {
    {4, 7, 35, 0, "ADC Code", Hex, nullptr},
    kFieldTableEnd,
};

namespace {

constexpr ValueName kOperatingStateNames[] = {
    {0, "OM_BROKEN"}, {1, "OM_DEGRADED"}, {2, "OM_INACCESSIBLE"}, {3, "OM_STARTING"}, {4, "OM_SPINNING"},
    {5, "OM_NORMAL"}, {6, "OM_SLEEP"},    {7, "OM_STOPPED"},      kValueNameEnd,
};

constexpr ValueName kFunctionalModeHighNames[] = {
    {0, "Idle functions are not enabled"},
    {1, "Idle functions are enabled"},
    kValueNameEnd,
};

constexpr ValueName kFunctionalModeLowNames[] = {
    {0, "OM_NORMAL_MODE"},  {1, "OM_SPECIAL_CMD"},        {3, "OM_SPC_RSV_ACCESS"},
    {5, "OM_SPC_SDWNLOAD"}, {7, "OM_SPC_RACCESS_SDWNLD"}, kValueNameEnd,
};

constexpr ValueName kCodeModeNames[] = {
    {0, "OM_FLASH"}, {1, "OM_FLASH_OVERLAY"}, {2, "OM_DISK"}, {3, "OM_TRANSIENT"}, kValueNameEnd,
};

constexpr FieldTableEntry kHitachiOperatingState[] = {
    {5, 7, 8, 0, "Reserved", Hex, nullptr},
    {9, 7, 12, 0, "Reserved", Hex, nullptr},
    {13, 7, 16, 0, "Reserved", Hex, nullptr},
    {17, 7, 20, 0, "Reserved", Hex, nullptr},
    {21, 7, 23, 0, "Reserved", Hex, nullptr},
    {24, 7, 35, 0, "ASCII Microcode Identifier", Ascii, nullptr},
    {36, 7, 39, 0, "ASCII Server P/N", Ascii, nullptr},
    {40, 7, 41, 0, "Major Version", Ascii, nullptr},
    {42, 7, 43, 0, "Minor Version", Ascii, nullptr},
    {44, 7, 47, 0, "User Count", Ascii, nullptr},
    {48, 7, 51, 0, "Build Number", Ascii, nullptr},
    {52, 7, 83, 0, "Build Date String", Ascii, nullptr},
    {84, 7, 91, 0, "Product ID", Ascii, nullptr},
    {92, 7, 99, 0, "Interface ID", Ascii, nullptr},
    {100, 7, 107, 0, "Code Type", Ascii, nullptr},
    {108, 7, 119, 0, "User Name", Ascii, nullptr},
    {120, 7, 135, 0, "Machine Name", Ascii, nullptr},
    {136, 7, 167, 0, "Directory Name", Ascii, nullptr},
    {168, 7, 171, 0, "Operating State", Enumerated, kOperatingStateNames},
    {172, 7, 173, 0, "Functional Mode (High Word)", Enumerated, kFunctionalModeHighNames},
    {174, 7, 175, 0, "Functional Mode (Low Word)", Enumerated, kFunctionalModeLowNames},
    {176, 7, 179, 0, "Degraded Reason", Hex, nullptr},
    {180, 7, 183, 0, "Broken Reason", Hex, nullptr},
    {184, 7, 187, 0, "Code Mode", Enumerated, kCodeModeNames},
    kFieldTableEnd,
};

} // namespace

void DecodeHpUltriumRevisionLevels(CLSFieldWndArray& fields, const CLSDatabase& context) {
    const int32_t firstNew = fields.GetCount();
    DecodeFieldTable(context, fields, kHpUltriumRevisionLevels, 1, 0, Shade1);
    for (int32_t i = firstNew; i < fields.GetCount(); ++i) {
        CLSFieldWnd& field = fields[i];
        if (field.m_strName == "Field #1" || field.m_strName == "Field #3")
            field.m_nHighlight = Shade2;
    }
}

void DecodeHitachiOperatingState(CLSFieldWndArray& fields, const CLSDatabase& context) {
    DecodeFieldTable(context, fields, kHitachiOperatingState, 1, 0, Shade1);
}

} // namespace DatabaseEngine
