#include "qt/combo_box_qt.h"

#include <QAbstractItemView>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QLineEdit>
#include <QScreen>
#include <QScrollBar>
#include <QStyle>
#include <QWheelEvent>
#include <algorithm>

DialogComboBox::DialogComboBox(QWidget* parent) : QComboBox(parent) {}

int DialogComboBox::EntryShown() const {
    const int current = currentIndex();
    if (current >= 0 && itemText(current) == currentText()) return current;
    return -1;
}

int DialogComboBox::ListWidthNeeded() const {
    QAbstractItemView* list = view();
    const QFontMetrics fm(list->font());
    int widest = 0;
    for (int i = 0; i < count(); ++i) widest = std::max(widest, fm.horizontalAdvance(itemText(i)));
    // The item's own margins, as the list's delegate lays an entry out.
    if (count() > 0) widest = std::max(widest + 2 * fm.averageCharWidth(), list->sizeHintForColumn(modelColumn()));
    int width = widest + 2 * list->frameWidth();
    if (count() > maxVisibleItems()) width += list->verticalScrollBar()->sizeHint().width();
    if (QWidget* frame = list->parentWidget(); frame && frame != this) {
        // The popup's own frame around the list.
        width += frame->width() - list->width() > 0 ? frame->width() - list->width() : 0;
    }
    return width;
}

void DialogComboBox::showPopup() {
    QComboBox::showPopup();
    QAbstractItemView* list = view();
    QWidget* popup = list->window();
    if (!popup || popup == window()) return;

    const QScreen* screen = popup->screen() ? popup->screen() : QGuiApplication::primaryScreen();
    const QRect area = screen ? screen->availableGeometry() : QRect(0, 0, 1 << 16, 1 << 16);
    const int width = std::min(std::max(popup->width(), ListWidthNeeded()), area.width());
    if (width != popup->width()) {
        QRect r = popup->geometry();
        r.setWidth(width);
        if (r.right() > area.right()) r.moveRight(area.right());
        if (r.left() < area.left()) r.moveLeft(area.left());
        popup->setGeometry(r);
    }

    // The highlighted entry is the one of the field's text: the current entry while
    // the field holds it, else the first one that begins with the text.
    int entry = EntryShown();
    if (entry < 0 && !currentText().isEmpty())
        entry = findText(currentText(), Qt::MatchStartsWith);  // case-insensitive
    if (entry >= 0) {
        const QModelIndex index = model()->index(entry, modelColumn(), rootModelIndex());
        list->selectionModel()->setCurrentIndex(index, QItemSelectionModel::ClearAndSelect);
        list->scrollTo(index, QAbstractItemView::PositionAtCenter);
    } else {
        list->selectionModel()->clearSelection();
        list->selectionModel()->setCurrentIndex(QModelIndex(), QItemSelectionModel::NoUpdate);
    }
}

void DialogComboBox::wheelEvent(QWheelEvent* event) {
    if (!hasFocus()) {
        event->ignore();
        return;
    }
    QComboBox::wheelEvent(event);
}

void DialogComboBox::keyPressEvent(QKeyEvent* event) {
    const bool step = (event->key() == Qt::Key_Down || event->key() == Qt::Key_Up) &&
                      !(event->modifiers() & (Qt::AltModifier | Qt::ControlModifier));
    if (!step || count() == 0) {
        QComboBox::keyPressEvent(event);
        return;
    }
    event->accept();
    const int from = EntryShown();
    int to = from;
    if (event->key() == Qt::Key_Down) to = from < 0 ? 0 : std::min(from + 1, count() - 1);
    else if (from > 0) to = from - 1;
    if (to < 0 || to == from) return;
    setCurrentIndex(to);
    if (currentText() != itemText(to)) setEditText(itemText(to));  // the index was already `to`
    // An entry chosen with the keys is a pick from the list, as the mouse's.
    emit activated(to);
    emit textActivated(itemText(to));
}
