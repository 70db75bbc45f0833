// The start-up floor: the least a Qt Widgets program of this shape does before its
// first paint. One QApplication, one main window with the program's title, the
// main menu built from the same menu data as the program's, shown maximized.
// Nothing else: no files, no printers, no icons.
#include <QApplication>
#include <QMainWindow>

#include "floor_window.h"

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    QMainWindow window;
    BuildFloorWindow(window);
    window.showMaximized();
    return app.exec();
}
