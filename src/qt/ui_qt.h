#pragma once
// The Ui of the program on Qt: runs the template dialogs (qt/dialog_qt.h) modally,
// keeps the menu items' states and shows the system-error message box.
#include <QDialog>
#include <functional>
#include <map>
#include <memory>
#include <span>
#include <string_view>
#include <vector>

#include "platform/ui.h"
#include "qt/dialog_qt.h"
#include "resources/dialog_template.h"

class QAction;
class ModalGuard;
class ShellWindow;

class QtUi final : public Ui {
public:
    QtUi();
    ~QtUi() override;

    void SetOwner(QWidget* mainWindow) { owner_ = mainWindow; }
    // The main window as the commands see it: InvalidateMainWindow repaints its client
    // area through it (the main window registers itself).
    void SetShellWindow(ShellWindow* window) { window_ = window; }
    QWidget* Owner() const { return owner_; }
    void RegisterCommand(int command, QAction* action) { commands_[command] = action; }
    // Templates found before those of the resources (tests add their own).
    void AddTemplates(std::span<const DialogTemplate> templates) { extra_.push_back(templates); }
    QAction* CommandAction(int command) const;

    int ShowDialog(TemplateName templateName, const DialogProc& proc) override;
    int ShowDialog(const DialogTemplate& tmpl, const DialogProc& proc);
    void EnableCommand(int command) override;
    void GrayCommand(int command) override;
    void CheckCommand(int command, bool checked) override;
    void ShowSystemError(int errorCode, std::string_view caption) override;
    void InvalidateMainWindow() override;

    // A modeless dialog from a template (the caller shows and ends it).
    std::unique_ptr<TemplateDialog> BuildDialog(TemplateName templateName, const DialogProc& proc,
                                                QWidget* owner = nullptr);

    // Shutdown by a signal: every open dialog gets command 2 (one that stays open is
    // ended with 0), and later ShowDialog calls return their cancel answer at once.
    void EndAllDialogs();
    bool ShuttingDown() const { return shuttingDown_; }
    int OpenDialogCount() const { return static_cast<int>(open_.size()); }
    // Incremented whenever a dialog or message box opens (focus-out handling uses it).
    unsigned DialogsShown() const { return shown_; }

    // Tests: called once a dialog or message box has opened ("MessageBox" for the
    // system error box), before it runs; it may drive the dialog synchronously.
    std::function<void(QDialog& dialog, std::string_view name)> onDialogShown;

private:
    // Before a modal dialog or message box opens.
    void Opening();
    // The main window and the open dialogs, the topmost last (none while none is open).
    std::vector<QWidget*> OpenWindows() const;
    // The templates added by AddTemplates first, then those of the resources.
    const DialogTemplate* FindTemplate(std::string_view templateName) const;
    // Shows a dialog or message box application-modal and active, then hands it to
    // onDialogShown.
    void Present(QDialog& dialog, std::string_view name);

    QWidget* owner_ = nullptr;
    std::unique_ptr<ModalGuard> guard_;
    QWidget* messageBox_ = nullptr;  // the open system-error box
    ShellWindow* window_ = nullptr;
    std::map<int, QAction*> commands_;
    std::vector<TemplateDialog*> open_;
    std::vector<std::span<const DialogTemplate>> extra_;
    bool shuttingDown_ = false;
    unsigned shown_ = 0;
};
