// disklens-dialog-png: writes a PNG of the viewer's main dialog (or its warning) with a device
// and a command chosen, over recorded devices. The README's screenshots come from it.
//
//   disklens-dialog-png --demo --device 1 --command 1 -o docs/viewer-inquiry.png
//   disklens-dialog-png --demo --device 2 --command 2 --command "VPD 83h" -o docs/viewer-vpd83.png
//   disklens-dialog-png --demo --device 2 --command 1 --size 1100x700 --finding 1 -o viewer.png
//   disklens-dialog-png --warning -o docs/viewer-warning.png
//   disklens-dialog-png --replay luns.json --device 3 --open-device-list -o docs/viewer-iscsi.png

#include "DemoDevices.h"
#include "DiskLensDlg.h"
#include "DlgWarnUser.h"
#include "disklens/device/Replay.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QComboBox>
#include <QCommandLineParser>
#include <QFile>
#include <QLineEdit>
#include <QPainter>
#include <QPixmap>
#include <QRect>
#include <cstdio>

namespace {

int Fail(const QString& message) {
    std::fprintf(stderr, "disklens-dialog-png: %s\n", qPrintable(message));
    return 2;
}

bool Save(QWidget& widget, const QString& file) {
    widget.show();
    QApplication::processEvents();
    return widget.grab().save(file, "PNG");
}

// The dialog with its device list dropped down: the list's pop-up is a window of its own, so it is
// drawn over the dialog's picture where it stands, the picture grown to hold it.
bool SaveWithDeviceList(DiskLensApp::CDiskLensDlg& dialog, const QString& file) {
    dialog.show();
    dialog.DeviceList()->showPopup();
    QApplication::processEvents();
    QWidget* popup = dialog.DeviceList()->view()->window();
    const QPixmap base = dialog.grab();
    const QPixmap list = popup->grab();
    const QPoint at = popup->mapToGlobal(QPoint(0, 0)) - dialog.mapToGlobal(QPoint(0, 0));
    // The style may open the list above the dialog's top to keep the chosen entry over the box.
    const QRect bounds = QRect(QPoint(0, 0), base.size()).united(QRect(at, list.size()));
    QPixmap canvas(bounds.size());
    canvas.fill(dialog.palette().color(QPalette::Window));
    QPainter painter(&canvas);
    painter.drawPixmap(-bounds.topLeft(), base);
    painter.drawPixmap(at - bounds.topLeft(), list);
    painter.end();
    return canvas.save(file, "PNG");
}

} // namespace

int main(int argc, char* argv[]) {
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("disklens-dialog-png"));

    QCommandLineParser parser;
    parser.setApplicationDescription(QStringLiteral("Writes a PNG of the DiskLens viewer's dialogs."));
    parser.addHelpOption();
    const QCommandLineOption demoOption(QStringLiteral("demo"),
                                        QStringLiteral("Use the built-in demo devices."));
    const QCommandLineOption replayOption(QStringLiteral("replay"), QStringLiteral("Use a replay file."),
                                          QStringLiteral("file"));
    const QCommandLineOption deviceOption(
        QStringLiteral("device"), QStringLiteral("Index of the device to select."), QStringLiteral("n"));
    const QCommandLineOption commandOption(
        QStringLiteral("command"),
        QStringLiteral("Command to send: its place in the list (from 1), or the start of its text. "
                       "Given again, the next one is sent after the answer to the one before."),
        QStringLiteral("n"));
    const QCommandLineOption sizeOption(QStringLiteral("size"), QStringLiteral("Size of the dialog."),
                                        QStringLiteral("WxH"));
    const QCommandLineOption findingOption(QStringLiteral("finding"),
                                           QStringLiteral("Select the decode's n-th finding (from 1)."),
                                           QStringLiteral("n"));
    const QCommandLineOption warningOption(QStringLiteral("warning"),
                                           QStringLiteral("Show the warning, with this answer typed."),
                                           QStringLiteral("answer"));
    const QCommandLineOption listOption(QStringLiteral("open-device-list"),
                                        QStringLiteral("Show the device list dropped down."));
    const QCommandLineOption outputOption({QStringLiteral("o"), QStringLiteral("output")},
                                          QStringLiteral("PNG file to write."), QStringLiteral("file"));
    parser.addOptions({demoOption, replayOption, deviceOption, commandOption, sizeOption, findingOption,
                       warningOption, listOption, outputOption});
    parser.process(app);
    if (!parser.isSet(outputOption))
        return Fail(QStringLiteral("no output file (-o FILE)"));
    const QString output = parser.value(outputOption);

    if (parser.isSet(warningOption)) {
        DiskLensApp::CDlgWarnUser warning;
        warning.AnswerEdit()->setText(parser.value(warningOption));
        return Save(warning, output) ? 0 : Fail(QStringLiteral("cannot write ") + output);
    }

    std::string error;
    std::shared_ptr<DeviceAccess::CPlatform> platform;
    if (parser.isSet(replayOption))
        platform = DeviceAccess::LoadReplayPlatform(
            QFile::encodeName(parser.value(replayOption)).toStdString(), error);
    else if (parser.isSet(demoOption))
        platform = DeviceAccess::ParseReplayPlatform(DiskLensApp::DemoReplayJson(),
                                                     DiskLensApp::kDemoReplayName, error);
    else
        return Fail(QStringLiteral("give --demo or --replay FILE: this tool never touches hardware"));
    if (!platform)
        return Fail(QString::fromStdString(error));

    DiskLensApp::CDiskLensDlg dialog(platform);
    dialog.SetSource(parser.isSet(demoOption)
                         ? QStringLiteral("demo")
                         : QStringLiteral("replay (%1)").arg(parser.value(replayOption)));
    if (parser.isSet(sizeOption)) {
        const QStringList parts = parser.value(sizeOption).split(QLatin1Char('x'));
        if (parts.size() != 2 || parts[0].toInt() <= 0 || parts[1].toInt() <= 0)
            return Fail(QStringLiteral("no size %1 (give WxH)").arg(parser.value(sizeOption)));
        dialog.resize(parts[0].toInt(), parts[1].toInt());
    }
    dialog.show();
    if (parser.isSet(deviceOption)) {
        QComboBox* devices = dialog.DeviceList();
        const int row = devices->findData(parser.value(deviceOption).toInt(), DiskLensApp::kItemDataRole);
        if (row < 0 || parser.value(deviceOption).isEmpty())
            return Fail(QStringLiteral("no device %1").arg(parser.value(deviceOption)));
        devices->setCurrentIndex(row);
    }
    for (const QString& command : parser.values(commandOption)) {
        bool ok = false;
        int row = command.toInt(&ok) - 1;
        if (!ok) {
            row = -1;
            for (int i = 0; i < dialog.CommandList()->count() && row < 0; ++i) {
                if (dialog.CommandList()->itemText(i).startsWith(command))
                    row = i;
            }
        }
        if (row < 0 || row >= dialog.CommandList()->count())
            return Fail(QStringLiteral("no command %1 for this device").arg(command));
        dialog.CommandList()->setCurrentIndex(row);
        dialog.WaitForCommand();
    }
    if (parser.isSet(findingOption)) {
        const int finding = parser.value(findingOption).toInt();
        if (finding < 1 || finding > static_cast<int>(dialog.Findings().size()))
            return Fail(QStringLiteral("no finding %1 in this decode").arg(parser.value(findingOption)));
        for (int i = 0; i < finding; ++i)
            dialog.NextFinding(true);
    }
    if (parser.isSet(listOption))
        return SaveWithDeviceList(dialog, output) ? 0 : Fail(QStringLiteral("cannot write ") + output);
    return Save(dialog, output) ? 0 : Fail(QStringLiteral("cannot write ") + output);
}
