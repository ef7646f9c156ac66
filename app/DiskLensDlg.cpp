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
#include <QFrame>
#include <QKeyEvent>
#include <QLabel>
#include <QPainter>
#include <QPushButton>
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
    : QDialog(parent), m_arrDevices(std::move(platform)) {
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
    connect(m_pHelp, &QPushButton::clicked, this, &CDiskLensDlg::OnHelp);
    connect(m_pExit, &QPushButton::clicked, this, &CDiskLensDlg::reject);

    // Blocks until every device has answered or failed.
    m_arrDevices.Enumerate(extraNodes);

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
    for (int i = 0; i < m_arrDevices.GetCount(); ++i)
        deviceTypes.push_back(m_arrDevices[i].m_nDeviceType);

    AddEntry(m_pDeviceList, LoadListIcon(ListIcon::Computer, style()),
             m_arrDevices.GetCount() > 0 ? QStringLiteral("My Computer") : QStringLiteral("No Devices Found"),
             0, kRootItem);
    for (const GroupedDevices& group : GroupDevices(deviceTypes)) {
        const QIcon icon = LoadListIcon(GroupIcon(group.group), style());
        AddEntry(m_pDeviceList, icon, QString::fromUtf8(GroupText(group.group)), 1, kGroupItem);
        for (int index : group.devices)
            AddEntry(m_pDeviceList, icon, ItemText(m_arrDevices[index].GetDisplayName()), 2, index);
    }
    m_pDeviceList->setCurrentIndex(-1);
}

CSCSIDevice* CDiskLensDlg::SelectedDevice() const {
    const int row = m_pDeviceList->currentIndex();
    if (row < 0)
        return nullptr;
    const int index = m_pDeviceList->itemData(row, kItemDataRole).toInt();
    if (index < 0 || index >= m_arrDevices.GetCount())
        return nullptr;
    return m_arrDevices.GetAt(index);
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

    QApplication::setOverrideCursor(Qt::WaitCursor);
    uint32_t systemError = 0;
    const int result = DeviceAccess::SendCommand(*device, command, m_session, systemError);
    QApplication::restoreOverrideCursor();

    const DeviceAccess::PassThroughRequest& request = m_session.m_request;
    if (result == 1 && request.ScsiStatus == 0) {
        std::string product = device->GetProductId();
        if (device->IsSafteDevice())
            product += DiskLensApp::kSafteSuffix;
        m_pFieldView->SetDevice(device->GetVendorId(), product, device->m_nDeviceType, device->m_nBusType);
        m_pDeviceQuery = std::make_unique<DeviceAccess::CDeviceQuery>(*device);
        m_pFieldView->SetDeviceQuery(&DeviceAccess::CDeviceQuery::Answer, m_pDeviceQuery.get());
        // The view keeps pointing into the session until the next command replaces both.
        m_pFieldView->SetCommand(request.Cdb, request.CdbLength, m_session.Data(),
                                 static_cast<int32_t>(request.DataTransferLength));
        m_pFieldView->Decode(true);
        m_pFieldView->show();
        return;
    }
    const std::string text =
        FailureText(systemError, request.ScsiStatus, request.SenseData, request.SenseInfoLength);
    ShowMessage(QString::fromUtf8(text));
    Beep();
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
