#pragma once
// What the commands need of the main window, without naming the window system.

class ShellWindow {
public:
    virtual ~ShellWindow() = default;
    // Opens the help at its contents (kCmdHelp).
    virtual void OpenHelp() = 0;
    // The program no longer needs the help: its window goes (kCmdExit).
    virtual void CloseHelp() = 0;
    // Destroys the main window; the message loop ends and the shutdown follows.
    virtual void DestroyMainWindow() = 0;
    // Repaints the client area at once, so that a changed preview shows before the
    // command goes on (a repaint of the window alone would leave the client's pixels).
    virtual void RepaintClientArea() = 0;
    // Opens the register window "Журнал актов", or brings it to the front (kCmdRegister;
    // called only while the program has a register).
    virtual void OpenRegisterWindow() = 0;
    // Runs the dialog "Общий журнал" (kCmdSharedRegister): the shared register's
    // server and this station's name in the settings file.
    virtual void OpenSharedRegisterDialog() = 0;
    // The scale indicator's settings "Весы" (kCmdScale).
    virtual void OpenScaleSettings() = 0;
};
