// Layout and painting of the field view over a 64 KiB LOG SENSE response, offscreen. A full
// repaint of the visible area should take well under a frame (16 ms) wherever the view is
// scrolled and however long the buffer: only rows on screen are laid out and painted.
//
// The decode comes from the common decoder when it decodes the page; otherwise from a field
// list built here the way a log page decodes (9 fields per parameter), so the view's cost is
// measured either way. The label of each result says which.
#include "FixedFieldsView.h"
#include "WndCDBDiskLens.h"

#include <QApplication>
#include <QImage>
#include <QPainter>
#include <QScrollBar>
#include <benchmark/benchmark.h>
#include <map>
#include <memory>
#include <vector>

namespace {

using DatabaseEngine::CLSFieldWndArray;
using GraphicsEngine::CCDBPaintManager;

constexpr int kWidth = 800;
constexpr int kHeight = 600;
constexpr int kParameterSize = 8; // 4-byte header and a 4-byte counter

// LOG SENSE of the write error counter page (cumulative values), 64 KiB allocation length.
const std::vector<uint8_t> kCdb = {0x4D, 0x00, 0x42, 0x00, 0x00, 0x00, 0x00, 0xFF, 0xFF, 0x00};

// A write error counter page of `size` bytes: as many 8-byte parameters as fit.
std::vector<uint8_t> LogPage(int size) {
    std::vector<uint8_t> data(static_cast<size_t>(size), 0);
    const int parameters = (size - 4) / kParameterSize;
    const int pageLength = parameters * kParameterSize;
    data[0] = 0x02;
    data[2] = static_cast<uint8_t>(pageLength >> 8);
    data[3] = static_cast<uint8_t>(pageLength);
    for (int p = 0; p < parameters; ++p) {
        uint8_t* parameter = data.data() + 4 + p * kParameterSize;
        parameter[0] = static_cast<uint8_t>(p >> 8);
        parameter[1] = static_cast<uint8_t>(p);
        parameter[2] = 0x02; // binary list
        parameter[3] = 4;
        parameter[7] = static_cast<uint8_t>(p * 37);
    }
    return data;
}

void HandBuiltFields(DiskLensTest::FixedFieldsView& view, int size) {
    using DiskLensTest::AddBox;
    AddBox(view.cdbFields, "Operation Code", "4Dh", 0, 7, 0, 0);
    AddBox(view.cdbFields, "Reserved", "0000000b", 1, 7, 1, 1);
    AddBox(view.cdbFields, "SP", "0", 1, 0, 1, 0);
    AddBox(view.cdbFields, "PC", "01b", 2, 7, 2, 6);
    AddBox(view.cdbFields, "Page Code", "02h", 2, 5, 2, 0);
    AddBox(view.cdbFields, "Subpage Code", "00h", 3, 7, 3, 0);
    AddBox(view.cdbFields, "Reserved", "000000h", 4, 7, 6, 0);
    AddBox(view.cdbFields, "Allocation Length", "FFFFh (65,535)", 7, 7, 8, 0);
    AddBox(view.cdbFields, "Control", "00h", 9, 7, 9, 0);
    AddBox(view.dataFields, "DS", "0", 0, 7, 0, 7);
    AddBox(view.dataFields, "SPF", "0", 0, 6, 0, 6);
    AddBox(view.dataFields, "Page Code", "02h (Write Error Counter)", 0, 5, 0, 0);
    AddBox(view.dataFields, "Subpage Code", "00h", 1, 7, 1, 0);
    AddBox(view.dataFields, "Page Length", "FFF8h (65,528)", 2, 7, 3, 0);
    for (int p = 0; p < (size - 4) / kParameterSize; ++p) {
        const int at = 4 + p * kParameterSize;
        const int shade = 1 + p % 2;
        AddBox(view.dataFields, "Parameter Code", "0000h (Errors Corrected Without Substantial Delay)", at, 7,
               at + 1, 0, shade);
        AddBox(view.dataFields, "DU", "0", at + 2, 7, at + 2, 7, shade);
        AddBox(view.dataFields, "Obsolete", "0", at + 2, 6, at + 2, 6, shade);
        AddBox(view.dataFields, "TSD", "0", at + 2, 5, at + 2, 5, shade);
        AddBox(view.dataFields, "ETC", "0", at + 2, 4, at + 2, 4, shade);
        AddBox(view.dataFields, "TMC", "00b", at + 2, 3, at + 2, 2, shade);
        AddBox(view.dataFields, "Format and Linking", "10b", at + 2, 1, at + 2, 0, shade);
        AddBox(view.dataFields, "Parameter Length", "04h", at + 3, 7, at + 3, 0, shade);
        AddBox(view.dataFields, "Counter", "00000025h (37)", at + 4, 7, at + 7, 0, shade);
    }
}

// One view per buffer size, decoded once and kept for every benchmark that asks for it.
struct Scene {
    std::vector<uint8_t> data;
    std::unique_ptr<CCDBPaintManager> view;
    const char* source = "";
};

// The widgets must go before the QApplication does; main clears the store first.
std::map<int, Scene>& Scenes() {
    static std::map<int, Scene> scenes;
    return scenes;
}

Scene& SceneFor(int size) {
    Scene& scene = Scenes()[size];
    if (scene.view)
        return scene;
    scene.data = LogPage(size);
    auto decoded = std::make_unique<GraphicsEngine::CWndCDBDiskLens>();
    decoded->SetDevice("ATA", "DiskLens Bench", 0, 11);
    decoded->SetCommand(kCdb.data(), static_cast<int32_t>(kCdb.size()), scene.data.data(),
                        static_cast<int32_t>(scene.data.size()));
    decoded->Decode(true);
    // The decoder has the page when it gives about a field per parameter or more.
    if (decoded->DataFields().GetCount() >= (size - 4) / kParameterSize) {
        scene.view = std::move(decoded);
        scene.source = "decoder";
    } else {
        auto built = std::make_unique<DiskLensTest::FixedFieldsView>();
        built->name = "LOG SENSE - Write Error Counter";
        HandBuiltFields(*built, size);
        built->SetCommand(kCdb.data(), static_cast<int32_t>(kCdb.size()), scene.data.data(),
                          static_cast<int32_t>(scene.data.size()));
        built->Decode(true);
        scene.view = std::move(built);
        scene.source = "hand-built";
    }
    scene.view->resize(kWidth, kHeight);
    scene.view->show();
    return scene;
}

// state.range(0): buffer size; state.range(1): 0 at the top, 1 scrolled to the end.
void BM_RepaintVisibleArea(benchmark::State& state) {
    Scene& scene = SceneFor(static_cast<int>(state.range(0)));
    CCDBPaintManager& view = *scene.view;
    QScrollBar* bar = view.verticalScrollBar();
    bar->setValue(state.range(1) ? bar->maximum() : 0);
    QImage image(view.viewport()->size(), QImage::Format_ARGB32_Premultiplied);
    for (auto _ : state) {
        QPainter painter(&image);
        view.PaintClient(painter, image.rect());
        painter.end();
        benchmark::DoNotOptimize(image.bits());
    }
    state.SetLabel(std::string(scene.source) + ", " + std::to_string(view.DataFields().GetCount()) +
                   " data fields");
}
BENCHMARK(BM_RepaintVisibleArea)
    ->ArgsProduct({{512, 65536}, {0, 1}})
    ->ArgNames({"bytes", "end"})
    ->Unit(benchmark::kMillisecond);

// The same through Qt's own paint event, as a window system would ask for it.
void BM_RenderWidget(benchmark::State& state) {
    Scene& scene = SceneFor(static_cast<int>(state.range(0)));
    CCDBPaintManager& view = *scene.view;
    QScrollBar* bar = view.verticalScrollBar();
    bar->setValue(state.range(1) ? bar->maximum() : 0);
    QImage image(view.viewport()->size(), QImage::Format_ARGB32_Premultiplied);
    for (auto _ : state) {
        view.viewport()->render(&image);
        benchmark::DoNotOptimize(image.bits());
    }
    state.SetLabel(scene.source);
}
BENCHMARK(BM_RenderWidget)
    ->ArgsProduct({{65536}, {0, 1}})
    ->ArgNames({"bytes", "end"})
    ->Unit(benchmark::kMillisecond);

// A resize of the window over a 64 KiB decode: the bit columns fit the new width, the scroll
// range follows, and the visible area is painted again; within a frame, scrolled anywhere.
// The width alternates, so every resize is a real one.
void BM_ResizeAndRepaint(benchmark::State& state) {
    Scene& scene = SceneFor(65536);
    CCDBPaintManager& view = *scene.view;
    QScrollBar* bar = view.verticalScrollBar();
    bar->setValue(state.range(0) ? bar->maximum() / 2 : 0);
    bool wide = false;
    for (auto _ : state) {
        wide = !wide;
        view.resize(wide ? kWidth + 400 : kWidth, kHeight);
        QImage image(view.viewport()->size(), QImage::Format_ARGB32_Premultiplied);
        QPainter painter(&image);
        view.PaintClient(painter, image.rect());
        painter.end();
        benchmark::DoNotOptimize(image.bits());
    }
    view.resize(kWidth, kHeight);
    state.SetLabel(scene.source);
}
BENCHMARK(BM_ResizeAndRepaint)->Arg(0)->Arg(1)->ArgName("middle")->Unit(benchmark::kMillisecond);

// Decoding into the view: the decoder's share and the view's index of the rows.
void BM_DecodeIntoView(benchmark::State& state) {
    const std::vector<uint8_t> data = LogPage(65536);
    GraphicsEngine::CWndCDBDiskLens view;
    view.resize(kWidth, kHeight);
    view.SetDevice("ATA", "DiskLens Bench", 0, 11);
    view.SetCommand(kCdb.data(), static_cast<int32_t>(kCdb.size()), data.data(),
                    static_cast<int32_t>(data.size()));
    for (auto _ : state)
        view.Decode(true);
    state.SetLabel(std::to_string(view.DataFields().GetCount()) + " data fields");
}
BENCHMARK(BM_DecodeIntoView)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    Scenes().clear();
    return 0;
}
