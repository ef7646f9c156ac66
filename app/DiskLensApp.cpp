#include "DiskLensApp.h"

#include "AppSettings.h"
#include "AppVersion.h"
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
#include <QGuiApplication>
#include <QMessageBox>
#include <QScreen>
#include <QStringList>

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
        "  ExtraDeviceNodes=/dev/sg4, /dev/sg7\n");
}

QString VersionText() {
    return QStringLiteral("disklens " DISKLENS_VERSION "\n");
}

int CDiskLensApp::InitInstance(const CAppOptions& options) {
    CGlobalAppData::Get();

    if (!IsSupportedSystem()) {
        MessageBox(QString::fromLatin1(kOldSystemText));
        return ExitRefused;
    }
    std::shared_ptr<DeviceAccess::CPlatform> platform;
    std::vector<std::string> extraNodes;
    if (!options.IsReplay()) {
        platform = SystemPlatform();
        extraNodes = ExtraNodes();
        if (!IsAdministrator(*platform, extraNodes)) {
            MessageBox(QString::fromLatin1(kNotAdministratorText) + QStringLiteral("\n\n") +
                       QString::fromLatin1(kGetAccessText));
            return ExitRefused;
        }
    }
    const QSize screen = ScreenSize();
    if (!IsScreenLargeEnough(screen.width(), screen.height())) {
        MessageBox(QString::fromLatin1(kSmallScreenText));
        return ExitRefused;
    }
    if (!options.IsReplay() && !RunWarning())
        return ExitOk;

    std::string error;
    if (options.m_bDemo) {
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
    dialog.exec();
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

std::vector<std::string> CDiskLensApp::ExtraNodes() {
    return ConfiguredDeviceNodes();
}

} // namespace DiskLensApp
