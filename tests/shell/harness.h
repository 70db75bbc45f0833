#pragma once
// One run of the whole program in-process, on real widgets: a fresh Program with
// the real profile store and dialog layer, every dialog recorded as it opens.
#include <gtest/gtest.h>

#include <QApplication>
#include <QDialog>
#include <QFileDialog>
#include <QKeyEvent>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "common/test_util.h"
#include "platform/profile.h"
#include "program/program.h"
#include "qt/app_qt.h"
#include "qt/main_window_qt.h"
#include "qt/services_qt.h"
#include "qt/ui_qt.h"

namespace shelltest {

// Presses a control's button as the mouse does.
inline void Click(QDialog& d, int id) {
    if (auto* b = qobject_cast<QPushButton*>(FindControl(d, id))) b->click();
}

// A key to the dialog's focus widget (or the dialog), as the keyboard sends it.
inline void Key(QDialog& d, Qt::Key key) {
    QWidget* target = d.focusWidget() ? d.focusWidget() : &d;
    QTest::keyClick(target, key);
}

struct Harness {
    ProfileStore store;
    QtUi ui;
    QtServices services{ui};
    Program p;
    std::vector<std::string> shown;  // the dialogs in the order they opened
    // Answers a dialog and returns true, or returns false to leave it to the default
    // answer.
    std::function<bool(QDialog&, std::string_view)> answer;
    bool windowShown = false;

    Harness() {
        p.ini.store = &store;
        services.AttachTo(p, ui);
        // The act files' dialogs are cancelled.
        services.fileChooser.onDialogShown = [this](QFileDialog& d) {
            shown.emplace_back("FileDialog");
            QTimer::singleShot(0, &d, [&d] { d.reject(); });
        };
        ui.onDialogShown = [this](QDialog& d, std::string_view name) {
            shown.emplace_back(name);
            if (answer && answer(d, name)) return;
            if (d.isVisible()) DefaultAnswer(d, name);
        };
    }

    // Ends a dialog nobody asked for: the input dialog (either template, with or
    // without a scale) by "Прекратить подготовку", a message box by OK, anything else
    // by its button 1.
    static void DefaultAnswer(QDialog& d, std::string_view name) {
        if (name == "MessageBox") d.done(0);
        else if (name == "INPUTBOX" || name == "INPUTSCALE") Click(d, 2);
        else Click(d, 1);
    }

    // Runs the program in dir; `inWindow` runs once the event loop has started and no
    // command or dialog is running (the input dialog of AutoPrepare has ended).
    int Run(const std::string& dir, std::function<void(MainWindow&)> inWindow) {
        RunOptions options;
        options.fileChooser = &services.fileChooser;
        options.onWindowShown = [this, inWindow](MainWindow& w) {
            windowShown = true;
            auto* timer = new QTimer(&w);
            QObject::connect(timer, &QTimer::timeout, &w, [this, timer, &w, inWindow] {
                if (w.CommandDepth() != 0 || ui.OpenDialogCount() != 0) return;
                // Keys reach the active window only (activation is asynchronous).
                if (QApplication::activeWindow() != &w) {
                    w.activateWindow();
                    return;
                }
                timer->stop();
                timer->deleteLater();
                inWindow(w);
                // A failed assertion left the steps before the exit key: the run
                // ends as on a termination request instead of waiting for ever.
                if (::testing::Test::HasFailure() && !w.Destroyed()) w.RequestTermination();
            });
            timer->start(5);
        };
        return RunSkravel(p, ui, dir, options);
    }

    int Count(std::string_view name) const {
        int n = 0;
        for (const std::string& s : shown) n += s == name;
        return n;
    }
};

// Activates the window and waits (up to 2 s) until it is the active one: activation
// is asynchronous, after a dialog above all.
inline void Activate(QWidget* w) {
    if (!w) return;
    w->activateWindow();
    [[maybe_unused]] bool active = QTest::qWaitFor([w] { return QApplication::activeWindow() == w; }, 2000);
}

// Types text as the keyboard does, one key per character: an ASCII character with
// its key code, any other (Cyrillic included) as a key event with the character as
// its text, as a Russian layout sends it.
inline void Type(QWidget* w, const QString& text) {
    for (const QChar c : text) {
        if (c.unicode() < 0x80) {
            QTest::keyClick(w, c.toLatin1());
            continue;
        }
        QKeyEvent press(QEvent::KeyPress, 0, Qt::NoModifier, QString(c));
        QKeyEvent release(QEvent::KeyRelease, 0, Qt::NoModifier, QString(c));
        QApplication::sendEvent(w, &press);
        QApplication::sendEvent(w, &release);
    }
}

// A key to the main window as the operator presses it, once the window is active
// again.
inline void PressKey(MainWindow& w, Qt::Key key) {
    if (QApplication::activeWindow() != &w) Activate(&w);
    QTest::keyClick(w.windowHandle(), key);
}

// The exit key.
inline void PressF10(MainWindow& w) { PressKey(w, Qt::Key_F10); }

}  // namespace shelltest
