#pragma once
// A dialog built from a template of resources/ and driven by its dialog procedure;
// QtUi (qt/ui_qt.h) runs it.
#include <QDialog>
#include <functional>
#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "platform/ui.h"
#include "resources/dialog_template.h"

class QtUi;

// Dialog units of a dialog font: the average character width (of the 52 Latin
// letters, rounded) and the character cell height.
struct DialogBaseUnits {
    int x = 0, y = 0;
};
DialogBaseUnits BaseUnitsOf(const QFont& font);
// The font of a template: " Cyr" face names resolve to the installed faces.
QFont DialogFont(const char* face, int pointSize);
// A date field (DD.MM.YYYY, with a calendar) and a list of rows and columns of one
// row height, as the templates' DateField and Table make them; for windows laid
// out by Qt too.
class QDateEdit;
class QTableView;
QDateEdit* MakeDateField(QWidget* parent);
QTableView* MakeTableView(QWidget* parent);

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
    void ShowItems(int id, const ItemTexts& items) override;
    int ItemCount(int id) override;
    std::string ItemText(int id, int index) override;
    int FindItemExact(int id, std::string_view text) override;
    int FindItemPrefix(int id, std::string_view text) override;
    void SetCurrentItem(int id, int index) override;
    int CurrentItem(int id) override;
    void SetFocus(int id) override;
    void SetReadOnly(int id, bool readOnly) override;
    void End(int result) override;
    Ui& GetUi() override;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    void reject() override;
    void paintEvent(QPaintEvent* event) override;
    bool event(QEvent* event) override;

private:
    void Build();
    QWidget* MakeControl(const ControlTemplate& c);
    void WatchKeys(QWidget* w, int id);
    void OnKillFocus(int id);
    int StepperFor(int id) const;
    int FindItem(int id, std::string_view text, bool prefix);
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
    bool stepping_ = false;
    std::function<void(int)> onEnd_;
};

QWidget* FindControl(QDialog& dialog, int id);
