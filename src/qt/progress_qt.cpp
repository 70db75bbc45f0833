#include "qt/progress_qt.h"

#include <QApplication>
#include <QEventLoop>
#include <QTimer>
#include <QWindow>
#include <climits>

#include "resources/ids.h"

ProgressQt::ProgressQt(QtUi& ui) : ui_(ui) {}

ProgressQt::~ProgressQt() { Close(); }

void ProgressQt::Open() {
    Close();
    answer_ = kProgressNone;
    owner_ = ui_.Owner();
    // The window answers through its buttons and keys only; it never ends itself
    // (the window's close button counts as "Отмена").
    auto proc = [this](DialogHost&, const DialogEvent& ev) {
        if (ev.kind == DialogEventKind::Init) return true;
        if (ev.kind != DialogEventKind::Command || ev.code != Notify::Clicked) return false;
        if (ev.id == kIdCancel) answer_ = kProgressCancelled;
        else if (ev.id == kIdOk) answer_ = kProgressDone;
        else return false;
        if (loop_) loop_->quit();
        return true;
    };
    // No parent: disabling the main window would disable a child window with it.
    // The window still stays above the main window as its transient.
    window_ = ui_.BuildDialog("PRINTDIALOG", proc, nullptr);
    if (!window_) return;
    window_->setParent(nullptr, window_->windowFlags());
    window_->Deliver({DialogEventKind::Init, 0, Notify::Clicked, 0});
    // The focus on "Готово": Enter answers "Готово", Escape "Отмена".
    window_->SetFocus(kIdOk);
    if (owner_) owner_->setEnabled(false);
    window_->show();
    if (owner_ && owner_->windowHandle() && window_->windowHandle()) {
        window_->windowHandle()->setTransientParent(owner_->windowHandle());
    }
    window_->raise();
    window_->activateWindow();
    window_->SetFocus(kIdOk);
    if (onShown) onShown(*window_);
}

int ProgressQt::TakeAnswer() {
    const int a = answer_;
    answer_ = kProgressNone;
    return a;
}

int ProgressQt::Wait(std::uint32_t maxWaitMs) {
    if (answer_ != kProgressNone || !window_) return window_ ? TakeAnswer() : kProgressCancelled;
    if (maxWaitMs == 0) {
        QCoreApplication::processEvents(QEventLoop::AllEvents);
        return TakeAnswer();
    }
    QEventLoop loop;
    QTimer deadline;
    if (maxWaitMs != kWaitForever) {
        deadline.setSingleShot(true);
        deadline.setTimerType(Qt::PreciseTimer);
        QObject::connect(&deadline, &QTimer::timeout, &loop, &QEventLoop::quit);
        deadline.start(maxWaitMs > static_cast<std::uint32_t>(INT_MAX) ? INT_MAX : static_cast<int>(maxWaitMs));
    }
    loop_ = &loop;
    loop.exec();
    loop_ = nullptr;
    return TakeAnswer();
}

void ProgressQt::Cancel() {
    if (!window_) return;
    answer_ = kProgressCancelled;
    if (loop_) loop_->quit();
}

void ProgressQt::Close() {
    if (!window_) return;
    window_->hide();
    window_.reset();
    if (owner_) {
        owner_->setEnabled(true);
        owner_->raise();
        owner_->activateWindow();
        owner_->setFocus(Qt::OtherFocusReason);
    }
    owner_ = nullptr;
}
