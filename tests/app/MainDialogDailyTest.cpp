// The main dialog for daily work: page commands learnt from the device's own lists, the rest of
// the read-only set by device type, a dialog that grows, the findings of a decode, what a failure
// says, the device tips, rescanning, and help without a browser.
#include "Cli.h"
#include "CommandTable.h"
#include "DemoDevices.h"
#include "DeviceSets.h"
#include "DiskLensDlg.h"
#include "FailureDetails.h"
#include "WndCDBDiskLens.h"
#include "disklens/device/HexBytes.h"
#include "disklens/device/SystemErrors.h"
#include "disklens/device/TestPlatform.h"
#include "disklens/device/VettedCommands.h"
#include "support/ChangerSamples.h"

#include <QApplication>
#include <QClipboard>
#include <QComboBox>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QRegularExpression>
#include <QSettings>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QTextBrowser>
#include <algorithm>
#include <cstring>
#include <gtest/gtest.h>
#include <sstream>

namespace {

using namespace DiskLensTest;
using DiskLensApp::CDiskLensDlg;
using DiskLensApp::kItemDataRole;

// Indices of the demo devices in the list.
constexpr int kDemoDvd = 0;
constexpr int kDemoSsd = 1;
constexpr int kDemoSasDisk = 2;
constexpr int kDemoTape = 3;

constexpr const char* kVpdPages = "Inquiry - Supported VPD Pages";
constexpr const char* kLogPages = "Log Sense - Supported Log Pages";

class QuietDlg : public CDiskLensDlg {
public:
    using CDiskLensDlg::CDiskLensDlg;
    bool m_bBrowser = true;
    QUrl m_lastUrl;

protected:
    void Beep() override {}
    bool OpenUrl(const QUrl& url) override {
        m_lastUrl = url;
        return m_bBrowser;
    }
};

class DailyDialogTest : public ::testing::Test {
protected:
    std::unique_ptr<QuietDlg> dialog;

    void Open(std::shared_ptr<DeviceAccess::CPlatform> platform, const std::vector<std::string>& extra = {}) {
        dialog = std::make_unique<QuietDlg>(std::move(platform), extra);
        dialog->show();
    }
    void OpenDemo() {
        std::string error;
        Open(DeviceAccess::ParseReplayPlatform(DiskLensApp::DemoReplayJson(), DiskLensApp::kDemoReplayName,
                                               error));
        ASSERT_TRUE(error.empty()) << error;
    }
    QComboBox* Commands() const { return dialog->CommandList(); }
    GraphicsEngine::CWndCDBDiskLens* View() const { return dialog->FieldView(); }

    void SelectDevice(int index) {
        const int row = dialog->DeviceList()->findData(index, kItemDataRole);
        ASSERT_GE(row, 0);
        dialog->DeviceList()->setCurrentIndex(row);
    }
    void Send(const QString& name) {
        const int row = Commands()->findText(name);
        ASSERT_GE(row, 0) << name.toStdString() << " is not offered";
        Commands()->setCurrentIndex(row);
        dialog->WaitForCommand();
    }
    // The bytes the view shows, in hex.
    std::string ShownCdb() const {
        return DeviceAccess::FormatHexBytes(View()->Decoder().m_pCdb,
                                            static_cast<size_t>(View()->Decoder().m_nCdbLength));
    }
    std::string ShownData() const {
        return DeviceAccess::FormatHexBytes(View()->Decoder().m_pData,
                                            static_cast<size_t>(View()->DataLength()));
    }
    QStringList Entries() const {
        QStringList entries;
        for (int row = 0; row < Commands()->count(); ++row)
            entries << Commands()->itemText(row);
        return entries;
    }
    // The page commands of one kind ("VPD" or "Log"): "VPD 80h - Unit Serial Number".
    QStringList PageEntries(const QString& kind) const {
        const QRegularExpression page(QStringLiteral("^%1 [0-9A-F]{2}h").arg(kind.trimmed()));
        QStringList entries;
        for (const QString& entry : Entries())
            if (page.match(entry).hasMatch())
                entries << entry;
        return entries;
    }
};

// --- Page commands --------------------------------------------------------------------------------

TEST_F(DailyDialogTest, TheSasDisksListsBecomeCommandsBelowTheFour) {
    OpenDemo();
    SelectDevice(kDemoSasDisk);
    EXPECT_TRUE(PageEntries(QStringLiteral("VPD ")).isEmpty());

    Send(QString::fromLatin1(kVpdPages));
    // One entry a listed page, 00h itself left out, in the device's order.
    const QStringList vpd = PageEntries(QStringLiteral("VPD "));
    ASSERT_EQ(vpd.size(), 11);
    EXPECT_EQ(vpd[0], QStringLiteral("VPD 80h - Unit Serial Number"));
    EXPECT_TRUE(vpd[1].startsWith(QLatin1String("VPD 83h - Device Identification"))) << vpd[1].toStdString();
    EXPECT_TRUE(vpd[10].startsWith(QLatin1String("VPD B2h"))) << vpd[10].toStdString();
    // The sent entry stays the current one.
    EXPECT_EQ(Commands()->currentText(), QString::fromLatin1(kVpdPages));

    Send(QString::fromLatin1(kLogPages));
    const QStringList log = PageEntries(QStringLiteral("Log "));
    ASSERT_EQ(log.size(), 12);
    EXPECT_TRUE(log.contains(QStringLiteral("Log 0Dh - Temperature")));
    const QStringList entries = Entries();
    for (int i = 0; i < DiskLensApp::kCommandCount; ++i)
        EXPECT_EQ(entries[i], QString::fromUtf8(DiskLensApp::kCommandTable[i].name));
    // VPD pages, then log pages, then the rest of the set.
    EXPECT_EQ(entries.indexOf(vpd[0]), DiskLensApp::kCommandCount);
    EXPECT_EQ(entries.indexOf(log[0]), DiskLensApp::kCommandCount + 11);
    EXPECT_EQ(entries.indexOf(QStringLiteral("Mode Sense - All Pages")), entries.indexOf(log.back()) + 1);

    // A page command sends its own INQUIRY, and what it learns names the drive in the list's tip.
    Send(QStringLiteral("VPD 80h - Unit Serial Number"));
    ASSERT_TRUE(View()->ShowsGrids());
    EXPECT_EQ(View()->Decoder().m_pCdb[2], 0x80);
    const QString tip =
        dialog->DeviceList()->itemData(dialog->DeviceList()->currentIndex(), Qt::ToolTipRole).toString();
    EXPECT_TRUE(tip.contains(QStringLiteral("Node: /dev/sdb"))) << tip.toStdString();
    EXPECT_TRUE(tip.contains(QStringLiteral("Serial: S0M0ABCD0000K812ABCD"))) << tip.toStdString();

    // What was learnt stays with the device when another one is chosen in between.
    SelectDevice(kDemoSsd);
    EXPECT_TRUE(PageEntries(QStringLiteral("VPD ")).isEmpty());
    SelectDevice(kDemoSasDisk);
    EXPECT_EQ(PageEntries(QStringLiteral("VPD ")), vpd);
}

TEST_F(DailyDialogTest, DoubleClickingAListedPageSendsIt) {
    OpenDemo();
    SelectDevice(kDemoSasDisk);
    Send(QString::fromLatin1(kVpdPages));
    const DatabaseEngine::CLSFieldWndArray& data = View()->DataFields();
    int field83 = -1;
    for (int i = 0; i < data.GetCount(); ++i) {
        if (data[i].m_nStartByte == 6 && data[i].m_nEndByte == 6)
            field83 = i;
    }
    ASSERT_GE(field83, 0);
    View()->viewport()->grab(); // fields get their places when painted
    const QRect rect = View()->PlacementOf(data[field83]).box.rcTip;
    const QPoint centre(rect.center().x(), rect.center().y() - View()->ScrollPos());
    ASSERT_EQ(View()->FieldAt(centre), &data[field83]);
    QTest::mouseDClick(View()->viewport(), Qt::LeftButton, {}, centre);
    dialog->WaitForCommand();
    ASSERT_TRUE(View()->ShowsGrids());
    EXPECT_EQ(View()->Decoder().m_pCdb[2], 0x83);
    EXPECT_TRUE(Commands()->currentText().startsWith(QLatin1String("VPD 83h")))
        << Commands()->currentText().toStdString();

    // The header names no page; neither does a decode that is no page list.
    EXPECT_FALSE(dialog->OpenListedPage(0));
    ASSERT_TRUE(View()->ShowsGrids());
    EXPECT_FALSE(dialog->OpenListedPage(View()->DataFields().GetCount() - 1));
}

TEST_F(DailyDialogTest, ALogListOfADeviceWithoutThatPageOffersNothingNew) {
    // A list whose answer failed adds nothing, and an empty list takes back what an earlier one gave.
    std::vector<uint8_t> pages = {0x00, 0x00, 0x00, 0x02, 0x00, 0x0D};
    std::vector<uint8_t> none = {0x00, 0x00, 0x00, 0x00};
    Open(ReplayPlatform({{"/dev/sdx",
                          "ACME",
                          "Disk",
                          0x00,
                          10,
                          {{"4D 00 40 00 00 00 00 10 00 00", 0, pages}, {"12 01 00 00 F0 00", 0, none}}}}));
    SelectDevice(0);
    Send(QString::fromLatin1(kLogPages));
    EXPECT_EQ(PageEntries(QStringLiteral("Log ")), QStringList{QStringLiteral("Log 0Dh - Temperature")});
    Send(QString::fromLatin1(kVpdPages));
    EXPECT_TRUE(PageEntries(QStringLiteral("VPD ")).isEmpty());
    Send(QStringLiteral("Log Sense - Device Temperature")); // not recorded: fails
    EXPECT_EQ(PageEntries(QStringLiteral("Log ")), QStringList{QStringLiteral("Log 0Dh - Temperature")});
}

// The rest of the read-only set goes to the types it is meant for, and only through the set.
TEST(ExtendedCommandTable, EveryEntryIsVettedWithTheLengthItAsksFor) {
    for (int i = 0; DiskLensApp::kExtendedCommandTable[i].name != nullptr; ++i) {
        const DiskLensApp::CommandTableEntry& entry = DiskLensApp::kExtendedCommandTable[i];
        SCOPED_TRACE(entry.name);
        std::string reason;
        EXPECT_TRUE(DeviceAccess::IsVettedCdb(entry.cdb, static_cast<size_t>(entry.cdbLength),
                                              DeviceAccess::AnyDeviceType, reason))
            << reason;
        EXPECT_EQ(DeviceAccess::VettedAllocationLength(entry.cdb, static_cast<size_t>(entry.cdbLength)),
                  static_cast<uint32_t>(entry.dataLength));
    }
}

// Each device type gets its own command set's commands, and only those.
TEST_F(DailyDialogTest, EachTypeIsOfferedItsOwnCommandsAfterTheFour) {
    struct Case {
        const char* name;
        int device; // index in the demo, or -1 for the changer of a listed platform
        std::vector<const char*> offered;
    };
    const std::vector<const char*> kOwn = {"Read Capacity (10)",
                                           "Read Capacity (16)",
                                           "Read Position - Long Form",
                                           "Read Block Limits",
                                           "Get Configuration - All Features",
                                           "Read Element Status"};
    const Case cases[] = {
        {"DVD", kDemoDvd, {"Get Configuration - All Features", "Read Disc Information", "Read TOC"}},
        {"SATA disk", kDemoSsd, {"Read Capacity (10)", "Read Capacity (16)"}},
        {"SAS disk", kDemoSasDisk, {"Read Capacity (10)", "Read Capacity (16)"}},
        {"tape", kDemoTape, {"Read Block Limits", "Read Position - Long Form", "Report Density Support"}},
        {"changer", -1, {"Read Element Status"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        if (c.device < 0) {
            Open(ListedPlatform({{"/dev/sg5", "STK", "L20", 0x08}}));
            SelectDevice(0);
        } else {
            OpenDemo();
            SelectDevice(c.device);
        }
        const QStringList entries = Entries();
        ASSERT_GT(entries.size(), DiskLensApp::kCommandCount);
        for (int i = 0; i < DiskLensApp::kCommandCount; ++i)
            EXPECT_EQ(entries[i], QString::fromUtf8(DiskLensApp::kCommandTable[i].name));
        // Commands every type shares, then the type's own.
        EXPECT_TRUE(entries.contains(QStringLiteral("Mode Sense - All Pages")));
        EXPECT_TRUE(entries.contains(QStringLiteral("Report LUNs")));
        for (const char* own : kOwn) {
            const bool wanted = std::find_if(c.offered.begin(), c.offered.end(), [own](const char* offered) {
                                    return std::strcmp(offered, own) == 0;
                                }) != c.offered.end();
            EXPECT_EQ(entries.contains(QString::fromLatin1(own)), wanted) << own;
        }
        for (const char* offered : c.offered)
            EXPECT_GT(entries.indexOf(QString::fromLatin1(offered)),
                      entries.indexOf(QStringLiteral("Report LUNs")))
                << offered;
    }
    OpenDemo();
    SelectDevice(kDemoSasDisk);
    Send(QStringLiteral("Report LUNs")); // not recorded: refused as not supported, never decoded
    EXPECT_FALSE(View()->ShowsGrids());
}

// `disklens-cli decode` of the bytes the view shows, as the device it came from.
std::string CliDecode(const DeviceAccess::CSCSIDevice& device, const std::string& cdb,
                      const std::string& data, const char* engine) {
    const std::string type = std::to_string(device.m_nDeviceType);
    const std::string bus = std::to_string(device.m_nBusType);
    const std::string vendor = device.GetVendorId();
    const std::string product = device.GetProductId();
    std::vector<const char*> args = {"disklens-cli", "decode",        "--cdb",    cdb.c_str(),
                                     "--data",       data.c_str(),    "--type",   type.c_str(),
                                     "--bus",        bus.c_str(),     "--vendor", vendor.c_str(),
                                     "--product",    product.c_str(), "--engine", engine};
    std::ostringstream out;
    std::ostringstream err;
    DiskLensCli::RunCli(static_cast<int>(args.size()), args.data(), out, err, false);
    EXPECT_EQ(err.str(), "");
    return out.str();
}

TEST_F(DailyDialogTest, ATypesOwnCommandDecodesWithItsTypesDecoder) {
    struct Case {
        int device;
        const char* command;
        const char* name; // as the type's decoder names it
        const char* field;
    };
    const Case cases[] = {
        {kDemoSasDisk, "Read Capacity (10)", "Read Capacity (10)", "Block Length"},
        {kDemoSasDisk, "Read Capacity (16)", "Read Capacity (16)", "P_TYPE"},
        {kDemoSsd, "Read Capacity (16)", "Read Capacity (16)", "LBPME"},
        {kDemoDvd, "Get Configuration - All Features", "Get Configuration", "Current Profile"},
        {kDemoTape, "Read Position - Long Form", "Read Position", "Logical Object Number"},
    };
    OpenDemo();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.command);
        SelectDevice(c.device);
        Send(QString::fromLatin1(c.command));
        ASSERT_TRUE(View()->ShowsGrids()) << View()->WindowText().toStdString();
        EXPECT_EQ(View()->DecodeEngine(), DiskLensCli::Engine::Full);
        EXPECT_EQ(View()->CommandName().rfind(c.name, 0), 0u) << View()->CommandName();
        const DatabaseEngine::CLSFieldWndArray& data = View()->DataFields();
        bool named = false;
        for (int i = 0; i < data.GetCount(); ++i)
            named = named || data[i].m_strName == c.field;
        EXPECT_TRUE(named) << c.field;
        // The demo's answers are sound: the type's decoder finds nothing in them.
        EXPECT_TRUE(dialog->Findings().empty()) << dialog->Findings().front().m_strText.toStdString();
        EXPECT_FALSE(dialog->FindingsList()->isVisible());

        // Copied as text, it is what the command line prints for the same bytes with the same engine.
        QApplication::clipboard()->clear();
        ASSERT_TRUE(View()->Copy(GraphicsEngine::CCDBPaintManagerEx::Form::Text));
        const std::string copied = QApplication::clipboard()->text().toStdString();
        EXPECT_EQ(copied, CliDecode(dialog->Devices()[c.device], ShownCdb(), ShownData(), "full"));
        EXPECT_EQ(copied.find("Unrecognized CDB"), std::string::npos);
    }

    // No changer among the demo devices: a tape library answers READ ELEMENT STATUS.
    namespace Changer = DiskLensTest::ChangerSamples;
    std::vector<uint8_t> elements;
    std::string hexError;
    ASSERT_TRUE(DeviceAccess::ParseHexBytes(Changer::kVolumeTagsOnly, elements, hexError)) << hexError;
    Open(ReplayPlatform({{"/dev/sg5",
                          Changer::kLibraryVendor,
                          Changer::kLibraryProduct,
                          0x08,
                          10,
                          {{Changer::kVolumeTagsOnlyCdb, 0, elements}}}}));
    SelectDevice(0);
    Send(QStringLiteral("Read Element Status"));
    ASSERT_TRUE(View()->ShowsGrids()) << View()->WindowText().toStdString();
    EXPECT_EQ(View()->DecodeEngine(), DiskLensCli::Engine::Full);
    EXPECT_EQ(View()->CommandName().rfind("Read Element Status", 0), 0u) << View()->CommandName();
    EXPECT_TRUE(dialog->Findings().empty()) << dialog->Findings().front().m_strText.toStdString();
    ASSERT_TRUE(View()->Copy(GraphicsEngine::CCDBPaintManagerEx::Form::Text));
    const std::string copied = QApplication::clipboard()->text().toStdString();
    EXPECT_EQ(copied, CliDecode(dialog->Devices()[0], ShownCdb(), ShownData(), "full"));
    EXPECT_NE(copied.find("ABC124L5"), std::string::npos); // the drive's volume tag, decoded

    // The four decode as they always did, with the common decoder.
    OpenDemo();
    SelectDevice(kDemoSasDisk);
    for (int i = 0; i < DiskLensApp::kCommandCount; ++i) {
        SCOPED_TRACE(DiskLensApp::kCommandTable[i].name);
        Send(QString::fromUtf8(DiskLensApp::kCommandTable[i].name));
        ASSERT_TRUE(View()->ShowsGrids());
        EXPECT_EQ(View()->DecodeEngine(), DiskLensCli::Engine::Common);
        ASSERT_TRUE(View()->Copy(GraphicsEngine::CCDBPaintManagerEx::Form::Text));
        EXPECT_EQ(QApplication::clipboard()->text().toStdString(),
                  CliDecode(dialog->Devices()[kDemoSasDisk], ShownCdb(), ShownData(), "common"));
    }
}

// --- Size ------------------------------------------------------------------------------------------

TEST_F(DailyDialogTest, TheDisplayAreaTakesTheNewSpace) {
    OpenDemo();
    SelectDevice(kDemoSasDisk);
    Send(QStringLiteral("Device Inquiry"));
    const QSize start = dialog->size();
    EXPECT_EQ(dialog->minimumSize(), start);
    const QRect display = dialog->DisplayArea()->geometry();
    const QRect version = dialog->VersionLabel()->geometry();
    const QRect view = View()->geometry();

    dialog->resize(start + QSize(300, 200));
    EXPECT_EQ(dialog->DisplayArea()->geometry(), display.adjusted(0, 0, 300, 200));
    EXPECT_EQ(View()->geometry(), view.adjusted(0, 0, 300, 200));
    EXPECT_EQ(dialog->VersionLabel()->geometry(), version.translated(0, 200));
    for (QPushButton* button : dialog->findChildren<QPushButton*>())
        EXPECT_TRUE(dialog->rect().contains(button->geometry())) << button->text().toStdString();

    // Smaller than the template it does not go.
    dialog->resize(start - QSize(100, 100));
    EXPECT_EQ(dialog->size(), start);
    EXPECT_EQ(dialog->DisplayArea()->geometry(), display);
}

TEST_F(DailyDialogTest, SizeIsRememberedInTheSettings) {
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    QSettings settings(dir.filePath(QStringLiteral("disklens.conf")), QSettings::IniFormat);
    OpenDemo();
    const QSize start = dialog->size();
    dialog->resize(start + QSize(120, 80));
    dialog->SaveGeometry(settings);
    settings.sync();

    OpenDemo();
    EXPECT_EQ(dialog->size(), start);
    dialog->RestoreGeometry(settings);
    EXPECT_EQ(dialog->size(), start + QSize(120, 80));

    // A stored size below the template is taken up to it.
    settings.setValue(QLatin1String(DiskLensApp::kGeometryKey), QByteArray("nonsense"));
    OpenDemo();
    dialog->RestoreGeometry(settings);
    EXPECT_EQ(dialog->size(), start);
}

// --- Findings --------------------------------------------------------------------------------------

TEST(CollectFindings, OneRowAParagraphNumberedCdbFirst) {
    DatabaseEngine::CLSFieldWndArray cdb;
    DatabaseEngine::CLSFieldWndArray data;
    auto add = [](DatabaseEngine::CLSFieldWndArray& list, const char* name, int byte, const char* message) {
        DatabaseEngine::CLSFieldWnd& field = list.AddNew();
        field.m_strName = name;
        field.m_nStartByte = field.m_nEndByte = byte;
        field.m_nStartBit = 7;
        field.m_nEndBit = 0;
        field.m_strMessage = message;
    };
    add(cdb, "Operation Code", 0, "");
    add(cdb, "Reserved", 1, "ERROR:  Firmware bug detected.  Reserved bits are set.");
    add(data, "Version Descriptor 1", 58, "ERROR:  Firmware bug detected.  A.\nSecond line.\n\nWARNING:  B.");
    const std::vector<DiskLensApp::CFinding> findings = DiskLensApp::CollectFindings(cdb, data);
    ASSERT_EQ(findings.size(), 3u);
    EXPECT_EQ(findings[0].m_nField, 1);
    EXPECT_TRUE(findings[0].m_bError);
    EXPECT_EQ(findings[0].m_strText,
              QStringLiteral("CDB byte 1 - Reserved: ERROR:  Firmware bug detected.  Reserved bits are set.")
                  .simplified());
    EXPECT_EQ(findings[1].m_nField, 2);
    EXPECT_TRUE(
        findings[1].m_strText.startsWith(QLatin1String("Data byte 58 - Version Descriptor 1: ERROR:")));
    EXPECT_TRUE(findings[1].m_strText.endsWith(QLatin1String("A. Second line.")));
    EXPECT_EQ(findings[2].m_nField, 2);
    EXPECT_FALSE(findings[2].m_bError);
    EXPECT_EQ(DiskLensApp::FindingsCount(findings), QStringLiteral("2 errors, 1 warning"));
    EXPECT_EQ(DiskLensApp::FindingsCount({}), QString());
    EXPECT_EQ(DiskLensApp::FindingsCount({findings[2]}), QStringLiteral("1 warning"));
}

TEST_F(DailyDialogTest, F3WalksTheFindingsAndSelectsTheirFields) {
    OpenDemo();
    SelectDevice(kDemoSasDisk);
    Send(QStringLiteral("Device Inquiry"));
    const auto& findings = dialog->Findings();
    // The firmware lists SBC-3 twice among its version descriptors.
    ASSERT_FALSE(findings.empty());
    EXPECT_TRUE(dialog->FindingsList()->isVisible());
    EXPECT_EQ(dialog->FindingsList()->count(), static_cast<int>(findings.size()));
    EXPECT_EQ(dialog->FindingsStatus()->text(), DiskLensApp::FindingsCount(findings));
    // The view gives the pane its room and still fills the rest of the display area.
    EXPECT_EQ(View()->geometry().bottom(), dialog->DisplayArea()->geometry().bottom() - 1);
    EXPECT_GT(View()->geometry().top(), dialog->FindingsList()->geometry().top());

    QSignalSpy chosen(dialog.get(), &CDiskLensDlg::FindingChosen);
    QTest::keyClick(dialog.get(), Qt::Key_F3);
    EXPECT_EQ(dialog->FindingsList()->currentRow(), 0);
    ASSERT_FALSE(chosen.isEmpty());
    EXPECT_EQ(chosen.last().at(0).toInt(), findings[0].m_nField);
    EXPECT_EQ(View()->SelectedField(), findings[0].m_nField);
    QTest::keyClick(dialog.get(), Qt::Key_F3, Qt::ShiftModifier);
    const int last = static_cast<int>(findings.size()) - 1;
    EXPECT_EQ(dialog->FindingsList()->currentRow(), last);
    EXPECT_EQ(chosen.last().at(0).toInt(), findings[static_cast<size_t>(last)].m_nField);
    EXPECT_EQ(View()->SelectedField(), findings[static_cast<size_t>(last)].m_nField);

    // Clicking a row chooses its finding too.
    chosen.clear();
    const QRect row = dialog->FindingsList()->visualItemRect(dialog->FindingsList()->item(0));
    QTest::mouseClick(dialog->FindingsList()->viewport(), Qt::LeftButton, {}, row.center());
    ASSERT_FALSE(chosen.isEmpty());
    EXPECT_EQ(chosen.last().at(0).toInt(), findings[0].m_nField);

    // A decode without findings, or a message, has no pane.
    Send(QString::fromLatin1(kVpdPages));
    Send(QStringLiteral("VPD 80h - Unit Serial Number"));
    ASSERT_TRUE(dialog->Findings().empty());
    EXPECT_FALSE(dialog->FindingsList()->isVisible());
    EXPECT_EQ(View()->geometry(), dialog->DisplayArea()->geometry().adjusted(1, 1, -1, -1));
    SelectDevice(kDemoSsd);
    EXPECT_FALSE(dialog->FindingsList()->isVisible());
    QTest::keyClick(dialog.get(), Qt::Key_F3); // nothing to walk: nothing happens
}

// --- Failures --------------------------------------------------------------------------------------

TEST_F(DailyDialogTest, AFailureShowsItsStatusAndSenseUnderTheSentence) {
    OpenDemo();
    SelectDevice(kDemoSsd);
    Send(QStringLiteral("Log Sense - Device Temperature"));
    const QStringList lines = View()->WindowText().split(QLatin1Char('\n'));
    ASSERT_GE(lines.size(), 6);
    EXPECT_EQ(lines[0], QString::fromLatin1(DiskLensApp::kNotSupportedText));
    EXPECT_EQ(lines[1], QString());
    EXPECT_EQ(lines[2], QStringLiteral("Status: 02h (CHECK CONDITION)"));
    EXPECT_EQ(lines[3], QStringLiteral("Sense key: 5h (Illegal Request)"));
    EXPECT_TRUE(lines[4].startsWith(QLatin1String("ASC/ASCQ: ")) &&
                lines[4].contains(QLatin1String("Invalid field in CDB")))
        << lines[4].toStdString();
    EXPECT_EQ(lines[5], QStringLiteral("Sense: 70 00 05 00 00 00 00 0A 00 00 00 00 24 00 00 C0 00 02"));
    // Then the sense data decoded: the field pointer of the sense-key specific bytes among them.
    const QString decoded = lines.mid(6).join(QLatin1Char('\n'));
    EXPECT_TRUE(decoded.contains(QLatin1String("Sense Key"))) << decoded.toStdString();
    EXPECT_FALSE(View()->ShowsGrids());
}

// A platform whose every command is refused for want of rights on the node; `cached`: it shows the
// kernel's cached copy instead of the devices.
class RefusingPlatform : public DeviceAccess::CTestPlatform {
public:
    explicit RefusingPlatform(bool cached) : m_bCached(cached) {
        DeviceAccess::StorageDeviceDescriptor descriptor;
        descriptor.m_strVendorId = "SEAGATE";
        descriptor.m_strProductId = "ST600MM0009";
        descriptor.m_nDeviceType = 0;
        descriptor.m_nBusType = 10;
        m_arrInterfaces.push_back({DeviceAccess::InterfaceClass::Disk, "/dev/sdb", false, descriptor});
        m_fnRespond = [](DeviceAccess::DeviceHandle, DeviceAccess::PassThroughRequest&,
                         uint32_t& systemError) {
            systemError = DeviceAccess::ErrorAccessDenied;
            return 0;
        };
    }
    bool AnswersFromKernelCache() const override { return m_bCached; }

private:
    bool m_bCached;
};

TEST_F(DailyDialogTest, ALogPageTheKernelsCopyLacksSaysWhatItNeeds) {
    for (const bool cached : {true, false}) {
        SCOPED_TRACE(cached ? "kernel's copy" : "device node");
        Open(std::make_shared<RefusingPlatform>(cached));
        SelectDevice(0);
        Send(QString::fromLatin1(kLogPages));
        EXPECT_FALSE(View()->ShowsGrids());
        const QString sentence = View()->WindowText().section(QLatin1Char('\n'), 0, 0);
        EXPECT_EQ(sentence, QString::fromLatin1(cached ? DiskLensApp::kNeedsAccessText
                                                       : DiskLensApp::kNotSuccessfulText));
    }
}

TEST(FailureDetails, SaysOnlyWhatTheAnswerHolds) {
    const std::vector<uint8_t> deferred = {0x71, 0x00, 0x03, 0,    0,    0, 0, 0x0A, 0,
                                           0,    0,    0,    0x11, 0x00, 0, 0, 0,    0};
    struct Case {
        const char* name;
        DiskLensApp::FailureAnswer answer;
        std::vector<std::string> starts; // the first lines, by their beginnings
    };
    const Case cases[] = {
        {"system error only", {false, 0, nullptr, 0, 1167}, {"System error: 1167"}},
        {"busy, no sense", {true, 0x08, nullptr, 0, 0}, {"Status: 08h (BUSY)"}},
        {"unnamed status", {true, 0x3E, nullptr, 0, 0}, {"Status: 3Eh"}},
        {"deferred medium error",
         {true, 0x02, deferred.data(), deferred.size(), 0},
         {"Status: 02h (CHECK CONDITION)", "Sense key: 3h (Medium Error)", "ASC/ASCQ: ", "Sense: 71 00 03"}},
        // Too short to hold a sense key: the bytes are still shown.
        {"two bytes of sense",
         {true, 0x02, deferred.data(), 2, 0},
         {"Status: 02h (CHECK CONDITION)", "Sense: 71 00"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::vector<std::string> lines = DiskLensApp::FailureDetails(c.answer, {"ACME", "Disk", 0});
        ASSERT_GE(lines.size(), c.starts.size());
        for (size_t i = 0; i < c.starts.size(); ++i)
            EXPECT_EQ(lines[i].rfind(c.starts[i], 0), 0u) << lines[i];
        if (c.answer.senseLength == 0) {
            EXPECT_EQ(lines.size(), c.starts.size());
        }
    }
}

// --- Devices, title, messages ---------------------------------------------------------------------

TEST_F(DailyDialogTest, TipsTitleAndRescan) {
    OpenDemo();
    dialog->SetSource(QStringLiteral("demo"));
    EXPECT_EQ(dialog->windowTitle(), QStringLiteral("DiskLens Viewer - demo"));
    // A unit reached through its host shows its address.
    const int row = dialog->DeviceList()->findData(4, kItemDataRole);
    const QString tip = dialog->DeviceList()->itemData(row, Qt::ToolTipRole).toString();
    EXPECT_EQ(tip, QStringLiteral("Node: /dev/sg3\nH:C:T:L: 2:0:6:0"));

    SelectDevice(kDemoSasDisk);
    Send(QString::fromLatin1(kVpdPages));
    QTest::keyClick(dialog.get(), Qt::Key_F5);
    // Everything learnt belongs to the old list: the dialog starts over.
    EXPECT_EQ(dialog->DeviceList()->currentIndex(), -1);
    EXPECT_FALSE(Commands()->isEnabled());
    EXPECT_FALSE(View()->isVisible());
    EXPECT_EQ(dialog->Devices().GetCount(), 5);
    SelectDevice(kDemoSasDisk);
    EXPECT_TRUE(PageEntries(QStringLiteral("VPD ")).isEmpty());
}

TEST_F(DailyDialogTest, ExtraNodesThatGiveNoDeviceAreReportedWithWhy) {
    auto platform = std::make_shared<DeviceAccess::CTestPlatform>();
    DeviceAccess::StorageDeviceDescriptor descriptor;
    descriptor.m_strVendorId = "ACME";
    descriptor.m_strProductId = "Locked";
    descriptor.m_nDeviceType = 0;
    platform->m_arrInterfaces.push_back({DeviceAccess::InterfaceClass::Disk, "/dev/sg7", true, descriptor});
    platform->m_mapConfigured["/dev/sg7"] = {"/dev/sg7"};
    platform->m_mapConfigured["/dev/by-id/gone"] = {"/dev/sg9"};
    Open(platform, {"/dev/sg7", "/dev/nothing", "/dev/by-id/gone"});
    const QStringList expected = {QStringLiteral("/dev/sg7: permission denied"),
                                  QStringLiteral("/dev/nothing: no such device node"),
                                  QStringLiteral("/dev/sg9: no such device node")};
    EXPECT_EQ(dialog->ExtraNodeMessages(), expected);
    EXPECT_TRUE(View()->isVisible());
    EXPECT_TRUE(View()->WindowText().endsWith(expected.join(QLatin1Char('\n'))));
}

TEST_F(DailyDialogTest, HelpWithoutABrowserShowsTheLocalDocumentation) {
    OpenDemo();
    QPushButton* help = nullptr;
    for (QPushButton* button : dialog->findChildren<QPushButton*>())
        if (button->text() == QLatin1String("Help"))
            help = button;
    ASSERT_NE(help, nullptr);
    help->click();
    EXPECT_EQ(dialog->m_lastUrl, QUrl(QString::fromLatin1(DiskLensApp::kHelpAddress)));
    EXPECT_EQ(dialog->HelpWindow(), nullptr);

    dialog->m_bBrowser = false;
    help->click();
    ASSERT_NE(dialog->HelpWindow(), nullptr);
    EXPECT_TRUE(dialog->HelpWindow()->isVisible());
    // The README of this tree (or an installed one), or where to read it.
    const QString text = dialog->HelpWindow()->findChild<QTextBrowser*>()->toPlainText();
    EXPECT_TRUE(text.contains(QLatin1String("DiskLens")) ||
                text.contains(QString::fromLatin1(DiskLensApp::kHelpAddress)));
}

} // namespace
