// What the view copies, saves and finds: the selected field, the whole decode in the command
// line's own text and JSON (compared with what `disklens-cli decode` prints for the same bytes),
// the bytes as hex, pictures of the whole content, and finding fields by name or value.
#include "Cli.h"
#include "FixedFieldsView.h"
#include "WndCDBDiskLens.h"
#include "disklens/device/HexBytes.h"
#include "support/DecodeFixture.h"

#include <QApplication>
#include <QClipboard>
#include <QFile>
#include <QImage>
#include <QTemporaryDir>
#include <QTest>
#include <gtest/gtest.h>
#include <sstream>
#include <string>
#include <vector>

namespace {

using namespace GraphicsEngine;
using DiskLensTest::Bytes;
using Form = CCDBPaintManagerEx::Form;

// A standard INQUIRY answer whose additional length claims more than arrived, and CHECK
// CONDITION sense data: findings in the data and a sense list in the text. READ CAPACITY is a
// block device's own command, which the view decodes with the dispatcher.
struct Command {
    std::string cdb;
    std::string data;
    std::string sense;
    const char* engine = "common";
};
const Command kCommands[] = {
    {"12 00 00 00 60 00",
     "00 00 05 02 5B 00 00 02 41 54 41 20 20 20 20 20 44 69 73 6B 4C 65 6E 73 20 54 65 73 74 20 20 20 31 2E "
     "30 "
     "30",
     ""},
    {"12 01 80 00 FC 00", "00 80 00 04 53 4E 30 31", "70 00 05 00 00 00 00 0A 00 00 00 00 24 00 00 00 00 00"},
    {"00 00 00 00 00 00", "", ""},
    {"25 00 00 00 00 00 00 00 00 00", "45 DD 2F AF 00 00 02 00", "", "full"},
};

std::string CliDecode(const Command& command, bool json) {
    std::vector<const char*> args = {"disklens-cli", "decode",       "--cdb",    command.cdb.c_str(),
                                     "--engine",     command.engine, "--vendor", "ATA",
                                     "--product",    "DiskLens Test"};
    if (!command.data.empty())
        args.insert(args.end(), {"--data", command.data.c_str()});
    if (!command.sense.empty())
        args.insert(args.end(), {"--sense", command.sense.c_str()});
    if (json)
        args.push_back("--json");
    std::ostringstream out;
    std::ostringstream err;
    DiskLensCli::RunCli(static_cast<int>(args.size()), args.data(), out, err, false);
    EXPECT_EQ(err.str(), "");
    return out.str();
}

class CopyTest : public ::testing::Test {
protected:
    CWndCDBDiskLens view;
    Bytes cdb;
    Bytes data;
    Bytes sense;

    void SetUp() override {
        view.resize(700, 500);
        view.show();
    }

    void Show(const Command& command) {
        cdb = DiskLensTest::HexBytes(command.cdb);
        data = command.data.empty() ? Bytes() : DiskLensTest::HexBytes(command.data);
        sense = command.sense.empty() ? Bytes() : DiskLensTest::HexBytes(command.sense);
        view.SetDevice("ATA", "DiskLens Test", 0, 1);
        view.SetCommand(cdb.data(), static_cast<int32_t>(cdb.size()), data.data(),
                        static_cast<int32_t>(data.size()));
        view.SetSense(sense.data(), static_cast<int32_t>(sense.size()), 0);
        view.Decode(true);
    }

    static std::string Clipboard() { return QApplication::clipboard()->text().toStdString(); }
};

TEST_F(CopyTest, TextAndJsonAreWhatTheCommandLinePrints) {
    for (const Command& command : kCommands) {
        Show(command);
        for (const bool json : {false, true}) {
            QApplication::clipboard()->clear();
            ASSERT_TRUE(view.Copy(json ? Form::Json : Form::Text));
            EXPECT_EQ(Clipboard(), CliDecode(command, json))
                << command.cdb << (json ? " as JSON" : " as text");
        }
    }
}

TEST_F(CopyTest, FieldAndHexThroughTheShortcuts) {
    Show({kCommands[1].cdb, kCommands[1].data, ""}); // with sense, no data would be kept
    QApplication::clipboard()->setText(QStringLiteral("before"));
    EXPECT_FALSE(view.Copy(Form::Field)); // nothing selected: the clipboard keeps its text
    EXPECT_EQ(Clipboard(), "before");

    const int evpd = view.FindField(QStringLiteral("evpd"), -1);
    ASSERT_GE(evpd, 0);
    view.SelectField(evpd);
    // The shortcuts answer while the view has the focus in the active window.
    view.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&view));
    view.setFocus();
    QTest::keyClick(&view, Qt::Key_C, Qt::ControlModifier);
    const DatabaseEngine::CLSFieldWnd& field = *view.FieldByNumber(evpd);
    EXPECT_EQ(Clipboard(), field.m_strName + " = " + field.m_strValue + "\n");

    QTest::keyClick(&view, Qt::Key_H, Qt::ControlModifier | Qt::ShiftModifier);
    const std::string hex = Clipboard();
    EXPECT_EQ(hex, "# CDB\n12 01 80 00 FC 00\n# Data\n00 80 00 04 53 4E 30 31\n");
    // The hex reads back as the CDB and the data, one after the other.
    std::vector<uint8_t> bytes;
    std::string error;
    ASSERT_TRUE(DeviceAccess::ParseHexBytes(hex, bytes, error)) << error;
    EXPECT_EQ(bytes.size(), 6u + 8u);
}

TEST_F(CopyTest, AFieldWithFindingsCarriesThem) {
    DiskLensTest::FixedFieldsView fixed;
    const Bytes bytes = DiskLensTest::HexBytes("12 01 00 00 61 00");
    DiskLensTest::AddBox(fixed.cdbFields, "Allocation Length", "0061h", 3, 7, 4, 0, DatabaseEngine::Error,
                         "ERROR:  Odd.\n\nWARNING:  Short.");
    fixed.SetCommand(bytes.data(), 6, nullptr, 0);
    fixed.Decode(true);
    fixed.SelectField(0);
    EXPECT_EQ(fixed.FormText(Form::Field).toStdString(),
              "Allocation Length = 0061h\n\nERROR:  Odd.\n\nWARNING:  Short.\n");
    // A view that does not decode itself has no whole decode to give.
    EXPECT_TRUE(fixed.FormText(Form::Text).isEmpty());
}

TEST_F(CopyTest, SavesTextJsonAndAPictureOfTheWholeContent) {
    Show(kCommands[0]);
    view.resize(700, 150); // far less than the content
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    QString error;
    for (const auto& [form, name, json] :
         {std::tuple(Form::Text, "decode.txt", false), std::tuple(Form::Json, "decode.json", true)}) {
        const QString path = dir.filePath(QString::fromLatin1(name));
        ASSERT_TRUE(view.SaveAs(form, path, error)) << error.toStdString();
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::ReadOnly));
        EXPECT_EQ(file.readAll().toStdString(), CliDecode(kCommands[0], json));
    }
    const QString png = dir.filePath(QStringLiteral("decode.png"));
    ASSERT_TRUE(view.SaveAs(Form::Png, png, error)) << error.toStdString();
    const QImage image(png);
    EXPECT_EQ(image.width(), view.viewport()->width());
    EXPECT_EQ(image.height(), view.DecodedScrollRange());
    EXPECT_GT(image.height(), view.viewport()->height());

    EXPECT_FALSE(view.SaveAs(Form::Text, dir.filePath(QStringLiteral("missing/dir/x.txt")), error));
    EXPECT_FALSE(error.isEmpty());
}

TEST_F(CopyTest, FindGoesToTheNextMatchAndWrapsRound) {
    DiskLensTest::FixedFieldsView fixed;
    const Bytes bytes = DiskLensTest::HexBytes("12 01 00 00 61 00");
    DiskLensTest::AddBox(fixed.cdbFields, "Operation Code", "12h", 0, 7, 0, 0);
    DiskLensTest::AddBox(fixed.cdbFields, "Page Code", "00h", 2, 7, 2, 0);
    DiskLensTest::AddBox(fixed.cdbFields, "Allocation Length", "0061h", 3, 7, 4, 0);
    DiskLensTest::AddBox(fixed.dataFields, "Vendor", "CODE Corp", 0, 7, 7, 0);
    fixed.SetCommand(bytes.data(), 6, bytes.data(), 6);
    fixed.Decode(true);
    for (int expected : {0, 1, 3, 0})
        EXPECT_EQ(fixed.FindNext(QStringLiteral("code")) ? fixed.SelectedField() : -1, expected);
    EXPECT_EQ(fixed.FindField(QStringLiteral("0061"), -1), 2); // values count too
    EXPECT_FALSE(fixed.FindNext(QStringLiteral("nowhere")));
    EXPECT_EQ(fixed.SelectedField(), 0);
    EXPECT_EQ(fixed.FindField(QString(), -1), -1);
}

} // namespace
