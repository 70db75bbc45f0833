// The input dialog's floor: the floor's main window, and on F2 a dialog of the
// input dialog's fixed geometry (its template's size and font, centred, without a
// caption) with three editable combo boxes at the template's places, filled with
// N items each through QComboBox::addItems, as the least a Qt dialog of this shape
// does before its first paint. The texts are those of the measured lists files
// (scripts/bench), made before the window is shown.
//
//   skravel_dialog_floor [N]
#include <QApplication>
#include <QComboBox>
#include <QDialog>
#include <QFontMetrics>
#include <QLineEdit>
#include <QMainWindow>
#include <QStringList>
#include <cstdlib>

#include "floor_window.h"
#include "resources/dialog_template.h"
#include "resources/ids.h"

namespace {

int MulDiv(int a, int b, int c) { return static_cast<int>((static_cast<long long>(a) * b + c / 2) / c); }

struct Lists {
    QStringList suppliers, vehicles, grades;
};

Lists MakeLists(int n) {
    Lists l;
    l.suppliers.reserve(n);
    l.vehicles.reserve(n);
    l.grades.reserve(n);
    for (int k = 1; k <= n; ++k) {
        l.suppliers.push_back(QString::asprintf("Supplier company number %06d Ltd", k));
        l.vehicles.push_back(QString::asprintf("A%03dBC%02d-%d", k % 1000, k % 100, k));
        l.grades.push_back(QString::asprintf("3A-%06d", k));
    }
    return l;
}

void OpenDialog(QWidget* owner, const Lists& lists) {
    const DialogTemplate& t = *FindDialogTemplate("INPUTBOX");
    QDialog dialog(owner, Qt::Dialog | Qt::FramelessWindowHint);
    QString face = QString::fromUtf8(t.font);
    if (face.endsWith(QLatin1String(" Cyr"))) face.chop(4);
    QFont font(face);
    font.setPointSize(t.pointSize);
    dialog.setFont(font);
    const QFontMetrics fm(font);
    const int bx = (fm.horizontalAdvance(QStringLiteral("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz")) / 26 + 1) / 2;
    const int by = fm.height();
    dialog.setFixedSize(MulDiv(t.cx, bx, 4), MulDiv(t.cy, by, 8));
    for (const ControlTemplate& c : t.controls) {
        const QStringList* items = c.id == kSupplierCombo  ? &lists.suppliers
                                   : c.id == kVehicleCombo ? &lists.vehicles
                                   : c.id == kGradeCombo   ? &lists.grades
                                                           : nullptr;
        if (items == nullptr) continue;
        auto* cb = new QComboBox(&dialog);
        cb->setEditable(true);
        cb->setInsertPolicy(QComboBox::NoInsert);
        cb->setCompleter(nullptr);
        cb->setMaxVisibleItems(qMax(1, c.cy / 10));
        cb->setGeometry(MulDiv(c.x, bx, 4), MulDiv(c.y, by, 8), MulDiv(c.cx, bx, 4), cb->sizeHint().height());
        cb->addItems(*items);
        cb->setCurrentIndex(-1);
    }
    if (const QScreen* screen = QGuiApplication::primaryScreen())
        dialog.move(screen->availableGeometry().center() - QPoint(dialog.width() / 2, dialog.height() / 2));
    dialog.exec();
}

}  // namespace

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    const Lists lists = MakeLists(argc > 1 ? std::atoi(argv[1]) : 0);
    QMainWindow window;
    const std::map<int, QAction*> actions = BuildFloorWindow(window);
    QObject::connect(actions.at(kCmdPrepare), &QAction::triggered, &window, [&] { OpenDialog(&window, lists); });
    window.showMaximized();
    return app.exec();
}
