/*
 * Serves a combo's entries from Windows-1251 bytes and drives the edit field together with its
 * drop-down list. ComboItems numbers the entries borrowed through Show first and the appended ones
 * after them. DialogComboBox installs it as its model, so the combo's own text searches arrive in
 * match and, where bytes can answer them, end in Find. The popup and the arrow keys both start
 * from EntryShown, because typing can leave the current index on an entry the field no longer
 * shows.
 */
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

#include "platform/cp1251.h"
#include "qt/codepage_qt.h"

void ComboItems::Show(const ItemTexts* items) {
    beginResetModel();
    // The list is borrowed and its count is taken once, so `items` must outlive its use here and
    // keep at least that many entries until the next Show or Clear.
    items_ = items;
    shown_ = items ? items->Count() : 0;
    added_.clear();
    endResetModel();
}

void ComboItems::Append(std::string_view text) {
    beginInsertRows(QModelIndex(), Count(), Count());
    added_.emplace_back(text);
    endInsertRows();
}

void ComboItems::Append(const std::vector<std::string_view>& texts) {
    // Row ranges of a model are inclusive: three texts after five entries are rows 5 to 7. No
    // texts would give a last row before the first.
    if (texts.empty()) return;
    beginInsertRows(QModelIndex(), Count(), Count() + static_cast<int>(texts.size()) - 1);
    added_.insert(added_.end(), texts.begin(), texts.end());
    endInsertRows();
}

std::string_view ComboItems::Text(int row) const {
    if (row < 0) return {};
    const auto r = static_cast<std::size_t>(row);
    // With ten borrowed entries, row 11 is added_[1]; a row past both parts gives an empty text.
    if (r < shown_) return items_->At(r);
    if (r - shown_ < added_.size()) return added_[r - shown_];
    return {};
}

int ComboItems::Find(std::string_view text, bool prefix, bool ignoreCase, int from) const {
    for (int row = std::max(from, 0), n = Count(); row < n; ++row) {
        std::string_view entry = Text(row);
        // A longer entry is cut to the text's length, so "abc" matches the prefix "ab"; a shorter
        // one stays as it is and fails.
        if (prefix && entry.size() > text.size()) entry = entry.substr(0, text.size());
        if (ignoreCase ? EqualIgnoringCase1251(entry, text) : entry == text) return row;
    }
    return -1;
}

int ComboItems::rowCount(const QModelIndex& parent) const { return parent.isValid() ? 0 : Count(); }

QVariant ComboItems::data(const QModelIndex& index, int role) const {
    if (!index.isValid() || index.column() != 0 || (role != Qt::DisplayRole && role != Qt::EditRole)) return {};
    return ToUnicode(Text(index.row()));
}

Qt::ItemFlags ComboItems::flags(const QModelIndex& index) const {
    return index.isValid() ? Qt::ItemIsSelectable | Qt::ItemIsEnabled : Qt::NoItemFlags;
}

bool ComboItems::removeRows(int row, int count, const QModelIndex& parent) {
    if (parent.isValid() || row < 0 || count < 0 || row + count > Count()) return false;
    if (count == 0) return true;
    if (row == 0 && count == Count()) {
        Clear();
        return true;
    }
    // The entries read where they lie stay; of the added ones any may go.
    if (static_cast<std::size_t>(row) < shown_) return false;
    beginRemoveRows(QModelIndex(), row, row + count - 1);
    // Rows count from the borrowed entries: with ten of them, removing two rows from row 12 erases
    // added_[2] and added_[3].
    const auto first = added_.begin() + static_cast<std::ptrdiff_t>(static_cast<std::size_t>(row) - shown_);
    added_.erase(first, first + count);
    endRemoveRows();
    return true;
}

QModelIndexList ComboItems::match(const QModelIndex& start, int role, const QVariant& value, int hits,
                                  Qt::MatchFlags flags) const {
    const int type = (flags & Qt::MatchTypeMask).toInt();
    bool lossless = false;
    std::string text;
    // `lossless` turns true only for a search the bytes can answer, so the test after it also
    // sends other roles, match types and value types to the base model.
    if ((role == Qt::DisplayRole || role == Qt::EditRole) && start.isValid() && start.model() == this &&
        (type == Qt::MatchExactly || type == Qt::MatchFixedString || type == Qt::MatchStartsWith) &&
        value.metaType() == QMetaType::fromType<QString>())
        text = FromUnicode(value.toString(), &lossless);
    // A text the code page cannot hold may still equal an entry with its letter case
    // ignored (U+03BC and the micro sign): the base model's search decides.
    if (!lossless) return QAbstractListModel::match(start, role, value, hits, flags);
    const bool prefix = type == Qt::MatchStartsWith;
    const bool ignoreCase = type != Qt::MatchExactly && !(flags & Qt::MatchCaseSensitive);
    QModelIndexList found;
    const int first = start.row();
    // Find leaps to the next hit and the loop then steps past it; a negative `hits` means no
    // limit. Wrapping searches only the rows before the start, so no row is found twice.
    auto take = [&](int from, int to) {
        for (int row = from; row < to && (hits < 0 || found.size() < hits); ++row) {
            row = Find(text, prefix, ignoreCase, row);
            if (row < 0 || row >= to) return;
            found.push_back(index(row));
        }
    };
    take(first, Count());
    if (flags & Qt::MatchWrap) take(0, first);
    return found;
}

DialogComboBox::DialogComboBox(QWidget* parent) : QComboBox(parent), items_(new ComboItems(this)) {
    setModel(items_);
}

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
    // For a widest entry of 200, a frame of 1 and a scroll bar of 16 the width is 200 + 2 + 16 =
    // 218, before the popup's own frame.
    int width = widest + 2 * list->frameWidth();
    if (count() > maxVisibleItems()) width += list->verticalScrollBar()->sizeHint().width();
    if (QWidget* frame = list->parentWidget(); frame && frame != this) {
        // The popup's own frame around the list.
        width += frame->width() - list->width() > 0 ? frame->width() - list->width() : 0;
    }
    return width;
}

void DialogComboBox::showPopup() {
    // The base class goes first: it lays out and shows the popup whose geometry is corrected
    // below.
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
        // A popup 300 wide at x = 1800 on an area ending at 1919 moves left to 1620. The width
        // never exceeds the area, so the left edge fits as well.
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
        // Both the selection and the current index go, or an entry from an earlier opening could
        // stay highlighted for a text that matches none.
        list->selectionModel()->clearSelection();
        list->selectionModel()->setCurrentIndex(QModelIndex(), QItemSelectionModel::NoUpdate);
    }
}

void DialogComboBox::wheelEvent(QWheelEvent* event) {
    if (!hasFocus()) {
        // An ignored wheel event passes on to the parent widget.
        event->ignore();
        return;
    }
    QComboBox::wheelEvent(event);
}

void DialogComboBox::keyPressEvent(QKeyEvent* event) {
    const bool step = (event->key() == Qt::Key_Down || event->key() == Qt::Key_Up) &&
                      !(event->modifiers() & (Qt::AltModifier | Qt::ControlModifier));
    // With Alt or Ctrl the arrows keep their QComboBox meaning, such as Alt+Down opening the list.
    if (!step || count() == 0) {
        QComboBox::keyPressEvent(event);
        return;
    }
    event->accept();
    const int from = EntryShown();
    int to = from;
    if (event->key() == Qt::Key_Down) to = from < 0 ? 0 : std::min(from + 1, count() - 1);
    else if (from > 0) to = from - 1;
    // Up with no entry shown leaves `to` at -1, and Down on the last entry leaves it at `from`:
    // the key is used up but nothing is reported.
    if (to < 0 || to == from) return;
    setCurrentIndex(to);
    if (currentText() != itemText(to)) setEditText(itemText(to));  // the index was already `to`
    // An entry chosen with the keys is a pick from the list, as the mouse's.
    emit activated(to);
    emit textActivated(itemText(to));
}
