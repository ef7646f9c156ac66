// Opening a page command in the main dialog over the demo SAS disk, offscreen: the command's
// round trip through its worker thread, the decode, the findings and the refilled command list.
// It should stay under a frame (16 ms), so that walking a drive's pages feels immediate; so
// should choosing another device.
#include "DemoDevices.h"
#include "DiskLensDlg.h"
#include "disklens/device/Replay.h"

#include <QApplication>
#include <QComboBox>
#include <benchmark/benchmark.h>
#include <memory>

namespace {

std::unique_ptr<DiskLensApp::CDiskLensDlg> DemoDialog() {
    std::string error;
    auto platform =
        DeviceAccess::ParseReplayPlatform(DiskLensApp::DemoReplayJson(), DiskLensApp::kDemoReplayName, error);
    auto dialog = std::make_unique<DiskLensApp::CDiskLensDlg>(platform);
    dialog->show();
    return dialog;
}

void Choose(DiskLensApp::CDiskLensDlg& dialog, const QString& start) {
    QComboBox* commands = dialog.CommandList();
    for (int row = 0; row < commands->count(); ++row) {
        if (commands->itemText(row).startsWith(start)) {
            commands->setCurrentIndex(row);
            dialog.WaitForCommand();
            return;
        }
    }
}

void BM_OpenPageCommand(benchmark::State& state) {
    auto dialog = DemoDialog();
    QComboBox* devices = dialog->DeviceList();
    devices->setCurrentIndex(devices->findData(2, DiskLensApp::kItemDataRole)); // the SAS disk
    Choose(*dialog, QStringLiteral("Inquiry - Supported VPD Pages"));
    bool serial = false;
    for (auto _ : state) {
        // Two pages in turn, so that each choice is a change of selection.
        Choose(*dialog, serial ? QStringLiteral("VPD 80h") : QStringLiteral("VPD 83h"));
        serial = !serial;
    }
    state.SetLabel("VPD 80h/83h of the demo SAS disk");
}
BENCHMARK(BM_OpenPageCommand)->Unit(benchmark::kMillisecond);

// Choosing a device fills the command list: every command of the read-only set that suits the
// device's type is decoded once, through the engine the view would use, to see that the view
// knows it.
void BM_ChooseDevice(benchmark::State& state) {
    auto dialog = DemoDialog();
    QComboBox* devices = dialog->DeviceList();
    const int disk = devices->findData(2, DiskLensApp::kItemDataRole); // the SAS disk
    const int tape = devices->findData(3, DiskLensApp::kItemDataRole);
    bool toDisk = true;
    for (auto _ : state) {
        devices->setCurrentIndex(toDisk ? disk : tape);
        toDisk = !toDisk;
    }
    state.SetLabel("the demo SAS disk and tape in turn");
}
BENCHMARK(BM_ChooseDevice)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
