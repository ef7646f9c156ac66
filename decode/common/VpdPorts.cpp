// Per-port pages: SCSI ports (88h) and protocol specific logical unit information (90h).
#include "common/VpdPages.h"
#include "disklens/FieldOps.h"

#include <algorithm>

namespace DatabaseEngine {

namespace {

constexpr FieldTableEntry kScsiPortDescriptor[] = {
    {0, 7, 1, 0, "Reserved", Hex, nullptr},
    {2, 7, 3, 0, "Relative Port Identifier", Hex, nullptr},
    {4, 7, 5, 0, "Reserved", Hex, nullptr},
    {6, 7, 7, 0, "Initiator Port TransportID Length", HexDecimal, nullptr},
    kFieldTableEnd,
};

constexpr FieldTableEntry kLogicalUnitInformationDescriptor[] = {
    {0, 7, 1, 0, "Relative Port Identifier", Hex, nullptr},
    {2, 7, 2, 4, "Reserved", Hex, nullptr},
    {2, 3, 2, 0, "Protocol Identifier", Enumerated, kProtocolIdentifierNames},
    {3, 7, 5, 0, "Reserved", Hex, nullptr},
    {6, 7, 7, 0, "Protocol Specific Data Length", HexDecimal, nullptr},
    kFieldTableEnd,
};

// SAS-2: the only protocol specific logical unit information is the TLR control bit.
constexpr FieldTableEntry kSasLogicalUnitInformation[] = {
    {0, 7, 0, 1, "Reserved", Hex, nullptr},
    {0, 0, 0, 0, "TLR Control Supported", Binary, nullptr},
    {1, 7, 3, 0, "Reserved", Hex, nullptr},
    kFieldTableEnd,
};

constexpr const char* kZeroRelativePortError =
    "ERROR:  Firmware bug detected.  This value should not be zero.";

constexpr int kProtocolSas = 6;

// Relative port identifier 0 is reserved in SPC-4: ports are numbered from 1.
void CheckRelativePortIdentifier(CLSFieldWndArray& fields, const CLSDatabase& context, int32_t offset) {
    if (context.ReadAt(1, offset, 2) != 0)
        return;
    if (CLSFieldWnd* field = FindField(fields, offset, 7))
        AttachError(*field, kZeroRelativePortError);
}

} // namespace

void DecodeScsiPortsPage(CLSFieldWndArray& fields, const CLSDatabase& context) {
    const int32_t last = VpdLastPageByte(context);
    int32_t highlight = Shade1;
    for (int32_t p = 4; last > 4;) {
        DecodeFieldTable(context, fields, kScsiPortDescriptor, 1, p, highlight);
        if (p + 8 > last)
            return;
        CheckRelativePortIdentifier(fields, context, p + 2);
        const auto transportIdLength = static_cast<int32_t>(context.ReadAt(1, p + 6, 2));
        if (transportIdLength != 0) {
            if (p + 8 + transportIdLength - 1 > last)
                return;
            AddByteRange(fields, context, "Initiator Port TransportID", Hex, p + 8,
                         p + 8 + transportIdLength - 1, highlight);
        }
        const int32_t q = p + 8 + transportIdLength;
        if (last < q + 1)
            return;
        AddByteRange(fields, context, "Reserved", Hex, q, q + 1, highlight);
        if (last < q + 3)
            return;
        AddByteRange(fields, context, "Target Port Descriptors Length", Hex, q + 2, q + 3, highlight);
        const auto descriptorsLength = static_cast<int32_t>(context.ReadAt(1, q + 2, 2));
        if (last < q + 4)
            return;
        int32_t r = q + 4;
        if (descriptorsLength > 4) {
            // Each target port descriptor is a designation descriptor; stop at the first whose
            // header the data or the page does not hold.
            while (r + 3 < q + descriptorsLength + 3 && r + 3 <= last) {
                AddDesignationDescriptorHeader(fields, context, r, highlight);
                const int32_t designatorLength = context.m_pData[r + 3];
                AddByteRange(fields, context, "Identifier", Hex, r + 4, r + 3 + designatorLength, highlight);
                r += designatorLength + 4;
            }
        }
        highlight = NextShade(highlight);
        if (r >= last)
            return;
        p = r;
    }
}

namespace {

// The descriptors of pages 90h and 91h share their header; SAS logical units carry one known bit,
// everything else is shown in chunks of four bytes under `dataName`.
void DecodeProtocolSpecificPage(CLSFieldWndArray& fields, const CLSDatabase& context, bool logicalUnit) {
    const int32_t last = VpdLastPageByte(context);
    int32_t highlight = Shade1;
    for (int32_t p = 4; last > 4;) {
        DecodeFieldTable(context, fields, kLogicalUnitInformationDescriptor, 1, p, highlight);
        if (last < p + 8)
            return;
        CheckRelativePortIdentifier(fields, context, p);
        const int protocol = context.m_pData[p + 2] & 0x0F;
        const auto dataLength = static_cast<int32_t>(context.ReadAt(1, p + 6, 2));
        if (logicalUnit && protocol == kProtocolSas && dataLength == 4)
            DecodeFieldTable(context, fields, kSasLogicalUnitInformation, 1, p + 8, highlight);
        else
            AddRepeatedFields(fields, context, p + 8, p + 8 + dataLength - 1,
                              logicalUnit ? "Per logical unit SCSI transport protocol specific"
                                          : "Per port SCSI transport protocol specific",
                              4, highlight);
        highlight = NextShade(highlight);
        if (p + 8 + dataLength >= last)
            return;
        p += 8 + dataLength;
    }
}

} // namespace

void DecodeProtocolSpecificLogicalUnitPage(CLSFieldWndArray& fields, const CLSDatabase& context) {
    DecodeProtocolSpecificPage(fields, context, true);
}

void DecodeProtocolSpecificPortPage(CLSFieldWndArray& fields, const CLSDatabase& context) {
    DecodeProtocolSpecificPage(fields, context, false);
}

} // namespace DatabaseEngine
