// GET PERFORMANCE (MMC-6): what a CD, DVD or BD drive can read and write, and how fast.
#include "disklens/FieldOps.h"
#include "disklens/FieldTable.h"
#include "disklens/Format.h"
#include "types/MultimediaCommands.h"
#include "types/MultimediaValues.h"

#include <algorithm>
#include <cstring>

namespace DatabaseEngine {

namespace {

// Names for the two-bit Tolerance field in CDB byte 1 (bits 4..3). Only value 2 has a defined
// meaning; DecodeGetPerformance warns on any other value.
constexpr ValueName kToleranceNames[] = {
    {0x0, "Reserved"},
    {0x1, "Reserved"},
    {0x2, "Descriptors returned = 10% performance tolerance for nominal performance, 20% time tolerance for "
          "exception list"},
    {0x3, "Reserved"},
    kValueNameEnd,
};

constexpr ValueName kWriteNames[] = {
    {0x0, "Reading performance parameters returned"},
    {0x1, "Writing performance parameters returned"},
    kValueNameEnd,
};

constexpr ValueName kExceptNames[] = {
    {0x0, "Nominal performance parameters returned"},
    {0x1, "Entire performance exception list, qualified by the Starting LBA, returned"},
    {0x2, "Only performance exceptions that cause performance to fall outside the nominal reported"},
    {0x3, "Reserved"},
    kValueNameEnd,
};

constexpr ValueName kUnusableAreaTypeNames[] = {
    {0x0, "Zone boundary information"},
    {0x1, "PDL information"},
    {0x2, "SDL information"},
    kValueNameEnd,
};

// These byte 1 layouts apply only to Type 0 (kPerformanceCdb) or Type 1 (kUnusableAreaCdb). Each
// entry runs from a start byte and bit down to an end byte and bit, so Tolerance is byte 1, bits 4
// to 3. This matches ToleranceOf and ExceptOf.
constexpr FieldTableEntry kPerformanceCdb[] = {
    {1, 4, 1, 3, "Tolerance", Enumerated, kToleranceNames},
    {1, 2, 1, 2, "Write", Enumerated, kWriteNames},
    {1, 1, 1, 0, "Except", Enumerated, kExceptNames},
    kFieldTableEnd,
};

constexpr FieldTableEntry kUnusableAreaCdb[] = {
    {1, 2, 1, 0, "Unusable Area Type", Enumerated, kUnusableAreaTypeNames},
    kFieldTableEnd,
};

// Fields shared by every Type: Starting LBA in bytes 2..5, Maximum Number of Descriptors in bytes
// 8..9, and Type in byte 10. Byte 10 selects the layouts used for both the CDB and the data.
constexpr FieldTableEntry kGetPerformanceCdb[] = {
    {2, 7, 5, 0, "Starting LBA", HexDecimal, nullptr},
    {8, 7, 9, 0, "Maximum Number of Descriptors", HexDecimal, nullptr},
    {10, 7, 10, 0, "Type", Enumerated, kPerformanceTypeNames},
    kFieldTableEnd,
};

// An 8-byte header (kHeaderLength). Byte 4 echoes Write and Except, but the decoders below size
// descriptors from the CDB's Except, not from this byte.
constexpr FieldTableEntry kPerformanceHeader[] = {
    {0, 7, 3, 0, "Performance Data Length", HexDecimal, nullptr},
    {4, 7, 4, 2, "Reserved", Hex, nullptr},
    {4, 1, 4, 1, "Write", Binary, nullptr},
    {4, 0, 4, 0, "Except", Binary, nullptr},
    {5, 7, 7, 0, "Reserved", Hex, nullptr},
    kFieldTableEnd,
};

// Nominal descriptor, 16 bytes. DecodePerformance uses it only when Except is 0.
constexpr FieldTableEntry kNominalPerformance[] = {
    {0, 7, 3, 0, "Start LBA", HexDecimal, nullptr},
    {4, 7, 7, 0, "Start Performance (kB/s)", Decimal, nullptr},
    {8, 7, 11, 0, "End LBA", HexDecimal, nullptr},
    {12, 7, 15, 0, "End Performance (kB/s)", Decimal, nullptr},
    kFieldTableEnd,
};

// Exception descriptor, 6 bytes. Used for Except 1 and 2.
constexpr FieldTableEntry kPerformanceException[] = {
    {0, 7, 3, 0, "LBA", HexDecimal, nullptr},
    {4, 7, 5, 0, "Time (100 microsecond increments)", Decimal, nullptr},
    kFieldTableEnd,
};

constexpr FieldTableEntry kUnusableAreaHeader[] = {
    {0, 7, 3, 0, "Unusable Area Data Length", HexDecimal, nullptr},
    {4, 7, 7, 0, "Reserved", Hex, nullptr},
    kFieldTableEnd,
};

constexpr FieldTableEntry kUnusableArea[] = {
    {0, 7, 3, 0, "LBA", HexDecimal, nullptr},
    {4, 7, 7, 0, "# of Unusable Physical Blocks", HexDecimal, nullptr},
    kFieldTableEnd,
};

constexpr FieldTableEntry kDefectStatusHeader[] = {
    {0, 7, 3, 0, "Defect Status Data Length", HexDecimal, nullptr},
    {4, 7, 7, 0, "Reserved", Hex, nullptr},
    kFieldTableEnd,
};

// One 10-byte descriptor at offset 8, so the bitmap that follows begins at byte 18
// (kDefectStatusBitsOffset).
constexpr FieldTableEntry kDefectStatus[] = {
    {0, 7, 3, 0, "Start LBA", HexDecimal, nullptr},        {4, 7, 7, 0, "End LBA", HexDecimal, nullptr},
    {8, 7, 8, 0, "Blocking Factor", HexDecimal, nullptr},  {9, 7, 9, 3, "Reserved", Hex, nullptr},
    {9, 2, 9, 0, "First Bit Offset", HexDecimal, nullptr}, kFieldTableEnd,
};

constexpr FieldTableEntry kWriteSpeedHeader[] = {
    {0, 7, 3, 0, "Write Speed Data Length", HexDecimal, nullptr},
    {4, 7, 7, 0, "Reserved", Hex, nullptr},
    kFieldTableEnd,
};

// Write speed descriptor, 16 bytes. Bytes 8..11 and 12..15 also get speed texts from ShowSpeed.
constexpr FieldTableEntry kWriteSpeed[] = {
    {0, 7, 0, 5, "Reserved", Hex, nullptr},
    {0, 4, 0, 3, "WRC", Enumerated, kRotationControlNames},
    {0, 2, 0, 2, "RDD", Binary, nullptr},
    {0, 1, 0, 1, "Exact", Binary, nullptr},
    {0, 0, 0, 0, "MRW", Binary, nullptr},
    {1, 7, 3, 0, "Reserved", Hex, nullptr},
    {4, 7, 7, 0, "End LBA", HexDecimal, nullptr},
    {8, 7, 11, 0, "Read Speed (kB/s)", HexDecimal, nullptr},
    {12, 7, 15, 0, "Write Speed (kB/s)", HexDecimal, nullptr},
    kFieldTableEnd,
};

// Type codes, compared against CDB byte 10.
constexpr uint8_t kTypePerformance = 0;
constexpr uint8_t kTypeUnusableArea = 1;
constexpr uint8_t kTypeDefectStatus = 2;
constexpr uint8_t kTypeWriteSpeed = 3;

// The only Tolerance MMC defines.
constexpr uint8_t kTolerance10Percent = 2;
// With Except 3, descriptors are sized at 6 bytes for the length check but are not laid out.
constexpr uint8_t kExceptReserved = 3;
constexpr int32_t kHeaderLength = 8;
constexpr int32_t kDefectStatusBitsOffset = 18;

// DVD write speeds that drives counting 1x as 1,352 (a CD figure) report instead of multiples
// of 1,385.
constexpr uint32_t kSuspectDvdSpeeds[] = {1352, 2704, 3245, 5408};

// Notes attached to individual fields. The ERROR texts go through AttachError; the WARNING texts
// go through AttachWarning, or, for kNonConforming, become the names of added Error fields.
constexpr const char* kToleranceWarning =
    "WARNING:  As of the creation of this product, only tolerance field value of 10b is defined.\n"
    "All other values are reserved for future standardization.";

constexpr const char* kZeroDescriptorsWarning =
    "WARNING:  Although it is valid to set the \"Maximum Number of Descriptors\" field to zero, the "
    "software\n"
    "vendor should be aware that a few older CD/DVD drives hang when such a request is made.";

constexpr const char* kToleranceNotRejected =
    "ERROR:  Firmware bug detected.  The device should be rejecting this command because the\n"
    "tolerance bits were not set to 10b in the CDB.  All other tolerance values are currently reserved.";

constexpr const char* kDvdWriteSpeedWarning =
    "WARNING:  If you have DVD recordable media in the drive, we believe that the drive firmware\n"
    "is reporting an incorrect number.  The value should be a multiple of 1,385 bytes.  For example,\n"
    "a 2.4x write should return 3,324.  A 4.0x write should return 5,540.  Please consult with the\n"
    "drive's product manual to verify whether this is a firmware bug.";

constexpr const char* kDuplicateDescriptor =
    "ERROR:  Firmware bug detected.  Duplicate descriptor detected.  This descriptor is already present in\n"
    "the descriptors displayed above it.";

constexpr const char* kNonConforming =
    "WARNING!!! Get Performance returned data does not conform to device specifications";

// Bit 0 of the report mask gates the duplicate-descriptor scan and the marking of non-conforming
// bytes.
bool ReportsErrors() {
    return (CLSDecodeOptions::Get().m_nReportMask & 1) != 0;
}

// Reads the CDB, buffer 0, as the CDB tables are decoded from it. The result is bits 4..3 of byte
// 1; for example, 0x10 gives 2.
uint8_t ToleranceOf(const CLSDatabase& context) {
    return (context.ByteAt(0, 1) >> 3) & 0x03;
}

uint8_t ExceptOf(const CLSDatabase& context) {
    return context.ByteAt(0, 1) & 0x03;
}

// The data holds `offset` plus whole descriptors of `size` bytes.
bool IsWholeDescriptors(int32_t length, int32_t offset, int32_t size) {
    // For example, length 40 with offset 8 and size 16 leaves 32, two whole descriptors, so the
    // check passes. Length 30 leaves 22 and fails, and any length below 8 fails.
    return length >= offset && (length - offset) % size == 0;
}

// Looks up the field the table placed at byte `start`, bit 7, and appends the speed-factor text
// for the 4-byte value there. It does nothing when no such field was laid out.
void ShowSpeed(const CLSDatabase& context, CLSFieldWndArray& fields, int32_t start) {
    CLSFieldWnd* field = FindField(fields, start, 7);
    if (field == nullptr)
        return;
    field->m_strValue += FormatSpeedFactors(static_cast<uint32_t>(context.ReadAt(1, start, 4)));
    AttachSpeedNote(*field);
}

// Each descriptor is laid out with its shade, then `describe` adds its value texts.
template <typename DescribeFn>
void AddDescriptors(CLSDatabase& context, CLSFieldWndArray& fields, const FieldTableEntry* layout,
                    int32_t size, DescribeFn describe) {
    // Alternating shades keep neighbouring descriptors visually apart.
    int32_t shade = Shade1;
    // A trailing partial descriptor is skipped. With length 40 and size 16, descriptors sit at 8
    // and 24, and the loop stops at 40.
    for (int32_t offset = kHeaderLength; offset + size <= context.m_nDataLength; offset += size) {
        DecodeFieldTable(context, fields, layout, 1, offset, shade);
        shade = NextShade(shade);
        describe(offset);
    }
}

// Lays out the header first, so it still shows when the length check fails and the function
// returns false.
bool DecodePerformance(CLSDatabase& context, CLSFieldWndArray& fields) {
    DecodeFieldTable(context, fields, kPerformanceHeader, 1);
    const uint8_t except = ExceptOf(context);
    const int32_t size = except != 0 ? 6 : 16;
    if (!IsWholeDescriptors(context.m_nDataLength, kHeaderLength, size))
        return false;
    if (except == 0) {
        AddDescriptors(context, fields, kNominalPerformance, size, [&](int32_t offset) {
            ShowSpeed(context, fields, offset + 4);
            ShowSpeed(context, fields, offset + 12);
        });
    } else if (except != kExceptReserved) {
        AddDescriptors(context, fields, kPerformanceException, size, [](int32_t) {});
    }
    // The drive should have rejected a CDB whose Tolerance is not 10b. Returning data anyway is
    // flagged on every field built so far, header included.
    if (ToleranceOf(context) != kTolerance10Percent) {
        for (CLSFieldWnd& field : fields)
            AttachError(field, kToleranceNotRejected);
    }
    return true;
}

// Unusable area descriptors are 8 bytes each and carry no extra texts.
bool DecodeUnusableArea(CLSDatabase& context, CLSFieldWndArray& fields) {
    DecodeFieldTable(context, fields, kUnusableAreaHeader, 1);
    if (!IsWholeDescriptors(context.m_nDataLength, kHeaderLength, 8))
        return false;
    AddDescriptors(context, fields, kUnusableArea, 8, [](int32_t) {});
    return true;
}

// The defect status bitmap: one bit per block group, DS #1 in bit 0 of the first byte.
void DecodeDefectStatus(CLSDatabase& context, CLSFieldWndArray& fields) {
    DecodeFieldTable(context, fields, kDefectStatusHeader, 1);
    DecodeFieldTable(context, fields, kDefectStatus, 1, kHeaderLength, Shade1);
    uint32_t number = 1;
    for (int32_t byte = kDefectStatusBitsOffset; byte < context.m_nDataLength; ++byte) {
        for (int32_t bit = 0; bit < 8; ++bit, ++number) {
            CLSFieldWnd* field = AddField(fields, context, 1, StringPrintf("DS #%u", number), Binary, byte,
                                          bit, byte, bit, Shade1);
            // The bit alone, without the binary suffix: "1" or "0".
            if (field != nullptr && field->m_strValue.ends_with('b'))
                field->m_strValue.pop_back();
        }
    }
}

// Besides the speed texts, each write speed that matches a kSuspectDvdSpeeds figure gets the DVD
// warning.
bool DecodeWriteSpeeds(CLSDatabase& context, CLSFieldWndArray& fields) {
    DecodeFieldTable(context, fields, kWriteSpeedHeader, 1);
    constexpr int32_t size = 16;
    if (!IsWholeDescriptors(context.m_nDataLength, kHeaderLength, size))
        return false;
    AddDescriptors(context, fields, kWriteSpeed, size, [&](int32_t offset) {
        ShowSpeed(context, fields, offset + 8);
        ShowSpeed(context, fields, offset + 12);
        const auto write = static_cast<uint32_t>(context.ReadAt(1, offset + 12, 4));
        if (std::find(std::begin(kSuspectDvdSpeeds), std::end(kSuspectDvdSpeeds), write) !=
            std::end(kSuspectDvdSpeeds)) {
            if (CLSFieldWnd* field = FindField(fields, offset + 12, 7))
                AttachWarning(*field, kDvdWriteSpeedWarning);
        }
    });
    if (!ReportsErrors())
        return true;
    const uint8_t* data = context.m_pData;
    // Starts at the second descriptor because the first has nothing earlier to match. Each
    // descriptor is compared byte for byte, all 16 bytes, with every earlier one.
    for (int32_t offset = kHeaderLength + size; offset + size <= context.m_nDataLength; offset += size) {
        bool duplicate = false;
        for (int32_t earlier = kHeaderLength; earlier < offset && !duplicate; earlier += size)
            duplicate = std::memcmp(data + earlier, data + offset, size) == 0;
        if (!duplicate)
            continue;
        for (CLSFieldWnd& field : fields) {
            // Only fields lying wholly inside the later copy are marked; the first occurrence
            // stays clean. For example, if the descriptor at 40 equals the one at 8, fields within
            // bytes 40..55 get the error.
            if (field.m_nStartByte >= offset && field.m_nEndByte < offset + size)
                AttachError(field, kDuplicateDescriptor);
        }
    }
    return true;
}

} // namespace

// An isData of 0 decodes the CDB; any other value decodes the returned data. In both cases the
// layout follows the CDB's Type byte.
void DecodeGetPerformance(CLSDatabase& context, CLSFieldWndArray& fields, int isData) {
    const uint8_t type = context.ByteAt(0, 10);
    if (isData == 0) {
        AddOperationCodeFields(context, fields);
        if (type == kTypePerformance)
            DecodeFieldTable(context, fields, kPerformanceCdb, 0);
        else if (type == kTypeUnusableArea)
            DecodeFieldTable(context, fields, kUnusableAreaCdb, 0);
        DecodeFieldTable(context, fields, kGetPerformanceCdb, 0);
        // Holds(0, 1) ensures CDB byte 1 exists before its Tolerance bits are read.
        if (type == kTypePerformance && context.Holds(0, 1) && ToleranceOf(context) != kTolerance10Percent) {
            if (CLSFieldWnd* field = FindField(fields, 1, 4))
                AttachWarning(*field, kToleranceWarning);
        }
        // Holds(0, 9) ensures both bytes of the descriptor count (8..9) exist before the two-byte
        // read.
        if (context.Holds(0, 9) && context.ReadAt(0, 8, 2) == 0) {
            if (CLSFieldWnd* field = FindField(fields, 8, 7))
                AttachWarning(*field, kZeroDescriptorsWarning);
        }
        return;
    }
    // Fewer than 4 bytes cannot hold the data length field, so nothing is shown.
    if (context.m_pData == nullptr || context.m_nDataLength <= 3)
        return;
    bool conforming = true;
    switch (type) {
    case kTypePerformance:
        conforming = DecodePerformance(context, fields);
        break;
    case kTypeUnusableArea:
        conforming = DecodeUnusableArea(context, fields);
        break;
    case kTypeDefectStatus:
        DecodeDefectStatus(context, fields);
        break;
    case kTypeWriteSpeed:
        conforming = DecodeWriteSpeeds(context, fields);
        break;
    // An unknown Type lays out nothing and stays conforming. It can still be marked below if
    // reserved bytes 5..7 are nonzero.
    default:
        break;
    }
    // Requires at least 8 bytes, so the 3-byte read of header bytes 5..7 stays inside the data.
    const bool reservedSet = context.m_nDataLength > 7 && context.ReadAt(1, 5, 3) != 0;
    // Marking happens only when errors are reported and the data either failed a length check or
    // set reserved header bytes.
    if (!ReportsErrors() || (conforming && !reservedSet))
        return;
    // Mark the bytes no field explains; a byte already laid out keeps its one field.
    const int32_t first = std::max(fields.IsEmpty() ? 0 : kHeaderLength, CoveredLength(fields));
    for (int32_t byte = first; byte < context.m_nDataLength; ++byte)
        AddField(fields, context, 1, kNonConforming, Hex, byte, 7, byte, 0, Error);
}

} // namespace DatabaseEngine
