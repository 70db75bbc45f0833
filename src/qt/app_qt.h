#pragma once
// One run of the program in a directory: start-up, the main window and its event
// loop, shutdown. main() runs it in the current directory; tests in their own.
#include <functional>
#include <string>

struct Program;
class QtUi;
class MainWindow;
class QtFileChooser;

struct RunOptions {
    // The act files' dialogs, owned by the main window while it exists.
    QtFileChooser* fileChooser = nullptr;
    // Called once the main window is shown, before the event loop starts.
    std::function<void(MainWindow&)> onWindowShown;
};

// Runs the program on p (whose ini.store, platform.ui and platform.clock are set;
// p.platform.ui is ui) with startDir as the start-up directory. A QApplication must
// exist. Returns the exit code, always 0.
int RunSkravel(Program& p, QtUi& ui, const std::string& startDir, const RunOptions& options = {});
