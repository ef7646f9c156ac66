// disklens: the desktop viewer.
#include "AppVersion.h"
#include "DiskLensApp.h"
#include "ElevatedRights.h"
#include "disklens/device/DecoderLibraries.h"

#include <QApplication>
#include <cstdio>
#include <cstdlib>

namespace {

QStringList Arguments(int argc, char** argv) {
    QStringList arguments;
    for (int i = 1; i < argc; ++i)
        arguments += QString::fromLocal8Bit(argv[i]);
    return arguments;
}

} // namespace

int main(int argc, char** argv) {
    using namespace DiskLensApp;
    // Before Qt exists: it would load plugins named by the environment and the command line.
    if (const std::string refusal = ElevatedRightsRefusal("disklens", CurrentProcessRights());
        !refusal.empty()) {
        std::fputs(refusal.c_str(), stderr);
        // No exit handlers or destructors either: nothing more runs with the raised rights.
        std::_Exit(ExitRefused);
    }
    DeviceAccess::InstallDecoderLibraryLoader();
    // Help and version need no display, so they are answered before Qt looks for one.
    const CAppOptions early = ParseOptions(Arguments(argc, argv));
    if (early.m_bHelp || early.m_bVersion) {
        std::fputs(qPrintable(early.m_bHelp ? HelpText() : VersionText()), stdout);
        return ExitOk;
    }

    QApplication application(argc, argv);
    QApplication::setOrganizationName(QStringLiteral("DiskLens"));
    QApplication::setApplicationName(QStringLiteral("disklens"));
    QApplication::setApplicationVersion(QStringLiteral(DISKLENS_VERSION));

    // Qt has taken its own options (-platform, -style, ...) out of the arguments by now.
    const CAppOptions options = ParseOptions(QApplication::arguments().mid(1));
    if (!options.m_strError.isEmpty()) {
        std::fprintf(stderr, "disklens: %s (see --help)\n", qPrintable(options.m_strError));
        return ExitUsage;
    }
    CDiskLensApp app;
    return app.InitInstance(options);
}
