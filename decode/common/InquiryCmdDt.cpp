#include "common/CdbUsageMap.h"
#include "common/InquiryData.h"
#include "disklens/FieldOps.h"
#include "disklens/FieldTable.h"
#include "tables/OperationCodes.h"

namespace DatabaseEngine {

namespace {

constexpr ValueName kSupportNames[] = {
    {0, "Data about the requested SCSI operation code is not currently available"},
    {1,
     "The device server does not support the tested SCSI operation code. All data after byte 1 is undefined"},
    {3, "The device server supports the tested SCSI operation code in conformance with a SCSI standard"},
    {4, "Vendor Unique"},
    {5, "The device server supports the tested SCSI operation code in a vendor specific manner"},
    {6, "Vendor Unique"},
    kValueNameEnd,
};

constexpr FieldTableEntry kCmdDtHeader[] = {
    {0, 7, 0, 5, "Peripheral Qualifier", Binary, nullptr},
    {0, 4, 0, 0, "Peripheral Device Type", Enumerated, kPeripheralDeviceTypeNames},
    {1, 7, 1, 3, "Reserved", Hex, nullptr},
    {1, 2, 1, 0, "Support", Enumerated, kSupportNames},
    {2, 7, 2, 0, "Version", Enumerated, kInquiryVersionNames},
    {3, 7, 3, 0, "Reserved", Hex, nullptr},
    {4, 7, 4, 0, "Reserved", Hex, nullptr},
    {5, 7, 5, 0, "CDB Size", HexDecimal, nullptr},
    kFieldTableEnd,
};

constexpr int32_t kCdbUsageData = 6;

constexpr const char* kCmdDtIgnored =
    "ERROR:  Firmware bug detected.  This device is ignoring the CmdDt request as specified in the CDB.\n"
    "Instead, it appears to be returning standard Inquiry data.";
constexpr const char* kUnexpectedCdbSize =
    "ERROR:  Firmware bug detected.  An unexpected CDB length has been encountered.  A value of 6, 10, 12,\n"
    "or 16 is expected.";

} // namespace

void DecodeCmdDtData(CLSFieldWndArray& fields, const CLSDatabase& context) {
    DecodeFieldTable(context, fields, kCmdDtHeader, 1, 0, None);
    const int32_t n = context.m_nDataLength;

    // Bytes 3 and 4 are reserved in command support data but hold the response data format and
    // additional length of standard INQUIRY data: a device that ignored CmdDt shows itself here.
    if (n >= 5 && (context.ByteAt(1, 3) != 0 || context.ByteAt(1, 4) != 0)) {
        for (CLSFieldWnd& field : fields)
            AttachError(field, kCmdDtIgnored);
        return;
    }
    if (n < 7)
        return;

    const uint8_t cdbSize = context.ByteAt(1, 5);
    const bool fixedLengthCdb = context.ByteAt(1, kCdbUsageData) != kVariableLengthCdb;
    if (fixedLengthCdb && cdbSize != 6 && cdbSize != 10 && cdbSize != 12 && cdbSize != 16) {
        if (CLSFieldWnd* field = FindField(fields, 5, 7))
            AttachError(*field, kUnexpectedCdbSize);
    }
    DecodeCdbUsageMap(fields, context, kCdbUsageData, cdbSize, context.ByteAt(0, 2), 0);
}

} // namespace DatabaseEngine
