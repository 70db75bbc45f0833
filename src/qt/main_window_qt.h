#pragma once
// The main window "Vardelin": the menu MAINMENU with the shortcuts of SKACCEL, the
// dark-gray client area that shows the prepared act, and the command dispatch.
#include <QMainWindow>
#include <functional>
#include <map>
#include <memory>

#include "shell/shell_window.h"

struct Program;
class QtUi;
class QAction;
class HelpWindow;
class PrinterWatch;
class QLabel;
class RegisterWindow;
class ScaleLink;

class MainWindow final : public QMainWindow, public ShellWindow {
public:
    // Builds the window and its menu and registers the menu's items with ui.
    MainWindow(Program& p, QtUi& ui);
    ~MainWindow() override;

    // Runs a command as its menu item or shortcut does. Nothing happens while a print
    // runs. An exit requested meanwhile follows once the outermost command returned.
    void Dispatch(int command);
    // Ending by a signal or the window system: open dialogs end by their cancel
    // answer, a running print as by "Отмена", then kCmdExit runs.
    void RequestTermination();

    QAction* Action(int command) const;
    HelpWindow* Help() const { return help_.get(); }
    PrinterWatch* Printers() const { return printers_; }
    RegisterWindow* Register() const { return register_.get(); }
    // Runs fn as Dispatch runs a command: not while a print runs, and an exit asked
    // meanwhile follows it. The register window's operations run so.
    void RunAsCommand(const std::function<void()>& fn);
    bool Destroyed() const { return destroyed_; }
    int CommandDepth() const { return depth_; }
    // Whether the client area has been painted once.
    bool Painted() const { return painted_; }

    // Tests: told of every command just before it runs.
    std::function<void(int command)> onCommand;

    // ShellWindow
    void OpenHelp() override;
    void CloseHelp() override;
    void DestroyMainWindow() override;
    void RepaintClientArea() override;
    void OpenRegisterWindow() override;
    void OpenSharedRegisterDialog() override;
    void OpenScaleSettings() override;

    // The scale's line (owned by the caller, outliving the window): its reading in the
    // status line while a scale is configured, its settings in "Весы".
    void SetScale(ScaleLink* scale);
    QLabel* ScaleStatus() const { return scaleStatus_; }

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    void BuildMenu();
    // Runs a command counting it as running (depth_), so that a termination request
    // meanwhile waits for it to return.
    void Run(int command);
    // What follows every command: the option's check mark, a pending exit.
    void AfterCommand(int command);

    Program& p_;
    QtUi& ui_;
    QWidget* client_ = nullptr;
    std::map<int, QAction*> actions_;
    std::unique_ptr<HelpWindow> help_;
    // Looks for printers while none is known; the status line says so meanwhile.
    PrinterWatch* printers_ = nullptr;
    QLabel* printerStatus_ = nullptr;
    // How many acts wait to be sent to a shared register's server.
    QLabel* waitingStatus_ = nullptr;
    bool printersKnown_ = true;
    void ShowWaiting();
    // The status line shows while no printer is known, acts wait to be sent, or a
    // scale is configured.
    void ShowStatusLine();
    ScaleLink* scale_ = nullptr;
    QLabel* scaleStatus_ = nullptr;
    // "Первое взвешивание" stands in its menu only while a scale is configured.
    QMenu* firstWeighingMenu_ = nullptr;
    QAction* firstWeighingPlace_ = nullptr;  // the item it stands before
    int scaleWatch_ = 0;
    // The register's work between calls (refilling a block, sending kept acts).
    void Housekeep();
    std::unique_ptr<RegisterWindow> register_;
    int depth_ = 0;
    bool exitPending_ = false;
    bool destroyed_ = false;
    bool painted_ = false;
};

// The window icon: LARGEIC and SMALLIC.
QIcon ProgramIcon();
// Makes the icons and help pages built into the program reachable (":/icons", ":/help").
void InitShellResources();
