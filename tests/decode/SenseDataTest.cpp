#include "common/SenseData.h"

#include "disklens/FieldOps.h"
#include "support/DecodeFixture.h"

#include <gtest/gtest.h>

using namespace DatabaseEngine;
using DiskLensTest::Bytes;
using DiskLensTest::Context;
using DiskLensTest::FieldNamed;
using DiskLensTest::HexBytes;
using DiskLensTest::NameValues;
using Lines = std::vector<std::string>;

namespace {

constexpr const char* kCdbRequestSense = "03 00 00 00 FC 00";

struct SenseDecode {
    Context context;
    CLSFieldWndArray fields;
    explicit SenseDecode(const std::string& data, int32_t deviceType = 0, bool desc = false)
        : context(HexBytes(kCdbRequestSense), HexBytes(data)) {
        context.m_nDeviceType = deviceType;
        DecodeSenseData(context, fields, desc);
    }
    const CLSFieldWnd& Named(const std::string& name) const {
        const CLSFieldWnd* field = FieldNamed(fields, name);
        if (field == nullptr)
            throw std::runtime_error("no field " + name);
        return *field;
    }
    std::string Value(const std::string& name) const { return Named(name).m_strValue; }
};

// Sense data as a device returns it for the four conditions an application meets most often.
constexpr const char* kFixedMediumError = "F0 00 03 00 12 34 56 0A 00 00 00 00 11 00 00 80 00 05";
constexpr const char* kFixedIllegalRequest = "70 00 05 00 00 00 00 0A 00 00 00 00 24 00 00 CB 00 02";
constexpr const char* kFixedUnitAttention = "70 00 06 00 00 00 00 0A 00 00 00 00 29 00 00 00 00 00";
constexpr const char* kFixedMediumNotPresent = "70 00 02 00 00 00 00 0A 00 00 00 00 3A 00 00 00 00 00";
constexpr const char* kDescMediumError = "72 03 11 00 00 00 00 0C 00 0A 80 00 00 00 00 00 00 12 34 56";
constexpr const char* kDescIllegalRequest = "72 05 24 00 00 00 00 08 02 06 00 00 CB 00 02 00";
constexpr const char* kDescUnitAttention = "72 06 29 00 00 00 00 00";
constexpr const char* kDescMediumNotPresent = "72 02 3A 00 00 00 00 00";

TEST(RequestSenseCdb, DescAndAllocationLength) {
    Context context(HexBytes("03 01 00 00 FC 00"));
    CLSFieldWndArray fields;
    DecodeRequestSense(context, fields, 0);
    EXPECT_EQ(NameValues(fields),
              (Lines{"Operation Code=03h", "Vendor Specific=00b", "Reserved=0h", "NACA=0b", "FLAG=0b",
                     "LINK=0b", "DESC=1b", "Allocation Length=FCh (252)"}));
}

TEST(FixedSense, MediumErrorWithInformation) {
    SenseDecode d(kFixedMediumError);
    EXPECT_EQ(
        NameValues(d.fields),
        (Lines{"Valid=1b", "Response Code=70h (Fixed Format - Current Errors)", "Obsolete=00h", "Filemark=0b",
               "EOM=0b", "ILI=0b", "SDAT_OVFL=0b", "Sense Key=03h (Medium Error)", "Information=00123456h",
               "Additional Sense Length=0Ah (10)", "Command Specific Information=00000000h",
               "Additional Sense Code / Qualifier=1100h (Unrecovered read error)",
               "Field Replaceable Unit Code=00h", "SKSV=1b", "Reserved=00h",
               "Actual Retry Count=0005h (5)"}));
    for (const CLSFieldWnd& field : d.fields)
        EXPECT_TRUE(field.m_strMessage.empty()) << field.m_strName;
}

TEST(FixedSense, IllegalRequestFieldPointer) {
    SenseDecode d(kFixedIllegalRequest);
    Lines tail = NameValues(d.fields);
    tail.erase(tail.begin(), tail.end() - 6);
    EXPECT_EQ(tail, (Lines{"SKSV=1b", "C/D=01h (CDB)", "Reserved=00b", "BPV=1b", "Bit Pointer=3h",
                           "Field Pointer=0002h (2)"}));
    EXPECT_EQ(d.Named("Field Pointer").m_nStartByte, 16);
}

TEST(DescriptorSense, IllegalRequestFieldPointer) {
    SenseDecode d(kDescIllegalRequest);
    EXPECT_EQ(
        NameValues(d.fields),
        (Lines{"Response Code=72h (Descriptor Format - Current Errors)", "Sense Key=05h (Illegal Request)",
               "Additional Sense Code / Qualifier=2400h (Invalid field in CDB)", "SDAT_OVFL=0b",
               "Additional Sense Length=08h (8)", "Descriptor Type=02h (Sense Key Specific)",
               "Additional Length=06h (6)", "Reserved=00h", "Reserved=00h", "Reserved=00h", "SKSV=1b",
               "C/D=01h (CDB)", "Reserved=00b", "BPV=1b", "Bit Pointer=3h", "Field Pointer=0002h (2)"}));
    EXPECT_EQ(d.Named("Field Pointer").m_nStartByte, 13);
    for (int32_t i = 5; i < d.fields.GetCount(); ++i)
        EXPECT_EQ(d.fields[i].m_nHighlight, Shade1) << d.fields[i].m_strName;
}

TEST(DescriptorSense, MediumErrorInformationDescriptor) {
    SenseDecode d(kDescMediumError);
    Lines tail = NameValues(d.fields);
    tail.erase(tail.begin(), tail.begin() + 5);
    EXPECT_EQ(tail, (Lines{"Descriptor Type=00h (Information)", "Additional Length=0Ah (10)", "Valid=1b",
                           "Reserved=00h", "Reserved=00h", "Information=0000000000123456h"}));
}

TEST(SenseData, CommonConditionsInBothFormats) {
    struct Case {
        const char* data;
        const char* key;
        const char* code;
    };
    const Case cases[] = {
        {kFixedMediumError, "03h (Medium Error)", "1100h (Unrecovered read error)"},
        {kFixedIllegalRequest, "05h (Illegal Request)", "2400h (Invalid field in CDB)"},
        {kFixedUnitAttention, "06h (Unit Attention)",
         "2900h (Power on, reset, or bus device reset occurred)"},
        {kFixedMediumNotPresent, "02h (Not Ready)", "3A00h (Medium not present)"},
        {kDescMediumError, "03h (Medium Error)", "1100h (Unrecovered read error)"},
        {kDescIllegalRequest, "05h (Illegal Request)", "2400h (Invalid field in CDB)"},
        {kDescUnitAttention, "06h (Unit Attention)", "2900h (Power on, reset, or bus device reset occurred)"},
        {kDescMediumNotPresent, "02h (Not Ready)", "3A00h (Medium not present)"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.data);
        SenseDecode d(c.data);
        EXPECT_EQ(d.Value("Sense Key"), c.key);
        EXPECT_EQ(d.Value("Additional Sense Code / Qualifier"), c.code);
    }
    // Without SKSV the three bytes stay undecoded, whatever the sense key.
    SenseDecode unitAttention(kFixedUnitAttention);
    EXPECT_EQ(unitAttention.Value("Sense Key Specific"), "000000h");
    SenseDecode notReady(kFixedMediumNotPresent);
    EXPECT_EQ(notReady.Value("SKSV"), "0b");
    EXPECT_EQ(FieldNamed(notReady.fields, "Progress Indication"), nullptr);
}

TEST(SenseData, SenseKeySpecificLayoutBySenseKey) {
    struct Case {
        uint8_t key;
        const char* lastField;
    };
    for (const Case c :
         {Case{0x0, "Progress Indication"}, Case{0x1, "Actual Retry Count"}, Case{0x2, "Progress Indication"},
          Case{0x4, "Actual Retry Count"}, Case{0x5, "Field Pointer"}, Case{0x6, "Sense Key Specific"},
          Case{0x9, "Sense Key Specific"}, Case{0xA, "Field Pointer"}, Case{0xB, "Sense Key Specific"},
          Case{0xF, "Sense Key Specific"}}) {
        Bytes data = HexBytes(kFixedUnitAttention);
        data[2] = c.key;
        data[15] = 0x80;
        Context context(HexBytes(kCdbRequestSense), data);
        CLSFieldWndArray fields;
        DecodeSenseData(context, fields, false);
        SCOPED_TRACE(static_cast<int>(c.key));
        EXPECT_EQ(fields[fields.GetCount() - 1].m_strName, c.lastField);
        EXPECT_EQ(FieldNamed(fields, "SD") != nullptr, c.key == 0xA); // segment pointer only
    }
}

TEST(SenseData, ProgressIndicationAsPercentage) {
    struct Case {
        const char* data;
        const char* text;
    };
    const Case cases[] = {
        {"70 00 02 00 00 00 00 0A 00 00 00 00 04 04 00 80 40 00", "4000h (25.0%)"},
        {"70 00 02 00 00 00 00 0A 00 00 00 00 04 04 00 80 FF FF", "FFFFh (100.0%)"},
        {"70 00 00 00 00 00 00 0A 00 00 00 00 00 16 00 80 00 00", "0000h (0.0%)"},
        // Descriptor format: the sense-key-specific descriptor carries it at bytes 13 and 14.
        {"72 02 04 04 00 00 00 08 02 06 00 00 80 80 00 00", "8000h (50.0%)"},
    };
    for (const Case& c : cases) {
        SenseDecode d(c.data);
        EXPECT_EQ(d.Value("Progress Indication"), c.text) << c.data;
    }
}

TEST(FixedSense, LengthsAroundTheSenseKeySpecificBytes) {
    const Bytes full = HexBytes("70 00 05 00 00 00 00 0B 00 00 00 00 24 00 07 CB 00 02 AA");
    auto decode = [&](size_t length) {
        auto d = std::make_unique<SenseDecode>("");
        d->context.data.assign(full.begin(), full.begin() + static_cast<std::ptrdiff_t>(length));
        d->context.Rebind();
        DecodeSenseData(d->context, d->fields, false);
        return d;
    };
    const auto d17 = decode(17);
    EXPECT_EQ(d17->Value("Field Replaceable Unit Code"), "07h");
    EXPECT_EQ(FieldNamed(d17->fields, "SKSV"), nullptr);
    const auto d18 = decode(18);
    EXPECT_EQ(d18->Value("Field Pointer"), "0002h (2)");
    EXPECT_EQ(FieldNamed(d18->fields, "Additional Sense Bytes (Vendor Unique)"), nullptr);
    const auto d19 = decode(19);
    const CLSFieldWnd& vendor = d19->Named("Additional Sense Bytes (Vendor Unique)");
    EXPECT_EQ(vendor.m_nStartByte, 18);
    EXPECT_EQ(vendor.m_nEndByte, 18);
    EXPECT_EQ(vendor.m_strValue, "");
}

TEST(FixedSense, Findings) {
    // All zeros: read as fixed format, with a zero additional sense length.
    SenseDecode zeros("00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00");
    EXPECT_EQ(zeros.Value("Response Code"), "00h");
    EXPECT_EQ(zeros.Named("Additional Sense Length").m_strMessage,
              "ERROR:  Firmware bug detected.  The returned \"Additional Sense Length\" is invalid.");
    EXPECT_EQ(zeros.Named("Additional Sense Length").m_nHighlight, Error);

    // Information without the Valid bit.
    SenseDecode noValid("70 00 03 00 00 00 10 0A 00 00 00 00 11 00 00 00 00 00");
    const CLSFieldWnd& information = noValid.Named("Information");
    EXPECT_EQ(information.m_nHighlight, Warning);
    EXPECT_EQ(
        information.m_strMessage,
        "WARNING:  The \"Valid\" bit is zero but the \"Information\" value is non-zero.  This is\nNOT a "
        "firmware bug.  However, we are flagging this as it is not usual to have this field non-zero\nwhen "
        "the \"Valid\" bit is zero.  Please check your device specifications.");
    SenseDecode valid(kFixedMediumError);
    EXPECT_TRUE(valid.Named("Information").m_strMessage.empty());
}

TEST(FixedSense, DescriptorFormatRequestedButIgnored) {
    const std::string warning =
        "WARNING:  The CDB has requested the Descriptor format be returned (DESC=1) but "
        "the device is\nignoring this request and returning the fixed format sense data.";
    struct Case {
        int32_t deviceType;
        bool desc;
        bool warned;
    };
    for (const Case c :
         {Case{0, true, true}, Case{1, true, true}, Case{5, true, false}, Case{0, false, false}}) {
        SenseDecode d(kFixedUnitAttention, c.deviceType, c.desc);
        const CLSFieldWnd& responseCode = d.Named("Response Code");
        EXPECT_EQ(responseCode.m_strMessage, c.warned ? warning : "") << c.deviceType;
        EXPECT_EQ(responseCode.m_nHighlight, c.warned ? Warning : None);
    }
    // The flag comes from the DESC bit of the REQUEST SENSE CDB.
    Context context(HexBytes("03 01 00 00 FC 00"), HexBytes(kFixedUnitAttention));
    CLSFieldWndArray fields;
    DecodeRequestSense(context, fields, 1);
    EXPECT_EQ(FieldNamed(fields, "Response Code")->m_strMessage, warning);
}

TEST(SenseData, ResponseCodesWithoutFields) {
    for (const char* data : {"74 00 05 00 00 00 00 0A", "7F 00 05 00", "01 00 05 00"}) {
        SenseDecode d(data);
        EXPECT_TRUE(d.fields.IsEmpty()) << data;
    }
    SenseDecode validBitSet("F2 06 29 00 00 00 00 00"); // bit 7 does not change the format
    EXPECT_EQ(validBitSet.Value("Response Code"), "72h (Descriptor Format - Current Errors)");
}

TEST(DescriptorSense, ShortAdditionalSenseLengthShowsHeaderOnly) {
    for (const char* data : {"72 05 24 00 00 00 00 00 02 06 00 00 CB 00 02 00",
                             "72 05 24 00 00 00 00 01 02 06 00 00 CB 00 02 00"}) {
        SenseDecode d(data);
        EXPECT_EQ(d.fields.GetCount(), 5) << data;
    }
    // A sense-key-specific descriptor that the additional sense length does not cover gets its header
    // and fixed fields, not the sense-key-specific bytes.
    SenseDecode cut("72 05 24 00 00 00 00 07 02 06 00 00 CB 00 02 00");
    EXPECT_NE(FieldNamed(cut.fields, "Descriptor Type"), nullptr);
    EXPECT_EQ(FieldNamed(cut.fields, "SKSV"), nullptr);
}

TEST(DescriptorSense, TypesWithoutLayoutAndShading) {
    // A type that SPC-6 still reserves, then a vendor specific descriptor, then Field Replaceable
    // Unit.
    SenseDecode d("72 01 00 1D 00 00 00 16"
                  "10 0C 00 00 00 00 00 00 00 00 00 00 00 50"
                  "C0 02 AB CD"
                  "03 02 00 42");
    Lines tail = NameValues(d.fields);
    tail.erase(tail.begin(), tail.begin() + 5);
    EXPECT_EQ(tail,
              (Lines{"Descriptor Type=10h", "Additional Length=0Ch (12)",
                     "Vendor Specific=000000000000000000000050h", "Descriptor Type=C0h (Vendor Specific)",
                     "Additional Length=02h (2)", "Vendor Specific=ABCDh",
                     "Descriptor Type=03h (Field "
                     "Replaceable Unit)",
                     "Additional Length=02h (2)", "Reserved=00h", "Field Replaceable Unit Code=42h"}));
    const int32_t shades[] = {Shade1, Shade1, Shade1, Shade2, Shade2, Shade2, Shade1, Shade1, Shade1, Shade1};
    for (int32_t i = 0; i < 10; ++i)
        EXPECT_EQ(d.fields[i + 5].m_nHighlight, shades[i]) << i;
    EXPECT_EQ(d.Named("Vendor Specific").m_nEndByte, 8 + 13);
}

// A descriptor that reports less than its type needs must not lend its fields to the next one.
TEST(DescriptorSense, ShortDescriptorStaysInsideItsLength) {
    SenseDecode d("72 03 11 00 00 00 00 12"
                  "00 02 80 00"
                  "00 0A 80 00 00 00 00 00 00 00 00 01"
                  "C1 00");
    Lines tail = NameValues(d.fields);
    tail.erase(tail.begin(), tail.begin() + 5);
    EXPECT_EQ(tail, (Lines{"Descriptor Type=00h (Information)", "Additional Length=02h (2)", "Valid=1b",
                           "Reserved=00h", "Reserved=00h", "Descriptor Type=00h (Information)",
                           "Additional Length=0Ah (10)", "Valid=1b", "Reserved=00h", "Reserved=00h",
                           "Information=0000000000000001h", "Descriptor Type=C1h (Vendor Specific)",
                           "Additional Length=00h (0)"}));
}

TEST(SenseData, TruncatedDataDecodesAsFarAsItGoes) {
    const char* samples[] = {
        "F0 00 03 00 12 34 56 0E 00 00 00 00 11 00 00 80 00 05 DE AD BE EF",
        "72 02 04 04 00 00 00 30 00 0A 80 00 00 00 00 00 00 12 34 56 02 06 00 00 80 40 00 00"
        "04 02 00 E0 05 02 00 20 06 12 00 00 11 11 11 11 11 11 11 11 22 22 22 22 22 22 22 22",
        "72 0B 47 03 00 00 00 1E 07 0C 01 02 03 04 05 06 07 08 09 0A 0B 0C 01 0A 00 00 00 00 00 00 00 00 00 "
        "07"
        "80 02 FF FF",
    };
    for (const char* sample : samples) {
        const Bytes full = HexBytes(sample);
        size_t previous = 0;
        for (size_t length = 0; length <= full.size(); ++length) {
            SCOPED_TRACE(std::string(sample) + " / " + std::to_string(length));
            // An exact-size copy, so that the address sanitizer sees any read past the end.
            SenseDecode d("");
            d.context.data.assign(full.begin(), full.begin() + static_cast<std::ptrdiff_t>(length));
            d.context.data.shrink_to_fit();
            d.context.Rebind();
            DecodeSenseData(d.context, d.fields, true);
            EXPECT_EQ(d.fields.IsEmpty(), length == 0);
            for (const CLSFieldWnd& field : d.fields) {
                EXPECT_LE(field.m_nStartByte, field.m_nEndByte) << field.m_strName;
                EXPECT_LT(field.m_nEndByte, static_cast<int32_t>(length)) << field.m_strName;
                EXPECT_NE(field.m_strValue, "-- Field not in memory --") << field.m_strName;
            }
            EXPECT_GE(static_cast<size_t>(d.fields.GetCount()), previous); // more data never loses a field
            previous = static_cast<size_t>(d.fields.GetCount());
        }
        SenseDecode whole(sample);
        EXPECT_EQ(CoveredLength(whole.fields), static_cast<int32_t>(full.size())) << sample;
    }
}

TEST(SenseData, EmbeddedSenseLeavesTheCallersFieldsAlone) {
    // A page that embeds sense data already holds fields; one of them starts where the
    // additional sense code of the sense data does.
    Context context(HexBytes(kCdbRequestSense), HexBytes(kFixedMediumNotPresent));
    CLSFieldWndArray fields;
    AddField(fields, context, 1, "Page Field", Hex, 12, 7, 13, 0);
    fields[0].m_strValue = "page";
    DecodeSenseData(context, fields, false);
    EXPECT_EQ(fields[0].m_strValue, "page");
    EXPECT_EQ(FieldNamed(fields, "Additional Sense Code / Qualifier")->m_strValue,
              "3A00h (Medium not present)");
}

TEST(SenseData, VendorCodeOfTheDlt7000) {
    SenseDecode tape("70 00 06 00 00 00 00 0A 00 00 00 00 80 01 00 00 00 00", 1);
    tape.context.m_strProductId = "DLT7000";
    CLSFieldWndArray fields;
    DecodeSenseData(tape.context, fields, false);
    EXPECT_EQ(FieldNamed(fields, "Additional Sense Code / Qualifier")->m_strValue,
              "8001h (Cleaning required (use cleaning tape))");
    EXPECT_EQ(tape.Value("Additional Sense Code / Qualifier"), "8001h (Vendor Specific Sense Code)");
}

TEST(SenseCodeText, OnlyTwoByteFieldsInsideTheData) {
    Context context(HexBytes(kCdbRequestSense), HexBytes("24 00 3A"));
    CLSFieldWnd two;
    two.m_nStartByte = 0, two.m_nStartBit = 7, two.m_nEndByte = 1, two.m_nEndBit = 0;
    two.m_strValue = "x";
    SetSenseCodeText(context, &two);
    EXPECT_EQ(two.m_strValue, "2400h (Invalid field in CDB)");
    CLSFieldWnd beyond = two;
    beyond.m_nStartByte = 2, beyond.m_nEndByte = 3, beyond.m_strValue = "x";
    SetSenseCodeText(context, &beyond);
    EXPECT_EQ(beyond.m_strValue, "x");
    CLSFieldWnd one = two;
    one.m_nEndByte = 0, one.m_strValue = "x";
    SetSenseCodeText(context, &one);
    EXPECT_EQ(one.m_strValue, "x");
    SetSenseCodeText(context, nullptr);
}

} // namespace

namespace {

using DiskLensTest::DecodeWithMaster;
using DiskLensTest::DecodeWithTypeAll;

std::string Describe(const CLSFieldWnd& f) {
    return std::to_string(f.m_nStartByte) + "." + std::to_string(f.m_nStartBit) + "-" +
           std::to_string(f.m_nEndByte) + "." + std::to_string(f.m_nEndBit) + " " + f.m_strName + "=" +
           f.m_strValue;
}

TEST(RequestSenseCommand, DescriptorSenseThroughTheCommonDecoder) {
    // Four bytes of buffer fill after the sense data: the additional sense length cuts them off.
    const auto d = DecodeWithTypeAll({}, HexBytes("03 01 00 00 FC 00"),
                                     HexBytes(std::string(kDescIllegalRequest) + " CC CC CC CC"));
    EXPECT_EQ(d.name, "Request Sense");
    EXPECT_EQ(d.dataLength, 16);
    EXPECT_EQ(FieldNamed(d.cdbFields, "DESC")->m_strValue, "1b");
    Lines reserved;
    for (const CLSFieldWnd& f : d.dataFields) {
        if (f.m_strName == "Reserved" && f.m_nHighlight == None)
            reserved.push_back(Describe(f));
    }
    // The header's unclaimed bits, in coverage order after the decoder's own fields.
    EXPECT_EQ(reserved, (Lines{"0.7-0.7 Reserved=0b", "1.7-1.4 Reserved=0h", "4.6-4.0 Reserved=00h",
                               "5.7-5.0 Reserved=00h", "6.7-6.0 Reserved=00h"}));
    EXPECT_EQ(CoveredLength(d.dataFields), 16);
}

TEST(RequestSenseCommand, ReservedBitOfFixedSenseThroughTheDispatcher) {
    // Byte 2 bit 4 is SDAT_OVFL since SPC-4: set, it is no finding.
    const auto overflow = DecodeWithMaster({}, HexBytes(kCdbRequestSense),
                                           HexBytes("70 00 16 00 00 00 00 0A 00 00 00 00 3A 00 00 00 00 00"));
    EXPECT_EQ(FieldNamed(overflow.dataFields, "Sense Key")->m_strValue, "06h (Unit Attention)");
    EXPECT_EQ(FieldNamed(overflow.dataFields, "SDAT_OVFL")->m_strValue, "1b");
    EXPECT_EQ(DiskLensTest::Findings(overflow.dataFields), "");
    // A reserved bit of the actual retry count layout is one.
    const auto d = DecodeWithMaster({}, HexBytes(kCdbRequestSense),
                                    HexBytes("70 00 03 00 00 00 00 0A 00 00 00 00 11 00 00 81 00 05"));
    const CLSFieldWnd* reserved = FieldNamed(d.dataFields, "Reserved");
    ASSERT_NE(reserved, nullptr);
    EXPECT_EQ(Describe(*reserved), "15.6-15.0 Reserved=01h");
    EXPECT_EQ(reserved->m_nHighlight, Error);
}

} // namespace
