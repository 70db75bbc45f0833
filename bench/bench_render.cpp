// Rendering costs: the screen preview at 96 dpi, one act drawn onto a 600-dpi page
// image, and the act drawing's own work on the recording device.
#include <benchmark/benchmark.h>
#include <stdlib.h>

#include <QApplication>
#include <QString>
#include <cstdio>
#include <memory>
#include <string>

#include "act/act_image.h"
#include "common/test_util.h"
#include "platform/profile.h"
#include "program/program.h"
#include "qt/codepage_qt.h"
#include "qt/raster_device_qt.h"
#include "render/draw_act.h"
#include "render/preview.h"
#include "render/recording_device.h"
#include "resources/ini_names.h"

namespace {

// A settings file with a recipient in a directory of its own, removed at exit.
struct Settings {
    // The members are already initialised when this body runs, so path names a file inside the new
    // directory. The body writes that file first and then points ini at it, with store as the
    // profile it reads through.
    Settings() {
        testutil::WriteFile(path, "[Common]\r\nDst=" + FromUnicode(QStringLiteral("ООО \"Тальвира\"")) + "\r\n");
        ini.store = &store;
        ini.currentFile = path;
    }
    // Must stay declared before path, whose initialiser calls dir.file(). Being first, it is also
    // destroyed last, after ini and store.
    testutil::TempDir dir;
    std::string path = dir.file("skravel.prm");
    ProfileStore store;
    IniAccess ini;
    // Dst as the drawing's callers read it, anew for every drawing.
    std::string Recipient() { return ReadValue(ini, kKeyDst, kSecCommon); }
};

// A five-row act laid out as the act preparation does.
ActImage MakeAct() {
    ActImage image;
    // Texts go right behind the fifth row record, so this offset must grow with the number of rows
    // written below.
    std::uint32_t pos = kImageRows + kImageRowSize * 5;
    // Appends the text in the program's code page with a closing zero byte, moves pos past it and
    // returns the offset of its first byte. Header and row fields hold that offset, not the text
    // itself.
    const auto put = [&](const QString& text) {
        const std::string bytes = FromUnicode(text);
        const std::uint32_t at = pos;
        for (char c : bytes) image.bytes[pos++] = static_cast<unsigned char>(c);
        image.bytes[pos++] = 0;
        return at;
    };
    WriteU32(image, kImageActNumber, 1234);
    WriteU32(image, kImageRowCount, 5);
    WriteU32(image, kImageDateText, put(QStringLiteral("3 марта 2006 г. (9:05)")));
    WriteU32(image, kImageSupplier, put(QStringLiteral("ООО \"Вторчермет\"")));
    WriteU32(image, kImageContract, put(QStringLiteral("17/2006-П")));
    WriteU32(image, kImageVehicle, put(QStringLiteral("А 123 ВС 77")));
    const char* grades[5] = {"3А", "5А", "12А", "16А", "2А"};
    // Gross weights run from 10000 to 10004 over a constant tare of 2000, so the rows differ by
    // one unit each: row 3 has 10003 - 2000 = 8003 before contamination.
    for (std::uint32_t r = 0; r < 5; ++r) {
        WriteU32(image, ImageRowField(r, kRowGrade), put(QString::fromUtf8(grades[r])));
        WriteU32(image, ImageRowField(r, kRowGross), 10000 + r);
        WriteU32(image, ImageRowField(r, kRowTare), 2000);
        WriteU32(image, ImageRowField(r, kRowContamination), 5);
    }
    // Written last because each put() above moves pos; an earlier value would point into the
    // texts.
    WriteU32(image, kImageFreePos, pos);
    return image;
}

void BM_BuildPreview96Dpi(benchmark::State& state) {
    Settings settings;
    Program p;
    RasterFactoryQt factory;
    p.ini.store = &settings.store;
    p.ini.currentFile = settings.path;
    p.platform.raster = &factory;
    p.act.image = MakeAct();
    // The page geometry is computed once, outside the timed loop.
    ComputeScreenPage(p, 96, 96);
    for (auto _ : state) {
        BuildPreview(p);
        // Discarding inside the loop lets each iteration build anew; its cost is part of the
        // reported time.
        DiscardPreview(p);
    }
}
BENCHMARK(BM_BuildPreview96Dpi)->Unit(benchmark::kMillisecond);

void BM_DrawActOnto600DpiPage(benchmark::State& state) {
    Settings settings;
    const ActImage image = MakeAct();
    PrinterPage page;
    ComputePrinterPage(page, 600, 600, 4760, 6814);  // A4 less 5 mm margins
    // One page image serves all iterations, so its allocation is not timed, while decoding the act
    // and reading the recipient are.
    RasterDeviceQt device(static_cast<std::uint32_t>(page.pageWidth), static_cast<std::uint32_t>(page.pageHeight));
    for (auto _ : state)
        DrawAct(device, DecodeAct(image), settings.Recipient(), page.firstCopyTop, page.layout, page.fonts,
                static_cast<std::uint32_t>(page.pageWidth));
}
BENCHMARK(BM_DrawActOnto600DpiPage)->Unit(benchmark::kMillisecond);

void BM_DrawActRecording(benchmark::State& state) {
    Settings settings;
    const ActImage image = MakeAct();
    ScreenPage screen;
    ComputeScreenGeometry(screen, 96, 96);
    for (auto _ : state) {
        // A new device per iteration keeps recorded calls from piling up across iterations.
        RecordingDevice device;
        DrawAct(device, DecodeAct(image), settings.Recipient(), 0, screen.layout, screen.fonts, screen.previewWidth);
        benchmark::DoNotOptimize(device.Calls().data());
    }
}
BENCHMARK(BM_DrawActRecording)->Unit(benchmark::kMicrosecond);

}  // namespace

int main(int argc, char** argv) {
    // Has to precede QApplication, which picks its platform plugin on construction. A value set by
    // the caller is kept.
    if (!getenv("QT_QPA_PLATFORM")) setenv("QT_QPA_PLATFORM", "offscreen", 0);
    QApplication app(argc, argv);
    // QApplication has by now removed the Qt options it recognises from argv, leaving the rest for
    // the benchmark library.
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
