// The main dialog: a grouped device list, the commands the chosen device is offered, and the
// field view that shows the decode of the last command sent.
#pragma once

#include "DialogUnits.h"
#include "disklens/FieldWnd.h"
#include "disklens/device/DeviceQuery.h"
#include "disklens/device/PassThrough.h"
#include "disklens/device/SCSIDevice.h"

#include <QDialog>
#include <QStringList>
#include <QStyledItemDelegate>
#include <map>
#include <memory>
#include <string>
#include <vector>

class QComboBox;
class QFrame;
class QLabel;
class QListWidget;
class QPushButton;
class QSettings;
class QUrl;

namespace GraphicsEngine {
class CWndCDBDiskLens;
}

namespace DiskLensApp {

// Item data of the device list's entries that are no device.
inline constexpr int kRootItem = -1;
inline constexpr int kGroupItem = -2;
// Roles of an entry in the device and command lists.
inline constexpr int kItemDataRole = Qt::UserRole;
inline constexpr int kIndentRole = Qt::UserRole + 1;
// Entries of the extended combo box hold at most this many characters.
inline constexpr int kMaxItemText = 255;

inline constexpr const char* kHelpAddress = "https://disklens.org/viewer";

// Draws an entry of the device list indented by its level, 10 pixels a level, as the extended
// combo box of the Windows common controls does.
class CIndentDelegate : public QStyledItemDelegate {
public:
    using QStyledItemDelegate::QStyledItemDelegate;
    static constexpr int kIndentPixels = 10;

    void paint(QPainter* painter, const QStyleOptionViewItem& option,
               const QModelIndex& index) const override;
    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override;
};

// `text` cut to the length an entry holds, never in the middle of a surrogate pair.
QString ItemText(const std::string& text);

// Shown while a command is out, and after the user stopped waiting for one.
inline constexpr const char* kWaitingText = "Waiting for the device to answer...";
inline constexpr const char* kAbandonedText =
    "The command was abandoned; the device may still be working on it, and its answer will be ignored.";

// One entry of the command list: its text and the CDB it sends.
struct COfferedCommand {
    QString m_strName;
    DeviceAccess::ScsiCommand m_command;
};

// The commands a decoded list of pages calls for, one a page, named "VPD 80h - Unit Serial
// Number" or "Log 0Dh - Temperature". Empty for an answer that is no VPD or log page list.
std::vector<COfferedCommand> PageCommands(const DeviceAccess::CSCSIDevice& device,
                                          const DeviceAccess::ScsiCommand& sent,
                                          const DeviceAccess::CSCSIExchange& answer);

// One error or warning of a decode, and the field it belongs to.
struct CFinding {
    int m_nField = 0; // CDB fields first, then data fields, in decode order
    bool m_bError = false;
    QString m_strText; // "Data byte 58 - Version Descriptor 1: WARNING:  ..."
};

// The findings of the fields in `cdb` and `data`, one per ERROR or WARNING paragraph.
std::vector<CFinding> CollectFindings(const DatabaseEngine::CLSFieldWndArray& cdb,
                                      const DatabaseEngine::CLSFieldWndArray& data);
// "2 errors, 1 warning"; empty when there are none.
QString FindingsCount(const std::vector<CFinding>& findings);

// The entries of the extra device nodes that gave no device in `devices`, each with why:
// "/dev/sg9: permission denied".
QStringList ExtraNodeProblems(const DeviceAccess::CSCSIDeviceArray& devices,
                              const std::vector<std::string>& extraNodes);

// Where the documentation that came with the program may be, first found first.
QStringList LocalHelpFiles();

// Key of the main dialog's size and position in the user's configuration file.
inline constexpr const char* kGeometryKey = "MainDialogGeometry";

class CDiskLensDlg : public QDialog {
    Q_OBJECT

public:
    // Enumerates the devices of `platform`, with the extra device nodes of the user's
    // configuration, and fills the lists. Blocks until enumeration is done.
    explicit CDiskLensDlg(std::shared_ptr<DeviceAccess::CPlatform> platform,
                          const std::vector<std::string>& extraNodes = {}, QWidget* parent = nullptr);
    ~CDiskLensDlg() override;

    // Shows a text in the display area in place of a decode.
    void ShowMessage(const QString& text);
    // Names where the devices come from in the title: "demo", "replay (file)" or the host name.
    void SetSource(const QString& source);
    // The size and position the user left the dialog at, and storing them.
    void RestoreGeometry(const QSettings& settings);
    void SaveGeometry(QSettings& settings) const;
    // Enumerates the devices again and refills the lists; nothing while a command is out.
    void Rescan();

    QComboBox* DeviceList() const { return m_pDeviceList; }
    QComboBox* CommandList() const { return m_pCommandList; }
    GraphicsEngine::CWndCDBDiskLens* FieldView() const { return m_pFieldView; }
    QFrame* DisplayArea() const { return m_pDisplayArea; }
    QLabel* VersionLabel() const { return m_pVersion; }
    QPushButton* CancelButton() const { return m_pCancel; }
    // The window that shows the local documentation when no browser could be started; null
    // until then.
    // What was said about extra device nodes that gave no device.
    const QStringList& ExtraNodeMessages() const { return m_arrExtraNodeProblems; }
    QDialog* HelpWindow() const { return m_pHelpWindow; }
    QListWidget* FindingsList() const { return m_pFindings; }
    QLabel* FindingsStatus() const { return m_pFindingsStatus; }
    const DeviceAccess::CSCSIDeviceArray& Devices() const { return *m_pDevices; }
    // The command list's entries, by their item data.
    const std::vector<COfferedCommand>& OfferedCommands() const { return m_arrOffered; }
    const std::vector<CFinding>& Findings() const { return m_arrFindings; }
    // Sends the follow-up command of the page a data field of a shown page list names; false
    // when the field names no page with a command.
    bool OpenListedPage(int dataField);
    // Moves to the next (or previous) finding, round the end, and selects its field.
    void NextFinding(bool forward);

    // A command is out and its answer not yet shown.
    bool IsBusy() const { return m_bBusy; }
    // Runs the event loop until the command that is out has been answered or abandoned.
    void WaitForCommand();

signals:
    // The answer of a command is shown, or the wait for it was abandoned.
    void CommandFinished();
    // A finding was chosen in the findings list or with F3: the number of its field, CDB fields
    // first, then data fields.
    void FindingChosen(int fieldNumber);

protected:
    // The speaker's simple beep after a failed command.
    virtual void Beep();
    // Opens an address in the user's browser; false when none could be started.
    virtual bool OpenUrl(const QUrl& url);
    void keyPressEvent(QKeyEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    // Places the controls: the display area takes what the dialog has beyond its template size,
    // the buttons and the version line keep to the bottom edge.
    void LayOut();
    void OnDeviceSelChange();
    void OnCommandSelChange();
    void OnHelp();
    // Gives up waiting for the command that is out; the kernel still finishes it.
    void OnCancel();
    void SetBusy(bool busy);
    void FillDeviceList();
    void FillCommandList();
    // Refills the command list with what the selected device is offered, keeping the entry
    // that is current.
    void RefillCommandList();
    void ShowFindings();
    void OnFindingChosen(int row);
    // Learns the commands the list in a successful answer calls for.
    void LearnPageCommands(int deviceIndex, const DeviceAccess::ScsiCommand& sent,
                           const DeviceAccess::CSCSIExchange& answer);
    void UpdateDeviceTip(int deviceIndex);
    // The device of the selected entry; null for none, the root or a group header.
    DeviceAccess::CSCSIDevice* SelectedDevice() const;

    // Shared with the worker threads: a command the user stopped waiting for still runs on its
    // device and session, which must outlive the dialog if need be.
    std::shared_ptr<DeviceAccess::CPlatform> m_pPlatform;
    std::vector<std::string> m_arrExtraNodes;
    std::shared_ptr<DeviceAccess::CSCSIDeviceArray> m_pDevices;
    std::shared_ptr<DeviceAccess::CPassThroughSession> m_pShownSession; // the data the view shows
    bool m_bIconSet = false; // the window icon is given once the first frame is drawn
    unsigned m_nCommand = 0; // numbers the commands sent; an answer to an older one is dropped
    bool m_bBusy = false;
    // Answers the decoders' questions with the device whose answer is shown.
    std::unique_ptr<DeviceAccess::CDeviceQuery> m_pDeviceQuery;
    QPushButton* m_pCancel = nullptr;
    QComboBox* m_pDeviceList = nullptr;
    QComboBox* m_pCommandList = nullptr;
    QFrame* m_pDisplayArea = nullptr;
    QLabel* m_pVersion = nullptr;
    QPushButton* m_pHelp = nullptr;
    QPushButton* m_pExit = nullptr;
    GraphicsEngine::CWndCDBDiskLens* m_pFieldView = nullptr;
    QDialog* m_pHelpWindow = nullptr;
    QStringList m_arrExtraNodeProblems;
    QLabel* m_pFindingsStatus = nullptr;
    QListWidget* m_pFindings = nullptr;
    std::vector<CFinding> m_arrFindings;
    std::vector<COfferedCommand> m_arrOffered;
    // Per device index: the page commands its answers called for, VPD pages and log pages.
    struct PageCommandSet {
        std::vector<COfferedCommand> m_arrVpd;
        std::vector<COfferedCommand> m_arrLog;
    };
    std::map<int, PageCommandSet> m_mapPageCommands;
    // Per device index: the serial number of its VPD 80h answer.
    std::map<int, QString> m_mapSerials;
    DeviceAccess::ScsiCommand m_shownCommand; // the command whose answer is decoded
    int m_nShownDevice = -1;
    QString m_strSource;
    // The template's size and the places of the controls that move or grow with the dialog.
    QSize m_templateSize;
    QRect m_rcDisplay;
    QRect m_rcVersion;
    QRect m_rcCancel;
    QRect m_rcHelp;
    QRect m_rcExit;
};

} // namespace DiskLensApp
