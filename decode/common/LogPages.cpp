#include "common/LogPages.h"

#include "common/LogPageLayouts.h"
#include "disklens/FieldOps.h"
#include "disklens/FieldTable.h"
#include "disklens/Format.h"
#include "tables/LogParameterCodes.h"
#include "tables/PageNames.h"

#include <algorithm>

namespace DatabaseEngine {

namespace {

// LOG SENSE reports values rather than setting them, so its page control names differ from
// LOG SELECT's in the first two entries.
constexpr ValueName kLogSensePageControlNames[] = {
    {0, "Threshold values"},
    {1, "Cumulative values"},
    {2, "Default threshold values"},
    {3, "Default cumulative values"},
    kValueNameEnd,
};

constexpr FieldTableEntry kLogSenseCdb[] = {
    {1, 1, 1, 1, "PPC", Binary, nullptr},
    {1, 0, 1, 0, "SP", Binary, nullptr},
    {2, 7, 2, 6, "PC", Enumerated, kLogSensePageControlNames},
    {2, 5, 2, 0, "Page Code", Hex, nullptr},
    {3, 7, 3, 0, "Sub-Page Code", Hex, nullptr},
    {4, 7, 4, 0, "Reserved", Hex, nullptr},
    {5, 7, 6, 0, "Parameter Pointer", HexDecimal, nullptr},
    {7, 7, 8, 0, "Allocation Length", HexDecimal, nullptr},
    kFieldTableEnd,
};

constexpr FieldTableEntry kLogPageHeader[] = {
    {0, 7, 0, 7, "DS", Binary, nullptr},
    {0, 6, 0, 6, "SPF", Binary, nullptr},
    {0, 5, 0, 0, "Page Code", Hex, nullptr},
    {1, 7, 1, 0, "Sub-Page Code", Hex, nullptr},
    {2, 7, 3, 0, "Page Length", HexDecimal, nullptr},
    kFieldTableEnd,
};

constexpr const char* kPageCodeMismatch =
    "ERROR:  Firmware bug detected.  The returned \"Page Code\" does not match the requested \"Page Code.\"";

void DecodeLogSenseCdb(const CLSDatabase& context, CLSFieldWndArray& fields) {
    AddOperationCodeFields(context, fields);
    DecodeFieldTable(context, fields, kLogSenseCdb, 0);
    SetLogPageNameText(context, FindField(fields, 2, 5), context.ByteAt(0, 2) & 0x3F, context.ByteAt(0, 3));
}

// The page's parameters, by page code and, for the pages that the command sets define
// differently, by peripheral device type. Pages without a layout keep their header only.
void DecodeLogParameters(LogPageDecode& page) {
    const int32_t deviceType = page.page.m_nDeviceType;
    const bool disk = page.page.UsesBlockCommands();
    const bool tape = deviceType == 1;
    const bool tapeOrChanger = deviceType == 1 || deviceType == 8;
    switch (page.PageCode()) {
    case 0x00:
        return DecodeSupportedLogPages(page);
    case 0x01:
        return DecodeBufferOverrunPage(page);
    case 0x02:
    case 0x03:
    case 0x04:
    case 0x05:
        return DecodeCounterPage(page, kErrorCounterCodes);
    case 0x06:
        return DecodeCounterPage(page, kNonMediumErrorCodes);
    case 0x07:
        return DecodeLastErrorEventsPage(page);
    case 0x08:
        if (disk)
            DecodeFormatStatusPage(page);
        return;
    case 0x0B:
        return DecodeDeferredErrorsPage(page);
    case 0x0C:
        if (disk)
            DecodeBlockProvisioningPage(page);
        else if (tape)
            DecodeSequentialAccessPage(page);
        return;
    case 0x0D:
        return DecodeTemperaturePage(page);
    case 0x0E:
        return DecodeStartStopCyclePage(page);
    case 0x0F:
        return DecodeApplicationClientPage(page);
    case 0x10:
        return DecodeSelfTestResultsPage(page);
    case 0x11:
        if (disk)
            DecodeSolidStateMediaPage(page);
        else if (tape)
            DecodeDtDeviceStatusPage(page);
        return;
    case 0x12:
        if (tape)
            DecodeTapeAlertResponsePage(page);
        return;
    case 0x13:
        if (tape)
            DecodeRequestedRecoveryPage(page);
        return;
    case 0x14:
        if (tape)
            DecodeDeviceStatisticsPage(page);
        return;
    case 0x15:
        if (disk)
            DecodeBackgroundScanPage(page);
        else if (tapeOrChanger)
            DecodeServiceBuffersPage(page);
        return;
    case 0x16:
        if (tape)
            DecodeTapeDiagnosticPage(page);
        return;
    case 0x17:
    case 0x1B:
        return DecodeParameterValuePage(page);
    case 0x18:
        return DecodeProtocolSpecificPortPage(page);
    case 0x19:
        return DecodeGeneralStatisticsPage(page);
    case 0x1A:
        return DecodePowerConditionTransitionsPage(page);
    case 0x2E:
        if (tapeOrChanger)
            DecodeTapeAlertPage(page);
        return;
    case 0x2F:
        return DecodeInformationalExceptionsPage(page);
    default:
        if (page.PageCode() >= 0x30)
            DecodeVendorLogPage(page);
        return;
    }
}

void DecodeLogPageData(CLSDatabase& context, CLSFieldWndArray& fields) {
    if (context.m_pData == nullptr || context.m_nDataLength <= 0)
        return;
    // The page ends where its page length says, even when the data runs on (the rest of a
    // buffer larger than the page) or stops short (a page cut by the allocation length).
    int32_t pageEnd = context.m_nDataLength;
    if (pageEnd >= 4)
        pageEnd = static_cast<int32_t>(std::min<int64_t>(pageEnd, 4 + context.ReadAt(1, 2, 2)));
    LogPageDecode page(context, fields, pageEnd);

    DecodeFieldTable(page.page, fields, kLogPageHeader, 1, 0, None);
    CLSFieldWnd* pageCode = FindNewestField(fields, 0, 5);
    if (page.length >= 2)
        SetLogPageNameText(page.page, pageCode, page.PageCode(), page.Byte(1));
    if (pageCode != nullptr && context.Holds(0, 2) && (context.m_pCdb[2] & 0x3F) != page.PageCode())
        AttachError(*pageCode, kPageCodeMismatch);

    const bool subpageFormat = (page.Byte(0) & 0x40) != 0;
    if (page.length < 4 || page.page.ReadAt(1, 2, 2) == 0)
        return;
    if (subpageFormat)
        DecodeLogSubpage(page);
    else
        DecodeLogParameters(page);
}

} // namespace

void DecodeLogPage(CLSDatabase& context, CLSFieldWndArray& fields, int isData) {
    if (isData == 0)
        DecodeLogSenseCdb(context, fields);
    else
        DecodeLogPageData(context, fields);
}

void SetTemperatureText(const CLSDatabase& context, CLSFieldWndArray& fields, int32_t offset) {
    CLSFieldWnd* field = FindField(fields, offset, 7);
    if (field == nullptr || !context.Holds(1, offset))
        return;
    const uint8_t celsius = context.m_pData[offset];
    if (celsius == 0xFF) {
        field->m_strValue = "Temperature not available";
        return;
    }
    field->m_strValue = StringPrintf("%d Celsius or %.1f Fahrenheit", celsius, celsius * 9.0 / 5.0 + 32.0);
}

} // namespace DatabaseEngine
