// Log pages that every device type may return (SPC-4).
#include "common/DiagnosticPages.h"
#include "common/LogPageLayouts.h"
#include "common/LogPages.h"
#include "common/SenseData.h"
#include "disklens/FieldOps.h"
#include "disklens/Format.h"
#include "disklens/SenseCodes.h"
#include "tables/LogParameterCodes.h"
#include "tables/PageNames.h"

#include <algorithm>
#include <memory>

namespace DatabaseEngine {

namespace {

constexpr const char* kSupportedPagesOrder =
    "ERROR:  Firmware bug detected.  The SUPPORTED PAGE LIST field shall contain a list of all log page "
    "codes\n"
    "implemented by the logical unit in ascending order beginning with page code 00h.";

constexpr const char* kWrongParameterLength =
    "ERROR:  Firmware bug detected.  The value returned violates the applicable device specification.\n"
    "The device should return %02Xh.";

constexpr ValueName kCountBasisNames[] = {
    {0, "Undefined"}, {1, "Per command"}, {2, "Per I_T nexus loss"}, {3, "Per unit of time"}, kValueNameEnd,
};

constexpr ValueName kOverrunCauseNames[] = {
    {0, "Undefined"},
    {1, "Service delivery subsystem busy"},
    {2, "Transfer rate too slow"},
    kValueNameEnd,
};

constexpr ValueName kOverrunTypeNames[] = {
    {0, "under-run"},
    {1, "over-run"},
    kValueNameEnd,
};

// The parameter code of a buffer over-run/under-run counter names what it counts.
constexpr FieldTableEntry kBufferOverrunHeader[] = {
    {0, 7, 0, 0, "Reserved", Hex, nullptr},
    {1, 7, 1, 5, "Count Basis", Enumerated, kCountBasisNames},
    {1, 4, 1, 1, "Cause", Enumerated, kOverrunCauseNames},
    {1, 0, 1, 0, "Type", Enumerated, kOverrunTypeNames},
    {2, 7, 2, 7, "DU", Binary, nullptr},
    {2, 6, 2, 6, "DS", Binary, nullptr},
    {2, 5, 2, 5, "TSD", Binary, nullptr},
    {2, 4, 2, 4, "ETC", Binary, nullptr},
    {2, 3, 2, 2, "TMC", Binary, nullptr},
    {2, 1, 2, 0, "Format and Linking", Binary, nullptr},
    {3, 7, 3, 0, "Parameter Length", HexDecimal, nullptr},
    kFieldTableEnd,
};

constexpr FieldTableEntry kTemperatureValue[] = {
    {0, 7, 0, 0, "Reserved", Hex, nullptr},
    {1, 7, 1, 0, "Temperature", Decimal, nullptr},
    kFieldTableEnd,
};

// Start-stop cycle counter values, relative to the first value byte.
constexpr FieldTableEntry kDateOfManufacture[] = {
    {0, 7, 3, 0, "Year of Manufacture", Ascii, nullptr},
    {4, 7, 5, 0, "Week of Manufacture", Ascii, nullptr},
    kFieldTableEnd,
};
constexpr FieldTableEntry kAccountingDate[] = {
    {0, 7, 3, 0, "Accounting Date Year", Ascii, nullptr},
    {4, 7, 5, 0, "Accounting Date Week", Ascii, nullptr},
    kFieldTableEnd,
};
constexpr FieldTableEntry kSpecifiedCycleCount[] = {
    {0, 7, 3, 0, "Specified Cycle Count Over Device Lifetime", HexDecimal, nullptr},
    kFieldTableEnd,
};
constexpr FieldTableEntry kAccumulatedCycles[] = {
    {0, 7, 3, 0, "Accumulated Start-Stop Cycles", HexDecimal, nullptr},
    kFieldTableEnd,
};

constexpr ValueName kSelfTestResultNames[] = {
    {0x0, "Self-test completed without error"},
    {0x1, "Aborted by client using Send Diagnostic CDB"},
    {0x2, "Aborted by client"},
    {0x3, "Unable to complete self-test due to unknown error"},
    {0x4, "Self-test completed with a failure in an unknown test segment"},
    {0x5, "First segment of the self-test failed"},
    {0x6, "Second segment of the self-test failed"},
    {0x7, "Another segment of the self-test failed"},
    {0xF, "Self-test is in progress"},
    kValueNameEnd,
};

// One self-test result log parameter, from its first header byte.
constexpr FieldTableEntry kSelfTestResult[] = {
    {4, 7, 4, 5, "Self-Test Code", Enumerated, kSelfTestCodeNames},
    {4, 4, 4, 4, "Reserved", Binary, nullptr},
    {4, 3, 4, 0, "Self-Test Results", Enumerated, kSelfTestResultNames},
    {5, 7, 5, 0, "Self-Test Number", Hex, nullptr},
    {6, 7, 7, 0, "Timestamp", HexDecimal, nullptr},
    {8, 7, 15, 0, "Address of First Failure", Hex, nullptr},
    {16, 7, 16, 4, "Reserved", Hex, nullptr},
    {16, 3, 16, 0, "Sense Key", Enumerated, kSenseKeyNames},
    {17, 7, 18, 0, "Additional Sense Code / Qualifier", Hex, nullptr},
    {19, 7, 19, 0, "Vendor Specific", Hex, nullptr},
    kFieldTableEnd,
};

constexpr int32_t kSelfTestParameterSize = 20;
constexpr int32_t kApplicationClientParameterSize = 256;

constexpr FieldTableEntry kInformationalException[] = {
    {4, 7, 4, 0, "Informational Exception Additional Sense Code", Hex, nullptr},
    {5, 7, 5, 0, "Informational Exception Additional Sense Code Qualifier", Hex, nullptr},
    {6, 7, 6, 0, "Most Recent Temperature Reading", Decimal, nullptr},
    kFieldTableEnd,
};

} // namespace

void DecodeSupportedLogPages(LogPageDecode& page) {
    // A subpage list (subpage FFh) pairs page and subpage codes; only the plain list is laid out.
    if (page.length <= 4 || page.Byte(1) != 0)
        return;
    int32_t highest = -1;
    for (int32_t offset = 4; offset < page.length; ++offset) {
        const uint8_t code = page.Byte(offset);
        CLSFieldWnd* field = AddField(page.fields, page.page, 1, "Supported Log Page", Hex, offset, 7, offset,
                                      0, offset % 2 == 0 ? Shade1 : Shade2);
        SetLogPageNameText(page.page, field, code, 0);
        // The list starts with page 00h itself and every code is above all codes before it.
        const bool inOrder = offset == 4 ? code == 0 : code > highest;
        if (!inOrder)
            AttachError(*field, kSupportedPagesOrder);
        highest = std::max<int32_t>(highest, code);
    }
}

void DecodeBufferOverrunPage(LogPageDecode& page) {
    ParameterWalk walk;
    walk.headerLayout = kBufferOverrunHeader;
    WalkParameters(page, walk, [&](const LogParameter& parameter) {
        AddParameterValue(page, parameter);
        return true;
    });
}

void DecodeCounterPage(LogPageDecode& page, const ValueName* codeNames) {
    ParameterWalk walk;
    walk.codeNames = codeNames;
    WalkParameters(page, walk, [&](const LogParameter& parameter) {
        if (parameter.code >= 0x8000 && parameter.codeField != nullptr)
            parameter.codeField->m_strValue = HexText(parameter.code, 4) + " (Vendor Specific)";
        AddParameterValue(page, parameter);
        return true;
    });
}

void DecodeLastErrorEventsPage(LogPageDecode& page) {
    WalkParameters(page, ParameterWalk{}, [&](const LogParameter& parameter) {
        if (CLSFieldWnd* value = AddParameterValue(page, parameter, Ascii))
            CheckAsciiField(page.parameter, *value, AsciiGraphicNullEnded);
        return true;
    });
}

void DecodeDeferredErrorsPage(LogPageDecode& page) {
    ParameterWalk walk;
    walk.minimumLength = 9;
    walk.headerReach = 4;
    WalkParameters(page, walk, [&](const LogParameter& parameter) {
        const int32_t first = parameter.ValueOffset();
        const int32_t count = page.parameter.m_nDataLength - first;
        if (count <= 0)
            return true;
        // The sense decoder sees the parameter value as a buffer of its own; its fields are then
        // moved to where the value lies in the page.
        CLSDatabase sense = page.page;
        sense.m_pData = page.page.m_pData + first;
        sense.m_nDataLength = count;
        CLSFieldWndArray senseFields;
        DecodeSenseData(sense, senseFields, false);
        for (const CLSFieldWnd& field : senseFields) {
            CLSFieldWnd& moved = *page.fields.Add(field);
            moved.m_nStartByte += first;
            moved.m_nEndByte += first;
            if (moved.m_nHighlight == None)
                moved.m_nHighlight = parameter.shade;
        }
        return true;
    });
}

void DecodeTemperaturePage(LogPageDecode& page) {
    // Two parameters of fixed size: the temperature (0000h) and the reference temperature (0001h).
    AddParameterHeader(page, 4, kTemperatureCodes, Shade1);
    DecodeFieldTable(page.page, page.fields, kTemperatureValue, 1, 8, Shade1);
    AddParameterHeader(page, 10, kTemperatureCodes, Shade2);
    DecodeFieldTable(page.page, page.fields, kTemperatureValue, 1, 14, Shade2);
    SetTemperatureText(page.page, page.fields, 9);
    SetTemperatureText(page.page, page.fields, 15);
}

void DecodeStartStopCyclePage(LogPageDecode& page) {
    ParameterWalk walk;
    walk.codeNames = kStartStopCycleCodes;
    WalkParameters(page, walk, [&](const LogParameter& parameter) {
        const FieldTableEntry* layout = nullptr;
        int32_t expected = 0;
        switch (parameter.code) {
        case 0x0001:
            layout = kDateOfManufacture;
            expected = 0x06;
            break;
        case 0x0002:
            layout = kAccountingDate;
            expected = 0x06;
            break;
        case 0x0003:
            layout = kSpecifiedCycleCount;
            expected = 0x04;
            break;
        case 0x0004:
            layout = kAccumulatedCycles;
            expected = 0x04;
            break;
        default:
            break;
        }
        if (layout == nullptr) {
            AddParameterChunks(page, parameter, parameter.ValueOffset(), parameter.LastByte(),
                               "Parameter Data", 8);
            return true;
        }
        if (parameter.length != expected && parameter.lengthField != nullptr)
            AttachError(*parameter.lengthField, StringPrintf(kWrongParameterLength, expected));
        AddParameterLayout(page, parameter, layout, parameter.ValueOffset());
        return true;
    });
}

void DecodeApplicationClientPage(LogPageDecode& page) {
    ParameterWalk walk;
    walk.minimumLength = 5;
    walk.headerReach = 0;
    walk.stride = kApplicationClientParameterSize;
    WalkParameters(page, walk, [&](const LogParameter& parameter) {
        AddParameterChunks(page, parameter, parameter.ValueOffset(),
                           parameter.offset + kApplicationClientParameterSize - 1,
                           "General Usage Parameter Bytes", 4);
        return true;
    });
}

void DecodeSelfTestResultsPage(LogPageDecode& page) {
    ParameterWalk walk;
    walk.minimumLength = 5;
    walk.headerReach = 0;
    walk.stride = kSelfTestParameterSize;
    WalkParameters(page, walk, [&](const LogParameter& parameter) {
        const int32_t p = parameter.offset;
        AddParameterLayout(page, parameter, kSelfTestResult, p);
        SetSenseCodeTextAt(page, p + 17);
        // All FFh: the self-test found nothing, or nothing tied to a logical block.
        if (page.parameter.Holds(1, p + 15) && page.parameter.ReadAt(1, p + 8, 8) == ~uint64_t{0}) {
            if (CLSFieldWnd* address = FindNewestField(page.fields, p + 8, 7))
                address->m_strValue += " (No errors occurred or not related to media address)";
        }
        return true;
    });
}

void DecodeParameterValuePage(LogPageDecode& page) {
    WalkParameters(page, ParameterWalk{}, [&](const LogParameter& parameter) {
        AddParameterValue(page, parameter);
        return true;
    });
}

void DecodeInformationalExceptionsPage(LogPageDecode& page) {
    ParameterWalk walk;
    walk.minimumLength = 5;
    walk.headerReach = 4;
    WalkParameters(page, walk, [&](const LogParameter& parameter) {
        const int32_t p = parameter.offset;
        if (parameter.code != 0x0000) {
            AddParameterChunks(page, parameter, p + 4, parameter.LastByte(), "Vendor Specific", 16);
            return true;
        }
        AddParameterLayout(page, parameter, kInformationalException, p);
        SetTemperatureText(page.parameter, page.fields, p + 6);
        if (parameter.length >= 4)
            AddParameterChunks(page, parameter, p + 7, parameter.LastByte(), "Vendor Specific", 16);
        return true;
    });
}

void DecodeErrorCounterPage(LogPageDecode& page) {
    DecodeCounterPage(page, kErrorCounterCodes);
}

void DecodeNonMediumErrorPage(LogPageDecode& page) {
    DecodeCounterPage(page, kNonMediumErrorCodes);
}

} // namespace DatabaseEngine
