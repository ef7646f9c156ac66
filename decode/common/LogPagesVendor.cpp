// Vendor log pages (30h-3Fh) of the drive families the decoder knows.
#include "common/LogPageLayouts.h"
#include "common/LogPages.h"
#include "disklens/FieldOps.h"
#include "disklens/Format.h"
#include "disklens/SenseCodes.h"
#include "tables/LogParameterCodes.h"

namespace DatabaseEngine {

namespace {

// Hitachi Ultrastar page 30h, from the start of the page: one parameter of fixed layout.
constexpr FieldTableEntry kHitachiPerformanceCounters[] = {
    {8, 7, 9, 0, "Zero Seeks", Decimal, nullptr},
    {10, 7, 11, 0, "Seeks >= 2/3 Disk", Decimal, nullptr},
    {12, 7, 13, 0, "Seeks >= 1/3 and < 2/3 Disk", Decimal, nullptr},
    {14, 7, 15, 0, "Seeks >= 1/6 and < 1/3 Disk", Decimal, nullptr},
    {16, 7, 17, 0, "Seeks >= 1/12 and < 1/6 Disk", Decimal, nullptr},
    {18, 7, 19, 0, "Seeks > 0 and < 1/12 Disk", Decimal, nullptr},
    {20, 7, 23, 0, "Reserved", Hex, nullptr},
    {24, 7, 25, 0, "Overrun Counter", Decimal, nullptr},
    {26, 7, 27, 0, "Underrun Counter", Decimal, nullptr},
    {28, 7, 31, 0, "Device Cache Full Read Hits", Decimal, nullptr},
    {32, 7, 35, 0, "Device Cache Partial Read Hits", Decimal, nullptr},
    {36, 7, 39, 0, "Device Cache Write Hits", Decimal, nullptr},
    {40, 7, 43, 0, "Device Cache Fast Writes", Decimal, nullptr},
    {44, 7, 47, 0, "Device Cache Read Misses", Decimal, nullptr},
    {48, 7, 51, 0, "Reserved", Hex, nullptr},
    kFieldTableEnd,
};

// Hitachi Ultrastar page 37h, from the start of the page.
constexpr FieldTableEntry kHitachiCounters[] = {
    {8, 7, 11, 0, "Power on Hours (hours only)", Decimal, nullptr},
    {12, 7, 19, 0, "Total Bytes Read", Hex, nullptr},
    {20, 7, 27, 0, "Total Bytes Written", Hex, nullptr},
    {28, 7, 28, 0, "Max Drive Temp (degrees Celsius)", Hex, nullptr},
    {29, 7, 30, 0, "GList Size", Decimal, nullptr},
    {31, 7, 31, 0, "Number of PFA Occurrences", Decimal, nullptr},
    {32, 7, 32, 7, "MED PFA", Binary, nullptr},
    {32, 6, 32, 6, "HDW PFA", Binary, nullptr},
    {32, 5, 32, 0, "Reserved", Hex, nullptr},
    {33, 7, 40, 0, "Total Read Commands", Hex, nullptr},
    {41, 7, 48, 0, "Total Write Commands", Hex, nullptr},
    {49, 7, 51, 0, "Reserved", Hex, nullptr},
    kFieldTableEnd,
};
constexpr int32_t kHitachiMaxTemperature = 28;

// Device wellness entry of DLT7000 and HP Ultrium page 33h, from the parameter's first byte.
constexpr FieldTableEntry kWellnessEntry[] = {
    {4, 7, 7, 0, "Timestamp", HexDecimal, nullptr},
    {8, 7, 11, 0, "Media Identifier", Hex, nullptr},
    {12, 7, 12, 0, "Sense Key", Enumerated, kSenseKeyNames},
    {13, 7, 14, 0, "Additional Sense Code / Qualifier", Hex, nullptr},
    {15, 7, 15, 0, "Additional Error Information", Hex, nullptr},
    kFieldTableEnd,
};
constexpr uint16_t kLastWellnessEntry = 0x000F;

// Tandberg error history (page 33h), one layout per event type and subtype, from the parameter's
// first byte. Bytes 4-11 and 20-23 are the same in all of them.
constexpr FieldTableEntry kTandbergMicrocodeDownload[] = {
    {4, 7, 7, 0, "Power On Time Stamp", Hex, nullptr},
    {8, 7, 11, 0, "Run Time Stamp", Hex, nullptr},
    {12, 7, 15, 0, "Media Signature", Hex, nullptr},
    {16, 7, 16, 0, "Event Type", Hex, nullptr},
    {17, 7, 17, 0, "Microcode Revision MSB", Hex, nullptr},
    {18, 7, 18, 0, "Microcode Revision LSB", Hex, nullptr},
    {19, 7, 19, 0, "Event SubType", Hex, nullptr},
    {20, 7, 20, 0, "Temperature Reading", HexDecimal, nullptr},
    {21, 7, 21, 0, "Additional Information", Hex, nullptr},
    {22, 7, 22, 0, "Repeat Count", Hex, nullptr},
    {23, 7, 23, 0, "Operation Code", Hex, nullptr},
    kFieldTableEnd,
};

constexpr FieldTableEntry kTandbergFatalTrap[] = {
    {4, 7, 7, 0, "Power On Time Stamp", Hex, nullptr},
    {8, 7, 11, 0, "Run Time Stamp", Hex, nullptr},
    {12, 7, 15, 0, "Program Counter", Hex, nullptr},
    {16, 7, 16, 0, "Event Type", Hex, nullptr},
    {17, 7, 17, 0, "Fatal Trap Code", Hex, nullptr},
    {18, 7, 18, 0, "Reserved", Hex, nullptr},
    {19, 7, 19, 0, "Event SubType", Hex, nullptr},
    {20, 7, 20, 0, "Temperature Reading", HexDecimal, nullptr},
    {21, 7, 21, 0, "Additional Information", Hex, nullptr},
    {22, 7, 22, 0, "Repeat Count", Hex, nullptr},
    {23, 7, 23, 0, "Operation Code", Hex, nullptr},
    kFieldTableEnd,
};

constexpr FieldTableEntry kTandbergDegradedMedia[] = {
    {4, 7, 7, 0, "Power On Time Stamp", Hex, nullptr},
    {8, 7, 11, 0, "Run Time Stamp", Hex, nullptr},
    {12, 7, 15, 0, "Media Signature", Hex, nullptr},
    {16, 7, 16, 0, "Event Type", Hex, nullptr},
    {17, 7, 17, 0, "Media Motion Time", Hex, nullptr},
    {18, 7, 18, 3, "Reserved", Hex, nullptr},
    {18, 2, 18, 2, "LED", Binary, nullptr},
    {18, 1, 18, 1, "REQ", Binary, nullptr},
    {18, 0, 18, 0, "REP", Binary, nullptr},
    {19, 7, 19, 0, "Event SubType", Hex, nullptr},
    {20, 7, 20, 0, "Temperature Reading", HexDecimal, nullptr},
    {21, 7, 21, 0, "Additional Information", Hex, nullptr},
    {22, 7, 22, 0, "Repeat Count", Hex, nullptr},
    {23, 7, 23, 0, "Operation Code", Hex, nullptr},
    kFieldTableEnd,
};

constexpr FieldTableEntry kTandbergDegradedDrive[] = {
    {4, 7, 7, 0, "Power On Time Stamp", Hex, nullptr},
    {8, 7, 11, 0, "Run Time Stamp", Hex, nullptr},
    {12, 7, 15, 0, "Media Signature", Hex, nullptr},
    {16, 7, 16, 0, "Event Type", Hex, nullptr},
    {17, 7, 17, 0, "Dead Channel Number", Hex, nullptr},
    {18, 7, 18, 4, "Reserved", Hex, nullptr},
    {18, 3, 18, 3, "DIR", Binary, nullptr},
    {18, 2, 18, 2, "LED", Binary, nullptr},
    {18, 1, 18, 1, "REQ", Binary, nullptr},
    {18, 0, 18, 0, "REP", Binary, nullptr},
    {19, 7, 19, 0, "Event SubType", Hex, nullptr},
    {20, 7, 20, 0, "Temperature Reading", HexDecimal, nullptr},
    {21, 7, 21, 0, "Additional Information", Hex, nullptr},
    {22, 7, 22, 0, "Repeat Count", Hex, nullptr},
    {23, 7, 23, 0, "Operation Code", Hex, nullptr},
    kFieldTableEnd,
};

constexpr FieldTableEntry kTandbergErrorEvent[] = {
    {4, 7, 7, 0, "Power On Time Stamp", Hex, nullptr},
    {8, 7, 11, 0, "Run Time Stamp", Hex, nullptr},
    {12, 7, 15, 0, "Media Signature", Hex, nullptr},
    {16, 7, 16, 0, "Sense Key", Enumerated, kSenseKeyNames},
    {17, 7, 18, 0, "Additional Sense Code / Qualifier", Hex, nullptr},
    {19, 7, 19, 0, "Additional Error Information", Hex, nullptr},
    {20, 7, 20, 0, "Temperature Reading", HexDecimal, nullptr},
    {21, 7, 21, 0, "Additional Information", Hex, nullptr},
    {22, 7, 22, 0, "Repeat Count", Hex, nullptr},
    {23, 7, 23, 0, "Operation Code", Hex, nullptr},
    kFieldTableEnd,
};

struct TandbergEvent {
    uint16_t event; // event type << 8 | event subtype
    const FieldTableEntry* layout;
    const char* name;
};

constexpr TandbergEvent kTandbergEvents[] = {
    {0x0900, kTandbergMicrocodeDownload, " (Microcode Download)"},
    {0x0901, kTandbergFatalTrap, " (Fatal Trap)"},
    {0x0902, kTandbergDegradedMedia, " (Degraded Media)"},
    {0x0903, kTandbergDegradedDrive, " (Degraded Drive)"},
};

void AddParameterData(LogPageDecode& page, const LogParameter& parameter) {
    AddParameterChunks(page, parameter, parameter.ValueOffset(), parameter.LastByte(), "Parameter Data", 8);
}

void DecodeHitachiPage(LogPageDecode& page, const FieldTableEntry* layout) {
    AddParameterHeader(page, 4, nullptr, Shade1);
    DecodeFieldTable(page.page, page.fields, layout, 1, 0, Shade1);
}

void DecodeWellnessEntry(LogPageDecode& page, const LogParameter& parameter) {
    AddParameterLayout(page, parameter, kWellnessEntry, parameter.offset);
    SetSenseCodeTextAt(page, parameter.offset + 13);
}

} // namespace

void DecodeDlt7000LogPage(LogPageDecode& page) {
    ParameterWalk walk;
    if (page.PageCode() == 0x32)
        walk.codeNames = kDlt7000CompressionCodes;
    else if (page.PageCode() == 0x3E)
        walk.codeNames = kDlt7000DeviceStatusCodes;
    WalkParameters(page, walk, [&](const LogParameter& parameter) {
        if (page.PageCode() == 0x33 && parameter.code <= kLastWellnessEntry)
            DecodeWellnessEntry(page, parameter);
        else
            AddParameterData(page, parameter);
        return true;
    });
}

namespace {

void DecodeTandbergErrorHistory(LogPageDecode& page, const LogParameter& parameter) {
    const int32_t p = parameter.offset;
    const auto event = static_cast<uint16_t>(page.Byte(p + 16) << 8 | page.Byte(p + 19));
    const TandbergEvent* known = nullptr;
    for (const TandbergEvent& entry : kTandbergEvents) {
        if (entry.event == event)
            known = &entry;
    }
    AddParameterLayout(page, parameter, known != nullptr ? known->layout : kTandbergErrorEvent, p);
    if (known != nullptr) {
        if (CLSFieldWnd* type = FindNewestField(page.fields, p + 16, 7))
            type->m_strValue += known->name;
    } else {
        SetSenseCodeTextAt(page, p + 17);
    }
    SetTemperatureText(page.parameter, page.fields, p + 20);
}

} // namespace

void DecodeTandbergLogPage(LogPageDecode& page) {
    ParameterWalk walk;
    if (page.PageCode() == 0x30)
        walk.codeNames = kTandbergTapeUsageCodes;
    else if (page.PageCode() == 0x31)
        walk.codeNames = kTandbergTapeCapacityCodes;
    WalkParameters(page, walk, [&](const LogParameter& parameter) {
        if (page.PageCode() == 0x33 && page.parameter.Holds(1, parameter.offset + 19))
            DecodeTandbergErrorHistory(page, parameter);
        else
            AddParameterData(page, parameter);
        return true;
    });
}

void DecodeHpUltriumLogPage(LogPageDecode& page) {
    ParameterWalk walk;
    switch (page.PageCode()) {
    case 0x30:
        walk.codeNames = kTandbergTapeUsageCodes;
        break;
    case 0x31:
        walk.codeNames = kTandbergTapeCapacityCodes;
        break;
    case 0x32:
        walk.codeNames = kHpUltriumCompressionCodes;
        break;
    case 0x34:
        walk.codeNames = kHpUltriumPerformanceCodes;
        break;
    case 0x3E:
        walk.codeNames = kHpUltriumDeviceStatusCodes;
        break;
    default:
        break;
    }
    WalkParameters(page, walk, [&](const LogParameter& parameter) {
        if (page.PageCode() == 0x33 && parameter.code <= kLastWellnessEntry)
            DecodeWellnessEntry(page, parameter);
        else
            AddParameterData(page, parameter);
        return true;
    });
}

void DecodeHitachiPerformanceCountersPage(LogPageDecode& page) {
    DecodeHitachiPage(page, kHitachiPerformanceCounters);
}

void DecodeHitachiCountersPage(LogPageDecode& page) {
    DecodeHitachiPage(page, kHitachiCounters);
    SetTemperatureText(page.page, page.fields, kHitachiMaxTemperature);
}

} // namespace DatabaseEngine
