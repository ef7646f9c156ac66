// Log pages in subpage format (SPF set) and the SPC-5 pages that came with them: the supported
// pages and subpages lists, environmental reporting and limits, general and group statistics,
// power condition transitions, and the SBC-4 and ZBC subpages of block devices.
#include "common/LogPageLayouts.h"
#include "common/LogPages.h"
#include "disklens/FieldOps.h"
#include "disklens/Format.h"
#include "tables/LogParameterCodes.h"
#include "tables/PageNames.h"

namespace DatabaseEngine {

namespace {

// One entry of a supported subpages list: a page code and a subpage code.
constexpr FieldTableEntry kSupportedSubpage[] = {
    {0, 7, 0, 6, "Reserved", Hex, nullptr},
    {0, 5, 0, 0, "Supported Log Page", Hex, nullptr},
    {1, 7, 1, 0, "Supported Sub-Page", Hex, nullptr},
    kFieldTableEnd,
};

// Environmental reporting, parameters 0000h-00FFh (temperatures, signed degrees Celsius).
constexpr FieldTableEntry kTemperatureReport[] = {
    {4, 7, 4, 1, "Reserved", Hex, nullptr},
    {4, 0, 4, 0, "OTV", Binary, nullptr},
    {5, 7, 5, 0, "Temperature", Hex, nullptr},
    {6, 7, 6, 0, "Lifetime Maximum Temperature", Hex, nullptr},
    {7, 7, 7, 0, "Lifetime Minimum Temperature", Hex, nullptr},
    {8, 7, 8, 0, "Maximum Temperature Since Power On", Hex, nullptr},
    {9, 7, 9, 0, "Minimum Temperature Since Power On", Hex, nullptr},
    {10, 7, 10, 0, "Maximum Other Temperature", Hex, nullptr},
    {11, 7, 11, 0, "Minimum Other Temperature", Hex, nullptr},
    {12, 7, 15, 0, "Reserved", Hex, nullptr},
    kFieldTableEnd,
};

// Environmental reporting, parameters 0100h-01FFh (relative humidity in percent).
constexpr FieldTableEntry kRelativeHumidityReport[] = {
    {4, 7, 4, 1, "Reserved", Hex, nullptr},
    {4, 0, 4, 0, "ORHV", Binary, nullptr},
    {5, 7, 5, 0, "Relative Humidity", HexDecimal, nullptr},
    {6, 7, 6, 0, "Lifetime Maximum Relative Humidity", HexDecimal, nullptr},
    {7, 7, 7, 0, "Lifetime Minimum Relative Humidity", HexDecimal, nullptr},
    {8, 7, 8, 0, "Maximum Relative Humidity Since Power On", HexDecimal, nullptr},
    {9, 7, 9, 0, "Minimum Relative Humidity Since Power On", HexDecimal, nullptr},
    {10, 7, 10, 0, "Maximum Other Relative Humidity", HexDecimal, nullptr},
    {11, 7, 11, 0, "Minimum Other Relative Humidity", HexDecimal, nullptr},
    {12, 7, 15, 0, "Reserved", Hex, nullptr},
    kFieldTableEnd,
};

constexpr FieldTableEntry kTemperatureLimits[] = {
    {4, 7, 4, 0, "High Critical Temperature Limit Trigger", Hex, nullptr},
    {5, 7, 5, 0, "High Critical Temperature Limit Reset", Hex, nullptr},
    {6, 7, 6, 0, "Low Critical Temperature Limit Reset", Hex, nullptr},
    {7, 7, 7, 0, "Low Critical Temperature Limit Trigger", Hex, nullptr},
    {8, 7, 8, 0, "High Operating Temperature Limit Trigger", Hex, nullptr},
    {9, 7, 9, 0, "High Operating Temperature Limit Reset", Hex, nullptr},
    {10, 7, 10, 0, "Low Operating Temperature Limit Reset", Hex, nullptr},
    {11, 7, 11, 0, "Low Operating Temperature Limit Trigger", Hex, nullptr},
    {12, 7, 15, 0, "Reserved", Hex, nullptr},
    kFieldTableEnd,
};

constexpr FieldTableEntry kRelativeHumidityLimits[] = {
    {4, 7, 4, 0, "High Critical Relative Humidity Limit Trigger", HexDecimal, nullptr},
    {5, 7, 5, 0, "High Critical Relative Humidity Limit Reset", HexDecimal, nullptr},
    {6, 7, 6, 0, "Low Critical Relative Humidity Limit Reset", HexDecimal, nullptr},
    {7, 7, 7, 0, "Low Critical Relative Humidity Limit Trigger", HexDecimal, nullptr},
    {8, 7, 8, 0, "High Operating Relative Humidity Limit Trigger", HexDecimal, nullptr},
    {9, 7, 9, 0, "High Operating Relative Humidity Limit Reset", HexDecimal, nullptr},
    {10, 7, 10, 0, "Low Operating Relative Humidity Limit Reset", HexDecimal, nullptr},
    {11, 7, 11, 0, "Low Operating Relative Humidity Limit Trigger", HexDecimal, nullptr},
    {12, 7, 15, 0, "Reserved", Hex, nullptr},
    kFieldTableEnd,
};

// General statistics and performance (19h/00h) and group statistics (19h/01h-1Fh).
constexpr FieldTableEntry kAccessStatistics[] = {
    {4, 7, 11, 0, "Number of Read Commands", HexDecimal, nullptr},
    {12, 7, 19, 0, "Number of Write Commands", HexDecimal, nullptr},
    {20, 7, 27, 0, "Number of Logical Blocks Received", HexDecimal, nullptr},
    {28, 7, 35, 0, "Number of Logical Blocks Transmitted", HexDecimal, nullptr},
    {36, 7, 43, 0, "Read Command Processing Intervals", HexDecimal, nullptr},
    {44, 7, 51, 0, "Write Command Processing Intervals", HexDecimal, nullptr},
    {52, 7, 59, 0, "Weighted Number of Read Commands Plus Write Commands", HexDecimal, nullptr},
    {60, 7, 67, 0, "Weighted Read Command Processing Plus Write Command Processing", HexDecimal, nullptr},
    kFieldTableEnd,
};

constexpr FieldTableEntry kIdleTime[] = {
    {4, 7, 11, 0, "Idle Time Intervals", HexDecimal, nullptr},
    kFieldTableEnd,
};

constexpr FieldTableEntry kTimeInterval[] = {
    {4, 7, 7, 0, "Exponent", Hex, nullptr},
    {8, 7, 11, 0, "Integer", HexDecimal, nullptr},
    kFieldTableEnd,
};

constexpr FieldTableEntry kForceUnitAccessStatistics[] = {
    {4, 7, 11, 0, "Number of Read FUA Commands", HexDecimal, nullptr},
    {12, 7, 19, 0, "Number of Write FUA Commands", HexDecimal, nullptr},
    {20, 7, 27, 0, "Number of Read FUA_NV Commands", HexDecimal, nullptr},
    {28, 7, 35, 0, "Number of Write FUA_NV Commands", HexDecimal, nullptr},
    {36, 7, 43, 0, "Read FUA Command Processing Intervals", HexDecimal, nullptr},
    {44, 7, 51, 0, "Write FUA Command Processing Intervals", HexDecimal, nullptr},
    {52, 7, 59, 0, "Read FUA_NV Command Processing Intervals", HexDecimal, nullptr},
    {60, 7, 67, 0, "Write FUA_NV Command Processing Intervals", HexDecimal, nullptr},
    kFieldTableEnd,
};

// Pending defects (15h/01h), parameters 0001h-F000h: one LBA waiting for a reassignment.
constexpr FieldTableEntry kPendingDefect[] = {
    {4, 7, 7, 0, "Accumulated Power on Hours", HexDecimal, nullptr},
    {8, 7, 15, 0, "Logical Block Address", HexDecimal, nullptr},
    kFieldTableEnd,
};

constexpr ValueName kBackgroundOperationStatusNames[] = {
    {0, "No indication"},
    {1, "No advanced background operation being performed"},
    {2, "Host initiated advanced background operation being performed"},
    {3, "Device initiated advanced background operation being performed"},
    kValueNameEnd,
};

// Background operation (15h/02h), parameter 0000h.
constexpr FieldTableEntry kBackgroundOperation[] = {
    {4, 7, 4, 0, "BO_STATUS", Enumerated, kBackgroundOperationStatusNames},
    {5, 7, 7, 0, "Reserved", Hex, nullptr},
    kFieldTableEnd,
};

constexpr uint8_t kSubpageList = 0xFF;

// A temperature of the environmental pages: a signed byte in degrees Celsius, 80h when there is
// no value to report.
void SetSignedTemperatureText(LogPageDecode& page, int32_t offset) {
    CLSFieldWnd* field = FindNewestField(page.fields, offset, 7);
    if (field == nullptr || !page.parameter.Holds(1, offset))
        return;
    const auto celsius = static_cast<int8_t>(page.Byte(offset));
    if (celsius == INT8_MIN)
        field->m_strValue = "80h (Temperature not available)";
    else
        field->m_strValue = StringPrintf("%02Xh (%d Celsius)", page.Byte(offset), celsius);
}

// The layout of a parameter by its code, or nullptr for a value shown as one field.
using LayoutByCode = const FieldTableEntry* (*)(uint16_t code);

void WalkWithLayouts(LogPageDecode& page, const ValueName* codeNames, LayoutByCode layoutOf,
                     void (*after)(LogPageDecode&, const LogParameter&) = nullptr) {
    ParameterWalk walk;
    walk.codeNames = codeNames;
    WalkParameters(page, walk, [&](const LogParameter& parameter) {
        if (const FieldTableEntry* layout = layoutOf(parameter.code))
            AddParameterLayout(page, parameter, layout, parameter.offset);
        else
            AddParameterValue(page, parameter);
        if (after != nullptr)
            after(page, parameter);
        return true;
    });
}

void DecodeEnvironmentalReportingPage(LogPageDecode& page) {
    WalkWithLayouts(
        page, kEnvironmentalReportingCodes,
        [](uint16_t code) -> const FieldTableEntry* {
            if (code <= 0x00FF)
                return kTemperatureReport;
            return code <= 0x01FF ? kRelativeHumidityReport : nullptr;
        },
        [](LogPageDecode& page, const LogParameter& parameter) {
            if (parameter.code > 0x00FF)
                return;
            for (int32_t byte = 5; byte <= 11; ++byte)
                SetSignedTemperatureText(page, parameter.offset + byte);
        });
}

void DecodeEnvironmentalLimitsPage(LogPageDecode& page) {
    WalkWithLayouts(
        page, kEnvironmentalLimitsCodes,
        [](uint16_t code) -> const FieldTableEntry* {
            if (code <= 0x00FF)
                return kTemperatureLimits;
            return code <= 0x01FF ? kRelativeHumidityLimits : nullptr;
        },
        [](LogPageDecode& page, const LogParameter& parameter) {
            if (parameter.code > 0x00FF)
                return;
            for (int32_t byte = 4; byte <= 11; ++byte)
                SetSignedTemperatureText(page, parameter.offset + byte);
        });
}

const FieldTableEntry* StatisticsLayout(uint16_t code) {
    switch (code) {
    case 0x0001:
        return kAccessStatistics;
    case 0x0002:
        return kIdleTime;
    case 0x0003:
        return kTimeInterval;
    case 0x0004:
        return kForceUnitAccessStatistics;
    default:
        return nullptr;
    }
}

void DecodeParameterValues(LogPageDecode& page, const ValueName* codeNames) {
    WalkWithLayouts(page, codeNames, [](uint16_t) -> const FieldTableEntry* { return nullptr; });
}

// Subpages of block devices (SBC-4, ZBC).
bool DecodeBlockDeviceSubpage(LogPageDecode& page, uint8_t code, uint8_t subpage) {
    switch (code << 8 | subpage) {
    case 0x0E01:
        DecodeParameterValues(page, kUtilizationCodes);
        return true;
    case 0x1401:
        DecodeParameterValues(page, kZonedBlockDeviceStatisticsCodes);
        return true;
    case 0x1501:
        WalkWithLayouts(page, kPendingDefectsCodes, [](uint16_t code) -> const FieldTableEntry* {
            return code >= 0x0001 && code <= 0xF000 ? kPendingDefect : nullptr;
        });
        return true;
    case 0x1502:
        WalkWithLayouts(page, kBackgroundOperationCodes, [](uint16_t code) -> const FieldTableEntry* {
            return code == 0x0000 ? kBackgroundOperation : nullptr;
        });
        return true;
    default:
        return false;
    }
}

} // namespace

void DecodeSupportedSubpages(LogPageDecode& page) {
    int32_t shade = Shade1;
    for (int32_t offset = 4; offset + 1 < page.length; offset += 2) {
        DecodeFieldTable(page.page, page.fields, kSupportedSubpage, 1, offset, shade);
        SetLogPageNameText(page.page, FindNewestField(page.fields, offset, 5), page.Byte(offset) & 0x3F,
                           page.Byte(offset + 1));
        shade = shade == Shade1 ? Shade2 : Shade1;
    }
}

void DecodeGeneralStatisticsPage(LogPageDecode& page) {
    WalkWithLayouts(page, kGeneralStatisticsCodes, StatisticsLayout);
}

void DecodePowerConditionTransitionsPage(LogPageDecode& page) {
    DecodeParameterValues(page, kPowerConditionTransitionCodes);
}

void DecodeSolidStateMediaPage(LogPageDecode& page) {
    WalkWithLayouts(page, kSolidStateMediaCodes, [](uint16_t code) -> const FieldTableEntry* {
        static constexpr FieldTableEntry kEnduranceIndicator[] = {
            {4, 7, 6, 0, "Reserved", Hex, nullptr},
            {7, 7, 7, 0, "Percentage Used Endurance Indicator", HexDecimal, nullptr},
            kFieldTableEnd,
        };
        return code == 0x0001 ? kEnduranceIndicator : nullptr;
    });
}

void DecodeLogSubpage(LogPageDecode& page) {
    const uint8_t code = page.PageCode();
    const uint8_t subpage = page.Byte(1);
    if (subpage == kSubpageList)
        return DecodeSupportedSubpages(page);
    if (page.page.UsesBlockCommands() && DecodeBlockDeviceSubpage(page, code, subpage))
        return;
    switch (code << 8 | subpage) {
    case 0x0D01:
        return DecodeEnvironmentalReportingPage(page);
    case 0x0D02:
        return DecodeEnvironmentalLimitsPage(page);
    default:
        break;
    }
    if (code == 0x19 && subpage <= 0x1F)
        return DecodeGeneralStatisticsPage(page);
    // Every other log page keeps SPC's parameter format: header and value per parameter.
    DecodeParameterValues(page, nullptr);
}

} // namespace DatabaseEngine
