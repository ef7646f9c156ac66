#include "disklens/FieldOps.h"
#include "disklens/Format.h"
#include "support/DecodeFixture.h"

#include <gtest/gtest.h>
#include <stdexcept>
#include <string>
#include <vector>

using namespace DatabaseEngine;
using DiskLensTest::Context;

namespace {

TEST(FieldModel, NewRecordDefaults) {
    const CLSFieldWnd field;
    EXPECT_EQ(field.m_nFormat, Hex);
    EXPECT_EQ(field.m_nStartByte, -1);
    EXPECT_EQ(field.m_nEndBit, -1);
    EXPECT_EQ(field.m_nHighlight, None);
    EXPECT_FALSE(field.m_bExternal);
}

TEST(FieldModel, Widths) {
    struct Case {
        int startByte, startBit, endByte, endBit, width;
    };
    for (const Case c : {Case{1, 0, 1, 0, 1}, Case{4, 4, 4, 2, 3}, Case{2, 7, 2, 0, 8}, Case{3, 7, 4, 0, 16},
                         Case{1, 4, 3, 0, 21}, Case{4, 1, 4, 0, 2}}) {
        CLSFieldWnd field;
        field.m_nStartByte = c.startByte;
        field.m_nStartBit = c.startBit;
        field.m_nEndByte = c.endByte;
        field.m_nEndBit = c.endBit;
        EXPECT_EQ(field.BitWidth(), c.width) << c.startByte << "." << c.startBit;
    }
}

// A name made at run time is the field's own copy: it outlives the text it came from, survives
// copies and moves of the field, and a table's name is pointed at, not copied. (ASan catches a
// name left pointing at freed text.)
TEST(FieldModel, NamesOutliveTheTextTheyCameFrom) {
    CLSFieldWnd field;
    field.m_strName = std::string("Descriptor ") + std::to_string(12345678);
    CLSFieldWnd copy = field;
    {
        CLSFieldWnd moved = std::move(field);
        EXPECT_EQ(moved.m_strName, "Descriptor 12345678");
    }
    copy = copy;                                          // self-assignment keeps the name
    copy.m_strName = copy.m_strName.view().substr(0, 10); // from part of its own text
    EXPECT_EQ(copy.m_strName, "Descriptor");
    EXPECT_EQ(std::string(copy.m_strName.c_str()), "Descriptor");

    static constexpr char kTableName[] = "Parameter Length";
    const CFieldName fromTable = CFieldName::Static(kTableName);
    EXPECT_EQ(fromTable.data(), kTableName);
    EXPECT_EQ(CFieldName(fromTable).data(), kTableName);
    EXPECT_TRUE(CFieldName().empty());
    EXPECT_EQ(CFieldName::Static(nullptr), "");
}

// A value lives in the record up to 15 characters and on the heap beyond: every operation must
// give std::string's answer on both sides of that line, including when the text appended or
// assigned is the value's own (ASan in CI checks the heap side).
TEST(FieldModel, ValuesBehaveAsStringsOnBothSidesOfTheInlineLimit) {
    for (size_t length :
         {size_t{0}, size_t{1}, size_t{14}, size_t{15}, size_t{16}, size_t{31}, size_t{200}}) {
        SCOPED_TRACE(length);
        std::string expected;
        for (size_t i = 0; i < length; ++i)
            expected.push_back(static_cast<char>('a' + i % 26));
        CFieldValue value(expected);
        EXPECT_EQ(value, expected);
        EXPECT_EQ(value.size(), expected.size());
        EXPECT_EQ(std::string(value.c_str()), expected); // terminated

        value += value; // its own text, which may move to a new block on the way
        expected += expected;
        EXPECT_EQ(value, expected);
        value.append(3, 'h');
        value.push_back(')');
        expected.append(3, 'h').push_back(')');
        EXPECT_EQ(value, expected);
        value.pop_back();
        expected.pop_back();
        EXPECT_EQ(value, expected);
        EXPECT_EQ(std::string(value.c_str()), expected);

        value = value.view().substr(value.size() / 2); // assigned from part of itself
        expected = expected.substr(expected.size() / 2);
        EXPECT_EQ(value, expected);

        CFieldValue copy = value;
        CFieldValue moved = std::move(value);
        EXPECT_EQ(copy, expected);
        EXPECT_EQ(moved, expected);
        EXPECT_TRUE(value.empty()); // NOLINT(bugprone-use-after-move): a moved-from value is empty
        copy = copy;
        EXPECT_EQ(copy, expected);
        moved.clear();
        EXPECT_EQ(moved, "");
        EXPECT_EQ(std::string(moved.c_str()), "");
    }
    CFieldValue hex;
    AppendHexDigits(hex, 0x1B90, 4);
    hex += "h (";
    AppendDecimal(hex, 7056);
    hex += ')';
    EXPECT_EQ(hex, "1B90h (7,056)");
    hex.insert(0, "x");
    EXPECT_EQ(hex, "x1B90h (7,056)");
}

TEST(FieldModel, MessagesAreEmptyUntilWritten) {
    CLSFieldWnd field;
    EXPECT_TRUE(field.m_strMessage.empty());
    EXPECT_EQ(field.m_strMessage.str(), "");
    field.m_strMessage += "ERROR:  one";
    field.m_strMessage += "\n\nWARNING:  two";
    const CLSFieldWnd copy = field;
    field.m_strMessage.clear();
    EXPECT_EQ(copy.m_strMessage, "ERROR:  one\n\nWARNING:  two");
    EXPECT_TRUE(field.m_strMessage.empty());
}

TEST(FieldModel, ListOwnsAndBoundsChecks) {
    CLSFieldWndArray list;
    list.RemoveAll();
    EXPECT_EQ(list.GetCount(), 0);
    EXPECT_THROW(list.GetAt(0), std::invalid_argument);
    list.AddNew();
    EXPECT_EQ(list.GetCount(), 1);
    EXPECT_THROW(list.GetAt(-1), std::invalid_argument);
    EXPECT_THROW(list.GetAt(1), std::invalid_argument);
    list.RemoveAll();
    EXPECT_TRUE(list.IsEmpty());
}

// Decoders keep the pointer AddField returns and attach findings to it after adding more fields,
// so a record must not move while the list grows past its storage blocks.
TEST(FieldModel, RecordsStayPutWhileTheListGrows) {
    CLSFieldWndArray list;
    const int32_t count = 3 * CLSFieldWndArray::kBlockFields + 1;
    std::vector<const CLSFieldWnd*> addresses;
    for (int32_t i = 0; i < count; ++i) {
        CLSFieldWnd& field = list.AddNew();
        field.m_nStartByte = i;
        addresses.push_back(&field);
    }
    ASSERT_EQ(list.GetCount(), count);
    int32_t index = 0;
    for (const CLSFieldWnd& field : list) {
        EXPECT_EQ(&field, addresses[static_cast<size_t>(index)]);
        EXPECT_EQ(field.m_nStartByte, index);
        ++index;
    }
    EXPECT_EQ(index, count);
    CLSFieldWndArray moved = std::move(list);
    EXPECT_EQ(&moved[count - 1], addresses.back());
    EXPECT_TRUE(list.IsEmpty());
}

TEST(Findings, ErrorsJoinWithEmptyLineAndOutrankWarnings) {
    CLSFieldWnd field;
    AttachError(field, "ERROR:  one");
    AttachError(field, "ERROR:  two");
    EXPECT_EQ(field.m_strMessage, "ERROR:  one\n\nERROR:  two");
    EXPECT_EQ(field.m_nHighlight, Error);
    AttachWarning(field, "WARNING:  three");
    EXPECT_EQ(field.m_strMessage, "ERROR:  one\n\nERROR:  two\n\nWARNING:  three");
    EXPECT_EQ(field.m_nHighlight, Error);
}

TEST(Findings, WarningReplacesShades) {
    for (int shade : {Shade1, Shade2}) {
        CLSFieldWnd field;
        field.m_nHighlight = shade;
        AttachWarning(field, "WARNING:  w");
        EXPECT_EQ(field.m_nHighlight, Warning);
        EXPECT_EQ(field.m_strMessage, "WARNING:  w");
    }
}

TEST(Findings, ReportMaskSilencesFindings) {
    CLSDecodeOptions& options = CLSDecodeOptions::Get();
    const uint32_t saved = options.m_nReportMask;
    options.m_nReportMask = 2;
    CLSFieldWnd field;
    AttachError(field, "ERROR:  e");
    EXPECT_EQ(field.m_strMessage, "");
    EXPECT_EQ(field.m_nHighlight, None);
    options.m_nReportMask = 1;
    AttachWarning(field, "WARNING:  w");
    EXPECT_EQ(field.m_strMessage, "");
    options.m_nReportMask = saved;
}

TEST(FindField, FirstInListOrder) {
    Context context({}, {0x01, 0x02, 0x03});
    CLSFieldWndArray fields;
    CLSFieldWnd* first = AddField(fields, context, 1, "first", Hex, 1, 7, 1, 0);
    AddField(fields, context, 1, "second", Hex, 1, 7, 2, 0);
    EXPECT_EQ(FindField(fields, 1, 7), first);
    EXPECT_EQ(FindField(fields, 1, 6), nullptr);
    EXPECT_EQ(FindField(fields, 0, 7), nullptr);
}

TEST(ModelRules, DriveFamilies) {
    struct Case {
        const char* vendor;
        const char* product;
        int type;
        bool hitachi, tandberg, hpUltrium, dlt7000, idePlasmon;
    };
    const Case cases[] = {
        {"HITACHI ", "HUS156030VLS600", 0, true, false, false, false, false},
        {"HITACHI", "HUS156030VLS600", 1, false, false, false, false, false},
        {"hitachi", "hus1", 0, true, false, false, false, false},
        {"ACME", "ts800 drive", 1, false, true, false, false, false},
        {"TANDBERG", "LTO-5", 1, false, true, false, false, false},
        {"ACME", "TS800", 0, false, false, false, false, false},
        {"HP", "Ultrium 5-SCSI", 1, false, false, true, false, false},
        {"QUANTUM", "dlt7000", 1, false, false, false, true, false},
        {"IDE-CD", "X", 5, false, false, false, false, true},
        {"PLASMON", "X", 7, false, false, false, false, true},
        {" IDE", "X", 5, false, false, false, false, false},
        {"ide", "X", 5, false, false, false, false, false},
    };
    for (const Case& c : cases) {
        CLSDatabase context;
        context.m_strVendorId = c.vendor;
        context.m_strProductId = c.product;
        context.m_nDeviceType = c.type;
        SCOPED_TRACE(std::string(c.vendor) + "/" + c.product);
        EXPECT_EQ(context.IsHitachiHusDisk(), c.hitachi);
        EXPECT_EQ(context.IsTandbergTape(), c.tandberg);
        EXPECT_EQ(context.IsHpUltriumTape(), c.hpUltrium);
        EXPECT_EQ(context.IsDlt7000Tape(), c.dlt7000);
        EXPECT_EQ(context.IsIdeOrPlasmonVendor(), c.idePlasmon);
    }
}

TEST(Context, ConstructionDefaults) {
    const CLSDatabase context;
    EXPECT_EQ(context.m_nDeviceType, -1);
    EXPECT_EQ(context.m_nDataDirection, DirectionNotGiven);
    EXPECT_EQ(context.m_nExpectedLength, -1);
    EXPECT_EQ(context.m_pCdb, nullptr);
    EXPECT_EQ(context.m_pfnDeviceQuery, nullptr);
}

} // namespace
