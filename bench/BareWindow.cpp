// The least a Qt Widgets program does to show a window: the yardstick for the viewer's start-up.
#include <QApplication>
#include <QLabel>

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    QLabel label(QStringLiteral("DiskLens"));
    label.show();
    return app.exec();
}
