// The start-up floor: the least a Qt Widgets program of this shape does before its
// first paint. One QApplication, one main window with the program's title, the
// main menu built from the same menu data as the program's (same popups, items,
// separators, grayed and checkable items, shortcuts), shown maximized. Nothing
// else: no files, no printers, no icons.
#include <QAction>
#include <QApplication>
#include <QKeySequence>
#include <QMainWindow>
#include <QMenu>
#include <QMenuBar>
#include <QPalette>
#include <QScreen>

#include "resources/menu.h"

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    QMainWindow window;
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
        }
    }
    // As the program does: the screen's size first, since without a window manager
    // nothing maximizes a window.
    if (const QScreen* screen = QGuiApplication::primaryScreen()) window.setGeometry(screen->availableGeometry());
    window.showMaximized();
    return app.exec();
}
