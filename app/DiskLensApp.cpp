#include "DiskLensApp.h"

#include "AppSettings.h"
#include "AppVersion.h"
#include "CommandTable.h"
#include "DemoDevices.h"
#include "DiskLensDlg.h"
#include "DlgWarnUser.h"
#include "GlobalAppData.h"
#include "SystemChecks.h"
#include "disklens/device/IscsiPlatform.h"
#include "disklens/device/PassThrough.h"
#include "disklens/device/Replay.h"
#include "disklens/device/SystemPlatform.h"

#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <QMessageBox>
#include <QProcess>
#include <QPushButton>
#include <QScreen>
#include <QSettings>
#include <QStandardPaths>
#include <QStringList>
#include <QSysInfo>
#include <unistd.h>

namespace DiskLensApp {

CAppOptions ParseOptions(const QStringList& arguments) {
    CAppOptions options;
    for (qsizetype i = 0; i < arguments.size(); ++i) {
        const QString& argument = arguments[i];
        if (argument == QLatin1String("--help") || argument == QLatin1String("-h")) {
            options.m_bHelp = true;
        } else if (argument == QLatin1String("--version") || argument == QLatin1String("-v")) {
            options.m_bVersion = true;
        } else if (argument == QLatin1String("--demo")) {
            options.m_bDemo = true;
        } else if (argument == QLatin1String("--replay") || argument.startsWith(QLatin1String("--replay="))) {
            QString file;
            if (argument.startsWith(QLatin1String("--replay=")))
                file = argument.mid(9);
            else if (i + 1 < arguments.size())
                file = arguments[++i];
            if (file.isEmpty() && options.m_strError.isEmpty())
                options.m_strError = QStringLiteral("--replay needs a file");
            options.m_strReplay = file;
        } else if (options.m_strError.isEmpty()) {
            // Later arguments are still read: --help and --version answer whatever else is there.
            options.m_strError = QStringLiteral("unknown argument \"%1\"").arg(argument);
        }
    }
    if (options.m_bDemo && !options.m_strReplay.isEmpty() && options.m_strError.isEmpty())
        options.m_strError = QStringLiteral("give --demo or --replay, not both");
    return options;
}

QString HelpText() {
    return QStringLiteral(
        "Usage: disklens [--demo | --replay FILE]\n"
        "\n"
        "Shows what the storage devices of this machine report about themselves: pick a device\n"
        "and a read-only SCSI command, and see the CDB and the returned data decoded field by field.\n"
        "Sending commands to devices needs root, or read access to the device nodes.\n"
        "\n"
        "  --demo          show built-in sample devices; nothing is sent to hardware\n"
        "  --replay FILE   show the devices recorded in a replay file (disklens-cli capture)\n"
        "  -h, --help      show this help\n"
        "  -v, --version   show the version\n"
        "\n"
        "Extra device nodes to list go in ~/.config/DiskLens/disklens.conf (in $XDG_CONFIG_HOME\n"
        "when that is set), e.g.\n"
        "  [General]\n"
        "  ExtraDeviceNodes=/dev/sg4, /dev/sg7\n"
        "\n"
        "Exit status: 0 closed normally, 1 a check failed or the replay file is unusable, 2 bad usage.\n"
        "See disklens(1).\n");
}

QString VersionText() {
    return QStringLiteral("disklens " DISKLENS_VERSION "\n" DISKLENS_COPYRIGHT "\n");
}

int CDiskLensApp::InitInstance(const CAppOptions& options) {
    CGlobalAppData::Get();

    if (!IsSupportedSystem()) {
        MessageBox(QString::fromLatin1(kOldSystemText));
        return ExitRefused;
    }
    std::shared_ptr<DeviceAccess::CPlatform> platform;
    std::vector<std::string> extraNodes;
    bool demo = options.m_bDemo;
    bool fromCache = false;
    if (!options.IsReplay()) {
        platform = SystemPlatform();
        extraNodes = ExtraNodes();
        if (!IsAdministrator(*platform, extraNodes)) {
            const QString text = QString::fromLatin1(kNotAdministratorText) + QStringLiteral("\n\n") +
                                 QString::fromLatin1(kGetAccessText);
            switch (AskWithoutAccess(text, CanRestartElevated())) {
            case NoAccessChoice::RestartElevated:
                return RestartElevated();
            case NoAccessChoice::KernelCache:
                platform = SystemCachedPlatform();
                if (!platform)
                    return ExitRefused;
                fromCache = true;
                break;
            case NoAccessChoice::Demo:
                demo = true;
                break;
            case NoAccessChoice::Quit:
                return ExitRefused;
            }
        }
    }
    const QSize screen = ScreenSize();
    if (!IsScreenLargeEnough(screen.width(), screen.height())) {
        MessageBox(QString::fromLatin1(kSmallScreenText));
        return ExitRefused;
    }
    // Only commands that reach a device need the warning.
    if (!options.IsReplay() && !demo && !fromCache && !RunWarning())
        return ExitOk;

    std::string error;
    if (demo) {
        platform = DeviceAccess::ParseReplayPlatform(DemoReplayJson(), kDemoReplayName, error);
    } else if (!options.m_strReplay.isEmpty()) {
        platform =
            DeviceAccess::LoadReplayPlatform(QFile::encodeName(options.m_strReplay).toStdString(), error);
    }
    if (!platform) {
        MessageBox(QStringLiteral("The replay file cannot be used.\n\n%1").arg(QString::fromUtf8(error)));
        return ExitRefused;
    }

    CDiskLensDlg dialog(std::move(platform), extraNodes);
    if (demo) {
        dialog.SetSource(QStringLiteral("demo"));
    } else if (!options.m_strReplay.isEmpty()) {
        dialog.SetSource(QStringLiteral("replay (%1)").arg(QFileInfo(options.m_strReplay).fileName()));
    } else if (fromCache) {
        // Every answer the window shows comes from that copy: the title says so while it is open.
        dialog.SetSource(QSysInfo::machineHostName() + QStringLiteral(" - ") +
                         QString::fromLatin1(kKernelCacheMark));
    } else {
        dialog.SetSource(QSysInfo::machineHostName());
    }
    RunMainDialog(dialog);
    return ExitOk;
}

bool CDiskLensApp::IsSupportedSystem() {
    return CSystemChecksLSL().IsSupportedSystem();
}

bool CDiskLensApp::IsAdministrator(DeviceAccess::CPlatform& platform,
                                   const std::vector<std::string>& extraNodes) {
    return CSystemChecksLSL::IsAdministrator(platform, extraNodes);
}

QSize CDiskLensApp::ScreenSize() {
    const QScreen* screen = QGuiApplication::primaryScreen();
    return screen != nullptr ? screen->geometry().size() : QSize();
}

void CDiskLensApp::MessageBox(const QString& text) {
    QMessageBox box(QMessageBox::Warning, QString::fromLatin1(kAppTitle), text, QMessageBox::Ok);
    box.exec();
}

bool CDiskLensApp::RunWarning() {
    CDlgWarnUser warning;
    return warning.exec() == QDialog::Accepted;
}

void CDiskLensApp::RunMainDialog(CDiskLensDlg& dialog) {
    // The size and place the user left the dialog at come back the next time.
    QSettings settings(SettingsFile(), QSettings::IniFormat);
    dialog.RestoreGeometry(settings);
    dialog.exec();
    dialog.SaveGeometry(settings);
}

NoAccessChoice CDiskLensApp::AskWithoutAccess(const QString& text, bool canRestartElevated) {
    QMessageBox box(QMessageBox::Warning, QString::fromLatin1(kAppTitle), text, QMessageBox::NoButton);
    QPushButton* elevate = nullptr;
    if (canRestartElevated)
        elevate = box.addButton(QStringLiteral("Restart as Administrator"), QMessageBox::AcceptRole);
    QPushButton* cached = box.addButton(QStringLiteral("Show the Kernel's Copy"), QMessageBox::ActionRole);
    cached->setToolTip(QString::fromLatin1(kKernelCacheNotice));
    QPushButton* demo = box.addButton(QStringLiteral("Show Demo Devices"), QMessageBox::ActionRole);
    QPushButton* quit = box.addButton(QMessageBox::Close);
    box.setDefaultButton(elevate != nullptr ? elevate : cached);
    box.setEscapeButton(quit);
    box.exec();
    if (box.clickedButton() == elevate && elevate != nullptr)
        return NoAccessChoice::RestartElevated;
    if (box.clickedButton() == cached)
        return NoAccessChoice::KernelCache;
    if (box.clickedButton() == demo)
        return NoAccessChoice::Demo;
    return NoAccessChoice::Quit;
}

bool CDiskLensApp::CanRestartElevated() {
    return ::geteuid() != 0 && !QStandardPaths::findExecutable(QStringLiteral("pkexec")).isEmpty();
}

int CDiskLensApp::RestartElevated() {
    // pkexec clears the environment. For the package's action (org.disklens.run-viewer, whose
    // exec.path is this program) it keeps DISPLAY and XAUTHORITY, as it does for other desktop
    // tools run as root; a Wayland session's socket is not passed on, so the viewer as root
    // draws through XWayland. The path must be the installed program's for that action to apply.
    const QString program = QFile::symLinkTarget(QStringLiteral("/proc/self/exe"));
    const int code = QProcess::execute(QStandardPaths::findExecutable(QStringLiteral("pkexec")), {program});
    // 126 and 127: pkexec was dismissed or refused.
    return code >= ExitOk && code <= ExitUsage ? code : ExitRefused;
}

std::shared_ptr<DeviceAccess::CPlatform> CDiskLensApp::SystemPlatform() {
    std::shared_ptr<DeviceAccess::CPlatform> local = DeviceAccess::CreateSystemPlatform();
    // The configured iSCSI LUNs follow the machine's own devices; an entry that is no iSCSI URL
    // is named once and left out.
    std::vector<DeviceAccess::IscsiLun> luns;
    QStringList refused;
    for (const std::string& url : ConfiguredIscsiUrls()) {
        DeviceAccess::IscsiLun lun;
        std::string error;
        if (DeviceAccess::ParseIscsiUrl(url, lun, error))
            luns.push_back(std::move(lun));
        else
            refused += QString::fromUtf8(error);
    }
    if (!refused.isEmpty())
        MessageBox(QStringLiteral("These iSCSI LUNs of %1 are not listed:\n\n%2")
                       .arg(SettingsFile(), refused.join(QLatin1Char('\n'))));
    if (luns.empty())
        return local;
    std::shared_ptr<DeviceAccess::CPlatform> combined =
        DeviceAccess::CreateIscsiPlatform(local, std::move(luns), DeviceAccess::RequestTimeOutSeconds);
    return combined ? combined : local;
}

std::shared_ptr<DeviceAccess::CPlatform> CDiskLensApp::SystemCachedPlatform() {
    return DeviceAccess::CreateSystemCachedPlatform();
}

std::vector<std::string> CDiskLensApp::ExtraNodes() {
    return ConfiguredDeviceNodes();
}

} // namespace DiskLensApp
