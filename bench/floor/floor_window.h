#pragma once
// The main window of the floor programs: the program's title and the main menu
// built from the same menu data as the program's (same popups, items, separators,
// grayed and checkable items, shortcuts), sized to the screen.
#include <QAction>
#include <QGuiApplication>
#include <QKeySequence>
#include <QMainWindow>
#include <QMenu>
#include <QMenuBar>
#include <QPalette>
#include <QScreen>
#include <map>

#include "resources/menu.h"

// Builds the window; returns the menu's actions by command.
inline std::map<int, QAction*> BuildFloorWindow(QMainWindow& window) {
    std::map<int, QAction*> actions;
    window.setWindowTitle(QStringLiteral("Подготовка акта сдачи-приема металлолома"));
    QPalette palette = window.palette();
    palette.setColor(QPalette::Window, Qt::darkGray);
    window.setPalette(palette);
    for (const MenuPopup& popup : MainMenu()) {
        QMenu* menu = window.menuBar()->addMenu(QString::fromUtf8(popup.text));
        for (const MenuItem& item : popup.items) {
            if (item.command == 0) {
                menu->addSeparator();
                continue;
            }
            QAction* action = menu->addAction(QString::fromUtf8(item.text));
            action->setEnabled(!item.grayed);
            action->setCheckable(item.command >= 201 && item.command <= 206);  // the option toggles
            for (const Accelerator& a : ShellAccelerators()) {
                if (a.command == item.command) action->setShortcut(QKeySequence(Qt::Key_F1 + (a.virtualKey - kVkF1)));
            }
            actions[item.command] = action;
        }
    }
    // As the program does: the screen's size first, since without a window manager
    // nothing maximizes a window.
    if (const QScreen* screen = QGuiApplication::primaryScreen()) window.setGeometry(screen->availableGeometry());
    return actions;
}
