// skravel: the acceptance act of a scrap-metal yard, prepared, shown, printed and
// kept. It takes no arguments and keeps its files in the current directory.
#include <QApplication>
#include <csignal>
#include <filesystem>
#include <system_error>

#include "platform/profile.h"
#include "qt/app_qt.h"
#include "program/program.h"
#include "qt/services_qt.h"

int main(int argc, char** argv) {
    // A file-size limit makes a write fail with EFBIG, which is reported like any
    // failed write, instead of killing the program in the middle of its shutdown.
    std::signal(SIGXFSZ, SIG_IGN);
    QApplication app(argc, argv);
    // The desktop entry the window belongs to (its name and icon in task bars).
    QGuiApplication::setDesktopFileName(QStringLiteral("skravel"));
    std::error_code ec;
    const std::string startDir = std::filesystem::current_path(ec).string();

    ProfileStore store;
    QtUi ui;
    QtServices services(ui);
    Program p;
    p.ini.store = &store;
    services.AttachTo(p, ui);
    RunOptions options;
    options.fileChooser = &services.fileChooser;
    RunSkravel(p, ui, startDir, options);
    return 0;
}
