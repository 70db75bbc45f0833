#pragma once
// Dialogs built from the templates of resources/, run by dialog procedures.
#include <QDialog>
#include <functional>
#include <map>
#include <memory>
#include <span>
#include <string_view>
#include <vector>

#include "platform/ui.h"
#include "resources/dialog_template.h"

class QAction;
class QtUi;

// Dialog units of a dialog font: the average character width (of the 52 Latin
// letters, rounded) and the character cell height.
struct DialogBaseUnits {
    int x = 0, y = 0;
};
DialogBaseUnits BaseUnitsOf(const QFont& font);
// The font of a template: " Cyr" face names resolve to the installed faces.
QFont DialogFont(const char* face, int pointSize);

// One dialog made from a template. Control widgets are named "ctl<ID>".
class TemplateDialog : public QDialog, public DialogHost {
public:
    TemplateDialog(const DialogTemplate& tmpl, QWidget* owner, QtUi* ui, DialogProc proc);
    ~TemplateDialog() override;

    const DialogTemplate& Template() const { return tmpl_; }
    QWidget* Control(int id) const;
    // Hands an event to the procedure (nothing once the dialog has ended).
    bool Deliver(const DialogEvent& ev);
    bool Ended() const { return ended_; }
    int Result() const { return result_; }
    void SetEndHandler(std::function<void(int)> handler) { onEnd_ = std::move(handler); }
    // Initial focus: the first control that is a tab stop.
    void FocusFirstTabStop();

    // DialogHost
    std::string GetText(int id, std::size_t maxChars = 255) override;
    void SetText(int id, std::string_view text) override;
    unsigned GetNumber(int id, bool* ok) override;
    void SetNumber(int id, unsigned value) override;
    void ClearItems(int id) override;
    void AddItem(int id, std::string_view text) override;
    void AddItems(int id, const std::vector<std::string_view>& texts) override;
    int ItemCount(int id) override;
    std::string ItemText(int id, int index) override;
    int FindItemExact(int id, std::string_view text) override;
    int FindItemPrefix(int id, std::string_view text) override;
    void SetCurrentItem(int id, int index) override;
    int CurrentItem(int id) override;
    void SetFocus(int id) override;
    void End(int result) override;
    Ui& GetUi() override;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    void reject() override;
    void paintEvent(QPaintEvent* event) override;

private:
    void Build();
    QWidget* MakeControl(const ControlTemplate& c);
    void WatchKeys(QWidget* w, int id);
    void OnKillFocus(int id);
    int StepperFor(int id) const;
    QRect ToPixels(int x, int y, int cx, int cy) const;

    const DialogTemplate& tmpl_;
    QtUi* ui_;
    DialogProc proc_;
    DialogBaseUnits base_;
    std::map<int, QWidget*> controls_;
    std::map<QObject*, int> idOf_;
    std::vector<std::pair<int, QRect>> groups_;  // group boxes (dialog units) with their up-down id
    bool ended_ = false;
    int result_ = 0;
    bool inKillFocus_ = false;
    std::function<void(int)> onEnd_;
};

QWidget* FindControl(QDialog& dialog, int id);

class QtUi final : public Ui {
public:
    QtUi();
    ~QtUi() override;

    void SetOwner(QWidget* mainWindow) { owner_ = mainWindow; }
    QWidget* Owner() const { return owner_; }
    void RegisterCommand(int command, QAction* action) { commands_[command] = action; }
    // Templates found before those of the resources (tests add their own).
    void AddTemplates(std::span<const DialogTemplate> templates) { extra_.push_back(templates); }
    QAction* CommandAction(int command) const;

    int ShowDialog(std::string_view templateName, const DialogProc& proc) override;
    int ShowDialog(const DialogTemplate& tmpl, const DialogProc& proc);
    void EnableCommand(int command) override;
    void GrayCommand(int command) override;
    void CheckCommand(int command, bool checked) override;
    void ShowSystemError(int errorCode, std::string_view caption) override;
    void InvalidateMainWindow() override;

    // A modeless dialog from a template (the caller shows and ends it).
    std::unique_ptr<TemplateDialog> BuildDialog(std::string_view templateName, const DialogProc& proc,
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
    QWidget* owner_ = nullptr;
    std::map<int, QAction*> commands_;
    std::vector<TemplateDialog*> open_;
    std::vector<std::span<const DialogTemplate>> extra_;
    bool shuttingDown_ = false;
    unsigned shown_ = 0;
};
