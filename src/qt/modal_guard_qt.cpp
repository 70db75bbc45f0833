#include "qt/modal_guard_qt.h"

#include <QApplication>
#include <QKeyEvent>
#include <QTimer>

#include "qt/row_arrows_qt.h"

ModalGuard::ModalGuard(std::function<std::vector<QWidget*>()> windows, QObject* parent)
    : QObject(parent), windows_(std::move(windows)) {
    qApp->installEventFilter(this);
}

ModalGuard::~ModalGuard() {
    if (qApp) qApp->removeEventFilter(this);
}

void ModalGuard::DialogOpening() {
    StopHeldArrows();
    heldIn_.clear();
}

bool ModalGuard::eventFilter(QObject* watched, QEvent* event) {
    const QEvent::Type type = event->type();
    if ((type == QEvent::KeyPress || type == QEvent::KeyRelease) && watched->isWidgetType()) {
        auto* key = static_cast<QKeyEvent*>(event);
        QWidget* window = static_cast<QWidget*>(watched)->window();
        if (!key->isAutoRepeat()) {
            if (type == QEvent::KeyPress) heldIn_[key->key()] = window;
            return false;
        }
        auto it = heldIn_.find(key->key());
        if (it == heldIn_.end() || it->second != window) {
            event->accept();
            return true;  // the key was held when this window came up
        }
        return false;
    }
    if (type == QEvent::WindowStateChange && watched->isWidgetType()) {
        auto* w = static_cast<QWidget*>(watched);
        if (w->isWindow() && (w->windowState() & Qt::WindowMinimized) && !restorePending_ && !windows_().empty()) {
            // A window manager iconifies a dialog together with the windows it belongs
            // to, and without a task bar there is no way back: undo it once the window
            // system has settled.
            restorePending_ = true;
            QTimer::singleShot(0, this, &ModalGuard::Restore);
        }
    }
    return false;
}

void ModalGuard::Restore() {
    restorePending_ = false;
    const std::vector<QWidget*> windows = windows_();
    for (QWidget* w : windows) {
        if (!(w->windowState() & Qt::WindowMinimized)) continue;
        w->setWindowState(w->windowState() & ~Qt::WindowMinimized);
        w->show();
    }
    if (!windows.empty()) {
        QWidget* top = windows.back();
        top->raise();
        top->activateWindow();
    }
}
