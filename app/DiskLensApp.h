// The viewer's start-up: the command line, the system checks, the warning and the main dialog.
#pragma once

#include <QSize>
#include <QString>
#include <QStringList>
#include <memory>
#include <string>
#include <vector>

namespace DeviceAccess {
class CPlatform;
}

namespace DiskLensApp {

class CDiskLensDlg;

inline constexpr const char* kAppTitle = "DiskLens Viewer";
inline constexpr const char* kOldSystemText = "Sorry, this application only runs on Windows XP (and above)";
inline constexpr const char* kNotAdministratorText =
    "This application requires Administrator privileges to run.";
// Follows kNotAdministratorText for a user who can open no device node.
inline constexpr const char* kGetAccessText =
    "This user can read none of the device nodes of this machine's storage devices.\n\n"
    "To get access, either:\n"
    "- join the group that owns the nodes (ls -l /dev/sg* /dev/sr* /dev/sd*; usually cdrom, tape "
    "or disk, e.g. sudo usermod -aG cdrom $USER) and log in again; the disk group can read and "
    "write whole disks, so give it only to whom you would trust with them;\n"
    "- or start the viewer as root: sudo disklens, or pkexec disklens.\n\n"
    "disklens --demo shows sample devices without any access.";
inline constexpr const char* kSmallScreenText =
    "This application requires a minimum resolution of 800x600 to run.";

struct CAppOptions {
    bool m_bHelp = false;
    bool m_bVersion = false;
    bool m_bDemo = false;
    QString m_strReplay; // replay file; empty for the machine's own devices
    QString m_strError;  // what is wrong with the command line; empty when nothing is

    // Devices come from recorded answers: nothing is sent to hardware.
    bool IsReplay() const { return m_bDemo || !m_strReplay.isEmpty(); }
};

// Reads the arguments after the program name.
CAppOptions ParseOptions(const QStringList& arguments);
QString HelpText();
QString VersionText();

// What a user who can open no device node chose to do instead.
enum class NoAccessChoice {
    Quit,
    RestartElevated, // start the viewer again through pkexec, which asks for a password
    KernelCache,     // the kernel's cached INQUIRY data and VPD pages; nothing is sent
    Demo,            // the built-in sample devices
};

// Exit codes of the program.
enum ExitCode : int {
    ExitOk = 0,      // the main dialog closed, or the warning was cancelled
    ExitRefused = 1, // a check failed or the replay file is unusable
    ExitUsage = 2,   // the command line is wrong
};

class CDiskLensApp {
public:
    virtual ~CDiskLensApp() = default;

    // Checks the system, makes the user confirm the warning and runs the main dialog; returns the
    // exit code. Replay modes touch no device, so they skip the administrator check and the
    // warning.
    int InitInstance(const CAppOptions& options);

protected:
    virtual bool IsSupportedSystem();
    // Root, or read access to one of the devices `platform` lists.
    virtual bool IsAdministrator(DeviceAccess::CPlatform& platform,
                                 const std::vector<std::string>& extraNodes);
    virtual QSize ScreenSize();
    // A message box with an OK button, captioned with the application title.
    virtual void MessageBox(const QString& text);
    // True when the user typed YES and pressed OK.
    virtual bool RunWarning();
    virtual void RunMainDialog(CDiskLensDlg& dialog);
    // Shown when this user can open no device node: `text` says why and how to get access.
    virtual NoAccessChoice AskWithoutAccess(const QString& text, bool canRestartElevated);
    // Whether pkexec is there to start the viewer again as root (and this is not root already).
    virtual bool CanRestartElevated();
    // Runs the viewer again through pkexec and waits for it; returns the exit code to end with.
    virtual int RestartElevated();
    // The machine's devices and the extra nodes of the user's configuration.
    virtual std::shared_ptr<DeviceAccess::CPlatform> SystemPlatform();
    // The machine's devices as the kernel's cached copies tell them; null where there are none.
    virtual std::shared_ptr<DeviceAccess::CPlatform> SystemCachedPlatform();
    virtual std::vector<std::string> ExtraNodes();
};

} // namespace DiskLensApp
