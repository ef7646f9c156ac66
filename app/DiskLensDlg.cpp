#include "DiskLensDlg.h"

#include "CommandDecode.h"
#include "CommandTable.h"
#include "DeviceGroups.h"
#include "DeviceIcons.h"
#include "DialogUnits.h"
#include "FailureDetails.h"
#include "GlobalAppData.h"
#include "WndCDBDiskLens.h"
#include "disklens/PageNames.h"
#include "disklens/Plugins.h"
#include "disklens/device/AtaTemperature.h"
#include "disklens/device/CapturePlan.h"
#include "disklens/device/SystemErrors.h"
#include "disklens/device/VettedCommands.h"

#include <QApplication>
#include <QComboBox>
#include <QCoreApplication>
#include <QDesktopServices>
#include <QEventLoop>
#include <QFile>
#include <QFrame>
#include <QKeyEvent>
#include <QLabel>
#include <QListWidget>
#include <QMouseEvent>
#include <QPainter>
#include <QPushButton>
#include <QSettings>
#include <QShortcut>
#include <QTextBrowser>
#include <QThread>
#include <QTimer>
#include <QUrl>
#include <QVBoxLayout>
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

DeviceAccess::ScsiCommand ToScsiCommand(const CommandTableEntry& entry) {
    DeviceAccess::ScsiCommand command;
    command.m_nCdbLength = static_cast<uint8_t>(entry.cdbLength);
    std::memcpy(command.m_abCdb, entry.cdb, sizeof command.m_abCdb);
    command.m_nDataLength = static_cast<uint32_t>(entry.dataLength);
    return command;
}

bool SameCdb(const DeviceAccess::ScsiCommand& a, const DeviceAccess::ScsiCommand& b) {
    return a.m_nCdbLength == b.m_nCdbLength && std::memcmp(a.m_abCdb, b.m_abCdb, a.m_nCdbLength) == 0;
}

// The page lists whose pages become commands: INQUIRY of VPD page 00h and LOG SENSE of page 00h.
bool IsVpdList(const DeviceAccess::ScsiCommand& command) {
    return command.m_nCdbLength == 6 && command.m_abCdb[0] == 0x12 && command.m_abCdb[1] == 0x01 &&
           command.m_abCdb[2] == 0x00;
}
bool IsLogList(const DeviceAccess::ScsiCommand& command) {
    return command.m_nCdbLength == 10 && command.m_abCdb[0] == 0x4D && (command.m_abCdb[2] & 0x3F) == 0x00 &&
           command.m_abCdb[3] == 0x00;
}

// Whether the field view names and decodes the command for the device: with the engine it would
// use, a command none of its decoders knows would show as an unrecognized CDB, and is not offered.
bool ViewDecodes(const CommandTableEntry& entry, const CSCSIDevice& device) {
    const DiskLensCli::DeviceIdentity identity{device.GetVendorId(), device.GetProductId(),
                                               device.m_nDeviceType, device.m_nBusType};
    const std::vector<uint8_t> cdb(entry.cdb, entry.cdb + entry.cdbLength);
    const DiskLensCli::CommandDecode decode = DiskLensCli::DecodeOneCommand(
        identity, cdb, {}, {}, 0, DiskLensCli::ViewerEngine(identity, entry.cdb, entry.cdbLength));
    return decode.decoderId != 0 && !decode.command.empty() &&
           !DiskLensCli::IsUnknownCommandName(decode.command);
}

// The sentence a failed command is shown with. The kernel's cached copy answers INQUIRY and the VPD
// pages it keeps; for the rest the node itself is needed, which the generic sentence would not say.
std::string FailureSentence(const DeviceAccess::CSCSIExchange& exchange, bool fromKernelCache) {
    if (fromKernelCache && exchange.m_nSystemError == DeviceAccess::ErrorAccessDenied)
        return kNeedsAccessText;
    return FailureText(exchange.m_nSystemError, exchange.m_nScsiStatus,
                       exchange.m_abSense.empty() ? nullptr : exchange.m_abSense.data(),
                       static_cast<int32_t>(exchange.m_abSense.size()));
}

// Rows of the findings list shown before it scrolls.
constexpr int kFindingRows = 4;

} // namespace

std::vector<COfferedCommand> PageCommands(const CSCSIDevice& device, const DeviceAccess::ScsiCommand& sent,
                                          const DeviceAccess::CSCSIExchange& answer) {
    std::vector<COfferedCommand> commands;
    const bool vpd = IsVpdList(sent);
    if (!answer.Succeeded() || (!vpd && !IsLogList(sent)))
        return commands;
    DatabaseEngine::CLSDatabase context;
    context.m_strVendorId = device.m_strVendorId;
    context.m_strProductId = device.m_strProductId;
    context.m_nDeviceType = device.m_nDeviceType;
    context.m_nBusType = device.m_nBusType;
    for (const DeviceAccess::ScsiCommand& command : DeviceAccess::FollowUpCommands(sent, answer)) {
        // The same read-only set decides as for every other command: a page its type may not be
        // asked for is not offered.
        if (!DeviceAccess::IsVettedCdb(command.m_abCdb, command.m_nCdbLength, device.m_nDeviceType))
            continue;
        const uint8_t page = vpd ? command.m_abCdb[2] : static_cast<uint8_t>(command.m_abCdb[2] & 0x3F);
        const std::string name = vpd ? DatabaseEngine::GetVpdPageName(context, page)
                                     : DatabaseEngine::GetLogPageName(context, page, 0);
        QString text = QString::asprintf("%s %02Xh", vpd ? "VPD" : "Log", page);
        if (!name.empty())
            text += QStringLiteral(" - ") + ItemText(name);
        commands.push_back({text, command});
    }
    return commands;
}

std::vector<CFinding> CollectFindings(const DatabaseEngine::CLSFieldWndArray& cdb,
                                      const DatabaseEngine::CLSFieldWndArray& data) {
    std::vector<CFinding> findings;
    int number = 0;
    for (const auto* list : {&cdb, &data}) {
        const bool isData = list == &data;
        for (int32_t i = 0; i < list->GetCount(); ++i, ++number) {
            const DatabaseEngine::CLSFieldWnd& field = (*list)[i];
            if (field.m_strMessage.empty())
                continue;
            const QString where =
                QStringLiteral("%1 byte %2 - %3: ")
                    .arg(isData ? QStringLiteral("Data") : QStringLiteral("CDB"),
                         QString::number(field.m_nStartByte), QString::fromStdString(field.m_strName));
            // Paragraphs are joined by an empty line; each begins "ERROR:" or "WARNING:".
            const QStringList paragraphs =
                QString::fromStdString(field.m_strMessage).split(QStringLiteral("\n\n"), Qt::SkipEmptyParts);
            for (const QString& paragraph : paragraphs) {
                const bool error = paragraph.startsWith(QLatin1String("ERROR:"));
                if (!error && !paragraph.startsWith(QLatin1String("WARNING:")) && !findings.empty() &&
                    findings.back().m_nField == number) {
                    findings.back().m_strText += QStringLiteral(" ") + paragraph.simplified();
                    continue;
                }
                findings.push_back({number, error, where + paragraph.simplified()});
            }
        }
    }
    return findings;
}

QString FindingsCount(const std::vector<CFinding>& findings) {
    const auto errors =
        std::count_if(findings.begin(), findings.end(), [](const CFinding& f) { return f.m_bError; });
    const auto warnings = static_cast<qsizetype>(findings.size()) - errors;
    QStringList parts;
    if (errors > 0)
        parts << QStringLiteral("%1 error%2")
                     .arg(QString::number(errors), errors == 1 ? QString() : QStringLiteral("s"));
    if (warnings > 0)
        parts << QStringLiteral("%1 warning%2")
                     .arg(QString::number(warnings), warnings == 1 ? QString() : QStringLiteral("s"));
    return parts.join(QStringLiteral(", "));
}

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
    : QDialog(parent), m_pPlatform(std::move(platform)), m_arrExtraNodes(extraNodes),
      m_pDevices(std::make_shared<DeviceAccess::CSCSIDeviceArray>(m_pPlatform)) {
    setWindowTitle(QStringLiteral("DiskLens Viewer"));
    // The window icon comes after the first frame (see paintEvent).
    setFont(DialogFont());
    // The template's size is the least the dialog takes; beyond it the display area grows.
    setWindowFlag(Qt::WindowMaximizeButtonHint, true);
    setSizeGripEnabled(true);
    const CDialogBaseUnits units = DialogBaseUnits(font());
    m_templateSize = DialogSize(units, 505, 306);
    setMinimumSize(m_templateSize);
    resize(m_templateSize);
    m_rcDisplay = DialogRect(units, 7, 26, 491, 252);
    m_rcVersion = DialogRect(units, 7, 288, 327, 10);
    m_rcCancel = DialogRect(units, 340, 283, 50, 16);
    m_rcHelp = DialogRect(units, 394, 283, 50, 16);
    m_rcExit = DialogRect(units, 448, 283, 50, 16);

    MakeLabel(this, QStringLiteral("Select Device:"), DialogRect(units, 0, 10, 70, 10), Qt::AlignRight);
    m_pDeviceList = MakeDropDownList(this, DialogRect(units, 76, 7, 142, 250));
    m_pDeviceList->setItemDelegate(new CIndentDelegate(m_pDeviceList));
    MakeLabel(this, QStringLiteral("Send Command:"), DialogRect(units, 223, 10, 67, 10), Qt::AlignRight);
    m_pCommandList = MakeDropDownList(this, DialogRect(units, 295, 7, 203, 250));

    m_pDisplayArea = new QFrame(this);
    m_pDisplayArea->setFrameStyle(QFrame::Box | QFrame::Plain);
    m_pDisplayArea->setLineWidth(1);
    QPalette framePalette = m_pDisplayArea->palette();
    framePalette.setColor(QPalette::WindowText, QColor(0x80, 0x80, 0x80));
    m_pDisplayArea->setPalette(framePalette);

    m_pVersion = MakeLabel(this, VersionLine(CGlobalAppData::Get().GetVersion()), m_rcVersion, Qt::AlignLeft);
    m_pHelp = new QPushButton(QStringLiteral("Help"), this);
    m_pExit = new QPushButton(QStringLiteral("Exit"), this);
    // Neither button is the dialog's default: Enter anywhere else ends the dialog as OK does.
    m_pHelp->setAutoDefault(false);
    m_pExit->setAutoDefault(false);
    // Beside Help, seen only while a command is out.
    m_pCancel = new QPushButton(QStringLiteral("Cancel"), this);
    m_pCancel->setAutoDefault(false);
    m_pCancel->hide();
    connect(m_pCancel, &QPushButton::clicked, this, &CDiskLensDlg::OnCancel);
    connect(m_pHelp, &QPushButton::clicked, this, &CDiskLensDlg::OnHelp);
    connect(m_pExit, &QPushButton::clicked, this, &CDiskLensDlg::reject);

    // Blocks until every device has answered or failed.
    m_pDevices->Enumerate(m_arrExtraNodes);

    m_pFieldView = new GraphicsEngine::CWndCDBDiskLens(this);
    m_pFieldView->SetWindowText(QString());
    // Until a device is chosen the display area shows its frame only.
    m_pFieldView->hide();
    m_pFieldView->viewport()->installEventFilter(this);
    connect(this, &CDiskLensDlg::FindingChosen, m_pFieldView, &GraphicsEngine::CWndCDBDiskLens::SelectField);

    // The findings of a decode, above the field view; seen only when there are some.
    m_pFindingsStatus = new QLabel(this);
    m_pFindingsStatus->setTextFormat(Qt::PlainText);
    m_pFindingsStatus->hide();
    m_pFindings = new QListWidget(this);
    m_pFindings->setTextElideMode(Qt::ElideRight);
    m_pFindings->hide();
    connect(m_pFindings, &QListWidget::currentRowChanged, this, &CDiskLensDlg::OnFindingChosen);
    connect(m_pFindings, &QListWidget::itemClicked, this,
            [this](QListWidgetItem* item) { OnFindingChosen(m_pFindings->row(item)); });
    auto* next = new QShortcut(QKeySequence(Qt::Key_F3), this);
    connect(next, &QShortcut::activated, this, [this] { NextFinding(true); });
    auto* previous = new QShortcut(QKeySequence(Qt::SHIFT | Qt::Key_F3), this);
    connect(previous, &QShortcut::activated, this, [this] { NextFinding(false); });
    auto* rescan = new QShortcut(QKeySequence(Qt::Key_F5), this);
    connect(rescan, &QShortcut::activated, this, &CDiskLensDlg::Rescan);
    LayOut();

    FillDeviceList();
    FillCommandList();
    // An extra node that yields no device is said once, with why, rather than left out unseen.
    m_arrExtraNodeProblems = ExtraNodeProblems(*m_pDevices, m_arrExtraNodes);
    if (!m_arrExtraNodeProblems.isEmpty())
        ShowMessage(QStringLiteral("These device nodes of the configuration file give no device:\n\n") +
                    m_arrExtraNodeProblems.join(QLatin1Char('\n')));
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

    std::vector<GroupKey> keys;
    for (int i = 0; i < m_pDevices->GetCount(); ++i)
        keys.push_back({(*m_pDevices)[i].m_nDeviceType, (*m_pDevices)[i].m_nBusType});

    AddEntry(m_pDeviceList, LoadListIcon(ListIcon::Computer, style()),
             m_pDevices->GetCount() > 0 ? QStringLiteral("My Computer") : QStringLiteral("No Devices Found"),
             0, kRootItem);
    for (const GroupedDevices& group : GroupDevices(keys)) {
        const QIcon icon = LoadListIcon(GroupIcon(group.group), style());
        AddEntry(m_pDeviceList, icon, QString::fromUtf8(GroupText(group.group)), 1, kGroupItem);
        for (int index : group.devices) {
            AddEntry(m_pDeviceList, icon, ItemText((*m_pDevices)[index].GetDisplayName()), 2, index);
            UpdateDeviceTip(index);
        }
    }
    m_pDeviceList->setCurrentIndex(-1);
}

void CDiskLensDlg::UpdateDeviceTip(int deviceIndex) {
    const int row = m_pDeviceList->findData(deviceIndex, kItemDataRole);
    if (row < 0)
        return;
    // Two drives of one model look alike in the list: the tip tells them apart.
    const CSCSIDevice& device = (*m_pDevices)[deviceIndex];
    QStringList lines;
    lines << QStringLiteral("Node: ") + QString::fromStdString(device.m_strDevicePath);
    if (device.m_bAddressKnown)
        lines << QStringLiteral("H:C:T:L: %1:%2:%3:%4")
                     .arg(device.m_nPortNumber)
                     .arg(device.m_nPathId)
                     .arg(device.m_nTargetId)
                     .arg(device.m_nLun);
    if (const auto serial = m_mapSerials.find(deviceIndex); serial != m_mapSerials.end())
        lines << QStringLiteral("Serial: ") + serial->second;
    m_pDeviceList->setItemData(row, lines.join(QLatin1Char('\n')), Qt::ToolTipRole);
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
    m_arrOffered.clear();
    const int row = m_pDeviceList->currentIndex();
    if (row < 0) {
        m_pCommandList->setEnabled(false);
        return;
    }
    CSCSIDevice* device = SelectedDevice();
    if (device == nullptr) {
        m_pFieldView->hide();
        ShowFindings();
        m_pCommandList->setEnabled(false);
        return;
    }
    ShowMessage(QString::fromLatin1(kSelectCommandText));
    RefillCommandList();
    m_pCommandList->setCurrentIndex(-1);
    m_pCommandList->setEnabled(true);
}

void CDiskLensDlg::RefillCommandList() {
    const QSignalBlocker blocker(m_pCommandList);
    const int current = m_pCommandList->currentIndex();
    const bool hadCurrent = current >= 0 && current < static_cast<int>(m_arrOffered.size());
    const COfferedCommand currentCommand = hadCurrent ? m_arrOffered[current] : COfferedCommand{};
    m_pCommandList->clear();
    m_arrOffered.clear();
    const CSCSIDevice* device = SelectedDevice();
    if (device == nullptr)
        return;
    const int32_t type = device->m_nDeviceType;
    // The four commands first, as they always were; then the pages the device's lists named;
    // then the rest of the read-only set that suits its type.
    for (int i = 0; kCommandTable[i].name != nullptr; ++i) {
        if (IsOfferedFor(kCommandTable[i], type))
            m_arrOffered.push_back(
                {QString::fromUtf8(kCommandTable[i].name), ToScsiCommand(kCommandTable[i])});
    }
    const int deviceIndex = m_pDeviceList->itemData(m_pDeviceList->currentIndex(), kItemDataRole).toInt();
    if (const auto pages = m_mapPageCommands.find(deviceIndex); pages != m_mapPageCommands.end()) {
        m_arrOffered.insert(m_arrOffered.end(), pages->second.m_arrVpd.begin(), pages->second.m_arrVpd.end());
        m_arrOffered.insert(m_arrOffered.end(), pages->second.m_arrLog.begin(), pages->second.m_arrLog.end());
    }
    for (int i = 0; kExtendedCommandTable[i].name != nullptr; ++i) {
        const CommandTableEntry& entry = kExtendedCommandTable[i];
        if (IsOfferedFor(entry, type) &&
            DeviceAccess::IsVettedCdb(entry.cdb, static_cast<size_t>(entry.cdbLength), type) &&
            ViewDecodes(entry, *device))
            m_arrOffered.push_back({QString::fromUtf8(entry.name), ToScsiCommand(entry)});
    }
    const QIcon icon = LoadListIcon(ListIcon::Command, style());
    int keep = -1;
    for (size_t i = 0; i < m_arrOffered.size(); ++i) {
        AddEntry(m_pCommandList, icon, m_arrOffered[i].m_strName, 0, static_cast<int>(i));
        if (hadCurrent && keep < 0 && m_arrOffered[i].m_strName == currentCommand.m_strName &&
            SameCdb(m_arrOffered[i].m_command, currentCommand.m_command))
            keep = static_cast<int>(i);
    }
    m_pCommandList->setCurrentIndex(keep);
}

void CDiskLensDlg::LearnPageCommands(int deviceIndex, const DeviceAccess::ScsiCommand& sent,
                                     const DeviceAccess::CSCSIExchange& answer) {
    std::vector<COfferedCommand> pages = PageCommands((*m_pDevices)[deviceIndex], sent, answer);
    if (!IsVpdList(sent) && !IsLogList(sent))
        return;
    PageCommandSet& set = m_mapPageCommands[deviceIndex];
    // The latest list stands: a page the device no longer lists is no longer offered.
    (IsVpdList(sent) ? set.m_arrVpd : set.m_arrLog) = std::move(pages);
    RefillCommandList();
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
    if (!hasEntry || entryIndex < 0 || entryIndex >= static_cast<int>(m_arrOffered.size()))
        return;
    const DeviceAccess::ScsiCommand command = m_arrOffered[static_cast<size_t>(entryIndex)].m_command;

    // The command runs on a thread of its own, so that a unit that does not answer (up to the
    // 60-second time-out) leaves the window alive and the user free to stop waiting.
    struct Outcome {
        DeviceAccess::CSCSIExchange m_exchange;
        std::string m_strDerivedFrom; // a SATA disk's temperature page read through ATA PASS-THROUGH
        bool m_bSafte = false;
    };
    const int deviceIndex = m_pDeviceList->itemData(m_pDeviceList->currentIndex(), kItemDataRole).toInt();
    const unsigned number = ++m_nCommand;
    auto session = std::make_shared<DeviceAccess::CPassThroughSession>();
    auto outcome = std::make_shared<Outcome>();
    QThread* worker = QThread::create([devices = m_pDevices, session, outcome, deviceIndex, command] {
        CSCSIDevice& device = *devices->GetAt(deviceIndex);
        outcome->m_exchange =
            DeviceAccess::SendWithAtaTemperature(device, command, *session, outcome->m_strDerivedFrom);
        // Telling a SAF-TE processor may take an INQUIRY of its own: that too stays off the GUI.
        if (outcome->m_exchange.Succeeded())
            outcome->m_bSafte = device.IsSafteDevice();
    });
    connect(worker, &QThread::finished, worker, &QObject::deleteLater);
    connect(worker, &QThread::finished, this,
            [this, number, session, outcome, deviceIndex, command, devices = m_pDevices] {
                if (number != m_nCommand || !m_bBusy || devices != m_pDevices)
                    return; // abandoned, overtaken by a later command, or the devices were scanned again
                SetBusy(false);
                CSCSIDevice* device = m_pDevices->GetAt(deviceIndex);
                // The exchange record decides the outcome, as it does for the command line.
                const DeviceAccess::CSCSIExchange& exchange = outcome->m_exchange;
                const DeviceAccess::PassThroughRequest& request = session->m_request;
                if (exchange.Succeeded()) {
                    std::string product = device->GetProductId();
                    if (outcome->m_bSafte)
                        product += DiskLensApp::kSafteSuffix;
                    m_pFieldView->SetDevice(device->GetVendorId(), product, device->m_nDeviceType,
                                            device->m_nBusType);
                    m_pDeviceQuery = std::make_unique<DeviceAccess::CDeviceQuery>(*device);
                    m_pFieldView->SetDeviceQuery(&DeviceAccess::CDeviceQuery::Answer, m_pDeviceQuery.get());
                    // The view keeps pointing into the session until the next answer replaces both.
                    m_pShownSession = session;
                    m_shownCommand = command;
                    m_nShownDevice = deviceIndex;
                    m_pFieldView->SetCommand(request.Cdb, request.CdbLength, session->Data(),
                                             static_cast<int32_t>(exchange.m_nTransferredLength));
                    m_pFieldView->SetDerivedFrom(outcome->m_strDerivedFrom);
                    m_pFieldView->Decode(true);
                    m_pFieldView->show();
                    ShowFindings();
                    LearnPageCommands(deviceIndex, command, exchange);
                    // A unit serial number page names the drive in the device list's tip.
                    if (command.m_abCdb[0] == 0x12 && command.m_abCdb[1] == 0x01 &&
                        command.m_abCdb[2] == 0x80 && exchange.m_abData.size() > 4) {
                        const size_t end =
                            std::min(exchange.m_abData.size(),
                                     4 + (size_t{exchange.m_abData[2]} << 8 | exchange.m_abData[3]));
                        const QString serial =
                            QString::fromLatin1(reinterpret_cast<const char*>(exchange.m_abData.data()) + 4,
                                                static_cast<qsizetype>(end - 4))
                                .trimmed();
                        if (!serial.isEmpty()) {
                            m_mapSerials[deviceIndex] = serial;
                            UpdateDeviceTip(deviceIndex);
                        }
                    }
                } else {
                    QString text =
                        QString::fromUtf8(FailureSentence(exchange, m_pPlatform->AnswersFromKernelCache()));
                    const FailureAnswer answer{exchange.m_bCallSucceeded, exchange.m_nScsiStatus,
                                               exchange.m_abSense.empty() ? nullptr
                                                                          : exchange.m_abSense.data(),
                                               exchange.m_abSense.size(), exchange.m_nSystemError};
                    const std::vector<std::string> details = FailureDetails(
                        answer, {device->GetVendorId(), device->GetProductId(), device->m_nDeviceType});
                    if (!details.empty())
                        text += QStringLiteral("\n");
                    for (const std::string& line : details)
                        text += QStringLiteral("\n") + QString::fromStdString(line);
                    ShowMessage(text);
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
    ShowFindings();
}

void CDiskLensDlg::ShowFindings() {
    const bool decoded = m_pFieldView->isVisible() && m_pFieldView->ShowsGrids();
    m_arrFindings = decoded ? CollectFindings(m_pFieldView->CdbFields(), m_pFieldView->DataFields())
                            : std::vector<CFinding>{};
    {
        const QSignalBlocker blocker(m_pFindings);
        m_pFindings->clear();
        for (const CFinding& finding : m_arrFindings) {
            auto* item = new QListWidgetItem(finding.m_strText, m_pFindings);
            item->setToolTip(finding.m_strText);
        }
        m_pFindings->setCurrentRow(-1);
    }
    m_pFindingsStatus->setText(FindingsCount(m_arrFindings));
    LayOut();
}

void CDiskLensDlg::OnFindingChosen(int row) {
    if (row < 0 || row >= static_cast<int>(m_arrFindings.size()))
        return;
    emit FindingChosen(m_arrFindings[static_cast<size_t>(row)].m_nField);
}

void CDiskLensDlg::NextFinding(bool forward) {
    const int count = static_cast<int>(m_arrFindings.size());
    if (count == 0)
        return;
    const int row = m_pFindings->currentRow();
    int next = 0;
    if (row < 0)
        next = forward ? 0 : count - 1;
    else
        next = (row + (forward ? 1 : count - 1)) % count;
    m_pFindings->setCurrentRow(next); // selects the field through currentRowChanged
    OnFindingChosen(next);            // and again when the row was already current
}

bool CDiskLensDlg::OpenListedPage(int dataField) {
    if (m_nShownDevice < 0 || m_pShownSession == nullptr || !m_pFieldView->ShowsGrids() ||
        (!IsVpdList(m_shownCommand) && !IsLogList(m_shownCommand)))
        return false;
    const DatabaseEngine::CLSFieldWndArray& fields = m_pFieldView->DataFields();
    if (dataField < 0 || dataField >= fields.GetCount())
        return false;
    // A page list's entries are single bytes from byte 4 on; the header names no page.
    const DatabaseEngine::CLSFieldWnd& field = fields[dataField];
    if (field.m_nStartByte < 4 || field.m_nStartByte != field.m_nEndByte ||
        field.m_nStartByte >= m_pFieldView->DataLength())
        return false;
    const uint8_t listed = m_pShownSession->Data()[field.m_nStartByte];
    const bool vpd = IsVpdList(m_shownCommand);
    const uint8_t page = vpd ? listed : static_cast<uint8_t>(listed & 0x3F);
    for (size_t i = 0; i < m_arrOffered.size(); ++i) {
        const DeviceAccess::ScsiCommand& command = m_arrOffered[i].m_command;
        const bool match =
            vpd ? command.m_abCdb[0] == 0x12 && command.m_abCdb[1] == 0x01 && command.m_abCdb[2] == page
                : command.m_abCdb[0] == 0x4D && (command.m_abCdb[2] & 0x3F) == page && page != 0;
        if (match && !(vpd && page == 0)) {
            const int row = m_pCommandList->findData(static_cast<int>(i), kItemDataRole);
            if (row < 0 || m_bBusy)
                return false;
            if (row == m_pCommandList->currentIndex())
                OnCommandSelChange();
            else
                m_pCommandList->setCurrentIndex(row);
            return true;
        }
    }
    return false;
}

bool CDiskLensDlg::eventFilter(QObject* watched, QEvent* event) {
    if (watched == m_pFieldView->viewport() && event->type() == QEvent::MouseButtonDblClick) {
        const auto* mouse = static_cast<QMouseEvent*>(event);
        if (const DatabaseEngine::CLSFieldWnd* field = m_pFieldView->FieldAt(mouse->position().toPoint())) {
            const DatabaseEngine::CLSFieldWndArray& data = m_pFieldView->DataFields();
            for (int32_t i = 0; i < data.GetCount(); ++i) {
                if (&data[i] == field) {
                    OpenListedPage(i);
                    break;
                }
            }
        }
    }
    return QDialog::eventFilter(watched, event);
}

void CDiskLensDlg::LayOut() {
    const int dx = std::max(0, width() - m_templateSize.width());
    const int dy = std::max(0, height() - m_templateSize.height());
    const QRect display = m_rcDisplay.adjusted(0, 0, dx, dy);
    m_pDisplayArea->setGeometry(display);
    m_pVersion->setGeometry(m_rcVersion.translated(0, dy));
    m_pCancel->setGeometry(m_rcCancel.translated(dx, dy));
    m_pHelp->setGeometry(m_rcHelp.translated(dx, dy));
    m_pExit->setGeometry(m_rcExit.translated(dx, dy));

    QRect inner = display.adjusted(1, 1, -1, -1);
    const bool findings = !m_arrFindings.empty();
    m_pFindingsStatus->setVisible(findings);
    m_pFindings->setVisible(findings);
    if (findings) {
        const int statusHeight = m_pFindingsStatus->fontMetrics().height() + 4;
        m_pFindingsStatus->setGeometry(inner.x() + 4, inner.y(), inner.width() - 8, statusHeight);
        const int rows = std::min(kFindingRows, static_cast<int>(m_arrFindings.size()));
        const int rowHeight = std::max(m_pFindings->sizeHintForRow(0), m_pFindings->fontMetrics().height());
        const int listHeight = rows * rowHeight + 2 * m_pFindings->frameWidth();
        m_pFindings->setGeometry(inner.x(), inner.y() + statusHeight, inner.width(), listHeight);
        inner.setTop(inner.y() + statusHeight + listHeight);
    }
    m_pFieldView->setGeometry(inner);
}

void CDiskLensDlg::paintEvent(QPaintEvent* event) {
    QDialog::paintEvent(event);
    if (m_bIconSet)
        return;
    m_bIconSet = true;
    // A window takes its icon in every size the theme has, each image read and decoded (the
    // largest is 512 pixels square): given before the window is mapped, that was more work than
    // the rest of the start-up. It follows the first frame instead.
    QTimer::singleShot(0, this, [this] { setWindowIcon(LoadListIcon(ListIcon::DiskGroup, style())); });
}

void CDiskLensDlg::resizeEvent(QResizeEvent* event) {
    QDialog::resizeEvent(event);
    LayOut();
}

void CDiskLensDlg::SetSource(const QString& source) {
    m_strSource = source;
    setWindowTitle(source.isEmpty() ? QStringLiteral("DiskLens Viewer")
                                    : QStringLiteral("DiskLens Viewer - ") + source);
}

void CDiskLensDlg::RestoreGeometry(const QSettings& settings) {
    const QByteArray geometry = settings.value(QLatin1String(kGeometryKey)).toByteArray();
    if (!geometry.isEmpty())
        restoreGeometry(geometry);
    // Never smaller than the template, whatever the file says.
    resize(size().expandedTo(m_templateSize));
}

void CDiskLensDlg::SaveGeometry(QSettings& settings) const {
    settings.setValue(QLatin1String(kGeometryKey), saveGeometry());
}

void CDiskLensDlg::Rescan() {
    if (m_bBusy)
        return;
    // Answers shown so far point into the old list: start over with the display area empty.
    m_pDevices = std::make_shared<DeviceAccess::CSCSIDeviceArray>(m_pPlatform);
    m_pDevices->Enumerate(m_arrExtraNodes);
    m_mapPageCommands.clear();
    m_mapSerials.clear();
    m_nShownDevice = -1;
    m_pFieldView->hide();
    m_pDeviceQuery.reset();
    m_pFieldView->SetDeviceQuery(nullptr, nullptr);
    m_pFieldView->SetCommand(nullptr, 0, nullptr, 0);
    m_pFieldView->Decode(true);
    m_pShownSession.reset();
    ShowFindings();
    FillDeviceList();
    FillCommandList();
}

QStringList ExtraNodeProblems(const DeviceAccess::CSCSIDeviceArray& devices,
                              const std::vector<std::string>& extraNodes) {
    QStringList problems;
    const auto listed = [&devices](const std::string& path) {
        for (int i = 0; i < devices.GetCount(); ++i) {
            if (devices[i].m_strDevicePath == path)
                return true;
        }
        return false;
    };
    for (const std::string& entry : extraNodes) {
        const QString name = QString::fromStdString(entry);
        const std::vector<std::string> paths = devices.Platform().ListConfiguredInterfaces(entry);
        if (paths.empty()) {
            problems << name + QStringLiteral(": no such device node");
            continue;
        }
        for (const std::string& path : paths) {
            if (listed(path))
                continue;
            uint32_t systemError = 0;
            const DeviceAccess::DeviceHandle handle = devices.Platform().Open(path, systemError);
            QString reason;
            if (handle != DeviceAccess::InvalidHandle) {
                devices.Platform().Close(handle);
                reason = QStringLiteral("opened, but it did not answer INQUIRY");
            } else if (systemError == DeviceAccess::ErrorAccessDenied) {
                reason = QStringLiteral("permission denied");
            } else if (systemError == DeviceAccess::ErrorFileNotFound ||
                       systemError == DeviceAccess::ErrorDevNotExist) {
                reason = QStringLiteral("no such device node");
            } else {
                reason = QStringLiteral("cannot be opened (system error %1)").arg(systemError);
            }
            problems << QString::fromStdString(path) + QStringLiteral(": ") + reason;
        }
    }
    return problems;
}

QStringList LocalHelpFiles() {
    const QString dir = QCoreApplication::applicationDirPath();
    // Installed beside the program's prefix, system-wide, or the source tree of a build.
    return {dir + QStringLiteral("/../share/doc/disklens/README.md"),
            QStringLiteral("/usr/share/doc/disklens/README.md"),
            QStringLiteral("/usr/local/share/doc/disklens/README.md"),
            dir + QStringLiteral("/../../README.md"), dir + QStringLiteral("/../README.md")};
}

bool CDiskLensDlg::OpenUrl(const QUrl& url) {
    return QDesktopServices::openUrl(url);
}

void CDiskLensDlg::OnHelp() {
    if (OpenUrl(QUrl(QString::fromLatin1(kHelpAddress))))
        return;
    // No browser: the documentation that came with the program, shown here.
    QString text;
    for (const QString& candidate : LocalHelpFiles()) {
        QFile file(candidate);
        if (file.open(QIODevice::ReadOnly | QIODevice::Text)) {
            text = QString::fromUtf8(file.readAll());
            break;
        }
    }
    if (text.isEmpty())
        text = QStringLiteral("No web browser could be started, and the documentation is not installed.\n\n"
                              "It can be read at %1")
                   .arg(QString::fromLatin1(kHelpAddress));
    if (m_pHelpWindow == nullptr) {
        m_pHelpWindow = new QDialog(this);
        m_pHelpWindow->setWindowTitle(QStringLiteral("DiskLens Viewer Help"));
        auto* browser = new QTextBrowser(m_pHelpWindow);
        browser->setOpenExternalLinks(false);
        auto* layout = new QVBoxLayout(m_pHelpWindow);
        layout->addWidget(browser);
        m_pHelpWindow->resize(640, 480);
    }
    m_pHelpWindow->findChild<QTextBrowser*>()->setMarkdown(text);
    m_pHelpWindow->show();
    m_pHelpWindow->raise();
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
