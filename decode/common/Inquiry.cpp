#include "common/Inquiry.h"

#include "common/InquiryData.h"
#include "common/Vpd.h"
#include "disklens/FieldOps.h"
#include "disklens/FieldTable.h"
#include "disklens/Format.h"
#include "disklens/Plugins.h"
#include "tables/PageNames.h"

#include <algorithm>

namespace DatabaseEngine {

namespace {

constexpr FieldTableEntry kInquiryCdb[] = {
    {1, 1, 1, 1, "CmdDt", Binary, nullptr},
    {1, 0, 1, 0, "EVPD", Binary, nullptr},
    {2, 7, 2, 0, "Page or Operation Code", Hex, nullptr},
    {3, 7, 4, 0, "Allocation Length", HexDecimal, nullptr},
    kFieldTableEnd,
};

// CDB byte 1 bits 1..0: what the application client asked for.
enum InquiryRequest : uint8_t {
    StandardData = 0,
    VpdPage = 1,     // EVPD
    CommandData = 2, // CMDDT
    BothBits = 3,    // CMDDT and EVPD: an invalid CDB
};

InquiryRequest RequestOf(const CLSDatabase& context) {
    return static_cast<InquiryRequest>(context.ByteAt(0, 1) & 0x03);
}

constexpr const char* kBothBitsSet =
    "ERROR:  Software bug detected.  The CDB is not properly constructed.  It is invalid to set both the\n"
    "CmdDt bit and the EVPD bit.";

void DecodeInquiryCdb(CLSFieldWndArray& fields, const CLSDatabase& context) {
    AddOperationCodeFields(context, fields);
    DecodeFieldTable(context, fields, kInquiryCdb, 0, 0, None);
    const uint8_t code = context.ByteAt(0, 2);
    switch (RequestOf(context)) {
    case BothBits:
        for (int32_t bit : {1, 0}) {
            if (CLSFieldWnd* field = FindField(fields, 1, bit))
                AttachError(*field, kBothBitsSet);
        }
        break;
    case VpdPage:
        SetVpdPageNameText(context, FindField(fields, 2, 7), code);
        break;
    case CommandData:
        if (CLSFieldWnd* field = FindField(fields, 2, 7)) {
            const std::string name = CLSPluginMaster::GetCommandName(context, code, 0);
            if (!name.empty())
                field->m_strValue = StringPrintf("%02Xh (%s)", code, name.c_str());
        }
        break;
    case StandardData:
        break;
    }
}

bool IsPrintableRun(const CLSDatabase& context, int32_t first, int32_t end) {
    for (int32_t i = first; i < end; ++i) {
        if (!IsPrintableAscii(context.ByteAt(1, i)))
            return false;
    }
    return true;
}

} // namespace

int32_t DecodeInquiry(CLSFieldWndArray& fields, CLSDatabase& context, int isData) {
    if (isData == 0) {
        DecodeInquiryCdb(fields, context);
        return CoveredLength(fields);
    }
    const InquiryRequest request = RequestOf(context);
    if (request == BothBits)
        return 0; // no device server should have returned anything for this CDB
    if (IsVpdResponse(context))
        DecodeVpdPage(fields, context);
    else if (request == CommandData)
        DecodeCmdDtData(fields, context);
    else
        DecodeStandardInquiryData(fields, context);
    return CoveredLength(fields);
}

// Many devices ignore EVPD and return standard data, or return a page other than the one asked
// for; this tells the two apart from the first bytes of the data.
bool IsVpdResponse(const CLSDatabase& context) {
    if (RequestOf(context) != VpdPage)
        return false;
    const int32_t n = context.m_pData != nullptr ? context.m_nDataLength : 0;
    const uint8_t requested = context.ByteAt(0, 2);
    if (n < 4 || requested >= 0xC0)
        return true;
    const uint8_t byte1 = context.ByteAt(1, 1);
    const uint8_t byte2 = context.ByteAt(1, 2);
    if (byte1 != requested) {
        // Standard data carries vendor, product and revision text in bytes 8-35.
        const int32_t head = std::min(n, 36);
        if (head <= 8 || IsPrintableRun(context, 8, head))
            return false;
    }
    if ((byte1 & 0x7F) != 0)
        return true;
    // Byte 1 is 00h or 80h: a page code of 00h or 80h, or the RMB byte of standard data. Byte 2
    // is then either the page length's high byte (00h, or CCh, the fill of the pass-through
    // buffer, where the device left it unwritten) or the VERSION of standard data.
    if (byte2 == 0xCC)
        return true;
    if (byte2 != 0)
        return false;
    // A unit serial number page of at most one byte is more likely the standard data of a device
    // that claims no version, with response data format 0 or 1.
    return !(requested == 0x80 && context.ReadAt(1, 2, 2) <= 1);
}

InquiryLengths InquiryLengthRule(const CLSDatabase& context) {
    InquiryLengths out;
    if (context.m_nCdbLength < 5 || context.m_pCdb == nullptr)
        return out;
    const int32_t n = context.m_pData != nullptr ? context.m_nDataLength : 0;
    const auto allocation = static_cast<uint32_t>(context.ReadAt(0, 3, 2));
    uint32_t announced = 0;
    if (IsVpdResponse(context)) {
        if (n < 4)
            return out;
        // A page length high byte of CCh is the pass-through buffer's fill, not a length.
        const uint8_t high = context.ByteAt(1, 2);
        announced =
            (high == 0xCC ? context.ByteAt(1, 3) : static_cast<uint32_t>(context.ReadAt(1, 2, 2))) + 4;
    } else if ((context.ByteAt(0, 1) & 0x02) != 0) { // CMDDT
        if (n < 6)
            return out;
        announced = context.ByteAt(1, 5) + 6u;
    } else {
        if (n < 5)
            return out;
        const uint8_t additional = context.ByteAt(1, 4);
        // An Additional Length of 0 comes from devices that predate it: assume the 36 bytes that
        // every standard INQUIRY data holds.
        announced = additional == 0 ? 36u : additional + 5u;
    }
    out.hasAllocation = true;
    out.allocation = allocation;
    out.hasAnnounced = true;
    out.announced = announced;
    out.hasNewLength = true;
    out.newLength = std::min(allocation, announced);
    return out;
}

} // namespace DatabaseEngine
