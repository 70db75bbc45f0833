// The prepared act in the program's main window: the preview bitmap painted 1:1 and
// centred on the dark-gray client area, and gone again when it is discarded.
#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QImage>
#include <QPixmap>
#include <QTest>
#include <cstdlib>

#include "act_fixture.h"
#include "program/program.h"
#include "qt/main_window_qt.h"
#include "qt/raster_device_qt.h"
#include "qt/ui_qt.h"
#include "render/preview.h"

namespace {

using namespace renderfixture;

// A fixed act is built into a preview bitmap, and the window's client area is grabbed before,
// during and after it is shown. The middle grab is compared with the bitmap pixel by pixel, the
// other two only at their centre. The raster factory, the UI and the act image must be in place
// before BuildPreview runs.
TEST(MainWindowPreview, ActAppearsCentredOnDarkGray) {
    Settings settings;
    Program p;
    p.ini.store = &settings.store;
    p.ini.currentFile = settings.ini.currentFile;
    p.shell.settingsPath = settings.ini.currentFile;
    RasterFactoryQt factory;
    p.platform.raster = &factory;
    QtUi ui;
    p.platform.ui = &ui;
    // A fixed 96 dpi makes the bitmap 557 by 454 whatever screen the test runs on.
    ComputeScreenPage(p, 96, 96);
    p.act.image = *FiveRowAct();

    MainWindow window(p, ui);
    ui.SetOwner(&window);
    window.resize(760, 640);
    window.show();
    window.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));

    QWidget* client = window.centralWidget();
    ASSERT_NE(client, nullptr);
    const QRgb gray = QColor(Qt::darkGray).rgb();
    QImage before = client->grab().toImage().convertToFormat(QImage::Format_RGB32);
    EXPECT_EQ(before.pixel(before.width() / 2, before.height() / 2), gray);

    BuildPreview(p);
    // grab() renders the widget itself, so the test need not wait for a paint event.
    const QImage shot = client->grab().toImage().convertToFormat(QImage::Format_RGB32);
    const MonoBitmap& b = p.render.preview;
    const QImage bitmap = MonoImageFromBits(b.bits, b.width, b.height, b.stride);
    ASSERT_GT(shot.width(), 557);
    ASSERT_GT(shot.height(), 454);
    // An odd remainder rounds down: a client 760 wide gives (760 - 557) / 2 = 101.
    const int x0 = (shot.width() - 557) / 2;
    const int y0 = (shot.height() - 454) / 2;
    int differing = 0;
    for (int y = 0; y < 454; ++y)
        for (int x = 0; x < 557; ++x) {
            const bool black = bitmap.pixelIndex(x, y) == 1;
            if (shot.pixel(x0 + x, y0 + y) != (black ? qRgb(0, 0, 0) : qRgb(255, 255, 255))) ++differing;
        }
    EXPECT_EQ(differing, 0);
    // The four pixels just outside the edges show that the bitmap is neither stretched nor offset.
    EXPECT_EQ(shot.pixel(x0 - 1, y0 + 100), gray);
    EXPECT_EQ(shot.pixel(x0 + 557, y0 + 100), gray);
    EXPECT_EQ(shot.pixel(x0 + 100, y0 - 1), gray);
    EXPECT_EQ(shot.pixel(x0 + 100, y0 + 454), gray);
    if (const char* keep = std::getenv("SKRAVEL_KEEP_SCREENSHOT")) window.grab().save(QString::fromLocal8Bit(keep));
    if (differing) {
        shot.save(QString::fromStdString(testutil::BinaryPath("tests/actual_main_window.png")));
    }

    DiscardPreview(p);
    const QImage after = client->grab().toImage().convertToFormat(QImage::Format_RGB32);
    EXPECT_EQ(after.pixel(after.width() / 2, after.height() / 2), gray);
    // The window is declared after ui and so destroyed first; clearing the owner keeps ui from
    // holding a dangling pointer.
    ui.SetOwner(nullptr);
}

}  // namespace
