#include "common/SenseData.h"

#include "common/SenseLayouts.h"
#include "disklens/FieldOps.h"
#include "disklens/FieldTable.h"
#include "disklens/Format.h"
#include "disklens/SenseCodes.h"

#include <memory>

namespace DatabaseEngine {

const ValueName kSenseResponseCodes[] = {
    {0x70, "Fixed Format - Current Errors"},
    {0x71, "Fixed Format - Deferred Errors"},
    {0x72, "Descriptor Format - Current Errors"},
    {0x73, "Descriptor Format - Deferred Errors"},
    kValueNameEnd,
};

namespace {

constexpr FieldTableEntry kRequestSenseCdb[] = {
    {1, 0, 1, 0, "DESC", Binary, nullptr},
    {4, 7, 4, 0, "Allocation Length", HexDecimal, nullptr},
    kFieldTableEnd,
};

constexpr FieldTableEntry kFixedSense[] = {
    {0, 7, 0, 7, "Valid", Binary, nullptr},
    {0, 6, 0, 0, "Response Code", Enumerated, kSenseResponseCodes},
    {1, 7, 1, 0, "Obsolete", Hex, nullptr},
    {2, 7, 2, 7, "Filemark", Binary, nullptr},
    {2, 6, 2, 6, "EOM", Binary, nullptr},
    {2, 5, 2, 5, "ILI", Binary, nullptr},
    {2, 4, 2, 4, "SDAT_OVFL", Binary, nullptr},
    {2, 3, 2, 0, "Sense Key", Enumerated, kSenseKeyNames},
    {3, 7, 6, 0, "Information", Hex, nullptr},
    {7, 7, 7, 0, "Additional Sense Length", HexDecimal, nullptr},
    {8, 7, 11, 0, "Command Specific Information", Hex, nullptr},
    {12, 7, 13, 0, "Additional Sense Code / Qualifier", Hex, nullptr},
    {14, 7, 14, 0, "Field Replaceable Unit Code", Hex, nullptr},
    kFieldTableEnd,
};

// Fixed format: bytes 15 to 17 are sense-key specific, anything after them is the vendor's.
constexpr int32_t kFixedSenseKeySpecific = 15;
constexpr int32_t kFixedSenseLength = 18;

constexpr uint8_t kMultimediaDevice = 5;

constexpr const char* kDescIgnoredWarning =
    "WARNING:  The CDB has requested the Descriptor format be returned (DESC=1) but the device is\n"
    "ignoring this request and returning the fixed format sense data.";
constexpr const char* kInformationWithoutValidWarning =
    "WARNING:  The \"Valid\" bit is zero but the \"Information\" value is non-zero.  This is\n"
    "NOT a firmware bug.  However, we are flagging this as it is not usual to have this field non-zero\n"
    "when the \"Valid\" bit is zero.  Please check your device specifications.";

void DecodeFixedSense(const CLSDatabase& context, CLSFieldWndArray& fields, bool descRequested) {
    const int32_t length = context.m_nDataLength;
    DecodeFieldTable(context, fields, kFixedSense, 1, 0, None);
    SetSenseCodeText(context, FindField(fields, 12, 7));

    // SPC lets multimedia devices answer DESC=1 with fixed format sense data.
    CLSFieldWnd* responseCode = FindField(fields, 0, 6);
    if (descRequested && context.m_nDeviceType != kMultimediaDevice && responseCode != nullptr)
        AttachWarning(*responseCode, kDescIgnoredWarning);

    if (length >= kFixedSenseLength) {
        CLSFieldWnd* information = FindField(fields, 3, 7);
        if ((context.ByteAt(1, 0) & 0x80) == 0 && information != nullptr &&
            IsFieldNonZero(*information, context, 1))
            AttachWarning(*information, kInformationWithoutValidWarning);
        DecodeSenseKeySpecific(context, fields, kFixedSenseKeySpecific, context.ByteAt(1, 2) & 0x0F, None);
    }
    if (length > kFixedSenseLength) {
        CLSFieldWnd* vendor = AddField(fields, context, 1, "Additional Sense Bytes (Vendor Unique)", Hex,
                                       kFixedSenseLength, 7, length - 1, 0, None);
        if (vendor != nullptr)
            vendor->m_strValue.clear();
    }

    CLSFieldWnd* additionalLength = FindField(fields, 7, 7);
    if (length >= 8 && context.ByteAt(1, 7) == 0 && additionalLength != nullptr)
        AttachError(*additionalLength,
                    StringPrintf("ERROR:  Firmware bug detected.  The returned \"%s\" is invalid.",
                                 additionalLength->m_strName.c_str()));
}

} // namespace

void DecodeRequestSense(CLSDatabase& context, CLSFieldWndArray& fields, int isData) {
    if (isData == 0) {
        AddOperationCodeFields(context, fields);
        DecodeFieldTable(context, fields, kRequestSenseCdb, 0, 0, None);
        return;
    }
    DecodeSenseData(context, fields, (context.ByteAt(0, 1) & 0x01) != 0);
}

void DecodeSenseData(CLSDatabase& context, CLSFieldWndArray& fields, bool descRequested) {
    if (context.m_pData == nullptr || context.m_nDataLength <= 0)
        return;
    // Decode into a list of our own: the fields are found again by position, and a caller that
    // embeds sense data in a larger page may already hold fields at the same positions.
    CLSFieldWndArray sense;
    const uint8_t responseCode = context.m_pData[0] & 0x7F;
    switch (responseCode) {
    case 0x00: // some devices answer with all zeros; read it as fixed format
    case 0x70:
    case 0x71:
        DecodeFixedSense(context, sense, descRequested);
        break;
    case 0x72:
    case 0x73:
        DecodeDescriptorSense(context, sense);
        break;
    default:
        return;
    }
    for (const CLSFieldWnd& field : sense)
        fields.Add(field);
}

void SetSenseCodeText(const CLSDatabase& context, CLSFieldWnd* field) {
    if (field == nullptr || field->m_nEndByte != field->m_nStartByte + 1 || field->m_nStartBit != 7 ||
        field->m_nEndBit != 0 || field->m_nStartByte < 0 || !context.Holds(1, field->m_nEndByte))
        return;
    const auto code = static_cast<uint32_t>(context.ReadAt(1, field->m_nStartByte, 2));
    field->m_strValue =
        LookupSenseCodeText(code, context.m_strVendorId, context.m_strProductId, context.m_nDeviceType);
}

void SetProgressText(const CLSDatabase& context, CLSFieldWndArray& fields, int32_t offset) {
    if (!context.Holds(1, offset) || !context.Holds(1, static_cast<int64_t>(offset) + 1))
        return;
    CLSFieldWnd* field = FindField(fields, offset, 7);
    if (field == nullptr)
        return;
    const auto progress = static_cast<uint32_t>(context.ReadAt(1, offset, 2));
    field->m_strValue = StringPrintf("%04Xh (%.1f%%)", progress, progress * 100.0 / 65536.0);
}

} // namespace DatabaseEngine
