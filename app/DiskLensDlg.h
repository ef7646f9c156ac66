// The main dialog: a grouped device list, the commands the chosen device is offered, and the
// field view that shows the decode of the last command sent.
#pragma once

#include "disklens/device/DeviceQuery.h"
#include "disklens/device/PassThrough.h"
#include "disklens/device/SCSIDevice.h"

#include <QDialog>
#include <QStyledItemDelegate>
#include <memory>
#include <string>
#include <vector>

class QComboBox;
class QFrame;
class QLabel;
class QPushButton;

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

    QComboBox* DeviceList() const { return m_pDeviceList; }
    QComboBox* CommandList() const { return m_pCommandList; }
    GraphicsEngine::CWndCDBDiskLens* FieldView() const { return m_pFieldView; }
    QFrame* DisplayArea() const { return m_pDisplayArea; }
    QLabel* VersionLabel() const { return m_pVersion; }
    QPushButton* CancelButton() const { return m_pCancel; }
    const DeviceAccess::CSCSIDeviceArray& Devices() const { return *m_pDevices; }

    // A command is out and its answer not yet shown.
    bool IsBusy() const { return m_bBusy; }
    // Runs the event loop until the command that is out has been answered or abandoned.
    void WaitForCommand();

signals:
    // The answer of a command is shown, or the wait for it was abandoned.
    void CommandFinished();

protected:
    // The speaker's simple beep after a failed command.
    virtual void Beep();
    void keyPressEvent(QKeyEvent* event) override;

private:
    void OnDeviceSelChange();
    void OnCommandSelChange();
    void OnHelp();
    // Gives up waiting for the command that is out; the kernel still finishes it.
    void OnCancel();
    void SetBusy(bool busy);
    void FillDeviceList();
    void FillCommandList();
    // The device of the selected entry; null for none, the root or a group header.
    DeviceAccess::CSCSIDevice* SelectedDevice() const;

    // Shared with the worker threads: a command the user stopped waiting for still runs on its
    // device and session, which must outlive the dialog if need be.
    std::shared_ptr<DeviceAccess::CSCSIDeviceArray> m_pDevices;
    std::shared_ptr<DeviceAccess::CPassThroughSession> m_pShownSession; // the data the view shows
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
};

} // namespace DiskLensApp
