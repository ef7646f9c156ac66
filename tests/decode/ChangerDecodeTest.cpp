// The medium changer command set: READ ELEMENT STATUS walks, the changer mode pages and the
// optical libraries' vendor pages, and answers of an LTO tape library that must decode without a
// finding.
#include "disklens/Plugins.h"
#include "support/ChangerSamples.h"
#include "support/DecodeFixture.h"

#include <algorithm>
#include <gmock/gmock.h>
#include <gtest/gtest.h>

using namespace DatabaseEngine;
using namespace DiskLensTest;
using ::testing::ElementsAre;
using ::testing::IsEmpty;

namespace {

const Device kLibrary{ChangerSamples::kLibraryVendor, ChangerSamples::kLibraryProduct, 8, BusSas};
const Device kPlasmon{"PLASMON", "G-SERIES", 8, BusScsi};
const Device kLowerPlasmon{"plasmon", "G-SERIES", 8, BusScsi};
const Device kDisk{"SEAGATE", "ST4000NM0025", 0, BusSas};

const Bytes kReadElementStatus = HexBytes(ChangerSamples::kReadElementStatusCdb);

int CountNamed(const CLSFieldWndArray& fields, const std::string& name) {
    int count = 0;
    for (const CLSFieldWnd& field : fields)
        count += field.m_strName == name ? 1 : 0;
    return count;
}

// "name@start-end" for every field of a list, in order.
std::vector<std::string> Spans(const CLSFieldWndArray& fields) {
    std::vector<std::string> out;
    for (const CLSFieldWnd& f : fields)
        out.push_back(f.m_strName + "@" + std::to_string(f.m_nStartByte) + "-" +
                      std::to_string(f.m_nEndByte));
    return out;
}

void Append(Bytes& out, std::initializer_list<int> bytes) {
    for (int b : bytes)
        out.push_back(static_cast<uint8_t>(b));
}

void AppendText(Bytes& out, const std::string& text, size_t width) {
    std::string padded = text;
    padded.resize(width, ' ');
    out.insert(out.end(), padded.begin(), padded.end());
}

// A primary volume tag: the barcode padded with blanks, volume sequence number 0.
void AppendVolumeTag(Bytes& out, const std::string& barcode) {
    AppendText(out, barcode, 32);
    Append(out, {0, 0, 0, 0});
}

Bytes ElementStatusHeader(int first, int elements, size_t reportBytes) {
    Bytes out;
    Append(out, {first >> 8, first & 0xFF, elements >> 8, elements & 0xFF, 0});
    Append(out, {static_cast<int>(reportBytes >> 16) & 0xFF, static_cast<int>(reportBytes >> 8) & 0xFF,
                 static_cast<int>(reportBytes) & 0xFF});
    return out;
}

Bytes PageHeader(int type, int flags, int descriptorLength, size_t bytes) {
    Bytes out;
    Append(out, {type, flags, descriptorLength >> 8, descriptorLength & 0xFF, 0});
    Append(out, {static_cast<int>(bytes >> 16) & 0xFF, static_cast<int>(bytes >> 8) & 0xFF,
                 static_cast<int>(bytes) & 0xFF});
    return out;
}

Bytes LibraryElementStatus() {
    return HexBytes(ChangerSamples::kReadElementStatus);
}

TEST(ChangerElementStatus, HeaderOfEightBytesShowsNoPage) {
    const Decoded d = DecodeWithMaster(kLibrary, kReadElementStatus, HexBytes("01 00 00 04 00 00 01 08"));
    EXPECT_THAT(Spans(d.dataFields),
                ElementsAre("First Element Address Reported@0-1", "Number of Elements Available@2-3",
                            "Reserved@4-4", "Byte Count of Report Available@5-7"));
}

TEST(ChangerElementStatus, WalkFollowsLengthsCountsAndTypes) {
    // A storage descriptor of 52 bytes with PVOLTAG: 12-byte layout, volume tag, identification
    // header (identifier length 0).
    Bytes storage52 = PageHeader(0x02, 0x80, 52, 52);
    Append(storage52, {0x10, 0x00, 0x08, 0, 0, 0, 0, 0, 0, 0, 0, 0});
    AppendVolumeTag(storage52, "ABC123L5");
    Append(storage52, {0, 0, 0, 0});
    Bytes storage60 = storage52;
    storage60[3] = 60;
    storage60[7] = 60;
    storage60.resize(storage60.size() + 8, 0);
    // Type 0 (not a real element type) keeps everything but the 12-byte layout.
    Bytes typeZero = storage60;
    typeZero[0] = 0x00;
    std::fill(typeZero.begin() + 8, typeZero.begin() + 20, 0);

    struct Case {
        const char* what;
        Bytes page;
        int elements;
        std::vector<const char*> present;
        std::vector<const char*> absent;
    };
    const Case cases[] = {
        {"descriptor length 52",
         storage52,
         1,
         {"Element Address", "Primary Volume Tag Identification", "Identifier Length"},
         {"Identifier", "Vendor Specific"}},
        {"descriptor length 60", storage60, 1, {"Identifier Length", "Vendor Specific"}, {"Identifier"}},
        {"type 0",
         typeZero,
         1,
         {"Primary Volume Tag Identification", "Vendor Specific"},
         {"Element Address"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Bytes data = ElementStatusHeader(0x1000, c.elements, c.page.size());
        data.insert(data.end(), c.page.begin(), c.page.end());
        const Decoded d = DecodeWithMaster(kLibrary, kReadElementStatus, data);
        for (const char* name : c.present)
            EXPECT_NE(FieldNamed(d.dataFields, name), nullptr) << name;
        for (const char* name : c.absent)
            EXPECT_EQ(FieldNamed(d.dataFields, name), nullptr) << name;
        EXPECT_THAT(Findings(d.dataFields), IsEmpty());
    }

    Bytes data = ElementStatusHeader(0x1000, 1, storage52.size());
    data.insert(data.end(), storage52.begin(), storage52.end());
    const Decoded d = DecodeWithMaster(kLibrary, kReadElementStatus, data);
    const CLSFieldWnd* tag = FieldNamed(d.dataFields, "Primary Volume Tag Identification");
    ASSERT_NE(tag, nullptr);
    EXPECT_EQ(tag->m_nStartByte, 16 + 12);
    EXPECT_EQ(tag->m_nEndByte, 16 + 43);
    EXPECT_EQ(FieldNamed(d.dataFields, "Identifier Length")->m_nStartByte, 16 + 51);
    const CLSFieldWnd* tail = FieldNamed(d.dataFields, "Vendor Specific");
    EXPECT_EQ(tail, nullptr);

    Bytes wide = ElementStatusHeader(0x1000, 1, storage60.size());
    wide.insert(wide.end(), storage60.begin(), storage60.end());
    const Decoded w = DecodeWithMaster(kLibrary, kReadElementStatus, wide);
    const CLSFieldWnd* vendor = FieldNamed(w.dataFields, "Vendor Specific");
    ASSERT_NE(vendor, nullptr);
    EXPECT_EQ(vendor->m_nStartByte, 16 + 52);
    EXPECT_EQ(vendor->m_nEndByte, 16 + 59);
}

TEST(ChangerElementStatus, WalkStopsAtZeroLengthAndAtTheElementCount) {
    Bytes page = PageHeader(0x02, 0x00, 12, 12);
    Append(page, {0x10, 0x00, 0x08, 0, 0, 0, 0, 0, 0, 0, 0, 0});
    Bytes two = ElementStatusHeader(0x1000, 1, 2 * page.size());
    two.insert(two.end(), page.begin(), page.end());
    two.insert(two.end(), page.begin(), page.end());
    // "Number of Elements Available" 1: the second page is not walked.
    const Decoded limited = DecodeWithMaster(kLibrary, kReadElementStatus, two);
    EXPECT_EQ(CountNamed(limited.dataFields, "Element Descriptor Length"), 1);
    two[3] = 2;
    const Decoded both = DecodeWithMaster(kLibrary, kReadElementStatus, two);
    EXPECT_EQ(CountNamed(both.dataFields, "Element Descriptor Length"), 2);

    // A page header with descriptor length 0 is shown and ends the walk.
    Bytes zero = ElementStatusHeader(0x1000, 2, 16 + page.size());
    Append(zero, {0x02, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x08, 0, 0, 0, 0, 0, 0, 0, 0});
    zero.insert(zero.end(), page.begin(), page.end());
    const Decoded stopped = DecodeWithMaster(kLibrary, kReadElementStatus, zero);
    EXPECT_EQ(CountNamed(stopped.dataFields, "Element Descriptor Length"), 1);
    EXPECT_EQ(FieldNamed(stopped.dataFields, "Element Address"), nullptr);
}

TEST(ChangerElementStatus, ShadesAlternateFromThePageHeader) {
    const Decoded d = DecodeWithMaster(kLibrary, kReadElementStatus, LibraryElementStatus());
    std::vector<int32_t> headers;
    std::vector<int32_t> addresses;
    for (const CLSFieldWnd& f : d.dataFields) {
        if (f.m_strName == "Element Descriptor Length")
            headers.push_back(f.m_nHighlight);
        if (f.m_strName == "Element Address")
            addresses.push_back(f.m_nHighlight);
    }
    // The shade switches after every page header and every descriptor: a page header takes the
    // shade that follows the last descriptor before it.
    EXPECT_THAT(headers, ElementsAre(Shade1, Shade2, Shade2));
    EXPECT_THAT(addresses, ElementsAre(Shade2, Shade1, Shade1, Shade1));
    // Every field of a descriptor carries its shade, the identifier too.
    for (const CLSFieldWnd& f : d.dataFields) {
        if (f.m_strName == "Identifier") {
            EXPECT_EQ(f.m_nHighlight, Shade1);
        }
    }
}

TEST(ChangerRealistic, LtoLibraryAnswersDecodeWithoutFindings) {
    const Decoded status = DecodeWithMaster(kLibrary, kReadElementStatus, LibraryElementStatus());
    EXPECT_EQ(status.id & 0xFFFF, static_cast<uint32_t>(IndexType8));
    EXPECT_EQ(status.name, "Read Element Status");
    EXPECT_THAT(Findings(status.cdbFields), IsEmpty());
    EXPECT_THAT(Findings(status.dataFields), IsEmpty());
    EXPECT_EQ(CountNamed(status.dataFields, "Primary Volume Tag Identification"), 4);
    EXPECT_EQ(ValueOf(status.dataFields, "Element Type Code"), "02h (Storage Element)");
    EXPECT_EQ(CountNamed(status.dataFields, "Identifier"), 1);
    EXPECT_EQ(CountNamed(status.dataFields, "Vendor Specific"), 0);
    const CLSFieldWnd* identifier = FieldNamed(status.dataFields, "Identifier");
    ASSERT_NE(identifier, nullptr);
    EXPECT_EQ(identifier->m_nEndByte, static_cast<int32_t>(LibraryElementStatus().size()) - 1);

    const struct {
        const char* what;
        const char* cdb;
        const char* data;
    } answers[] = {
        {"mode sense changer pages", ChangerSamples::kModeSenseCdb, ChangerSamples::kModeSense},
        {"mode sense (10) element address assignment", "5A 00 1D 00 00 00 00 00 FF 00",
         "00 1A 00 00 00 00 00 00 1D 12 00 01 00 01 10 00 00 17 00 10 00 01 01 00 00 01 00 00"},
        {"move medium", "A5 00 00 01 10 02 01 00 00 00 00 00", ""},
        {"position to element", "2B 00 00 01 10 00 00 00 00 00", ""},
        {"initialize element status with range", "37 01 10 00 00 00 00 17 00 00", ""},
    };
    for (const auto& a : answers) {
        SCOPED_TRACE(a.what);
        const Decoded d = DecodeWithMaster(kLibrary, HexBytes(a.cdb), HexBytes(a.data));
        EXPECT_EQ(d.id & 0xFFFF, static_cast<uint32_t>(IndexType8));
        EXPECT_THAT(Findings(d.cdbFields), IsEmpty());
        EXPECT_THAT(Findings(d.dataFields), IsEmpty());
        EXPECT_EQ(FieldNamed(d.dataFields, "Page Data"), nullptr);
    }
    const Decoded pages = DecodeWithMaster(kLibrary, HexBytes(answers[0].cdb), HexBytes(answers[0].data));
    EXPECT_EQ(ValueOf(pages.dataFields, "Number of Storage Elements"), "0017h (23)");
    EXPECT_EQ(CountNamed(pages.dataFields, "Member Number in Transport Element Set"), 1);
    EXPECT_EQ(ValueOf(pages.dataFields, "ST->DT"), "1b");
}

TEST(ChangerModePages, LengthsLimitTheLayouts) {
    // 1Dh with page length 10: the rows that end before byte 12.
    const Decoded short1D = DecodeWithMaster(kLibrary, HexBytes("1A 00 1D 00 FF 00"),
                                             HexBytes("0F 00 00 00 1D 0A 00 01 00 01 10 00 00 17 00 10"));
    EXPECT_NE(FieldNamed(short1D.dataFields, "First Import/Export Element Address"), nullptr);
    EXPECT_EQ(FieldNamed(short1D.dataFields, "Number of Import/Export Elements"), nullptr);
    // 1Eh with page length 4: two entries.
    const Decoded geometry =
        DecodeWithMaster(kLibrary, HexBytes("1A 00 1E 00 FF 00"), HexBytes("09 00 00 00 1E 04 01 00 00 01"));
    EXPECT_EQ(CountNamed(geometry.dataFields, "Rotate"), 2);
    EXPECT_THAT(Findings(geometry.dataFields), IsEmpty());
}

TEST(ChangerModePages, TapeDrivesShowTheirChangerPagesWithTheChangerLayout) {
    const Device autoloader{"HP", "Ultrium 4-SCSI", 1, BusSas};
    const Decoded d =
        DecodeWithMaster(autoloader, HexBytes("1A 00 1E 00 FF 00"), HexBytes("07 00 00 00 1E 02 00 00"));
    EXPECT_EQ(CountNamed(d.dataFields, "Member Number in Transport Element Set"), 1);
}

TEST(ChangerModePages, OpticalLibraryPagesOnlyForTheirVendors) {
    const Bytes page20 = HexBytes("0D 00 00 00 20 08 01 20 00 00 00 00 00 00");
    const Decoded sense = DecodeWithMaster(kPlasmon, HexBytes("1A 00 20 00 FF 00"), page20);
    EXPECT_EQ(ValueOf(sense.dataFields, "Park"), "1b");
    EXPECT_EQ(ValueOf(sense.dataFields, "Page Code"), "20h (Vendor Unique Mode Page)");
    EXPECT_THAT(Findings(sense.dataFields), IsEmpty());

    // MODE SELECT has no layout of page 20h, but the page code still reads as the vendor's.
    const Bytes select20 = HexBytes("00 00 00 00 20 08 01 20 00 00 00 00 00 00");
    const Decoded select = DecodeWithMaster(kPlasmon, HexBytes("15 10 00 00 0E 00"), select20);
    EXPECT_EQ(FieldNamed(select.dataFields, "Park"), nullptr);
    EXPECT_EQ(ValueOf(select.dataFields, "Page Code"), "20h (Vendor Unique Mode Page)");
    EXPECT_EQ(FieldNamed(select.dataFields, "Page Data"), nullptr);

    // The vendor rule compares the identification as sent.
    const Decoded lower = DecodeWithMaster(kLowerPlasmon, HexBytes("1A 00 20 00 FF 00"), page20);
    EXPECT_EQ(FieldNamed(lower.dataFields, "Park"), nullptr);
    EXPECT_EQ(FieldNamed(lower.dataFields, "Page Data"), nullptr);
    EXPECT_NE(ValueOf(lower.dataFields, "Page Code"), "20h (Vendor Unique Mode Page)");
}

TEST(ChangerCommands, OpenAccessDoorOnlyOnOpticalLibraries) {
    const Bytes cdb = HexBytes("0C 20 00 00 01 00");
    const Decoded library = DecodeWithMaster(kLibrary, cdb);
    EXPECT_NE(library.id & 0xFFFF, static_cast<uint32_t>(IndexType8));
    const Decoded plasmon = DecodeWithMaster(kPlasmon, cdb);
    EXPECT_EQ(plasmon.id & 0xFFFF, static_cast<uint32_t>(IndexType8));
    EXPECT_EQ(plasmon.name, "Open Access Door");
    EXPECT_EQ(plasmon.direction, 3);
    EXPECT_EQ(ValueOf(plasmon.cdbFields, "LUN"), "1h");
    EXPECT_EQ(ValueOf(plasmon.cdbFields, "1"), "1b");
    EXPECT_THAT(Findings(plasmon.cdbFields), IsEmpty());
}

TEST(ChangerCommands, NamesAndDispatch) {
    const struct {
        Device device;
        const char* cdb;
        int32_t decoder;
        const char* name;
    } cases[] = {
        {kLibrary, "9E 10 00 00 00 00 00 00 00 00 00 00 01 00 00 00", IndexType8,
         "Report Element Information"},
        {kLibrary, "A3 06 00 00 00 00 00 00 01 00 00 00", IndexType8,
         "Request Data Transfer Element Inquiry"},
        {kLibrary, "A4 1E 00 00 00 00 00 00 01 00 00 00", IndexType8, "Move Volume By Descriptor"},
        {kLibrary, "07 00 00 00 00 00", IndexType8, "Initialize Element Status"},
        {kLibrary, "1A 00 1D 00 FF 00", IndexType8, "Mode Sense (6) - Element Address Assignment Page"},
        // Service actions the changer does not define fall to the common decoder.
        {kLibrary, "A3 0C 00 00 00 00 00 00 01 00 00 00", IndexTypeAll, "Report Supported Operation Codes"},
        {kDisk, "B4 00 00 00 00 01 00 00 10 00 00 00", IndexType8, "Read Element Status Attached"},
        {kDisk, "A7 00 00 01 10 00 01 00 00 00 00 00", IndexType8, "Move Medium Attached"},
        {kDisk, "BA 00 00 00 00 01 00 00 10 00 00 00", IndexTypeSCC, "Report Redundancy Groups"},
        {{"ACME", "RAID", 0x0C, BusSas},
         "BA 00 00 00 00 01 00 00 10 00 00 00",
         IndexTypeSCC,
         "Report Redundancy Groups"},
        {kDisk, "A3 05 00 00 00 00 00 00 10 00 00 00", IndexTypeAll, "Report Identifying Information"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.cdb);
        const Decoded d = DecodeWithMaster(c.device, HexBytes(c.cdb));
        EXPECT_EQ(d.id & 0xFFFF, static_cast<uint32_t>(c.decoder));
        EXPECT_EQ(d.name, c.name);
    }
}

} // namespace
