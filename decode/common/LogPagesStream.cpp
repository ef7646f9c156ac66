// Log pages of sequential-access devices and medium changers (SSC-3).
#include "common/LogPageLayouts.h"
#include "common/TapeAlertFlags.h"
#include "disklens/FieldOps.h"
#include "disklens/Format.h"
#include "disklens/SenseCodes.h"
#include "tables/CodeSets.h"
#include "tables/DensityCodes.h"
#include "tables/LogParameterCodes.h"

#include <algorithm>
#include <string>

namespace DatabaseEngine {

namespace {

constexpr ValueName kDtDeviceActivityNames[] = {
    {0x00, "No DT device activity"},
    {0x01, "Cleaning operation in progress"},
    {0x02, "Medium is being loaded"},
    {0x03, "Medium is being unloaded"},
    {0x04, "Other medium activity"},
    {0x05, "Reading from medium"},
    {0x06, "Writing to medium"},
    {0x07, "Locating medium"},
    {0x08, "Rewinding medium"},
    {0x09, "Erasing medium"},
    {0x0A, "Formatting medium"},
    {0x0B, "Calibrating medium"},
    {0x0C, "Other DT device activity"},
    {0x0D, "Microcode update in progress"},
    {0x0E, "Reading encrypted from medium"},
    {0x0F, "Writing encrypted to medium"},
    kValueNameEnd,
};

// Very high frequency data (parameter 0000h), from the first value byte.
constexpr FieldTableEntry kVeryHighFrequencyData[] = {
    {0, 7, 0, 7, "PAMR", Binary, nullptr},
    {0, 6, 0, 6, "HIU", Binary, nullptr},
    {0, 5, 0, 5, "MACC", Binary, nullptr},
    {0, 4, 0, 4, "CMPR", Binary, nullptr},
    {0, 3, 0, 3, "WRTP", Binary, nullptr},
    {0, 2, 0, 2, "CRQST", Binary, nullptr},
    {0, 1, 0, 1, "CRQRD", Binary, nullptr},
    {0, 0, 0, 0, "DINIT", Binary, nullptr},
    {1, 7, 1, 7, "INXTN", Binary, nullptr},
    {1, 6, 1, 6, "Reserved", Binary, nullptr},
    {1, 5, 1, 5, "RAA", Binary, nullptr},
    {1, 4, 1, 4, "MPRSNT", Binary, nullptr},
    {1, 3, 1, 3, "Reserved", Binary, nullptr},
    {1, 2, 1, 2, "MSTD", Binary, nullptr},
    {1, 1, 1, 1, "MTHRD", Binary, nullptr},
    {1, 0, 1, 0, "MOUNTED", Binary, nullptr},
    {2, 7, 2, 0, "DT Device Activity", Enumerated, kDtDeviceActivityNames},
    {3, 7, 3, 7, "VS", Binary, nullptr},
    {3, 6, 3, 3, "Reserved", Hex, nullptr},
    {3, 2, 3, 2, "RRQST", Binary, nullptr},
    {3, 1, 3, 1, "INTFC", Binary, nullptr},
    {3, 0, 3, 0, "TAFC", Binary, nullptr},
    kFieldTableEnd,
};

// Parameter 0001h, from its first header byte.
constexpr FieldTableEntry kVeryHighFrequencyPollingDelay[] = {
    {4, 7, 5, 0, "VHF Polling Delay", Hex, nullptr},
    kFieldTableEnd,
};

// Medium type descriptor of device statistics parameter 1000h.
constexpr FieldTableEntry kMediumTypeDescriptor[] = {
    {0, 7, 1, 0, "Reserved", Hex, nullptr},
    {2, 7, 2, 0, "Density Code", Enumerated, kDensityCodeNames},
    {3, 7, 3, 0, "Medium Type", Hex, nullptr},
    {4, 7, 7, 0, "Media Motion Hours", HexDecimal, nullptr},
    kFieldTableEnd,
};
constexpr int32_t kMediumTypeDescriptorSize = 8;
constexpr uint16_t kMediumTypeHours = 0x1000;

// Service buffer information, from the parameter's first header byte; the title follows at 8.
constexpr FieldTableEntry kServiceBufferInformation[] = {
    {4, 7, 4, 0, "Buffer ID", Hex, nullptr},
    {5, 7, 5, 5, "Reserved", Hex, nullptr},
    {5, 4, 5, 4, "TU", Binary, nullptr},
    {5, 3, 5, 3, "NMP", Binary, nullptr},
    {5, 2, 5, 2, "NMM", Binary, nullptr},
    {5, 1, 5, 1, "Offline", Binary, nullptr},
    {5, 0, 5, 0, "PD", Binary, nullptr},
    {6, 7, 6, 4, "Reserved", Hex, nullptr},
    {6, 3, 6, 0, "Code Set", Enumerated, kCodeSetNames},
    {7, 7, 7, 0, "Reserved", Hex, nullptr},
    kFieldTableEnd,
};

// Tape diagnostic data, from the parameter's first header byte.
constexpr FieldTableEntry kTapeDiagnosticData[] = {
    {4, 7, 5, 0, "Reserved", Hex, nullptr},
    {6, 7, 6, 0, "Density Code", Enumerated, kDensityCodeNames},
    {7, 7, 7, 0, "Medium Type", Hex, nullptr},
    {8, 7, 11, 0, "Lifetime Media Motion Hours", HexDecimal, nullptr},
    {12, 7, 12, 0, "Reserved", Hex, nullptr},
    {13, 7, 13, 7, "Repeat", Binary, nullptr},
    {13, 6, 13, 4, "Reserved", Hex, nullptr},
    {13, 3, 13, 0, "Sense Key", Enumerated, kSenseKeyNames},
    {14, 7, 15, 0, "Additional Sense Code / Qualifier", Hex, nullptr},
    {16, 7, 19, 0, "Vendor Specific Code Qualifier", Hex, nullptr},
    {20, 7, 23, 0, "Product Revision Level", Ascii, nullptr},
    {24, 7, 27, 0, "Hours Since Last Clean", HexDecimal, nullptr},
    {28, 7, 28, 0, "Operation Code", Hex, nullptr},
    {29, 7, 29, 5, "Reserved", Hex, nullptr},
    {29, 4, 29, 0, "Service Action", Hex, nullptr},
    {30, 7, 31, 0, "Reserved", Hex, nullptr},
    {32, 7, 63, 0, "Medium ID Number", Ascii, nullptr},
    {64, 7, 64, 3, "Reserved", Hex, nullptr},
    {64, 2, 64, 0, "Timestamp Origin", Hex, nullptr},
    {65, 7, 65, 0, "Reserved", Hex, nullptr},
    {66, 7, 71, 0, "Timestamp", Hex, nullptr},
    kFieldTableEnd,
};
constexpr int32_t kTapeDiagnosticVendorBytes = 72;

constexpr FieldTableEntry kTapeAlertFlagValue[] = {
    {4, 7, 4, 0, "Value of Flag", Hex, nullptr},
    kFieldTableEnd,
};
constexpr int32_t kTapeAlertParameterSize = 5;

constexpr const char* kTapeAlertActive =
    "WARNING:  The TapeAlert flag is active.  This is not a firmware bug.  We are just flagging this for\n"
    "your attention.";

const char* DtDeviceStatusCodeName(uint16_t code) {
    switch (code) {
    case 0x0000:
        return "Very High Frequency Data";
    case 0x0001:
        return "Very High Frequency Polling Delay";
    case 0x0002:
        return "DT device ADC data encryption control status";
    case 0x0003:
        return "Key management error data";
    case 0x0100:
        return "Obsolete";
    default:
        return code > 0x0100 && code <= 0x01FF ? "DT Device Primary Port Status" : nullptr;
    }
}

std::string PollingDelayText(uint32_t milliseconds) {
    if (milliseconds <= 999)
        return StringPrintf("%04Xh (%u milliseconds)", milliseconds, milliseconds);
    return StringPrintf("%04Xh (%.1f second%s)", milliseconds, milliseconds / 1000.0,
                        milliseconds == 1000 ? "" : "s");
}

} // namespace

void DecodeSequentialAccessPage(LogPageDecode& page) {
    ParameterWalk walk;
    walk.codeNames = kSequentialAccessCodes;
    if (page.page.IsTandbergTape())
        walk.vendorCodeNames = kTandbergSequentialAccessCodes;
    WalkParameters(page, walk, [&](const LogParameter& parameter) {
        AddParameterChunks(page, parameter, parameter.ValueOffset(), parameter.LastByte(), "Parameter Data",
                           8);
        return true;
    });
}

void DecodeDtDeviceStatusPage(LogPageDecode& page) {
    WalkParameters(page, ParameterWalk{}, [&](const LogParameter& parameter) {
        const char* name = DtDeviceStatusCodeName(parameter.code);
        if (name != nullptr && parameter.codeField != nullptr)
            parameter.codeField->m_strValue = StringPrintf("%04Xh (%s)", parameter.code, name);
        if (parameter.length == 0)
            return true;
        const int32_t p = parameter.offset;
        if (parameter.code == 0x0000) {
            AddParameterLayout(page, parameter, kVeryHighFrequencyData, p + 4);
        } else if (parameter.code == 0x0001) {
            AddParameterLayout(page, parameter, kVeryHighFrequencyPollingDelay, p);
            if (CLSFieldWnd* delay = FindNewestField(page.fields, p + 4, 7);
                delay != nullptr && delay->m_nEndByte == p + 5)
                delay->m_strValue = PollingDelayText(GetFieldValue(*delay, page.parameter, 1));
        } else {
            AddParameterChunks(page, parameter, p + 4, parameter.LastByte(), "Parameter Data", 4);
        }
        return true;
    });
}

void DecodeTapeAlertResponsePage(LogPageDecode& page) {
    AddParameterHeader(page, 4, nullptr, Shade1);
    if (!page.Holds(7) || page.Byte(7) < 8)
        return;
    AddTapeAlertFlagBits(page.fields, page.page, 8, Shade1);
}

void DecodeRequestedRecoveryPage(LogPageDecode& page) {
    ParameterWalk walk;
    walk.codeNames = kRequestedRecoveryCodes;
    WalkParameters(page, walk, [&](const LogParameter& parameter) {
        AddParameterChunks(page, parameter, parameter.ValueOffset(), parameter.LastByte(), "Parameter Data",
                           4);
        return true;
    });
}

void DecodeDeviceStatisticsPage(LogPageDecode& page) {
    ParameterWalk walk;
    walk.codeNames = kDeviceStatisticsCodes;
    WalkParameters(page, walk, [&](const LogParameter& parameter) {
        if (parameter.code != kMediumTypeHours) {
            AddParameterChunks(page, parameter, parameter.ValueOffset(), parameter.LastByte(),
                               "Parameter Data", 4);
            return true;
        }
        for (int64_t d = parameter.ValueOffset(); page.parameter.Holds(1, d + kMediumTypeDescriptorSize - 1);
             d += kMediumTypeDescriptorSize)
            AddParameterLayout(page, parameter, kMediumTypeDescriptor, static_cast<int32_t>(d));
        return true;
    });
}

void DecodeServiceBuffersPage(LogPageDecode& page) {
    WalkParameters(page, ParameterWalk{}, [&](const LogParameter& parameter) {
        const int32_t p = parameter.offset;
        AddParameterLayout(page, parameter, kServiceBufferInformation, p);
        const int32_t last = std::min(parameter.LastByte(), page.parameter.m_nDataLength - 1);
        if (last >= p + 8)
            AddField(page.fields, page.parameter, 1, "Service Buffer Title", Ascii, p + 8, 7, last, 0,
                     parameter.shade);
        return true;
    });
}

void DecodeTapeDiagnosticPage(LogPageDecode& page) {
    WalkParameters(page, ParameterWalk{}, [&](const LogParameter& parameter) {
        const int32_t p = parameter.offset;
        AddParameterLayout(page, parameter, kTapeDiagnosticData, p);
        SetSenseCodeTextAt(page, p + 14);
        AddParameterChunks(page, parameter, p + kTapeDiagnosticVendorBytes, parameter.LastByte(),
                           "Vendor Specific", 4);
        // The drive names the firmware that saw the error; with no error the field may be blank.
        if (page.parameter.Holds(1, p + 13) && (page.Byte(p + 13) & 0x0F) != 0) {
            if (CLSFieldWnd* revision = FindNewestField(page.fields, p + 20, 7))
                CheckAsciiField(page.parameter, *revision, AsciiGraphicNotEmpty);
        }
        return true;
    });
}

void DecodeTapeAlertPage(LogPageDecode& page) {
    // SSC fixes the page: 64 one-byte flags, each its own parameter, in flag order.
    int32_t shade = Shade1;
    for (int32_t flag = 0; flag < kTapeAlertFlagCount; ++flag) {
        const int32_t p = 4 + flag * kTapeAlertParameterSize;
        if (!page.Holds(p))
            break;
        AddParameterHeader(page, p, kTapeAlertFlagNames, shade);
        DecodeFieldTable(page.page, page.fields, kTapeAlertFlagValue, 1, p, shade);
        if (page.Holds(p + 4) && page.Byte(p + 4) != 0) {
            if (CLSFieldWnd* value = FindNewestField(page.fields, p + 4, 7))
                AttachWarning(*value, kTapeAlertActive);
        }
        shade = shade == Shade1 ? Shade2 : Shade1;
    }
}

} // namespace DatabaseEngine
