#pragma once
// What the opening of a modal dialog does to input that began before it, and what
// keeps the program's windows on the screen while a dialog is open.
#include <QObject>
#include <QPointer>
#include <QWidget>
#include <functional>
#include <map>
#include <vector>

class ModalGuard final : public QObject {
    Q_OBJECT

public:
    // windows: the program's windows from the main one to the topmost open dialog;
    // empty while no dialog is open.
    explicit ModalGuard(std::function<std::vector<QWidget*>()> windows, QObject* parent = nullptr);
    ~ModalGuard() override;

    // A modal dialog opens: a held row arrow stops repeating, and a held key's
    // repeats reach no window until the key is pressed again.
    void DialogOpening();

protected:
    // Key repeats go only to the window that took the key's first press; a window
    // of the program that is iconified while a dialog is open comes back at once.
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void Restore();

    std::function<std::vector<QWidget*>()> windows_;
    std::map<int, QPointer<QWidget>> heldIn_;  // key -> window of its first press
    bool restorePending_ = false;
};
