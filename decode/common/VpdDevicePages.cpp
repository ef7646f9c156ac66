// Pages B0h-B4h, whose meaning the command set of the device type gives: SBC for direct-access
// devices (block limits, block device characteristics, logical block provisioning, referrals), SSC
// for sequential-access devices (capabilities, serial numbers, TapeAlert flags, element address).
#include "common/TapeAlertFlags.h"
#include "common/VpdPages.h"
#include "disklens/FieldOps.h"
#include "disklens/Format.h"

namespace DatabaseEngine {

const FieldTableEntry kBlockLimits[] = {
    {4, 7, 4, 1, "Reserved", Hex, nullptr},
    {4, 0, 4, 0, "WSNZ", Binary, nullptr},
    {5, 7, 5, 0, "Maximum Compare and Write Length", Hex, nullptr},
    {6, 7, 7, 0, "Optimal Transfer Length Granularity", Hex, nullptr},
    {8, 7, 11, 0, "Maximum Transfer Length", Hex, nullptr},
    {12, 7, 15, 0, "Optimal Transfer Length", Hex, nullptr},
    {16, 7, 19, 0, "Maximum Prefetch Length", Hex, nullptr},
    {20, 7, 23, 0, "Maximum Unmap LBA Count", Hex, nullptr},
    {24, 7, 27, 0, "Maximum Unmap Block Descriptor Count", Hex, nullptr},
    {28, 7, 31, 0, "Optimal Unmap Granularity", Hex, nullptr},
    {32, 7, 32, 7, "UGAValid", Binary, nullptr},
    {32, 6, 35, 0, "Unmap Granularity Alignment", Hex, nullptr},
    {36, 7, 43, 0, "Maximum Write Same Length", Hex, nullptr},
    kFieldTableEnd,
};

namespace {
constexpr ValueName kNominalFormFactorNames[] = {
    {0, "Nominal form factor is not reported"},
    {1, "5.25 inch"},
    {2, "3.5 inch"},
    {3, "2.5 inch"},
    {4, "1.8 inch"},
    {5, "Less than 1.8 inch"},
    kValueNameEnd,
};
} // namespace

const FieldTableEntry kBlockDeviceCharacteristics[] = {
    {4, 7, 5, 0, "Medium Rotation Rate", HexDecimal, nullptr},
    {6, 7, 6, 0, "Product Type", Hex, nullptr},
    {7, 7, 7, 6, "WABEREQ", Binary, nullptr},
    {7, 5, 7, 4, "WACEREQ", Binary, nullptr},
    {7, 3, 7, 0, "Nominal Form Factor", Enumerated, kNominalFormFactorNames},
    {8, 7, 8, 2, "Reserved", Hex, nullptr},
    {8, 1, 8, 1, "FUAB", Binary, nullptr},
    {8, 0, 8, 0, "VBULS", Binary, nullptr},
    kFieldTableEnd,
};

namespace {
constexpr ValueName kProvisioningTypeNames[] = {
    {0, "The device server does not report a provisioning type"},
    {1, "The logical unit is resource provisioned"},
    {2, "The logical unit is thin provisioned"},
    kValueNameEnd,
};
} // namespace

const FieldTableEntry kLogicalBlockProvisioning[] = {
    {4, 7, 4, 0, "Threshold Exponent", Hex, nullptr},
    {5, 7, 5, 7, "LBPU", Binary, nullptr},
    {5, 6, 5, 6, "LBPWS", Binary, nullptr},
    {5, 5, 5, 5, "LBPWS10", Binary, nullptr},
    {5, 4, 5, 3, "Reserved", Hex, nullptr},
    {5, 2, 5, 2, "LBPRZ", Binary, nullptr},
    {5, 1, 5, 1, "ANC_SUP", Binary, nullptr},
    {5, 0, 5, 0, "DP", Binary, nullptr},
    {6, 7, 6, 3, "Reserved", Hex, nullptr},
    {6, 2, 6, 0, "Provisioning Type", Enumerated, kProvisioningTypeNames},
    {7, 7, 7, 0, "Reserved", Hex, nullptr},
    kFieldTableEnd,
};

const FieldTableEntry kReferrals[] = {
    {4, 7, 7, 0, "Reserved", Hex, nullptr},
    {8, 7, 11, 0, "User Data Segment Size", HexDecimal, nullptr},
    {12, 7, 15, 0, "User Data Segment Multiplier", HexDecimal, nullptr},
    kFieldTableEnd,
};

const FieldTableEntry kSequentialAccessCapabilities[] = {
    {4, 7, 4, 1, "Reserved", Hex, nullptr},
    {4, 0, 4, 0, "WORM", Binary, nullptr},
    kFieldTableEnd,
};

namespace {

// Text pages of SSC whose length is byte 3 (the automation device serial number and the data
// transfer device element address).
void AddTapeTextField(CLSFieldWndArray& fields, const CLSDatabase& context, const char* name) {
    if (context.m_nDataLength < 5)
        return;
    AddByteRange(fields, context, name, Ascii, 4, context.m_pData[3] + 3, Shade1);
}

} // namespace

void DecodeBlockLimitsTail(CLSFieldWndArray& fields, const CLSDatabase& context) {
    AddRepeatedFields(fields, context, 44, 63, "Reserved", 8, Shade1);
}

void DecodeBlockDeviceCharacteristicsTail(CLSFieldWndArray& fields, const CLSDatabase& context) {
    AddRepeatedFields(fields, context, 9, 63, "Reserved", 8, Shade1);
}

void DecodeSequentialAccessCapabilitiesTail(CLSFieldWndArray& fields, const CLSDatabase& context) {
    if (context.m_nDataLength > 5)
        AddRepeatedFields(fields, context, 5, context.m_nDataLength - 1, "Reserved", 1, Shade1);
}

void DecodeManufacturerSerialNumberPage(CLSFieldWndArray& fields, const CLSDatabase& context) {
    const int32_t length = context.m_nDataLength;
    const auto serialLength = static_cast<int32_t>(VpdPageLength(context));
    if (length <= 4 || serialLength <= 0)
        return;
    CLSFieldWnd* serial = AddByteRange(fields, context, "Manufacturer Assigned Serial Number", Ascii, 4,
                                       serialLength + 3, Shade1);
    CheckAsciiField(context, *serial, AsciiDataField);
    if (serialLength + 3 < length && serialLength > 1)
        CheckUniqueSerialNumber(context, *serial);
}

void DecodeTapeAlertSupportedFlagsPage(CLSFieldWndArray& fields, const CLSDatabase& context) {
    AddTapeAlertFlagBits(fields, context, 4, Shade1);
}

void DecodeAutomationDeviceSerialNumberPage(CLSFieldWndArray& fields, const CLSDatabase& context) {
    AddTapeTextField(fields, context, "Automation Device Serial Number");
}

void DecodeDataTransferDeviceElementPage(CLSFieldWndArray& fields, const CLSDatabase& context) {
    AddTapeTextField(fields, context, "Data Transfer Device Element");
}

} // namespace DatabaseEngine
