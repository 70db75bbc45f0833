// skravel: the acceptance act of a scrap-metal yard, prepared, shown, printed and
// kept. It takes no arguments and keeps its files in the current directory.
#include <QApplication>
#include <filesystem>
#include <system_error>

#include "platform/clock.h"
#include "platform/dialog_qt.h"
#include "platform/profile.h"
#include "shell/app_qt.h"
#include "shell/program.h"

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    std::error_code ec;
    const std::string startDir = std::filesystem::current_path(ec).string();

    ProfileStore store;
    SystemClock clock;
    QtUi ui;
    Program p;
    p.ini.store = &store;
    p.platform.ui = &ui;
    p.platform.clock = &clock;
    RunSkravel(p, ui, startDir);
    return 0;
}
