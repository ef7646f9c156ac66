// The viewer's start-up: the order of its checks, what replay modes skip, how a bad replay file
// and a bad command line are refused, and where extra device nodes come from.
#include "AppSettings.h"
#include "DeviceSets.h"
#include "DiskLensApp.h"
#include "DiskLensDlg.h"
#include "SystemChecks.h"

#include <QDir>
#include <QFile>
#include <QSettings>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <ostream>

namespace {

using namespace DiskLensApp;
using namespace DiskLensTest;

// The start-up with the machine's answers scripted and every step recorded.
class ScriptedApp : public CDiskLensApp {
public:
    bool m_bSupported = true;
    bool m_bAdministrator = true;
    QSize m_screen{1024, 768};
    bool m_bWarningAccepted = true;
    std::shared_ptr<DeviceAccess::CPlatform> m_pSystemPlatform =
        ListedPlatform({{"/dev/sda", "ATA", "Disk", 0}});
    std::vector<std::string> m_arrExtraNodes;
    NoAccessChoice m_choice = NoAccessChoice::Quit;
    bool m_bCanRestartElevated = true;
    int m_nElevatedExit = ExitOk;
    std::shared_ptr<DeviceAccess::CPlatform> m_pCachedPlatform =
        ListedPlatform({{"/dev/sdb", "SEAGATE", "ST600MM0006", 0}});

    std::string m_strSteps;
    bool m_bOfferedRestart = false;
    QString m_strTitle; // the main dialog's window title
    QStringList m_arrMessages;
    std::vector<std::string> m_arrListed;                  // device paths of the main dialog
    DeviceAccess::CPlatform* m_pCheckedPlatform = nullptr; // what the access check was asked about
    std::vector<std::string> m_arrCheckedNodes;

protected:
    bool IsSupportedSystem() override { return Step("system"), m_bSupported; }
    bool IsAdministrator(DeviceAccess::CPlatform& platform,
                         const std::vector<std::string>& extraNodes) override {
        m_pCheckedPlatform = &platform;
        m_arrCheckedNodes = extraNodes;
        return Step("admin"), m_bAdministrator;
    }
    QSize ScreenSize() override { return Step("screen"), m_screen; }
    void MessageBox(const QString& text) override { m_arrMessages += text; }
    bool RunWarning() override { return Step("warning"), m_bWarningAccepted; }
    NoAccessChoice AskWithoutAccess(const QString& text, bool canRestartElevated) override {
        m_arrMessages += text;
        m_bOfferedRestart = canRestartElevated;
        return m_choice;
    }
    bool CanRestartElevated() override { return m_bCanRestartElevated; }
    int RestartElevated() override { return Step("pkexec"), m_nElevatedExit; }
    std::shared_ptr<DeviceAccess::CPlatform> SystemCachedPlatform() override {
        return Step("cache"), m_pCachedPlatform;
    }
    void RunMainDialog(CDiskLensDlg& dialog) override {
        Step("dialog");
        m_strTitle = dialog.windowTitle();
        for (int i = 0; i < dialog.Devices().GetCount(); ++i)
            m_arrListed.push_back(dialog.Devices()[i].m_strDevicePath);
    }
    std::shared_ptr<DeviceAccess::CPlatform> SystemPlatform() override { return m_pSystemPlatform; }
    std::vector<std::string> ExtraNodes() override { return m_arrExtraNodes; }

private:
    void Step(const char* name) {
        if (!m_strSteps.empty())
            m_strSteps += ' ';
        m_strSteps += name;
    }
};

struct Scenario {
    const char* name;
    const char* mode; // "", "--demo"
    bool supported;
    bool administrator;
    QSize screen;
    bool warningAccepted;
    const char* steps;
    const char* message; // null: none
    int exitCode;
};

// Test names carry the case; CTest shows the parameter as this.
void PrintTo(const Scenario& value, std::ostream* out) {
    *out << value.name;
}

class StartupScenarioTest : public ::testing::TestWithParam<Scenario> {};

TEST_P(StartupScenarioTest, RunsItsStepsInOrder) {
    const Scenario& scenario = GetParam();
    ScriptedApp app;
    app.m_bSupported = scenario.supported;
    app.m_bAdministrator = scenario.administrator;
    app.m_screen = scenario.screen;
    app.m_bWarningAccepted = scenario.warningAccepted;
    const CAppOptions options = ParseOptions(QString::fromUtf8(scenario.mode).split(' ', Qt::SkipEmptyParts));
    ASSERT_TRUE(options.m_strError.isEmpty());

    EXPECT_EQ(app.InitInstance(options), scenario.exitCode);
    EXPECT_EQ(app.m_strSteps, scenario.steps);
    if (scenario.message == nullptr)
        EXPECT_TRUE(app.m_arrMessages.isEmpty()) << app.m_arrMessages.join('|').toStdString();
    else
        EXPECT_TRUE(app.m_arrMessages.size() == 1 &&
                    app.m_arrMessages[0].startsWith(QString::fromUtf8(scenario.message)))
            << app.m_arrMessages.join('|').toStdString();
}

TEST(StartupTest, AUserWhoCanOpenNothingIsToldHowToGetAccess) {
    ScriptedApp app;
    app.m_bAdministrator = false;
    app.m_arrExtraNodes = {"/dev/sg9"};
    EXPECT_EQ(app.InitInstance(ParseOptions({})), ExitRefused);
    // The check is asked about the very devices the main dialog would list.
    EXPECT_EQ(app.m_pCheckedPlatform, app.m_pSystemPlatform.get());
    EXPECT_EQ(app.m_arrCheckedNodes, app.m_arrExtraNodes);
    ASSERT_EQ(app.m_arrMessages.size(), 1);
    const QString& message = app.m_arrMessages[0];
    EXPECT_TRUE(message.startsWith(QString::fromLatin1(kNotAdministratorText) + QStringLiteral("\n\n")));
    for (const char* way : {"usermod -aG", "log in again", "sudo disklens", "pkexec disklens", "--demo"})
        EXPECT_TRUE(message.contains(QString::fromLatin1(way))) << way;
    EXPECT_FALSE(message.contains(QStringLiteral("setcap"))) << "no file capability is ever suggested";
}

TEST(StartupTest, AUserWhoCanOpenNothingChoosesWhatToDoInstead) {
    const struct {
        const char* name;
        NoAccessChoice choice;
        bool canRestart;
        int elevatedExit;
        const char* steps;
        int exitCode;
        std::vector<std::string> listed;
        bool markedAsCache;
    } cases[] = {
        // The elevated viewer's own exit status is the one to end with; it ran its own checks.
        {"RestartElevated",
         NoAccessChoice::RestartElevated,
         true,
         ExitOk,
         "system admin pkexec",
         ExitOk,
         {},
         false},
        {"RestartRefused",
         NoAccessChoice::RestartElevated,
         true,
         ExitRefused,
         "system admin pkexec",
         ExitRefused,
         {},
         false},
        // Nothing is sent from the kernel's copy, so there is nothing to warn about.
        {"KernelCache",
         NoAccessChoice::KernelCache,
         false,
         0,
         "system admin cache screen dialog",
         ExitOk,
         {"/dev/sdb"},
         true},
        {"Demo", NoAccessChoice::Demo, true, 0, "system admin screen dialog", ExitOk, {}, false},
        {"Quit", NoAccessChoice::Quit, true, 0, "system admin", ExitRefused, {}, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ScriptedApp app;
        app.m_bAdministrator = false;
        app.m_choice = c.choice;
        app.m_bCanRestartElevated = c.canRestart;
        app.m_nElevatedExit = c.elevatedExit;
        EXPECT_EQ(app.InitInstance(ParseOptions({})), c.exitCode);
        EXPECT_EQ(app.m_strSteps, c.steps);
        EXPECT_EQ(app.m_bOfferedRestart, c.canRestart);
        if (c.choice == NoAccessChoice::Demo)
            EXPECT_FALSE(app.m_arrListed.empty()) << "the demo devices";
        else
            EXPECT_EQ(app.m_arrListed, c.listed);
        EXPECT_EQ(app.m_strTitle.contains(QStringLiteral("cached copy")), c.markedAsCache)
            << app.m_strTitle.toStdString();
    }
}

const Scenario kScenarios[] = {
    {"EverythingPasses", "", true, true, {1024, 768}, true, "system admin screen warning dialog", nullptr, 0},
    {"OldKernelIsToldFirst", "", false, false, {640, 480}, true, "system", kOldSystemText, 1},
    {"NotAdministrator", "", true, false, {1024, 768}, true, "system admin", kNotAdministratorText, 1},
    {"Screen800x599", "", true, true, {800, 599}, true, "system admin screen", kSmallScreenText, 1},
    {"Screen799x600", "", true, true, {799, 600}, true, "system admin screen", kSmallScreenText, 1},
    {"Screen1024x600", "", true, true, {1024, 600}, true, "system admin screen warning dialog", nullptr, 0},
    {"WarningCancelledEndsSilently",
     "",
     true,
     true,
     {1024, 768},
     false,
     "system admin screen warning",
     nullptr,
     0},
    {"DemoNeedsNoAdministratorNorWarning",
     "--demo",
     true,
     false,
     {1024, 768},
     false,
     "system screen dialog",
     nullptr,
     0},
    {"DemoStillNeedsTheScreen", "--demo", true, true, {800, 599}, true, "system screen", kSmallScreenText, 1},
};
INSTANTIATE_TEST_SUITE_P(Scenarios, StartupScenarioTest, ::testing::ValuesIn(kScenarios),
                         [](const auto& info) { return std::string(info.param.name); });

class ReplayFileTest : public ::testing::Test {
protected:
    QTemporaryDir dir;
    QString Write(const char* name, const std::string& text) {
        const QString path = dir.filePath(QString::fromUtf8(name));
        QFile file(path);
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(text.data(), static_cast<qint64>(text.size()));
        return path;
    }
};

TEST_F(ReplayFileTest, ListsItsDevicesWithNoAdministratorNorWarning) {
    const QString path =
        Write("two.json", ReplayJson({{"/dev/sdx", "ATA", "One", 0}, {"/dev/sr9", "ASUS", "Two", 5}}));
    ScriptedApp app;
    app.m_bAdministrator = false;
    EXPECT_EQ(app.InitInstance(ParseOptions({QStringLiteral("--replay"), path})), ExitOk);
    EXPECT_EQ(app.m_strSteps, "system screen dialog");
    EXPECT_EQ(app.m_arrListed, (std::vector<std::string>{"/dev/sdx", "/dev/sr9"}));
}

TEST_F(ReplayFileTest, AMalformedFileIsNamedWithItsFaultAndNothingOpens) {
    std::string text = ReplayJson({{"/dev/sdx", "ATA", "One", 0, 1, {{"12 0G", 0}}}});
    const struct {
        const char* name;
        QString path;
        const char* fault;
    } cases[] = {
        {"BadHex", Write("bad-hex.json", text), "devices[0].responses[0].cdb"},
        {"NotJson", Write("not-json.json", "{ \"format\": "), ""},
        {"Missing", dir.filePath(QStringLiteral("missing.json")), ""},
    };
    for (const auto& item : cases) {
        SCOPED_TRACE(item.name);
        ScriptedApp app;
        EXPECT_EQ(app.InitInstance(ParseOptions({QStringLiteral("--replay=") + item.path})), ExitRefused);
        ASSERT_EQ(app.m_arrMessages.size(), 1);
        EXPECT_TRUE(app.m_arrMessages[0].contains(item.path)) << app.m_arrMessages[0].toStdString();
        EXPECT_TRUE(app.m_arrMessages[0].contains(QString::fromUtf8(item.fault)));
        EXPECT_TRUE(app.m_arrListed.empty());
        EXPECT_EQ(app.m_strSteps.find("dialog"), std::string::npos);
    }
}

TEST(StartupTest, ExtraNodesOfTheConfigurationAreListedAfterTheSystemsOwn) {
    auto platform = std::static_pointer_cast<DeviceAccess::CTestPlatform>(
        ListedPlatform({{"/dev/sda", "ATA", "Disk", 0}, {"/dev/sg9", "ACME", "Bridge", 0x0C}}));
    platform->m_mapConfigured["/dev/sg9"] = {"/dev/sg9"};
    ScriptedApp app;
    app.m_pSystemPlatform = platform;
    app.m_arrExtraNodes = {"/dev/sg9"};
    EXPECT_EQ(app.InitInstance(ParseOptions({})), ExitOk);
    // The test platform lists every interface with its class as well: the node comes twice.
    EXPECT_EQ(app.m_arrListed, (std::vector<std::string>{"/dev/sda", "/dev/sg9", "/dev/sg9"}));
}

// --- The command line ----------------------------------------------------------------------------

struct CommandLine {
    const char* name;
    const char* arguments;
    bool help, version, demo;
    const char* replay;
    bool error;
};

// Test names carry the case; CTest shows the parameter as this.
void PrintTo(const CommandLine& value, std::ostream* out) {
    *out << value.name;
}

class CommandLineTest : public ::testing::TestWithParam<CommandLine> {};

TEST_P(CommandLineTest, Reads) {
    const CommandLine& line = GetParam();
    const CAppOptions options =
        ParseOptions(QString::fromUtf8(line.arguments).split(' ', Qt::SkipEmptyParts));
    EXPECT_EQ(options.m_bHelp, line.help);
    EXPECT_EQ(options.m_bVersion, line.version);
    EXPECT_EQ(options.m_bDemo, line.demo);
    EXPECT_EQ(options.m_strReplay, QString::fromUtf8(line.replay));
    EXPECT_EQ(!options.m_strError.isEmpty(), line.error) << options.m_strError.toStdString();
}

const CommandLine kCommandLines[] = {
    {"Nothing", "", false, false, false, "", false},
    {"Demo", "--demo", false, false, true, "", false},
    {"ReplayAndFile", "--replay a.json", false, false, false, "a.json", false},
    {"ReplayEqualsFile", "--replay=a.json", false, false, false, "a.json", false},
    {"ReplayWithoutFile", "--replay", false, false, false, "", true},
    {"DemoAndReplay", "--demo --replay a.json", false, false, true, "a.json", true},
    {"Unknown", "--frobnicate", false, false, false, "", true},
    {"Positional", "/dev/sda", false, false, false, "", true},
    {"HelpDespiteUnknown", "--frobnicate --help", true, false, false, "", true},
    {"ShortVersion", "-v", false, true, false, "", false},
};
INSTANTIATE_TEST_SUITE_P(CommandLines, CommandLineTest, ::testing::ValuesIn(kCommandLines),
                         [](const auto& info) { return std::string(info.param.name); });

// --- System checks and settings ------------------------------------------------------------------

TEST(SystemChecksTest, KernelsWithSgIo) {
    const std::pair<const char*, bool> releases[] = {
        {"6.1.0-18-amd64", true},
        {"2.6.32-754.el6.x86_64", true},
        {"3.0", true},
        {"10.0.0", true},
        {"2.4.37", false},
        {"2.10.1", true},
        {"1.2.13", false},
        {"", false},
        {"linux", false},
        {"2", false},
        {"2.x", false},
    };
    for (const auto& [release, expected] : releases)
        EXPECT_EQ(KernelHasSgIo(release), expected) << release;
}

TEST(SettingsTest, ExtraNodesAreSplitAndTrimmed) {
    QTemporaryDir dir;
    const struct {
        const char* line;
        std::vector<std::string> nodes;
    } cases[] = {
        {"ExtraDeviceNodes=/dev/sg4, /dev/sg7", {"/dev/sg4", "/dev/sg7"}},
        {"ExtraDeviceNodes=/dev/sg4", {"/dev/sg4"}},
        {"ExtraDeviceNodes=\"/dev/sg4;/dev/sg7\"", {"/dev/sg4", "/dev/sg7"}},
        {"ExtraDeviceNodes=\" /dev/sg4 ;; /dev/sg7 ;\"", {"/dev/sg4", "/dev/sg7"}},
        {"Other=/dev/sg4", {}},
    };
    int n = 0;
    for (const auto& item : cases) {
        SCOPED_TRACE(item.line);
        const QString path = dir.filePath(QStringLiteral("disklens%1.conf").arg(n++));
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(QByteArray("[General]\n") + item.line + "\n");
        file.close();
        const QSettings settings(path, QSettings::IniFormat);
        EXPECT_EQ(ConfiguredDeviceNodes(settings), item.nodes);
    }
}

TEST(SettingsTest, TheDocumentedFileIsReadFromTheUsersConfigFolder) {
    QTemporaryDir config;
    const QByteArray saved = qgetenv("XDG_CONFIG_HOME");
    const bool wasSet = qEnvironmentVariableIsSet("XDG_CONFIG_HOME");
    qputenv("XDG_CONFIG_HOME", QFile::encodeName(config.path()));
    ASSERT_TRUE(QDir(config.path()).mkpath(QStringLiteral("DiskLens")));
    EXPECT_EQ(SettingsFile(), config.filePath(QStringLiteral("DiskLens/disklens.conf")));
    EXPECT_TRUE(ConfiguredDeviceNodes().empty()) << "no file, no extra nodes";
    // What QSettings would read by itself: a file of another name is not the configuration.
    QFile other(config.filePath(QStringLiteral("DiskLens/disklens.ini")));
    ASSERT_TRUE(other.open(QIODevice::WriteOnly));
    other.write("[General]\nExtraDeviceNodes=/dev/sg1\n");
    other.close();
    EXPECT_TRUE(ConfiguredDeviceNodes().empty());
    QFile file(config.filePath(QStringLiteral("DiskLens/disklens.conf")));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("[General]\nExtraDeviceNodes=/dev/sg4, /dev/sg7\n");
    file.close();
    EXPECT_EQ(ConfiguredDeviceNodes(), (std::vector<std::string>{"/dev/sg4", "/dev/sg7"}));
    if (wasSet)
        qputenv("XDG_CONFIG_HOME", saved);
    else
        qunsetenv("XDG_CONFIG_HOME");
}

} // namespace
