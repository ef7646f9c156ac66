// The main dialog over replay devices: the grouped device list, the commands offered, and the road
// of one command to its decode or to the text that says why there is none.
#include "CommandTable.h"
#include "DemoDevices.h"
#include "DeviceSets.h"
#include "DiskLensDlg.h"
#include "WndCDBDiskLens.h"

#include <QComboBox>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <chrono>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <future>
#include <gtest/gtest.h>
#include <ostream>

namespace {

using namespace DiskLensTest;
using DiskLensApp::CDiskLensDlg;
using DiskLensApp::kIndentRole;
using DiskLensApp::kItemDataRole;

// What the decoder calls each command of the table.
constexpr const char* kCommandNames[] = {"Inquiry", "Inquiry - Supported VPD Pages",
                                         "Log Sense - Supported Log Pages", "Log Sense - Temperature"};
// The prompt the view shows once a device is chosen and no command is. OtherTypeTest compares the
// view's whole window text to it.
constexpr const char* kSelectCommand =
    "Select a command, from the list above, to send to the selected device";

// A dialog that counts beeps instead of sounding them. Tests can then check that a failed command
// beeps exactly once and that a decode does not beep.
class BeepCountingDlg : public CDiskLensDlg {
public:
    using CDiskLensDlg::CDiskLensDlg;
    // Only Beep changes this. Tests read it before and after a command and compare.
    int m_nBeeps = 0;

protected:
    void Beep() override { ++m_nBeeps; }
};

// Fixture holding one dialog per test. Open must run before any helper, because every helper reads
// through dialog.
class MainDialogTest : public ::testing::Test {
protected:
    std::unique_ptr<BeepCountingDlg> dialog;

    // Builds and shows a new dialog over the platform, dropping any dialog an earlier Open made;
    // EnterEndsTheDialogAndEscapeToo opens twice in one test.
    void Open(std::shared_ptr<DeviceAccess::CPlatform> platform) {
        dialog = std::make_unique<BeepCountingDlg>(std::move(platform));
        dialog->show();
    }
    // Wraps the given replay devices in a replay platform before opening.
    void Open(const std::vector<Device>& devices) { Open(ReplayPlatform(devices)); }

    QComboBox* Devices() const { return dialog->DeviceList(); }
    QComboBox* Commands() const { return dialog->CommandList(); }
    GraphicsEngine::CWndCDBDiskLens* View() const { return dialog->FieldView(); }

    // Looks up the device index whose path matches, then selects its combo row. Rows and indices
    // differ because the root and group headers sit between devices. An unknown path fails the
    // test and selects nothing.
    void SelectDevice(const std::string& path) {
        for (int i = 0; i < dialog->Devices().GetCount(); ++i) {
            if (dialog->Devices()[i].m_strDevicePath == path) {
                SelectDeviceIndex(i);
                return;
            }
        }
        FAIL() << path << " is not listed";
    }
    // Each device row carries its index into dialog->Devices() as item data, so findData maps an
    // index to a row. A failed ASSERT returns from this helper only, not from the calling test.
    void SelectDeviceIndex(int index) {
        const int row = Devices()->findData(index, kItemDataRole);
        ASSERT_GE(row, 0);
        Devices()->setCurrentIndex(row);
    }
    // Chooses a command and waits for its answer.
    void SelectCommand(const char* name) {
        // findText needs the whole offered name. WaitForCommand below blocks until the answer is
        // shown, so the view can be read right after.
        const int row = Commands()->findText(QString::fromUtf8(name));
        ASSERT_GE(row, 0) << name << " is not offered";
        Commands()->setCurrentIndex(row);
        dialog->WaitForCommand();
    }
    // The display area holds a message, not a decode.
    bool ShowsMessage(const char* text) const {
        // A message means a visible view with no grids and exactly this window text.
        return View()->isVisible() && !View()->ShowsGrids() &&
               View()->WindowText() == QString::fromUtf8(text);
    }
    // A decode needs grids and at least one CDB field. A grid with no fields does not count.
    bool ShowsDecode() const {
        return View()->isVisible() && View()->ShowsGrids() && View()->CdbFields().GetCount() > 0;
    }
};

// --- The device list -----------------------------------------------------------------------------

TEST_F(MainDialogTest, DevicesAreGroupedByTypeInTheGroupsOrder) {
    // Ten devices in mixed order, including type -1 and a blank vendor. Within each group the
    // expected rows keep the order listed here: sda, sdb, sdc. The blank vendor yields just
    // "Mystery", with no leading space.
    Open(ListedPlatform({
        {"/dev/sch0", "HP", "MSL G3", 0x08},
        {"/dev/sda", "ATA", "Disk A", 0x00},
        {"/dev/sr0", "HL-DT-ST", "DVD", 0x05},
        {"/dev/sg2", "ACME", "Wellknown", 0x1F},
        {"/dev/sdb", "FUJITSU", "MO", 0x07},
        {"/dev/nst0", "IBM", "LTO", 0x01},
        {"/dev/sg3", "DELL", "Printer", 0x02},
        {"/dev/sdc", "SEAGATE", "RBC", 0x0E},
        {"/dev/sg4", "", "Mystery", -1},
        {"/dev/sg5", "HP", "Processor", 0x03},
    }));
    // One expected combo row: its text, its indent from kIndentRole (0 root, 1 header, 2 device),
    // and its device path.
    struct Entry {
        const char* text;
        int indent;
        const char* path; // null for the root and the group headers
    };
    const Entry expected[] = {
        {"My Computer", 0, nullptr},     {"Hard Drives / Optical Drives", 1, nullptr},
        {"ATA Disk A", 2, "/dev/sda"},   {"FUJITSU MO", 2, "/dev/sdb"},
        {"SEAGATE RBC", 2, "/dev/sdc"},  {"CD/DVD/BD Drives", 1, nullptr},
        {"HL-DT-ST DVD", 2, "/dev/sr0"}, {"Tape Drives", 1, nullptr},
        {"IBM LTO", 2, "/dev/nst0"},     {"Other Device Types", 1, nullptr},
        {"HP MSL G3", 2, "/dev/sch0"},   {"ACME Wellknown", 2, "/dev/sg2"},
        {"DELL Printer", 2, "/dev/sg3"}, {"Mystery", 2, "/dev/sg4"},
        {"HP Processor", 2, "/dev/sg5"},
    };
    // The count is checked first, so indexing expected by combo row below stays in range.
    ASSERT_EQ(Devices()->count(), static_cast<int>(std::size(expected)));
    for (int row = 0; row < Devices()->count(); ++row) {
        SCOPED_TRACE(expected[row].text);
        EXPECT_EQ(Devices()->itemText(row), QString::fromUtf8(expected[row].text));
        EXPECT_EQ(Devices()->itemData(row, kIndentRole).toInt(), expected[row].indent);
        // Every row needs an icon, the root and headers included.
        EXPECT_FALSE(Devices()->itemIcon(row).isNull());
        // The root and headers carry the marker values kRootItem or kGroupItem. Device rows carry
        // their index into dialog->Devices().
        const int data = Devices()->itemData(row, kItemDataRole).toInt();
        if (expected[row].path == nullptr) {
            EXPECT_EQ(data, row == 0 ? DiskLensApp::kRootItem : DiskLensApp::kGroupItem);
        } else {
            ASSERT_GE(data, 0);
            EXPECT_EQ(dialog->Devices()[data].m_strDevicePath, expected[row].path);
        }
    }
    // Nothing is chosen yet: no commands, and the display area shows its frame only.
    EXPECT_EQ(Devices()->currentIndex(), -1);
    // Commands stay disabled and empty until a device row is chosen.
    EXPECT_FALSE(Commands()->isEnabled());
    EXPECT_EQ(Commands()->count(), 0);
    // The field view stays hidden, but the display area's frame is already visible.
    EXPECT_FALSE(View()->isVisible());
    EXPECT_TRUE(dialog->DisplayArea()->isVisible());
}

// LUNs reached over iSCSI are listed in a group of their own below the machine's own devices,
// whatever their type and wherever the platform lists them; each still answers and decodes.
// The devices are the real captures of QEMU's disk and CD and of tgt's disk, CD, tape and changer.
TEST_F(MainDialogTest, IscsiLunsFormTheirOwnGroupBelowTheLocalDevices) {
    // A replay document of the same shape as one capture file. The first device of each capture is
    // appended to it.
    nlohmann::json replay = {
        {"format", "disklens-replay"}, {"version", 1}, {"devices", nlohmann::json::array()}};
    for (const char* name :
         {"tgt-disk", "qemu-scsi-hd", "tgt-cd", "tgt-tape", "qemu-scsi-cd", "tgt-changer"}) {
        // Each capture is read as DISKLENS_REAL_FIXTURES/<name>.json.
        std::ifstream in(std::filesystem::path(DISKLENS_REAL_FIXTURES) / (std::string(name) + ".json"));
        // With exceptions off, a missing or malformed file gives a discarded value instead of a
        // throw, so the next ASSERT can name the capture.
        const nlohmann::json capture = nlohmann::json::parse(in, nullptr, false);
        ASSERT_FALSE(capture.is_discarded()) << name;
        replay["devices"].push_back(capture["devices"][0]);
    }
    std::string error;
    // error is filled only when parsing fails. The following ASSERT prints it if fewer than six
    // devices came out.
    Open(DeviceAccess::ParseReplayPlatform(replay.dump(), "tgt and QEMU", error));
    ASSERT_EQ(dialog->Devices().GetCount(), 6) << error;

    struct Entry {
        const char* text;
        int indent;
        // The QEMU devices have bus type 1 and the tgt LUNs bus type 9. All four LUNs with bus
        // type 9 land in iSCSI LUNs, tape and changer included, rather than in a type group,
        // although tgt-disk was listed first.
        int busType; // of the device; 0 for the root and the group headers
    };
    const Entry expected[] = {
        {"My Computer", 0, 0},        {"Hard Drives / Optical Drives", 1, 0},
        {"DLQEMU VirtualDisk", 2, 1}, {"CD/DVD/BD Drives", 1, 0},
        {"DLQEMU VirtualCD", 2, 1},   {"iSCSI LUNs", 1, 0},
        {"IET VIRTUAL-DISK", 2, 9},   {"IET VIRTUAL-CDROM", 2, 9},
        {"IET VIRTUAL-TAPE", 2, 9},   {"IET VIRTUAL-CHANGER", 2, 9},
    };
    ASSERT_EQ(Devices()->count(), static_cast<int>(std::size(expected)));
    // Set in the loop to the device index of the LUN whose device type is 0x01. It stays -1 if
    // none is found, and the ASSERT further down catches that.
    int tape = -1;
    for (int row = 0; row < Devices()->count(); ++row) {
        SCOPED_TRACE(expected[row].text);
        EXPECT_EQ(Devices()->itemText(row), QString::fromUtf8(expected[row].text));
        EXPECT_EQ(Devices()->itemData(row, kIndentRole).toInt(), expected[row].indent);
        EXPECT_FALSE(Devices()->itemIcon(row).isNull());
        const int data = Devices()->itemData(row, kItemDataRole).toInt();
        // busType 0 marks the root and header rows, which have no device to compare.
        if (expected[row].busType == 0) {
            EXPECT_EQ(data, row == 0 ? DiskLensApp::kRootItem : DiskLensApp::kGroupItem);
            continue;
        }
        ASSERT_GE(data, 0);
        const DeviceAccess::CSCSIDevice& device = dialog->Devices()[data];
        // The combo text must equal the device's own display name.
        EXPECT_EQ(QString::fromStdString(device.GetDisplayName()), QString::fromUtf8(expected[row].text));
        EXPECT_EQ(device.m_nBusType, expected[row].busType);
        if (device.m_nDeviceType == 0x01)
            tape = data;
    }

    // A LUN of the group is sent commands like any device and shows tgt's answer decoded.
    ASSERT_GE(tape, 0);
    // The tape LUN must be offered "Report LUNs". SelectCommand asserts the name is offered and
    // waits for the answer.
    SelectDeviceIndex(tape);
    SelectCommand("Report LUNs");
    EXPECT_TRUE(ShowsDecode());
}

// An empty device list yields a single placeholder row. Choosing it enables no commands and shows
// no view.
TEST_F(MainDialogTest, NoDevicesLeavesOnlyThatEntry) {
    Open(std::vector<Device>{});
    ASSERT_EQ(Devices()->count(), 1);
    EXPECT_EQ(Devices()->itemText(0), QStringLiteral("No Devices Found"));
    Devices()->setCurrentIndex(0);
    EXPECT_FALSE(Commands()->isEnabled());
    EXPECT_FALSE(View()->isVisible());
}

TEST_F(MainDialogTest, LongNamesAreCutTo255Characters) {
    // "VENDOR " plus 300 characters makes 307, and the list keeps only the first 255.
    const std::string product(300, 'P');
    Open({{"/dev/sda", "VENDOR", product, 0x00}});
    const int row = Devices()->findData(0, kItemDataRole);
    ASSERT_GE(row, 0);
    const QString shown = Devices()->itemText(row);
    EXPECT_EQ(shown.size(), 255);
    EXPECT_EQ(shown, QString::fromStdString("VENDOR " + product).left(255));
}

TEST_F(MainDialogTest, FieldViewFillsTheDisplayAreaInsideItsFrame) {
    Open({{"/dev/sda", "ATA", "Disk A", 0x00}});
    SelectDeviceIndex(0);
    ASSERT_TRUE(View()->isVisible());
    // The view sits one pixel inside the display area on every side, so the frame's edge stays
    // visible. The display area itself lies wholly within the dialog.
    EXPECT_EQ(View()->geometry(), dialog->DisplayArea()->geometry().adjusted(1, 1, -1, -1));
    EXPECT_TRUE(dialog->rect().contains(dialog->DisplayArea()->geometry()));
}

// The window icon is given only once the first frame is drawn, and still given.
TEST_F(MainDialogTest, WindowGetsItsIconOnceShown) {
    Open({{"/dev/sda", "ATA", "Disk A", 0x00}});
    // Exposure is awaited first because the icon is set only after the first frame. qWaitFor then
    // polls until the icon appears or its default timeout ends.
    ASSERT_TRUE(QTest::qWaitForWindowExposed(dialog.get()));
    EXPECT_TRUE(QTest::qWaitFor([this] { return !dialog->windowIcon().isNull(); }));
    // The icon is compared by its theme name.
    EXPECT_EQ(dialog->windowIcon().name(), QStringLiteral("drive-harddisk"));
}

// Types without a group of their own still get every command.
class OtherTypeTest : public MainDialogTest, public ::testing::WithParamInterface<int> {};

// The parameter is the device type. Every value used falls outside the named groups.
TEST_P(OtherTypeTest, IsOfferedAllFourCommandsInTableOrder) {
    Open(ListedPlatform({{"/dev/sg1", "ACME", "Thing", GetParam()}}));
    SelectDeviceIndex(0);
    ASSERT_TRUE(Commands()->isEnabled());
    // The four first, then only what the read-only set allows every type (or a changer).
    ASSERT_GT(Commands()->count(), DiskLensApp::kCommandCount);
    for (int i = 0; i < DiskLensApp::kCommandCount; ++i)
        EXPECT_EQ(Commands()->itemText(i), QString::fromUtf8(DiskLensApp::kCommandTable[i].name));
    // Rows after the table's four must not offer any Read Capacity or Read Position command.
    for (int i = DiskLensApp::kCommandCount; i < Commands()->count(); ++i) {
        const QString text = Commands()->itemText(i);
        EXPECT_FALSE(text.startsWith(QLatin1String("Read Capacity")) ||
                     text.startsWith(QLatin1String("Read Position")))
            << text.toStdString();
    }
    // A device choice selects no command, so the view shows the prompt.
    EXPECT_EQ(Commands()->currentIndex(), -1);
    EXPECT_TRUE(ShowsMessage(kSelectCommand));
    // With one device listed, the row just above it is its group header.
    EXPECT_EQ(Devices()->itemText(Devices()->currentIndex() - 1), QStringLiteral("Other Device Types"));
}

// Names the cases for the test output: -1 becomes "Unknown" and the rest "Type" plus decimal. For
// example, 0x1F gives "Type31".
INSTANTIATE_TEST_SUITE_P(Types, OtherTypeTest, ::testing::Values(0x03, 0x08, 0x1F, -1), [](const auto& info) {
    return info.param < 0 ? std::string("Unknown") : "Type" + std::to_string(info.param);
});

TEST_F(MainDialogTest, ChoosingTheRootOrAGroupHidesTheDecodeAndTheCommands) {
    // One disk whose only recorded answer is the standard inquiry data.
    Open({{"/dev/sda", "ATA", "Disk A", 0x00, 11, {{kInquiryCdb, 0, InquiryData(0, "ATA", "Disk A")}}}});
    for (const QString& header :
         {QStringLiteral("Hard Drives / Optical Drives"), QStringLiteral("My Computer")}) {
        SCOPED_TRACE(header.toStdString());
        SelectDevice("/dev/sda");
        // "Device Inquiry" is the list's name for the command. The decoder's name for it, in
        // kCommandNames, is "Inquiry".
        SelectCommand("Device Inquiry");
        ASSERT_TRUE(ShowsDecode());

        // Each header is chosen from a decoded state: first the group, then the root. Either one
        // hides the decode and clears the commands.
        Devices()->setCurrentIndex(Devices()->findText(header));
        EXPECT_FALSE(View()->isVisible());
        EXPECT_FALSE(Commands()->isEnabled());
        EXPECT_EQ(Commands()->count(), 0);
    }
}

// --- The road of one command ---------------------------------------------------------------------

TEST_F(MainDialogTest, EveryDemoCommandShowsItsDecodeOrWhyNot) {
    std::string error;
    // The built-in demo goes through the same parser as a replay file, so it must parse without
    // error.
    Open(DeviceAccess::ParseReplayPlatform(DiskLensApp::DemoReplayJson(), DiskLensApp::kDemoReplayName,
                                           error));
    // Parsed again here so that each recorded answer can be looked up by its CDB text.
    const auto demo = nlohmann::json::parse(DiskLensApp::DemoReplayJson());
    ASSERT_EQ(dialog->Devices().GetCount(), static_cast<int>(demo["devices"].size()));

    int decodes = 0;
    int refusals = 0;
    // For every demo device, each of the table's four rows is sent and its outcome checked.
    for (int index = 0; index < dialog->Devices().GetCount(); ++index) {
        const DeviceAccess::CSCSIDevice& device = dialog->Devices()[index];
        SCOPED_TRACE(device.m_strDevicePath);
        SelectDeviceIndex(index);
        ASSERT_GE(Commands()->count(), DiskLensApp::kCommandCount);
        // The four of the table stay first, whatever page commands their answers add below them.
        for (int row = 0; row < DiskLensApp::kCommandCount; ++row) {
            // The row's item data indexes kCommandTable, so entry is found by the data rather than
            // by row position.
            const auto& entry = DiskLensApp::kCommandTable[Commands()->itemData(row, kItemDataRole).toInt()];
            SCOPED_TRACE(entry.name);
            // The CDB is formatted as hex text, in the same form as the replay's "cdb" keys, so
            // answers can match by string equality.
            const std::string cdb =
                DeviceAccess::FormatHexBytes(entry.cdb, static_cast<size_t>(entry.cdbLength));
            nlohmann::json answer;
            // If several responses share the CDB, the last one wins.
            for (const auto& response : demo["devices"][index]["responses"]) {
                if (response["cdb"] == cdb)
                    answer = response;
            }
            // The demo must record an answer for every table command.
            ASSERT_FALSE(answer.is_null());
            const int beepsBefore = dialog->m_nBeeps;
            Commands()->setCurrentIndex(row);
            dialog->WaitForCommand();

            // Status 0 must decode. Any other status must show the refusal text.
            if (answer["status"] == 0) {
                ++decodes;
                ASSERT_TRUE(ShowsDecode());
                // The decoder names the command from the CDB that went out, page included.
                EXPECT_EQ(View()->CommandName(), kCommandNames[&entry - DiskLensApp::kCommandTable]);
                std::vector<uint8_t> data;
                std::string hexError;
                ASSERT_TRUE(DeviceAccess::ParseHexBytes(answer["data"].get<std::string>(), data, hexError));
                // The decoded length lies between 1 and the number of bytes recorded.
                EXPECT_GT(View()->DataLength(), 0);
                EXPECT_LE(View()->DataLength(), static_cast<int>(data.size()));
                // The decoder receives the chosen device's vendor, device type and bus type.
                EXPECT_EQ(View()->Decoder().m_strVendorId, device.m_strVendorId);
                EXPECT_EQ(View()->Decoder().m_nDeviceType, device.m_nDeviceType);
                EXPECT_EQ(View()->Decoder().m_nBusType, device.m_nBusType);
                // A decode must not beep.
                EXPECT_EQ(dialog->m_nBeeps, beepsBefore);
            } else {
                ++refusals;
                // Every refusal of the demo is ILLEGAL REQUEST.
                ASSERT_EQ(answer["status"], 2);
                // The sentence first; what the device said follows it.
                EXPECT_TRUE(View()->isVisible() && !View()->ShowsGrids());
                // The refusal text, then a blank line, then the status in hex.
                EXPECT_TRUE(View()->WindowText().startsWith(
                    QString::fromLatin1(DiskLensApp::kNotSupportedText) + QStringLiteral("\n\nStatus: 02h")));
                // Each refusal beeps exactly once.
                EXPECT_EQ(dialog->m_nBeeps, beepsBefore + 1);
            }
        }
    }
    // The demo must exercise both paths, or the loop above would check only one of them.
    EXPECT_GT(decodes, 0);
    EXPECT_GT(refusals, 0);
}

// One failing answer to the VPD pages command, and the text its message must open with.
struct Failure {
    const char* name;
    // SCSI status of the recorded answer.
    int status;
    // Sense bytes returned with the answer. Empty means none.
    std::vector<uint8_t> sense;
    // System error code recorded with the answer. Zero means none.
    uint32_t systemError;
    bool recorded; // false: the replay has no answer to the command
    const char* text;
};

// Test names carry the case; CTest shows the parameter as this.
void PrintTo(const Failure& value, std::ostream* out) {
    *out << value.name;
}

class FailedCommandTest : public MainDialogTest, public ::testing::WithParamInterface<Failure> {};

// Each case starts from a decode, so the failure text must replace grids that are already shown.
TEST_P(FailedCommandTest, ShowsItsTextAndBeeps) {
    const Failure& failure = GetParam();
    // The disk always answers the standard inquiry. The VPD pages answer is added only when the
    // case records one.
    Device disk{"/dev/sda", "ATA", "Disk A", 0x00, 11, {{kInquiryCdb, 0, InquiryData(0, "ATA", "Disk A")}}};
    if (failure.recorded)
        disk.responses.push_back({kVpdPagesCdb, failure.status, {}, failure.sense, failure.systemError});
    Open({disk});
    SelectDeviceIndex(0);
    SelectCommand("Device Inquiry"); // a decode first: the failure must replace it
    ASSERT_TRUE(ShowsDecode());

    SelectCommand("Inquiry - Supported VPD Pages");
    // The sentence, then an empty line and what the device or the system said.
    const QString text = View()->WindowText();
    EXPECT_TRUE(View()->isVisible() && !View()->ShowsGrids());
    // Only the start is checked: the case's text and a blank line. What follows depends on the
    // case.
    EXPECT_TRUE(text.startsWith(QString::fromUtf8(failure.text) + QStringLiteral("\n\n")))
        << text.toStdString();
    // The earlier decode did not beep, so this one beep is the failure's.
    EXPECT_EQ(dialog->m_nBeeps, 1);
}

// Both ILLEGAL REQUEST cases, the invalid-function code, and a command with no recorded answer
// expect the not-supported text. Not ready, busy and timed out expect the not-successful text.
const Failure kFailures[] = {
    {"IllegalRequest", 2, Sense(0x05, 0x24), 0, true, DiskLensApp::kNotSupportedText},
    {"IllegalRequestWithIli", 2, Sense(0x25, 0x24), 0, true, DiskLensApp::kNotSupportedText},
    {"NotReady", 2, Sense(0x02, 0x3A), 0, true, DiskLensApp::kNotSuccessfulText},
    {"Busy", 0x08, {}, 0, true, DiskLensApp::kNotSuccessfulText},
    {"InvalidFunction", 0, {}, 1, true, DiskLensApp::kNotSupportedText},
    {"TimedOut", 0, {}, 121, true, DiskLensApp::kNotSuccessfulText},
    {"NothingRecorded", 0, {}, 0, false, DiskLensApp::kNotSupportedText},
};
// Each case's name becomes its test name.
INSTANTIATE_TEST_SUITE_P(Failures, FailedCommandTest, ::testing::ValuesIn(kFailures),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(MainDialogTest, ShortTransferIsDecodedWithTheReturnedLength) {
    // The inquiry answer holds 36 bytes. The decode must use that returned length, not the length
    // requested.
    Open({{"/dev/sda", "ATA", "Disk A", 0x00, 11, {{kInquiryCdb, 0, InquiryData(0, "ATA", "Disk A", 36)}}}});
    SelectDeviceIndex(0);
    SelectCommand("Device Inquiry");
    ASSERT_TRUE(ShowsDecode());
    EXPECT_EQ(View()->DataLength(), 36);
}

// A SATA disk behind libata refuses the temperature page; the view shows the page read through
// ATA PASS-THROUGH (SMART READ DATA) under the LOG SENSE it asked for, with the note of its source,
// and the next command's decode carries no such note.
TEST_F(MainDialogTest, SataTemperatureIsReadThroughAtaPassThroughAndNoted) {
    // A 512-byte SMART block. One 12-byte attribute entry starts at offset 2. Its first byte,
    // 0xC2, is 194, and the value 31 at entry byte 5 is what must be shown as 31 Celsius.
    std::vector<uint8_t> smart(512, 0x00);
    smart[0] = 0x10;
    const uint8_t attribute[12] = {0xC2, 0x22, 0x00, 100, 100, 31, 0, 15, 0, 48, 0, 0};
    std::copy(std::begin(attribute), std::end(attribute), smart.begin() + 2);
    // The last byte makes all 512 bytes sum to 0 mod 256. For example, if the first 511 bytes sum
    // to 0x3F, it becomes 0xC1. A sum of 0 gives 0x100, which the cast turns to 0.
    uint8_t sum = 0;
    for (size_t i = 0; i < 511; ++i)
        sum = static_cast<uint8_t>(sum + smart[i]);
    smart[511] = static_cast<uint8_t>(0x100 - sum);
    // Recorded answers: the inquiry, the refused page request, a short VPD list, one pass-through
    // CDB refused with sense, and another answered with the block. The dialog must reach that last
    // one to decode.
    Open({{"/dev/sda",
           "ATA",
           "Disk A",
           0x00,
           11,
           {{kInquiryCdb, 0, InquiryData(0, "ATA", "Disk A", 36)},
            {"4D 00 4D 00 00 00 00 10 00 00", 2, {}, Sense(0x05, 0x24)},
            {"12 01 00 00 FF 00", 0, {0x00, 0x00, 0x00, 0x03, 0x00, 0x80, 0x89}},
            {"85 09 0E 00 00 00 01 00 04 00 05 00 00 00 2F 00", 2, {}, Sense(0x0B, 0x00)},
            {"85 08 0E 00 D0 00 01 00 00 00 4F 00 C2 00 B0 00", 0, smart}}}});
    SelectDeviceIndex(0);
    SelectCommand("Log Sense - Device Temperature");
    ASSERT_TRUE(ShowsDecode());
    // The first CDB field still shows the LOG SENSE that was asked for ("4Dh"), not the
    // pass-through CDB.
    EXPECT_EQ(View()->CdbFields()[0].m_strValue.substr(0, 3), "4Dh");
    const DatabaseEngine::CLSFieldWndArray& data = View()->DataFields();
    ASSERT_GT(data.GetCount(), 0);
    // The note naming the data's source must appear in the first data field's message.
    EXPECT_NE(data[0].m_strMessage.find("Note:  Derived from ATA SMART attribute 194 (temperature)"),
              std::string::npos)
        << data[0].m_strMessage;
    bool shown = false;
    for (const DatabaseEngine::CLSFieldWnd& field : data) {
        // rfind(..., 0) == 0 is a prefix test. The field must be Temperature, at byte 9, with a
        // value starting "31 Celsius".
        shown |= field.m_strName == "Temperature" && field.m_nStartByte == 9 &&
                 field.m_strValue.rfind("31 Celsius", 0) == 0;
        // No field of the derived page may be flagged as an error or a warning.
        EXPECT_NE(field.m_nHighlight, DatabaseEngine::Error) << field.m_strName;
        EXPECT_NE(field.m_nHighlight, DatabaseEngine::Warning) << field.m_strName;
    }
    EXPECT_TRUE(shown) << "no Temperature field of 31 degrees at byte 9";

    SelectCommand("Device Inquiry");
    ASSERT_TRUE(ShowsDecode());
    // The next command's decode carries no note, so the note does not outlive its own command.
    EXPECT_EQ(View()->DataFields()[0].m_strMessage.find("Note:"), std::string::npos);
}

TEST_F(MainDialogTest, SafteSuffixReachesTheDecoderButNotTheList) {
    // Builds a processor-type device. The same inquiry data, with or without the SAFTE flag,
    // answers both inquiry CDBs.
    const auto processor = [](const char* path, const char* product, bool safte) {
        const std::vector<uint8_t> inquiry = InquiryData(3, "DELL", product, 96, safte);
        return Device{path, "DELL", product,
                      0x03, 1,      {{kInquiryCdb, 0, inquiry}, {kOwnInquiryCdb, 0, inquiry}}};
    };
    Open({processor("/dev/sg1", "Backplane", true), processor("/dev/sg2", "Other", false)});
    // The list shows the plain product name, and no row contains the suffix.
    EXPECT_GE(Devices()->findText(QStringLiteral("DELL Backplane")), 0);
    EXPECT_EQ(Devices()->findText(QStringLiteral("_SAFTE_"), Qt::MatchContains), -1);

    SelectDevice("/dev/sg1");
    SelectCommand("Device Inquiry");
    ASSERT_TRUE(ShowsDecode());
    // The decoder receives the product with "_SAFTE_" appended, while the chosen row's text stays
    // plain.
    EXPECT_EQ(View()->Decoder().m_strProductId, "Backplane_SAFTE_");
    EXPECT_EQ(Devices()->currentText(), QStringLiteral("DELL Backplane"));

    SelectDevice("/dev/sg2");
    SelectCommand("Device Inquiry");
    ASSERT_TRUE(ShowsDecode());
    // Without the flag, the decoder gets the product unchanged.
    EXPECT_EQ(View()->Decoder().m_strProductId, "Other");
}

TEST_F(MainDialogTest, AUnitThatDoesNotAnswerLeavesTheWindowAliveAndCanBeAbandoned) {
    auto platform = std::static_pointer_cast<DeviceAccess::CTestPlatform>(
        ListedPlatform({{"/dev/sda", "ATA", "Disk A", 0x00}}));
    // The unit holds its answer until the test lets it go (or two seconds pass, so that a
    // dialog that waits on its own thread still ends).
    auto gate = std::make_shared<std::promise<void>>();
    // A shared_future can be copied into the responder. wait_for caps each hold at two seconds.
    std::shared_future<void> released = gate->get_future().share();
    // The responder copies the inquiry data up to the buffer's length, sets the transfer length to
    // the smaller of the two sizes, and reports status 0.
    platform->m_fnRespond = [released](DeviceAccess::DeviceHandle, DeviceAccess::PassThroughRequest& request,
                                       uint32_t&) {
        released.wait_for(std::chrono::seconds(2));
        const std::vector<uint8_t> data = InquiryData(0, "ATA", "Disk A");
        std::memcpy(request.DataBuffer, data.data(),
                    std::min<size_t>(data.size(), request.DataTransferLength));
        request.DataTransferLength =
            std::min<uint32_t>(static_cast<uint32_t>(data.size()), request.DataTransferLength);
        request.ScsiStatus = 0;
        return 1;
    };
    Open(platform);
    SelectDeviceIndex(0);
    const auto started = std::chrono::steady_clock::now();
    Commands()->setCurrentIndex(Commands()->findText(QStringLiteral("Device Inquiry")));
    // Choosing the command must return within a second, even though the responder is still holding
    // its answer.
    EXPECT_LT(std::chrono::steady_clock::now() - started, std::chrono::seconds(1))
        << "the window waited for the unit";
    // While busy, the view shows the waiting text, Cancel is visible, and both lists are disabled.
    ASSERT_TRUE(dialog->IsBusy());
    EXPECT_TRUE(ShowsMessage(DiskLensApp::kWaitingText));
    EXPECT_TRUE(dialog->CancelButton()->isVisible());
    EXPECT_FALSE(Devices()->isEnabled()) << "one command at a time";
    EXPECT_FALSE(Commands()->isEnabled());
    bool timerRan = false;
    // A zero-delay timer runs only if the event loop keeps turning while the command is out.
    QTimer::singleShot(0, [&timerRan] { timerRan = true; });
    QTest::qWait(20);
    EXPECT_TRUE(timerRan) << "events are handled while the command is out";

    QTest::mouseClick(dialog->CancelButton(), Qt::LeftButton);
    EXPECT_FALSE(dialog->IsBusy());
    EXPECT_FALSE(dialog->CancelButton()->isVisible());
    EXPECT_TRUE(Devices()->isEnabled());
    EXPECT_TRUE(Commands()->isEnabled());
    // The command list is reset to no selection, so that choosing the same command again fires a
    // new change.
    EXPECT_EQ(Commands()->currentIndex(), -1) << "the same command can be chosen again";
    EXPECT_TRUE(ShowsMessage(DiskLensApp::kAbandonedText));

    // The abandoned answer arrives later and is dropped; the next command is answered as usual.
    gate->set_value();
    // The held answer is let go, and 50 ms are allowed for it to arrive. The abandoned message
    // must still stand afterwards.
    QTest::qWait(50);
    EXPECT_TRUE(ShowsMessage(DiskLensApp::kAbandonedText));
    // A fresh command is answered and decoded as usual.
    SelectCommand("Device Inquiry");
    EXPECT_TRUE(ShowsDecode());
    // Abandoning a command does not beep.
    EXPECT_EQ(dialog->m_nBeeps, 0);
}

TEST_F(MainDialogTest, EnterEndsTheDialogAndEscapeToo) {
    for (const Qt::Key key : {Qt::Key_Return, Qt::Key_Escape}) {
        // Each key gets a new dialog from Open, since the previous key closed its dialog.
        Open(std::vector<Device>{{"/dev/sda", "ATA", "Disk A", 0x00}});
        // The key goes to the device list. It still ends the dialog: Return accepts it and Escape
        // rejects it.
        QTest::keyClick(Devices(), key);
        EXPECT_FALSE(dialog->isVisible());
        EXPECT_EQ(dialog->result(), key == Qt::Key_Return ? QDialog::Accepted : QDialog::Rejected);
    }
}

} // namespace
