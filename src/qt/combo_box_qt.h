#pragma once
// The edit field with a drop-down list of the dialog templates.
#include <QAbstractListModel>
#include <QComboBox>
#include <string>
#include <string_view>
#include <vector>

#include "platform/ui.h"

// A combo's entries as Windows-1251 bytes: the first ones read where they lie (the
// program's own list, ItemTexts), the ones added one by one kept here. A text
// becomes a QString only when the list shows or measures it, and searches for a
// text of the code page compare the bytes (letter case folded by the code page's
// table, as QString folds those letters).
class ComboItems final : public QAbstractListModel {
public:
    explicit ComboItems(QObject* parent) : QAbstractListModel(parent) {}

    // The entries become the first items.Count() of `items` (read where they lie).
    void Show(const ItemTexts* items);
    void Append(std::string_view text);
    void Append(const std::vector<std::string_view>& texts);
    void Clear() { Show(nullptr); }
    int Count() const { return static_cast<int>(shown_ + added_.size()); }
    std::string_view Text(int row) const;
    // The first entry from `from` on equal to (prefix: beginning with) the text, its
    // letter case ignored or not; -1 when none.
    int Find(std::string_view text, bool prefix, bool ignoreCase, int from = 0) const;

    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;
    bool removeRows(int row, int count, const QModelIndex& parent = QModelIndex()) override;
    // The searches of QComboBox (findText, the edit field's text on focus loss) by
    // the bytes; other searches as the base model does them.
    QModelIndexList match(const QModelIndex& start, int role, const QVariant& value, int hits,
                          Qt::MatchFlags flags) const override;

private:
    const ItemTexts* items_ = nullptr;
    std::size_t shown_ = 0;
    std::vector<std::string> added_;
};

// Behaves as the Windows combo the templates were laid out for:
// - the mouse wheel turns only a combo that has the focus (over another one it
//   changes nothing);
// - the list opens at least as wide as its longest entry (up to the screen), with
//   the entry of the field's text highlighted;
// - Up and Down step from the entry the field shows; a field that shows no entry
//   (empty, or typed over) steps Down to the first entry.
class DialogComboBox final : public QComboBox {
    Q_OBJECT

public:
    explicit DialogComboBox(QWidget* parent);
    ComboItems& Items() const { return *items_; }
    void showPopup() override;
    // Width the open list needs for its longest entry, frame and scroll bar included.
    int ListWidthNeeded() const;
    // The entry the field shows: the current one while the field holds its text,
    // else -1.
    int EntryShown() const;

protected:
    void wheelEvent(QWheelEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    ComboItems* items_;
};
