/*
 * Runs dialogs and the system-error box modally and passes command states on to the registered
 * menu actions. ShowDialog puts the dialog on open_, delivers Init, presents it and waits in a
 * local event loop until it ends; a handler may open another dialog meanwhile, so open_ works as a
 * stack. The error box stays off that stack, in messageBox_. Once EndAllDialogs has set
 * shuttingDown_, neither ShowDialog nor ShowSystemError shows anything.
 */
#include "qt/ui_qt.h"

#include <QAction>
#include <QApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QLabel>
#include <QLayout>
#include <QMessageBox>
#include <QScopedValueRollback>
#include <cerrno>
#include <cstring>

#include "qt/codepage_qt.h"
#include "qt/dialog_window_qt.h"
#include "qt/modal_guard_qt.h"
#include "resources/ids.h"
#include "resources/system_error_texts.h"
#include "shell/shell_window.h"

// Defaulted here rather than in the header, since the unique_ptr in guard_ needs ModalGuard to be
// complete when it deletes it.
QtUi::QtUi() = default;
QtUi::~QtUi() = default;

std::vector<QWidget*> QtUi::OpenWindows() const {
    std::vector<QWidget*> windows;
    if (open_.empty() && !messageBox_) return windows;
    if (owner_) windows.push_back(owner_);
    windows.insert(windows.end(), open_.begin(), open_.end());
    if (messageBox_) windows.push_back(messageBox_);
    return windows;
}

// The guard gets a callback, not a list, so it can ask for the windows of the moment. Callers set
// open_ or messageBox_ first, so that the window about to open is included.
void QtUi::Opening() {
    if (!guard_) guard_ = std::make_unique<ModalGuard>([this] { return OpenWindows(); });
    guard_->DialogOpening();
}

QAction* QtUi::CommandAction(int command) const {
    auto it = commands_.find(command);
    return it == commands_.end() ? nullptr : it->second;
}

namespace {
// Before a test drives a dialog, the window system must have made it active (it does
// so asynchronously); the program itself never waits here.
void WaitUntilActive(QWidget& w) {
    QElapsedTimer timer;
    timer.start();
    while (QApplication::activeWindow() != &w && timer.elapsed() < 2000)
        QApplication::processEvents(QEventLoop::AllEvents, 5);
}

bool HasCancelButton(const DialogTemplate& t) {
    for (const ControlTemplate& c : t.controls) {
        if (c.id == kIdCancel) return true;
    }
    return false;
}
}  // namespace

const DialogTemplate* QtUi::FindTemplate(std::string_view templateName) const {
    for (auto group : extra_) {
        for (const DialogTemplate& t : group) {
            if (t.name == templateName) return &t;
        }
    }
    return FindDialogTemplate(templateName);
}

void QtUi::Present(QDialog& dialog, std::string_view name) {
    Opening();
    dialog.setWindowModality(Qt::ApplicationModal);
    dialog.show();
    dialog.raise();
    dialog.activateWindow();
    if (onDialogShown) {
        WaitUntilActive(dialog);
        onDialogShown(dialog, name);
    }
}

int QtUi::ShowDialog(TemplateName templateName, const DialogProc& proc) {
    const DialogTemplate* t = FindTemplate(templateName);
    return t ? ShowDialog(*t, proc) : -1;
}

int QtUi::ShowDialog(const DialogTemplate& t, const DialogProc& proc) {
    const std::string_view templateName = t.name;
    // A template with a Cancel button answers 1, one without it 0; the handler is not called.
    if (shuttingDown_) return HasCancelButton(t) ? 1 : 0;

    QWidget* owner = open_.empty() ? owner_ : open_.back();
    TemplateDialog dialog(t, owner, this, proc);
    QEventLoop loop;
    dialog.SetEndHandler([&loop](int) { loop.quit(); });
    open_.push_back(&dialog);
    ++shown_;
    if (dialog.Deliver({DialogEventKind::Init, 0, Notify::Clicked, 0})) dialog.FocusFirstTabStop();
    // Init may already have ended the dialog, and onDialogShown may do so inside Present. A quit()
    // before exec() is lost, so entering the loop then would wait for an end that has passed.
    if (!dialog.Ended()) {
        Present(dialog, templateName);
        if (!dialog.Ended()) loop.exec();
    }
    open_.pop_back();
    if (!open_.empty()) open_.back()->activateWindow();
    else if (owner_) owner_->activateWindow();
    return dialog.Result();
}

std::unique_ptr<TemplateDialog> QtUi::BuildDialog(TemplateName templateName, const DialogProc& proc, QWidget* owner) {
    const DialogTemplate* t = FindTemplate(templateName);
    if (!t) return nullptr;
    return std::make_unique<TemplateDialog>(*t, owner ? owner : owner_, this, proc);
}

void QtUi::EnableCommand(int command) {
    if (QAction* a = CommandAction(command)) a->setEnabled(true);
}

void QtUi::GrayCommand(int command) {
    if (QAction* a = CommandAction(command)) a->setEnabled(false);
}

void QtUi::CheckCommand(int command, bool checked) {
    if (QAction* a = CommandAction(command)) {
        a->setCheckable(true);
        a->setChecked(checked);
    }
}

void QtUi::ShowSystemError(int errorCode, std::string_view caption) {
    // Read before the Qt calls below can overwrite errno.
    if (errorCode == 0) errorCode = errno;
    QMessageBox box(QMessageBox::NoIcon, ToUnicode(caption), QString::fromStdString(SystemErrorText(errorCode)),
                    QMessageBox::Ok);
    // As wide as its caption needs: a file's name in the caption is not cut off by the
    // title bar (the box sizes itself for its text only, with little room for the frame).
    if (auto* label = box.findChild<QLabel*>(QStringLiteral("qt_msgbox_label"))) {
        const QMargins margins = box.layout() ? box.layout()->contentsMargins() : QMargins();
        // A caption 400 pixels wide with side margins of 20 each gives the label at least 360.
        label->setMinimumWidth(std::max(0, CaptionWidth(box.windowTitle(), box) - margins.left() - margins.right()));
    }
    ++shown_;
    if (shuttingDown_) return;
    // Declared after box, so it is undone first and messageBox_ does not outlast the box.
    const QScopedValueRollback<QWidget*> open(messageBox_, &box);
    Present(box, "MessageBox");
    // onDialogShown may have closed the box already; exec() would show it again.
    if (box.isVisible()) box.exec();
}

void QtUi::InvalidateMainWindow() {
    if (window_) window_->RepaintClientArea();
}

void QtUi::EndAllDialogs() {
    // Set first, so that a handler answering the cancel command with another ShowDialog gets its
    // result at once and open_ does not change under the loop below. Entries leave open_ later, as
    // each ShowDialog returns from its own loop.
    shuttingDown_ = true;
    for (auto it = open_.rbegin(); it != open_.rend(); ++it) {
        TemplateDialog* d = *it;
        d->Deliver({DialogEventKind::Command, kIdCancel, Notify::Clicked, 0});
        if (!d->Ended()) d->End(0);
    }
    for (QWidget* w : QApplication::topLevelWidgets()) {
        if (auto* box = qobject_cast<QMessageBox*>(w); box && box->isVisible()) box->done(QMessageBox::Ok);
    }
}
