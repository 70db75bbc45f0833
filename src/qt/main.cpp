// skravel: the acceptance act of a scrap-metal yard, prepared, shown, printed and
// kept. It keeps its files in the current directory. Without arguments it runs its
// window; "skravel register ..." works on the act register without a display.
#include <QApplication>
#include <csignal>
#include <filesystem>
#include <iostream>
#include <string>
#include <system_error>
#include <vector>

#include "platform/profile.h"
#include "program/program.h"
#include "qt/app_qt.h"
#include "qt/services_qt.h"
#include "qt/session_qt.h"
#include "register/register_cli.h"
#include "resources/register_texts.h"

int main(int argc, char** argv) {
    // A file-size limit makes a write fail with EFBIG, which is reported like any
    // failed write, instead of killing the program in the middle of its shutdown.
    std::signal(SIGXFSZ, SIG_IGN);
    // Answered before anything of the window system or the files is touched.
    if (argc >= 2 && (std::string(argv[1]) == "--help" || std::string(argv[1]) == "-h")) {
        std::cout << kProgramHelp << kCliUsage << std::flush;
        return std::cout ? 0 : 2;
    }
    if (argc >= 2 && std::string(argv[1]) == "--version") {
        std::cout << kProgramVersion << std::flush;
        return std::cout ? 0 : 2;
    }
    if (argc >= 2 && std::string(argv[1]) == "register") {
        std::error_code dirError;
        const std::string dir = std::filesystem::current_path(dirError).string();
        const std::vector<std::string> args(argv + 2, argv + argc);
        return RunRegisterCommand(args, dir, std::cout, std::cerr);
    }
    EnsureUtf8CharacterType();
    InstallDisplayMessages();
    if (argc == 3 && std::string(argv[1]) == "--data-folder-error") {
        // The menu launcher could not make its data folder: told in a message box,
        // as a menu start has no terminal.
        QApplication app(argc, argv);
        ShowDataFolderError(argv[2]);
        return 1;
    }
    QApplication app(argc, argv);
    // The desktop entry the window belongs to (its name and icon in task bars).
    QGuiApplication::setDesktopFileName(QStringLiteral("skravel"));
    std::error_code ec;
    const std::string startDir = std::filesystem::current_path(ec).string();

    ProfileStore store;
    QtUi ui;
    QtServices services(ui);
    Program p;
    p.shell.useRegister = true;
    p.ini.store = &store;
    services.AttachTo(p, ui);
    RunOptions options;
    options.fileChooser = &services.fileChooser;
    RunSkravel(p, ui, startDir, options);
    return 0;
}
