// Designation descriptors (SPC-4 device identification) and the device identification page (83h).
#include "common/Vpd.h"
#include "common/VpdPages.h"
#include "disklens/FieldOps.h"
#include "disklens/Format.h"
#include "tables/CodeSets.h"
#include "tables/Identifiers.h"
#include "tables/ProtocolIdentifiers.h"

#include <algorithm>

namespace DatabaseEngine {

const ValueName kAssociationNames[] = {
    {0, "The IDENTIFIER field is associated with the addressed logical unit"},
    {1, "The IDENTIFIER field is associated with the target port that received the request"},
    {2, "The IDENTIFIER field is associated with the SCSI target device that contains the addressed logical "
        "unit"},
    kValueNameEnd,
};

const ValueName kDesignatorTypeNames[] = {
    {DesignatorVendorSpecific, "Vendor Specific"},
    {DesignatorT10VendorId, "T10 vendor ID based"},
    {DesignatorEui64, "EUI-64 based"},
    {DesignatorNaa, "NAA"},
    {DesignatorRelativeTargetPort, "Relative Target Port Identifier"},
    {DesignatorTargetPortGroup, "Target port group"},
    {DesignatorLogicalUnitGroup, "Logical unit group"},
    {DesignatorMd5LogicalUnit, "MD5 logical unit identifier"},
    {DesignatorScsiNameString, "SCSI name string"},
    {DesignatorProtocolSpecificPort, "Protocol specific port identifier"},
    {DesignatorUuid, "UUID identifier"},
    kValueNameEnd,
};

namespace {

constexpr ValueName kNaaNames[] = {
    {0, "Name Not Present"},
    {1, "IEEE 48-bit Address"},
    {2, "IEEE Extended"},
    {3, "Locally Assigned"},
    {4, "32-bit IP Address"},
    {5, "IEEE Registered"},
    {6, "IEEE Registered Extended"},
    kValueNameEnd,
};

constexpr FieldTableEntry kDesignationDescriptorHeader[] = {
    {0, 7, 0, 4, "Protocol Identifier", Enumerated, kProtocolIdentifierNames},
    {0, 3, 0, 0, "Code Set", Enumerated, kCodeSetNames},
    {1, 7, 1, 7, "PIV", Binary, nullptr},
    {1, 6, 1, 6, "Reserved", Binary, nullptr},
    {1, 5, 1, 4, "Association", Enumerated, kAssociationNames},
    {1, 3, 1, 0, "Designator Type", Enumerated, kDesignatorTypeNames},
    {2, 7, 2, 0, "Reserved", Hex, nullptr},
    {3, 7, 3, 0, "Designator Length", HexDecimal, nullptr},
    kFieldTableEnd,
};

// Designator layouts, positions relative to the first identifier byte.
constexpr FieldTableEntry kT10VendorIdDesignator[] = {
    {0, 7, 7, 0, "Vendor ID", Ascii, nullptr},
    kFieldTableEnd,
};

constexpr FieldTableEntry kEui64Designator[] = {
    {0, 7, 2, 0, "IEEE COMPANY_ID", Hex, nullptr},
    {3, 7, 7, 0, "Vendor Specific Identifier", Hex, nullptr},
    kFieldTableEnd,
};

constexpr FieldTableEntry kEui64DirectoryDesignator[] = {
    {0, 7, 2, 0, "IEEE COMPANY_ID", Hex, nullptr},
    {3, 7, 7, 0, "Vendor Specific Identifier", Hex, nullptr},
    {8, 7, 11, 0, "Directory ID", Hex, nullptr},
    kFieldTableEnd,
};

constexpr FieldTableEntry kEui64ExtendedDesignator[] = {
    {0, 7, 7, 0, "Identifier Extension", Ascii, nullptr},
    {8, 7, 10, 0, "IEEE COMPANY_ID", Hex, nullptr},
    {11, 7, 15, 0, "Vendor Specific Identifier", Hex, nullptr},
    kFieldTableEnd,
};

constexpr FieldTableEntry kNaaIeeeExtended[] = {
    {0, 7, 0, 4, "NAA", Enumerated, kNaaNames},
    {0, 3, 1, 0, "Vendor Specific Identifier A", Hex, nullptr},
    {2, 7, 4, 0, "IEEE COMPANY_ID", Hex, nullptr},
    {5, 7, 7, 0, "Vendor Specific Identifier B", Hex, nullptr},
    kFieldTableEnd,
};

constexpr FieldTableEntry kNaaIeeeRegistered[] = {
    {0, 7, 0, 4, "NAA", Enumerated, kNaaNames},
    {0, 3, 3, 4, "IEEE COMPANY_ID", Hex, nullptr},
    {3, 3, 7, 0, "Vendor Specific Identifier", Hex, nullptr},
    kFieldTableEnd,
};

constexpr FieldTableEntry kNaaIeeeRegisteredExtended[] = {
    {0, 7, 0, 4, "NAA", Enumerated, kNaaNames},
    {0, 3, 3, 4, "IEEE COMPANY_ID", Hex, nullptr},
    {3, 3, 7, 0, "Vendor Specific Identifier", Hex, nullptr},
    {8, 7, 15, 0, "Vendor Specific Identifier Extension", Hex, nullptr},
    kFieldTableEnd,
};

constexpr FieldTableEntry kNaaOnly[] = {
    {0, 7, 0, 4, "NAA", Enumerated, kNaaNames},
    kFieldTableEnd,
};

constexpr FieldTableEntry kRelativeTargetPortDesignator[] = {
    {0, 7, 1, 0, "Reserved", Hex, nullptr},
    {2, 7, 3, 0, "Relative Target Port Identifier", Hex, nullptr},
    kFieldTableEnd,
};

constexpr const char* kUnknownCompanyError =
    "ERROR:  Firmware bug detected.  The value given for this IEEE OUI is not in our database and is likely\n"
    "due to a firmware bug.  Please refer to the IEEE OUI web site to validate this field.";

constexpr const char* kUnlistedEui64CompanyWarning =
    "WARNING:  This IEEE COMPANY_ID is not in our copy of the IEEE registry.  It may have been assigned\n"
    "since; if not, the EUI-64 is not unique worldwide.  Please refer to the IEEE OUI web site to validate\n"
    "this field.";
// The U/L bit (bit 1 of the first byte) set outside the CID quadrant (second hex digit A): a
// locally administered value, which the IEEE never assigns as a company ID.
constexpr const char* kLocalEui64CompanyWarning =
    "WARNING:  This IEEE COMPANY_ID is locally administered (bit 1 of its first byte is set) and is no\n"
    "company ID the IEEE assigned: the EUI-64 is not unique worldwide.";

constexpr const char* kNaaZeroError =
    "ERROR:  Firmware bug detected.  A Name Address Authority (NAA) value of 0h is invalid.";

// The first field made since `firstNew` that starts at (byte, bit): the designator's own field, never
// one of the caller's.
CLSFieldWnd* FindNewField(CLSFieldWndArray& fields, int32_t firstNew, int32_t byte, int32_t bit) {
    for (int32_t i = firstNew; i < fields.GetCount(); ++i) {
        CLSFieldWnd& field = fields[i];
        if (field.m_nStartByte == byte && field.m_nStartBit == bit)
            return &field;
    }
    return nullptr;
}

// An IEEE company identifier (OUI) that the registry does not list is almost always a firmware
// that filled in a placeholder of an NAA designator. SPC asks an EUI-64 based designator for a
// company ID the IEEE assigned too, but an EUI-64 outside a registry copy that may be older than
// the drive is worth a warning only; its 000000h, though assigned, marks an unset placeholder.
void CheckCompanyIdentifier(CLSFieldWndArray& fields, const CLSDatabase& context, int32_t firstNew,
                            int32_t byte, int32_t bit, bool eui64) {
    CLSFieldWnd* field = FindNewField(fields, firstNew, byte, bit);
    if (field == nullptr)
        return;
    const uint32_t oui = GetFieldValue(*field, context, 1);
    const char* company = eui64 && oui == 0 ? nullptr : FindCompanyName(oui);
    if (company != nullptr) {
        field->m_strValue += StringPrintf(" (%s)", company);
    } else if (!eui64) {
        AttachError(*field, kUnknownCompanyError);
    } else {
        const bool local = (oui & 0x020000) != 0 && (oui & 0x0F0000) != 0x0A0000;
        AttachWarning(*field, local ? kLocalEui64CompanyWarning : kUnlistedEui64CompanyWarning);
    }
}

void DecodeEui64Designator(CLSFieldWndArray& fields, const CLSDatabase& context, int32_t start,
                           int32_t length, int32_t highlight) {
    const int32_t firstNew = fields.GetCount();
    switch (length) {
    case 8:
        DecodeFieldTable(context, fields, kEui64Designator, 1, start, highlight, length);
        CheckCompanyIdentifier(fields, context, firstNew, start, 7, true);
        break;
    case 12:
        DecodeFieldTable(context, fields, kEui64DirectoryDesignator, 1, start, highlight, length);
        CheckCompanyIdentifier(fields, context, firstNew, start, 7, true);
        break;
    case 16:
        DecodeFieldTable(context, fields, kEui64ExtendedDesignator, 1, start, highlight, length);
        CheckCompanyIdentifier(fields, context, firstNew, start + 8, 7, true);
        break;
    default: // EUI-64 designators come in these three lengths only
        break;
    }
}

void DecodeNaaDesignator(CLSFieldWndArray& fields, const CLSDatabase& context, int32_t start, int32_t length,
                         int32_t highlight) {
    const int32_t firstNew = fields.GetCount();
    const int naa = context.ByteAt(1, start) >> 4;
    switch (naa) {
    case 2:
        DecodeFieldTable(context, fields, kNaaIeeeExtended, 1, start, highlight, length);
        CheckCompanyIdentifier(fields, context, firstNew, start + 2, 7, false);
        return;
    case 5:
        DecodeFieldTable(context, fields, kNaaIeeeRegistered, 1, start, highlight, length);
        CheckCompanyIdentifier(fields, context, firstNew, start, 3, false);
        return;
    case 6:
        DecodeFieldTable(context, fields, kNaaIeeeRegisteredExtended, 1, start, highlight, length);
        CheckCompanyIdentifier(fields, context, firstNew, start, 3, false);
        return;
    default:
        break;
    }
    DecodeFieldTable(context, fields, kNaaOnly, 1, start, highlight, length);
    // Only the bytes that arrived: an NAA of another format has no layout to place beyond them.
    const int32_t bytesLeft = context.m_nDataLength - start;
    const int32_t last = std::max(0, std::min(length - 1, bytesLeft - 1));
    AddField(fields, context, 1, "NAA Specific", Hex, start, 3, start + last, 0, highlight);
    if (naa == 0) {
        if (CLSFieldWnd* field = FindNewField(fields, firstNew, start, 7))
            AttachError(*field, kNaaZeroError);
    }
}

// Well-formed UTF-8 (RFC 3629: no overlong forms, no surrogates, nothing above U+10FFFF).
bool IsWellFormedUtf8(const std::string& text) {
    const auto* bytes = reinterpret_cast<const uint8_t*>(text.data());
    for (size_t i = 0; i < text.size();) {
        const size_t length = Utf8SequenceLength(bytes + i, text.size() - i);
        if (length == 0)
            return false;
        i += length;
    }
    return true;
}

// SPC-4 makes the SCSI name string null-terminated, null-padded UTF-8. Value texts are UTF-8, so a
// string that is not well-formed shows each byte as the Latin-1 character of its code instead.
void AddScsiNameString(CLSFieldWndArray& fields, const CLSDatabase& context, int32_t start, int32_t length,
                       int32_t highlight) {
    CLSFieldWnd* field =
        AddField(fields, context, 1, "SCSI Name String", Hex, start, 7, start + length - 1, 0, highlight);
    if (field == nullptr)
        return;
    const int32_t last = std::min(start + length - 1, context.m_nDataLength - 1);
    std::string text;
    for (int32_t i = start; i <= last && context.m_pData[i] != 0; ++i)
        text.push_back(static_cast<char>(context.m_pData[i]));
    if (!IsWellFormedUtf8(text)) {
        std::string latin1;
        for (const char c : text) {
            const auto byte = static_cast<uint8_t>(c);
            if (byte < 0x80) {
                latin1.push_back(c);
            } else {
                latin1.push_back(static_cast<char>(0xC0 | (byte >> 6)));
                latin1.push_back(static_cast<char>(0x80 | (byte & 0x3F)));
            }
        }
        text = latin1;
    }
    field->m_strValue = text;
}

} // namespace

void AddDesignationDescriptorHeader(CLSFieldWndArray& fields, const CLSDatabase& context, int32_t offset,
                                    int32_t highlight) {
    DecodeFieldTable(context, fields, kDesignationDescriptorHeader, 1, offset, highlight);
}

void DecodeDesignator(CLSFieldWndArray& fields, const CLSDatabase& context, int32_t start, int32_t length,
                      int32_t type, int32_t highlight) {
    // Nothing of a designator without identifier bytes, or one that begins past the data, can be shown.
    if (length <= 0 || start < 0 || !context.Holds(1, start))
        return;
    switch (type) {
    case DesignatorT10VendorId:
        DecodeFieldTable(context, fields, kT10VendorIdDesignator, 1, start, highlight, length);
        if (length > 8)
            AddByteRange(fields, context, "Vendor Specific Identifier", Ascii, start + 8, start + length - 1,
                         highlight);
        break;
    case DesignatorEui64:
        DecodeEui64Designator(fields, context, start, length, highlight);
        break;
    case DesignatorNaa:
        DecodeNaaDesignator(fields, context, start, length, highlight);
        break;
    case DesignatorRelativeTargetPort:
        DecodeFieldTable(context, fields, kRelativeTargetPortDesignator, 1, start, highlight, length);
        break;
    case DesignatorScsiNameString:
        AddScsiNameString(fields, context, start, length, highlight);
        break;
    default:
        AddByteRange(fields, context, "Identifier", Hex, start, start + length - 1, highlight);
        break;
    }
}

void DecodeDeviceIdentificationPage(CLSFieldWndArray& fields, const CLSDatabase& context) {
    const int32_t length = context.m_nDataLength;
    if (length <= 3)
        return;
    const int64_t pageEnd = int64_t{VpdPageLength(context)} + 4;
    int32_t highlight = Shade1;
    for (int32_t p = 4; p < pageEnd && p + 3 < length;) {
        const int32_t firstNew = fields.GetCount();
        AddDesignationDescriptorHeader(fields, context, p, highlight);
        const uint8_t flags = context.m_pData[p + 1];
        const bool piv = (flags & 0x80) != 0;
        const int association = (flags >> 4) & 0x3;
        // The protocol identifier means something only for a port or target designator with PIV set.
        if (!piv || (association != 1 && association != 2)) {
            if (CLSFieldWnd* protocol = FindNewField(fields, firstNew, p, 7))
                protocol->m_strValue = HexText(context.m_pData[p] >> 4, 2);
        }
        const int32_t designatorLength = context.m_pData[p + 3];
        DecodeDesignator(fields, context, p + 4, designatorLength, flags & 0x0F, highlight);
        p += 4 + designatorLength;
        highlight = NextShade(highlight);
    }
}

} // namespace DatabaseEngine
