#pragma once
// The edit field with a drop-down list of the dialog templates.
#include <QComboBox>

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
    void showPopup() override;
    // Width the open list needs for its longest entry, frame and scroll bar included.
    int ListWidthNeeded() const;
    // The entry the field shows: the current one while the field holds its text,
    // else -1.
    int EntryShown() const;

protected:
    void wheelEvent(QWheelEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
};
