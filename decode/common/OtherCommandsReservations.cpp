// PERSISTENT RESERVE IN (5Eh) and PERSISTENT RESERVE OUT (5Fh).
#include "common/OtherCommands.h"
#include "common/OtherCommandsShared.h"
#include "common/VpdPages.h"
#include "disklens/Database.h"
#include "disklens/FieldOps.h"
#include "disklens/Format.h"

#include <algorithm>

namespace DatabaseEngine {

namespace {

constexpr ValueName kPersistentReserveInActions[] = {
    {0, "Read Keys"},        {1, "Read Reservation"}, {2, "Report Capabilities"},
    {3, "Read Full Status"}, kValueNameEnd,
};

constexpr ValueName kPersistentReserveOutActions[] = {
    {0, "Register"},
    {1, "Reserve"},
    {2, "Release"},
    {3, "Clear"},
    {4, "Preempt"},
    {5, "Preempt and Abort"},
    {6, "Register and Ignore Existing Key"},
    {7, "Register and Move"},
    kValueNameEnd,
};

constexpr ValueName kScopeNames[] = {
    {0, "LU_SCOPE"},
    {1, "Extent (Obsolete)"},
    {2, "Element (Obsolete)"},
    kValueNameEnd,
};

constexpr ValueName kTypeNames[] = {
    {0, "Read Shared (Obsolete)"},
    {1, "Write Exclusive"},
    {2, "Read Exclusive (Obsolete)"},
    {3, "Exclusive Access"},
    {4, "Shared Access (Obsolete)"},
    {5, "Write Exclusive - Registrants Only"},
    {6, "Exclusive Access - Registrants Only"},
    {7, "Write Exclusive - All Registrants"},
    {8, "Exclusive Access - All Registrants"},
    kValueNameEnd,
};

constexpr FieldTableEntry kPersistentReserveInCdb[] = {
    {1, 4, 1, 0, "Service Action", Enumerated, kPersistentReserveInActions},
    {7, 7, 8, 0, "Allocation Length", HexDecimal, nullptr},
    kFieldTableEnd,
};

constexpr FieldTableEntry kPersistentReserveOutCdb[] = {
    {1, 4, 1, 0, "Service Action", Enumerated, kPersistentReserveOutActions},
    {2, 7, 2, 4, "Scope", Enumerated, kScopeNames},
    {2, 3, 2, 0, "Type", Enumerated, kTypeNames},
    {5, 7, 8, 0, "Parameter List Length", HexDecimal, nullptr},
    kFieldTableEnd,
};

constexpr FieldTableEntry kKeysHeader[] = {
    {0, 7, 3, 0, "PR_Generation", HexDecimal, nullptr},
    {4, 7, 7, 0, "Additional Length", HexDecimal, nullptr},
    kFieldTableEnd,
};

constexpr FieldTableEntry kReservationDescriptor[] = {
    {8, 7, 15, 0, "Reservation Key", Hex, nullptr},
    {16, 7, 19, 0, "Scope-Specific Address (Obsolete)", Hex, nullptr},
    {20, 7, 20, 0, "Reserved", Hex, nullptr},
    {21, 7, 21, 4, "Scope", Enumerated, kScopeNames},
    {21, 3, 21, 0, "Type", Enumerated, kTypeNames},
    {22, 7, 23, 0, "Extent Length (Obsolete)", Hex, nullptr},
    kFieldTableEnd,
};

constexpr FieldTableEntry kCapabilities[] = {
    {0, 7, 1, 0, "Length", HexDecimal, nullptr}, {2, 7, 2, 7, "RLR_C", Binary, nullptr},
    {2, 6, 2, 5, "Reserved", Hex, nullptr},      {2, 4, 2, 4, "CRH", Binary, nullptr},
    {2, 3, 2, 3, "SIP_C", Binary, nullptr},      {2, 2, 2, 2, "ATP_C", Binary, nullptr},
    {2, 1, 2, 1, "Reserved", Binary, nullptr},   {2, 0, 2, 0, "PTPL_C", Binary, nullptr},
    {3, 7, 3, 7, "TMV", Binary, nullptr},        {3, 6, 3, 4, "Allow Commands", Binary, nullptr},
    {3, 3, 3, 1, "Reserved", Hex, nullptr},      {3, 0, 3, 0, "PTPL_A", Binary, nullptr},
    {6, 7, 7, 0, "Reserved", Hex, nullptr},      kFieldTableEnd,
};

// The persistent reservation type mask, valid only with TMV set.
constexpr FieldTableEntry kTypeMask[] = {
    {4, 7, 4, 7, "WR_EX_AR", Binary, nullptr},
    {4, 6, 4, 6, "EX_AC_RO", Binary, nullptr},
    {4, 5, 4, 5, "WR_EX_RO", Binary, nullptr},
    {4, 4, 4, 4, "Reserved", Binary, nullptr},
    {4, 3, 4, 3, "EX_AC", Binary, nullptr},
    {4, 2, 4, 2, "Reserved", Binary, nullptr},
    {4, 1, 4, 1, "WR_EX", Binary, nullptr},
    {4, 0, 4, 0, "Reserved", Binary, nullptr},
    {5, 7, 5, 1, "Reserved", Hex, nullptr},
    {5, 0, 5, 0, "EX_AC_AR", Binary, nullptr},
    kFieldTableEnd,
};

constexpr FieldTableEntry kTypeMaskIgnored[] = {
    {4, 7, 5, 0, "Ignored", Hex, nullptr},
    kFieldTableEnd,
};

// Full status descriptor; Scope and Type are named only for the reservation holder.
constexpr FieldTableEntry kFullStatusHead[] = {
    {0, 7, 7, 0, "Reservation Key", Hex, nullptr}, {8, 7, 11, 0, "Reserved", Hex, nullptr},
    {12, 7, 12, 2, "Reserved", Hex, nullptr},      {12, 1, 12, 1, "ALL_TG_PT", Binary, nullptr},
    {12, 0, 12, 0, "R_HOLDER", Binary, nullptr},   kFieldTableEnd,
};
constexpr FieldTableEntry kFullStatusHolderScope[] = {
    {13, 7, 13, 4, "Scope", Enumerated, kScopeNames},
    {13, 3, 13, 0, "Type", Enumerated, kTypeNames},
    kFieldTableEnd,
};
constexpr FieldTableEntry kFullStatusOtherScope[] = {
    {13, 7, 13, 4, "Scope", Hex, nullptr},
    {13, 3, 13, 0, "Type", Hex, nullptr},
    kFieldTableEnd,
};
constexpr FieldTableEntry kFullStatusTail[] = {
    {14, 7, 17, 0, "Reserved", Hex, nullptr},
    {18, 7, 19, 0, "Relative Target Port Identifier", Hex, nullptr},
    {20, 7, 23, 0, "Additional Descriptor Length", HexDecimal, nullptr},
    kFieldTableEnd,
};

constexpr FieldTableEntry kRegisterParameters[] = {
    {0, 7, 7, 0, "Reservation Key", Hex, nullptr},
    {8, 7, 15, 0, "Service Action Reservation Key", Hex, nullptr},
    {16, 7, 19, 0, "Scope-Specific Address (Obsolete)", Hex, nullptr},
    {20, 7, 20, 4, "Reserved", Hex, nullptr},
    {20, 3, 20, 3, "SPEC_I_PT", Binary, nullptr},
    {20, 2, 20, 2, "ALL_TG_PT", Binary, nullptr},
    {20, 1, 20, 1, "Reserved", Binary, nullptr},
    {20, 0, 20, 0, "APTPL", Binary, nullptr},
    {21, 7, 21, 0, "Reserved", Hex, nullptr},
    {22, 7, 23, 0, "Extent Length (Obsolete)", Hex, nullptr},
    kFieldTableEnd,
};

constexpr FieldTableEntry kRegisterAndMoveParameters[] = {
    {0, 7, 7, 0, "Reservation Key", Hex, nullptr},
    {8, 7, 15, 0, "Service Action Reservation Key", Hex, nullptr},
    {16, 7, 16, 0, "Reserved", Hex, nullptr},
    {17, 7, 17, 2, "Reserved", Hex, nullptr},
    {17, 1, 17, 1, "UNREG", Binary, nullptr},
    {17, 0, 17, 0, "APTPL", Binary, nullptr},
    {18, 7, 19, 0, "Relative Target Port Identifier", Hex, nullptr},
    {20, 7, 23, 0, "TransportID Parameter Data Length", HexDecimal, nullptr},
    kFieldTableEnd,
};

constexpr FieldTableEntry kTransportIdListLength[] = {
    {24, 7, 27, 0, "TransportID Parameter Data Length", HexDecimal, nullptr},
    kFieldTableEnd,
};

constexpr const char* kTmvIgnoredWarning =
    "WARNING:  Since the TMV bit is zero, this field is defined as being ignored.  Although\n"
    "not required, it is recommended the firmware return all zeros in this field.";
// Relative port identifiers start at 1; 0 is reserved.
constexpr const char* kZeroRelativePortError =
    "ERROR:  Firmware bug detected.  This value should not be zero.";

constexpr int32_t kHeaderLength = 8;
constexpr int32_t kFullStatusFixedLength = 24;

// End of the descriptor list that the header's Additional Length announces, clipped to the
// allocation length and to the data; 0 when the header itself is not all there.
int64_t DescriptorListEnd(const CLSDatabase& context) {
    const int64_t allocation = context.ReadAt(0, 7, 2);
    if (context.m_nDataLength < kHeaderLength || allocation < kHeaderLength)
        return 0;
    const int64_t length = std::min({int64_t(context.ReadAt(1, 4, 4)), allocation - kHeaderLength,
                                     int64_t{context.m_nDataLength} - kHeaderLength});
    return kHeaderLength + length;
}

void DecodeReadKeys(const CLSDatabase& context, CLSFieldWndArray& fields) {
    DecodeFieldTable(context, fields, kKeysHeader, 1);
    const int64_t end = DescriptorListEnd(context);
    int32_t highlight = Shade1;
    for (int64_t p = kHeaderLength, key = 1; p + 8 <= end; p += 8, ++key) {
        const auto first = static_cast<int32_t>(p);
        AddField(fields, context, 1, StringPrintf("Reservation Key #%u", static_cast<unsigned>(key)), Hex,
                 first, 7, first + 7, 0, highlight);
        highlight = NextShade(highlight);
    }
}

void DecodeReadReservation(const CLSDatabase& context, CLSFieldWndArray& fields) {
    DecodeFieldTable(context, fields, kKeysHeader, 1);
    // Without a reservation the device returns the header alone; bytes past what it announces are
    // not a reservation descriptor.
    const int64_t end = kHeaderLength + int64_t(context.ReadAt(1, 4, 4));
    if (context.m_nDataLength > kHeaderLength)
        DecodeFieldTable(context, fields, kReservationDescriptor, 1, 0, None,
                         static_cast<int32_t>(std::min<int64_t>(end, INT32_MAX)));
}

void DecodeReportCapabilities(const CLSDatabase& context, CLSFieldWndArray& fields) {
    DecodeFieldTable(context, fields, kCapabilities, 1);
    const bool typeMaskValid = (context.ByteAt(1, 3) & 0x80) != 0;
    DecodeFieldTable(context, fields, typeMaskValid ? kTypeMask : kTypeMaskIgnored, 1);
    if (!typeMaskValid && context.m_nDataLength >= 6 &&
        (context.ByteAt(1, 4) != 0 || context.ByteAt(1, 5) != 0)) {
        if (CLSFieldWnd* ignored = FindField(fields, 4, 7))
            AttachWarning(*ignored, kTmvIgnoredWarning);
    }
}

void CheckRelativeTargetPort(const CLSDatabase& context, CLSFieldWndArray& fields, int32_t offset) {
    if (!context.Holds(1, offset + 1) || context.ReadAt(1, offset, 2) != 0)
        return;
    if (CLSFieldWnd* port = FindField(fields, offset, 7))
        AttachError(*port, kZeroRelativePortError);
}

void DecodeReadFullStatus(const CLSDatabase& context, CLSFieldWndArray& fields) {
    DecodeFieldTable(context, fields, kKeysHeader, 1);
    const int64_t end = DescriptorListEnd(context);
    int32_t highlight = Shade1;
    for (int64_t p = kHeaderLength; p < end;) {
        const auto base = static_cast<int32_t>(p);
        const bool holder = (context.ByteAt(1, p + 12) & 0x01) != 0;
        DecodeFieldTable(context, fields, kFullStatusHead, 1, base, highlight);
        DecodeFieldTable(context, fields, holder ? kFullStatusHolderScope : kFullStatusOtherScope, 1, base,
                         highlight);
        DecodeFieldTable(context, fields, kFullStatusTail, 1, base, highlight);
        if (!context.Holds(1, p + kFullStatusFixedLength - 1))
            break;
        // With ALL_TG_PT set the registration covers every target port and the identifier is unused.
        if ((context.ByteAt(1, p + 12) & 0x02) == 0)
            CheckRelativeTargetPort(context, fields, base + 18);
        const int64_t transportIdLength = context.ReadAt(1, p + 20, 4);
        if (transportIdLength != 0 && p + kFullStatusFixedLength < end)
            DecodeTransportId(fields, context, base + kFullStatusFixedLength,
                              static_cast<int32_t>(std::min<int64_t>(transportIdLength, end - p - 24)),
                              highlight);
        p += kFullStatusFixedLength + transportIdLength;
        highlight = NextShade(highlight);
    }
}

const ServiceActionDecoder kPersistentReserveIn[] = {
    {0x00, kPersistentReserveInCdb, DecodeReadKeys},
    {0x01, kPersistentReserveInCdb, DecodeReadReservation},
    {0x02, kPersistentReserveInCdb, DecodeReportCapabilities},
    {0x03, kPersistentReserveInCdb, DecodeReadFullStatus},
    {0x00, nullptr, nullptr},
};

void DecodeRegisterParameters(const CLSDatabase& context, CLSFieldWndArray& fields) {
    DecodeFieldTable(context, fields, kRegisterParameters, 1);
    // SPEC_I_PT: the TransportIDs of the initiator ports to register follow the basic list.
    if ((context.ByteAt(1, 20) & 0x08) == 0 || context.m_nDataLength <= 28)
        return;
    DecodeFieldTable(context, fields, kTransportIdListLength, 1);
    const int64_t end = ClippedEnd(context, 28 + int64_t(context.ReadAt(1, 24, 4)));
    AddClippedChunks(fields, context, "TransportID Parameter Data", Hex, 28, end - 1, end, 8, Shade1);
}

void DecodeRegisterAndMoveParameters(const CLSDatabase& context, CLSFieldWndArray& fields) {
    DecodeFieldTable(context, fields, kRegisterAndMoveParameters, 1);
    CheckRelativeTargetPort(context, fields, 18);
    if (context.m_nDataLength <= 24)
        return;
    const int64_t length = std::min<int64_t>(context.ReadAt(1, 20, 4), context.m_nDataLength - 24);
    DecodeTransportId(fields, context, 24, static_cast<int32_t>(length), Shade1);
}

const ServiceActionDecoder kPersistentReserveOut[] = {
    {0x00, kPersistentReserveOutCdb, DecodeRegisterParameters},
    {0x01, kPersistentReserveOutCdb, DecodeRegisterParameters},
    {0x02, kPersistentReserveOutCdb, DecodeRegisterParameters},
    {0x03, kPersistentReserveOutCdb, DecodeRegisterParameters},
    {0x04, kPersistentReserveOutCdb, DecodeRegisterParameters},
    {0x05, kPersistentReserveOutCdb, DecodeRegisterParameters},
    {0x06, kPersistentReserveOutCdb, DecodeRegisterParameters},
    {0x07, kPersistentReserveOutCdb, DecodeRegisterAndMoveParameters},
    {0x00, nullptr, nullptr},
};

} // namespace

void DecodePersistentReserve(CLSDatabase& context, CLSFieldWndArray& fields, int isData) {
    if (context.m_nCdbLength < 2)
        return;
    const bool reserveIn = context.m_pCdb[0] == 0x5E;
    DecodeByServiceAction(context, fields, isData, reserveIn ? kPersistentReserveIn : kPersistentReserveOut,
                          context.m_pCdb[1] & 0x1F,
                          reserveIn ? kPersistentReserveInCdb : kPersistentReserveOutCdb);
}

} // namespace DatabaseEngine
