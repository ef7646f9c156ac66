// disklens-view-png: writes a PNG of the field view showing the decode of one command, with no
// screen (Qt's offscreen platform). Used for the README's screenshots and for looking at a
// decode by eye.
//
//   disklens-view-png --cdb "4D 00 4D 00 00 00 00 00 40 00" --data-file temp.hex
//                     --type 0 --bus 11 --vendor ATA --product "Samsung SSD" -o temperature.png

#include "WndCDBDiskLens.h"

#include <QApplication>
#include <QCommandLineParser>
#include <QFile>
#include <QPixmap>
#include <QScrollBar>
#include <cstdio>
#include <optional>
#include <vector>

namespace {

// Hex bytes as pairs separated by white space or commas ("12 00 00 00 60 00", "12,00" or
// "120000006000"); "#" starts a comment that runs to the end of the line.
std::optional<std::vector<uint8_t>> ParseHex(const QString& text, QString& error) {
    std::vector<uint8_t> bytes;
    const QStringList lines = text.split(QLatin1Char('\n'));
    for (int lineNo = 0; lineNo < lines.size(); ++lineNo) {
        QString line = lines[lineNo];
        const qsizetype hash = line.indexOf(QLatin1Char('#'));
        if (hash >= 0)
            line.truncate(hash);
        line.replace(QLatin1Char(','), QLatin1Char(' '));
        for (const QString& token : line.split(QLatin1Char(' '), Qt::SkipEmptyParts)) {
            const QString word = token.trimmed();
            if (word.isEmpty())
                continue;
            if (word.size() % 2 != 0) {
                error = QStringLiteral("line %1: \"%2\" is not a whole number of hex bytes")
                            .arg(lineNo + 1)
                            .arg(word);
                return std::nullopt;
            }
            for (qsizetype i = 0; i < word.size(); i += 2) {
                bool ok = false;
                const uint value = word.mid(i, 2).toUInt(&ok, 16);
                if (!ok) {
                    error = QStringLiteral("line %1: \"%2\" is not hex").arg(lineNo + 1).arg(word);
                    return std::nullopt;
                }
                bytes.push_back(static_cast<uint8_t>(value));
            }
        }
    }
    return bytes;
}

int Fail(const QString& message) {
    std::fprintf(stderr, "disklens-view-png: %s\n", qPrintable(message));
    return 2;
}

} // namespace

int main(int argc, char* argv[]) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("disklens-view-png"));

    QCommandLineParser parser;
    parser.setApplicationDescription(
        QStringLiteral("Writes a PNG of the DiskLens field view for one decode."));
    parser.addHelpOption();
    const QCommandLineOption cdbOption(QStringLiteral("cdb"), QStringLiteral("CDB bytes in hex."),
                                       QStringLiteral("hex"));
    const QCommandLineOption dataOption(QStringLiteral("data"), QStringLiteral("Data bytes in hex."),
                                        QStringLiteral("hex"));
    const QCommandLineOption dataFileOption(QStringLiteral("data-file"),
                                            QStringLiteral("File holding the data bytes in hex."),
                                            QStringLiteral("file"));
    const QCommandLineOption typeOption(QStringLiteral("type"),
                                        QStringLiteral("Peripheral device type (default 0)."),
                                        QStringLiteral("n"), QStringLiteral("0"));
    const QCommandLineOption busOption(QStringLiteral("bus"), QStringLiteral("Storage bus type (default 0)."),
                                       QStringLiteral("n"), QStringLiteral("0"));
    const QCommandLineOption vendorOption(QStringLiteral("vendor"), QStringLiteral("Vendor identification."),
                                          QStringLiteral("text"));
    const QCommandLineOption productOption(QStringLiteral("product"),
                                           QStringLiteral("Product identification."), QStringLiteral("text"));
    const QCommandLineOption messageOption(QStringLiteral("message"),
                                           QStringLiteral("Show this text instead of a decode."),
                                           QStringLiteral("text"));
    const QCommandLineOption widthOption(QStringLiteral("width"),
                                         QStringLiteral("Width in pixels (default 800)."),
                                         QStringLiteral("px"), QStringLiteral("800"));
    const QCommandLineOption heightOption(
        QStringLiteral("height"), QStringLiteral("Height in pixels; 0 (the default) shows the whole decode."),
        QStringLiteral("px"), QStringLiteral("0"));
    const QCommandLineOption scrollOption(QStringLiteral("scroll"),
                                          QStringLiteral("Scroll position in pixels."), QStringLiteral("px"),
                                          QStringLiteral("0"));
    const QCommandLineOption outputOption({QStringLiteral("o"), QStringLiteral("output")},
                                          QStringLiteral("PNG file to write."), QStringLiteral("file"));
    parser.addOptions({cdbOption, dataOption, dataFileOption, typeOption, busOption, vendorOption,
                       productOption, messageOption, widthOption, heightOption, scrollOption, outputOption});
    parser.process(app);

    if (!parser.isSet(outputOption))
        return Fail(QStringLiteral("no output file (-o FILE)"));
    if (parser.isSet(cdbOption) == parser.isSet(messageOption))
        return Fail(QStringLiteral("give either --cdb or --message"));
    if (parser.isSet(dataOption) && parser.isSet(dataFileOption))
        return Fail(QStringLiteral("give --data or --data-file, not both"));

    bool ok = true;
    auto number = [&](const QCommandLineOption& option) {
        bool good = false;
        const int value = parser.value(option).toInt(&good, 0);
        ok = ok && good;
        return value;
    };
    const int type = number(typeOption);
    const int bus = number(busOption);
    const int width = number(widthOption);
    const int height = number(heightOption);
    const int scroll = number(scrollOption);
    if (!ok || width <= 0 || height < 0 || scroll < 0)
        return Fail(QStringLiteral("--type, --bus, --width, --height and --scroll take numbers"));

    QString error;
    std::vector<uint8_t> cdb;
    std::vector<uint8_t> data;
    if (parser.isSet(cdbOption)) {
        const auto parsed = ParseHex(parser.value(cdbOption), error);
        if (!parsed)
            return Fail(QStringLiteral("--cdb: ") + error);
        cdb = *parsed;
    }
    QString dataText = parser.value(dataOption);
    if (parser.isSet(dataFileOption)) {
        QFile file(parser.value(dataFileOption));
        if (!file.open(QIODevice::ReadOnly | QIODevice::Text))
            return Fail(QStringLiteral("cannot read %1: %2").arg(file.fileName(), file.errorString()));
        dataText = QString::fromUtf8(file.readAll());
    }
    if (const auto parsed = ParseHex(dataText, error))
        data = *parsed;
    else
        return Fail(QStringLiteral("data: ") + error);

    GraphicsEngine::CWndCDBDiskLens view;
    view.SetDevice(parser.value(vendorOption).toStdString(), parser.value(productOption).toStdString(), type,
                   bus);
    view.SetCommand(cdb.data(), static_cast<int32_t>(cdb.size()), data.data(),
                    static_cast<int32_t>(data.size()));
    view.resize(width, height > 0 ? height : 600);
    view.show();
    view.Decode(true);
    if (parser.isSet(messageOption))
        view.SetWindowText(parser.value(messageOption));
    if (height == 0)
        view.resize(width, view.DecodedScrollRange() + 1); // a page larger than the range: no scroll bar
    // Scroll bars show and hide through queued signals.
    QApplication::processEvents();
    view.verticalScrollBar()->setValue(scroll);

    const QPixmap pixmap = view.grab();
    if (!pixmap.save(parser.value(outputOption), "PNG"))
        return Fail(QStringLiteral("cannot write %1").arg(parser.value(outputOption)));
    return 0;
}
