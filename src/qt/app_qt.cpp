#include "qt/app_qt.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QScreen>
#include <QTimer>
#include <cmath>

#include "program/program.h"
#include "qt/file_chooser_qt.h"
#include "qt/main_window_qt.h"
#include "qt/scale_link_qt.h"
#include "qt/signals_qt.h"
#include "qt/translations_qt.h"
#include "qt/ui_qt.h"
#include "resources/ids.h"
#include "scale/settings.h"
#include "shell/startup.h"

namespace {

std::uint32_t Dpi(qreal dpi) { return dpi > 0 ? static_cast<std::uint32_t>(std::lround(dpi)) : 96; }

// How long the start-up waits for the main window's first paint before it loads the
// lists all the same (a window system that does not show it).
constexpr int kFirstPaintWaitMs = 500;

// Lets the window system show and paint the main window, keeping the operator's
// input and the termination signals for the event loop, until its first paint has
// gone out or the wait is over.
void WaitForFirstPaint(const MainWindow& main) {
    QElapsedTimer waited;
    waited.start();
    constexpr auto kFlags = QEventLoop::ExcludeUserInputEvents | QEventLoop::ExcludeSocketNotifiers;
    while (!main.Painted() && waited.elapsed() < kFirstPaintWaitMs) {
        QCoreApplication::processEvents(kFlags, 5);
    }
    // The painted frame is handed to the window system before the work goes on.
    QCoreApplication::processEvents(kFlags);
}

}  // namespace

int RunSkravel(Program& p, QtUi& ui, const std::string& startDir, const RunOptions& options) {
    // Before the first widget: Qt's own dialogs and menus speak Russian too.
    InstallQtTranslations();
    InitShellResources();
    QApplication::setWindowIcon(ProgramIcon());
    // The program ends by kCmdExit only, not when a dialog was its last window.
    QApplication::setQuitOnLastWindowClosed(false);

    MainWindow* window = nullptr;
    bool terminate = false;
    TerminationSignals catcher([&] {
        if (!p.shell.running) {
            // Before the running marker (the second-start question): end the open
            // dialog by its cancel answer; the start-up then ends writing nothing.
            ui.EndAllDialogs();
        } else if (window) {
            window->RequestTermination();
        } else {
            // Between the marker and the main window, or during the shutdown.
            terminate = true;
            ui.EndAllDialogs();
        }
    });
    p.shell.terminationPending = [&catcher] { return catcher.Caught(); };

    std::uint32_t dpiX = 96, dpiY = 96;
    // The preview is drawn in device pixels, so that a scaled screen gets a sharp,
    // larger act: logical dots per inch times the device pixel ratio.
    if (const QScreen* screen = QGuiApplication::primaryScreen()) {
        dpiX = Dpi(screen->logicalDotsPerInchX() * screen->devicePixelRatio());
        dpiY = Dpi(screen->logicalDotsPerInchY() * screen->devicePixelRatio());
    }
    // The lists wait until the main window is on the screen.
    const StartResult started = StartUp(p, startDir, dpiX, dpiY, /*deferLists=*/true);
    p.shell.terminationPending = nullptr;
    if (started == StartResult::Cancelled) return 0;

    {
        // The scale indicator's line, read beside the window (nothing without a port).
        ScaleLink scale;
        scale.Configure(LoadScaleSettings(p));
        p.platform.scale = &scale;
        MainWindow main(p, ui);
        main.SetScale(&scale);
        window = &main;
        ui.SetOwner(&main);
        p.platform.window = &main;
        if (options.fileChooser) options.fileChooser->SetOwner(&main);
        // Shown at the screen's size, then maximized: without a window manager
        // nothing maximizes a window.
        if (const QScreen* screen = QGuiApplication::primaryScreen()) main.setGeometry(screen->availableGeometry());
        main.show();
        main.setWindowState(main.windowState() | Qt::WindowMaximized);
        // Without a window manager nothing else makes the window active.
        main.activateWindow();
        SetMenuFromOptions(p);
        WaitForFirstPaint(main);
        FinishDeferredStart(p);
        if (p.shell.optionFlags & kAutoPrepare) {
            QTimer::singleShot(0, &main, [&main] { main.Dispatch(kCmdPrepare); });
        }
        if (terminate || ui.ShuttingDown()) {
            QTimer::singleShot(0, &main, [&main] { main.RequestTermination(); });
        }
        if (options.onWindowShown) options.onWindowShown(main);
        // A termination request taken while the window was being shown has already
        // run the exit command.
        if (!main.Destroyed()) QApplication::exec();
        p.platform.window = nullptr;
        main.SetScale(nullptr);
        p.platform.scale = nullptr;
        if (options.fileChooser) options.fileChooser->SetOwner(nullptr);
        ui.SetOwner(nullptr);
        window = nullptr;
    }

    ShutDown(p);
    return 0;
}
