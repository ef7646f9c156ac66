#include "DiskLensDlg.h"

#include "CommandTable.h"
#include "DeviceGroups.h"
#include "DeviceIcons.h"
#include "DialogUnits.h"
#include "GlobalAppData.h"
#include "WndCDBDiskLens.h"

#include <QApplication>
#include <QComboBox>
#include <QDesktopServices>
#include <QEventLoop>
#include <QFrame>
#include <QKeyEvent>
#include <QLabel>
#include <QPainter>
#include <QPushButton>
#include <QThread>
#include <QUrl>
#include <algorithm>
#include <cstring>

namespace DiskLensApp {

using DeviceAccess::CSCSIDevice;

namespace {

// The decoders tell a SAF-TE enclosure processor from other processors by this suffix on its
// product identification.
constexpr const char* kSelectCommandText =
    "Select a command, from the list above, to send to the selected device";
// Labels and the version line are dark blue.
const QColor kLabelColor(0x00, 0x00, 0x80);

QLabel* MakeLabel(QWidget* parent, const QString& text, const QRect& rect, Qt::Alignment alignment) {
    auto* label = new QLabel(text, parent);
    label->setGeometry(rect);
    label->setAlignment(alignment | Qt::AlignTop);
    label->setTextFormat(Qt::PlainText);
    label->setFont(CGlobalAppData::Get().GetLabelFont());
    QPalette palette = label->palette();
    palette.setColor(QPalette::WindowText, kLabelColor);
    label->setPalette(palette);
    return label;
}

// A drop-down list at its template position: `rect` holds the dropped-down height, the closed box
// is as high as its font needs.
QComboBox* MakeDropDownList(QWidget* parent, const QRect& rect) {
    auto* combo = new QComboBox(parent);
    const int closedHeight = combo->sizeHint().height();
    combo->setGeometry(rect.x(), rect.y(), rect.width(), closedHeight);
    const int rowHeight = std::max(combo->fontMetrics().height(), combo->iconSize().height()) + 4;
    combo->setMaxVisibleItems(std::max(1, (rect.height() - closedHeight) / rowHeight));
    return combo;
}

void AddEntry(QComboBox* combo, const QIcon& icon, const QString& text, int indent, int itemData) {
    combo->addItem(icon, text);
    const int row = combo->count() - 1;
    combo->setItemData(row, itemData, kItemDataRole);
    combo->setItemData(row, indent, kIndentRole);
}

} // namespace

void CIndentDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option,
                            const QModelIndex& index) const {
    QStyleOptionViewItem indented(option);
    indented.rect.setLeft(option.rect.left() + index.data(kIndentRole).toInt() * kIndentPixels);
    // The selection band covers the whole row; the entry itself starts at its indent.
    if (option.state & QStyle::State_Selected)
        painter->fillRect(option.rect, option.palette.highlight());
    QStyledItemDelegate::paint(painter, indented, index);
}

QSize CIndentDelegate::sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const {
    const QSize size = QStyledItemDelegate::sizeHint(option, index);
    return {size.width() + index.data(kIndentRole).toInt() * kIndentPixels, size.height()};
}

QString ItemText(const std::string& text) {
    QString result = QString::fromUtf8(text);
    if (result.size() > kMaxItemText) {
        qsizetype length = kMaxItemText;
        if (result[length - 1].isHighSurrogate())
            --length;
        result.truncate(length);
    }
    return result;
}

CDiskLensDlg::CDiskLensDlg(std::shared_ptr<DeviceAccess::CPlatform> platform,
                           const std::vector<std::string>& extraNodes, QWidget* parent)
    : QDialog(parent), m_pDevices(std::make_shared<DeviceAccess::CSCSIDeviceArray>(std::move(platform))) {
    setWindowTitle(QStringLiteral("DiskLens Viewer"));
    setWindowIcon(LoadListIcon(ListIcon::DiskGroup, style()));
    setFont(DialogFont());
    const CDialogBaseUnits units = DialogBaseUnits(font());
    setFixedSize(DialogSize(units, 505, 306));

    MakeLabel(this, QStringLiteral("Select Device:"), DialogRect(units, 0, 10, 70, 10), Qt::AlignRight);
    m_pDeviceList = MakeDropDownList(this, DialogRect(units, 76, 7, 142, 250));
    m_pDeviceList->setItemDelegate(new CIndentDelegate(m_pDeviceList));
    MakeLabel(this, QStringLiteral("Send Command:"), DialogRect(units, 223, 10, 67, 10), Qt::AlignRight);
    m_pCommandList = MakeDropDownList(this, DialogRect(units, 295, 7, 203, 250));

    m_pDisplayArea = new QFrame(this);
    m_pDisplayArea->setGeometry(DialogRect(units, 7, 26, 491, 252));
    m_pDisplayArea->setFrameStyle(QFrame::Box | QFrame::Plain);
    m_pDisplayArea->setLineWidth(1);
    QPalette framePalette = m_pDisplayArea->palette();
    framePalette.setColor(QPalette::WindowText, QColor(0x80, 0x80, 0x80));
    m_pDisplayArea->setPalette(framePalette);

    m_pVersion = MakeLabel(this, VersionLine(CGlobalAppData::Get().GetVersion()),
                           DialogRect(units, 7, 288, 327, 10), Qt::AlignLeft);
    m_pHelp = new QPushButton(QStringLiteral("Help"), this);
    m_pHelp->setGeometry(DialogRect(units, 394, 283, 50, 16));
    m_pExit = new QPushButton(QStringLiteral("Exit"), this);
    m_pExit->setGeometry(DialogRect(units, 448, 283, 50, 16));
    // Neither button is the dialog's default: Enter anywhere else ends the dialog as OK does.
    m_pHelp->setAutoDefault(false);
    m_pExit->setAutoDefault(false);
    // Beside Help, seen only while a command is out.
    m_pCancel = new QPushButton(QStringLiteral("Cancel"), this);
    m_pCancel->setGeometry(DialogRect(units, 340, 283, 50, 16));
    m_pCancel->setAutoDefault(false);
    m_pCancel->hide();
    connect(m_pCancel, &QPushButton::clicked, this, &CDiskLensDlg::OnCancel);
    connect(m_pHelp, &QPushButton::clicked, this, &CDiskLensDlg::OnHelp);
    connect(m_pExit, &QPushButton::clicked, this, &CDiskLensDlg::reject);

    // Blocks until every device has answered or failed.
    m_pDevices->Enumerate(extraNodes);

    m_pFieldView = new GraphicsEngine::CWndCDBDiskLens(this);
    m_pFieldView->SetWindowText(QString());
    m_pFieldView->setGeometry(m_pDisplayArea->geometry().adjusted(1, 1, -1, -1));
    // Until a device is chosen the display area shows its frame only.
    m_pFieldView->hide();

    FillDeviceList();
    FillCommandList();
    m_pDeviceList->setFocus();
    // Only what the user chooses counts as a selection change; filling a list does not.
    connect(m_pDeviceList, &QComboBox::currentIndexChanged, this, &CDiskLensDlg::OnDeviceSelChange);
    connect(m_pCommandList, &QComboBox::currentIndexChanged, this, &CDiskLensDlg::OnCommandSelChange);
}

CDiskLensDlg::~CDiskLensDlg() = default;

void CDiskLensDlg::FillDeviceList() {
    const QSignalBlocker blocker(m_pDeviceList);
    m_pDeviceList->clear();
    m_pDeviceList->setEnabled(true);

    std::vector<int32_t> deviceTypes;
    for (int i = 0; i < m_pDevices->GetCount(); ++i)
        deviceTypes.push_back((*m_pDevices)[i].m_nDeviceType);

    AddEntry(m_pDeviceList, LoadListIcon(ListIcon::Computer, style()),
             m_pDevices->GetCount() > 0 ? QStringLiteral("My Computer") : QStringLiteral("No Devices Found"),
             0, kRootItem);
    for (const GroupedDevices& group : GroupDevices(deviceTypes)) {
        const QIcon icon = LoadListIcon(GroupIcon(group.group), style());
        AddEntry(m_pDeviceList, icon, QString::fromUtf8(GroupText(group.group)), 1, kGroupItem);
        for (int index : group.devices)
            AddEntry(m_pDeviceList, icon, ItemText((*m_pDevices)[index].GetDisplayName()), 2, index);
    }
    m_pDeviceList->setCurrentIndex(-1);
}

CSCSIDevice* CDiskLensDlg::SelectedDevice() const {
    const int row = m_pDeviceList->currentIndex();
    if (row < 0)
        return nullptr;
    const int index = m_pDeviceList->itemData(row, kItemDataRole).toInt();
    if (index < 0 || index >= m_pDevices->GetCount())
        return nullptr;
    return m_pDevices->GetAt(index);
}

void CDiskLensDlg::FillCommandList() {
    const QSignalBlocker blocker(m_pCommandList);
    m_pCommandList->clear();
    const int row = m_pDeviceList->currentIndex();
    if (row < 0) {
        m_pCommandList->setEnabled(false);
        return;
    }
    CSCSIDevice* device = SelectedDevice();
    if (device == nullptr) {
        m_pFieldView->hide();
        m_pCommandList->setEnabled(false);
        return;
    }
    ShowMessage(QString::fromLatin1(kSelectCommandText));
    const QIcon icon = LoadListIcon(ListIcon::Command, style());
    for (int i = 0; kCommandTable[i].name != nullptr; ++i) {
        if (IsOfferedFor(kCommandTable[i], device->m_nDeviceType))
            AddEntry(m_pCommandList, icon, QString::fromUtf8(kCommandTable[i].name), 0, i);
    }
    m_pCommandList->setCurrentIndex(-1);
    m_pCommandList->setEnabled(true);
}

void CDiskLensDlg::OnDeviceSelChange() {
    FillCommandList();
}

void CDiskLensDlg::OnCommandSelChange() {
    CSCSIDevice* device = SelectedDevice();
    const int commandRow = m_pCommandList->currentIndex();
    if (device == nullptr || commandRow < 0)
        return;
    bool hasEntry = false;
    const int entryIndex = m_pCommandList->itemData(commandRow, kItemDataRole).toInt(&hasEntry);
    if (!hasEntry || entryIndex < 0 || entryIndex >= kCommandCount)
        return;
    const CommandTableEntry& entry = kCommandTable[entryIndex];

    DeviceAccess::ScsiCommand command;
    command.m_nCdbLength = static_cast<uint8_t>(entry.cdbLength);
    std::memcpy(command.m_abCdb, entry.cdb, sizeof command.m_abCdb);
    command.m_nDataLength = static_cast<uint32_t>(entry.dataLength);

    // The command runs on a thread of its own, so that a unit that does not answer (up to the
    // 60-second time-out) leaves the window alive and the user free to stop waiting.
    struct Outcome {
        int m_nResult = 0;
        uint32_t m_nSystemError = 0;
        bool m_bSafte = false;
    };
    const int deviceIndex = m_pDeviceList->itemData(m_pDeviceList->currentIndex(), kItemDataRole).toInt();
    const unsigned number = ++m_nCommand;
    auto session = std::make_shared<DeviceAccess::CPassThroughSession>();
    auto outcome = std::make_shared<Outcome>();
    QThread* worker = QThread::create([devices = m_pDevices, session, outcome, deviceIndex, command] {
        CSCSIDevice& device = *devices->GetAt(deviceIndex);
        outcome->m_nResult = DeviceAccess::SendCommand(device, command, *session, outcome->m_nSystemError);
        // Telling a SAF-TE processor may take an INQUIRY of its own: that too stays off the GUI.
        if (outcome->m_nResult == 1 && session->m_request.ScsiStatus == 0)
            outcome->m_bSafte = device.IsSafteDevice();
    });
    connect(worker, &QThread::finished, worker, &QObject::deleteLater);
    connect(worker, &QThread::finished, this, [this, number, session, outcome, deviceIndex] {
        if (number != m_nCommand || !m_bBusy)
            return; // abandoned, or overtaken by a later command
        SetBusy(false);
        CSCSIDevice* device = m_pDevices->GetAt(deviceIndex);
        const DeviceAccess::PassThroughRequest& request = session->m_request;
        if (outcome->m_nResult == 1 && request.ScsiStatus == 0) {
            std::string product = device->GetProductId();
            if (outcome->m_bSafte)
                product += DiskLensApp::kSafteSuffix;
            m_pFieldView->SetDevice(device->GetVendorId(), product, device->m_nDeviceType,
                                    device->m_nBusType);
            m_pDeviceQuery = std::make_unique<DeviceAccess::CDeviceQuery>(*device);
            m_pFieldView->SetDeviceQuery(&DeviceAccess::CDeviceQuery::Answer, m_pDeviceQuery.get());
            // The view keeps pointing into the session until the next answer replaces both.
            m_pShownSession = session;
            m_pFieldView->SetCommand(request.Cdb, request.CdbLength, session->Data(),
                                     static_cast<int32_t>(request.DataTransferLength));
            m_pFieldView->Decode(true);
            m_pFieldView->show();
        } else {
            ShowMessage(QString::fromUtf8(FailureText(outcome->m_nSystemError, request.ScsiStatus,
                                                      request.SenseData, request.SenseInfoLength)));
            Beep();
        }
        emit CommandFinished();
    });
    SetBusy(true);
    ShowMessage(QString::fromLatin1(kWaitingText));
    worker->start();
}

void CDiskLensDlg::SetBusy(bool busy) {
    m_bBusy = busy;
    m_pDeviceList->setEnabled(!busy);
    m_pCommandList->setEnabled(!busy);
    m_pCancel->setVisible(busy);
    if (busy) {
        setCursor(Qt::BusyCursor);
        m_pCancel->setFocus();
    } else {
        unsetCursor();
    }
}

void CDiskLensDlg::OnCancel() {
    if (!m_bBusy)
        return;
    SetBusy(false);
    // The same command can be chosen again at once.
    const QSignalBlocker blocker(m_pCommandList);
    m_pCommandList->setCurrentIndex(-1);
    ShowMessage(QString::fromLatin1(kAbandonedText));
    m_pCommandList->setFocus();
    emit CommandFinished();
}

void CDiskLensDlg::WaitForCommand() {
    if (!m_bBusy)
        return;
    QEventLoop loop;
    connect(this, &CDiskLensDlg::CommandFinished, &loop, &QEventLoop::quit);
    loop.exec();
}

void CDiskLensDlg::ShowMessage(const QString& text) {
    m_pFieldView->show();
    m_pFieldView->SetDevice({}, {}, -1, 0);
    m_pFieldView->SetDeviceQuery(nullptr, nullptr);
    m_pDeviceQuery.reset();
    m_pFieldView->SetCommand(nullptr, 0, nullptr, 0);
    m_pFieldView->Decode(true);
    m_pFieldView->SetWindowText(text);
}

void CDiskLensDlg::OnHelp() {
    QDesktopServices::openUrl(QUrl(QString::fromLatin1(kHelpAddress)));
}

void CDiskLensDlg::Beep() {
    QApplication::beep();
}

void CDiskLensDlg::keyPressEvent(QKeyEvent* event) {
    // The dialog has no OK button, yet Enter ends it as OK would, unless a push button has the
    // focus: then Enter pushes that button.
    if (event->modifiers() == Qt::NoModifier || event->modifiers() == Qt::KeypadModifier) {
        if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
            if (auto* button = qobject_cast<QPushButton*>(focusWidget()))
                button->click();
            else
                accept();
            return;
        }
    }
    QDialog::keyPressEvent(event);
}

} // namespace DiskLensApp
