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
    const DeviceAccess::CSCSIDeviceArray& Devices() const { return m_arrDevices; }

protected:
    // The speaker's simple beep after a failed command.
    virtual void Beep();
    void keyPressEvent(QKeyEvent* event) override;

private:
    void OnDeviceSelChange();
    void OnCommandSelChange();
    void OnHelp();
    void FillDeviceList();
    void FillCommandList();
    // The device of the selected entry; null for none, the root or a group header.
    DeviceAccess::CSCSIDevice* SelectedDevice() const;

    DeviceAccess::CSCSIDeviceArray m_arrDevices;
    DeviceAccess::CPassThroughSession m_session;
    // Answers the decoders' questions with the device whose answer is shown.
    std::unique_ptr<DeviceAccess::CDeviceQuery> m_pDeviceQuery;
    QComboBox* m_pDeviceList = nullptr;
    QComboBox* m_pCommandList = nullptr;
    QFrame* m_pDisplayArea = nullptr;
    QLabel* m_pVersion = nullptr;
    QPushButton* m_pHelp = nullptr;
    QPushButton* m_pExit = nullptr;
    GraphicsEngine::CWndCDBDiskLens* m_pFieldView = nullptr;
};

} // namespace DiskLensApp
