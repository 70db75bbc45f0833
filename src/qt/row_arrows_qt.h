#pragma once
// Up and down arrows without a buddy field (the row arrows of the input dialog): each
// press, and each repeat while one is held, reports a direction only.
#include <QToolButton>
#include <QWidget>
#include <functional>

// One arrow. Holding it repeats; StopRepeat ends a press as if the mouse had let go,
// and the arrow stays up until it is pressed again (moving the held mouse does not
// bring the press back).
class RepeatArrow final : public QToolButton {
    Q_OBJECT

public:
    RepeatArrow(Qt::ArrowType arrow, QWidget* parent);
    void StopRepeat();

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    bool stopped_ = false;
};

class UpDownArrows final : public QWidget {
public:
    // onStep gets +1 for the upper arrow and -1 for the lower one.
    UpDownArrows(QWidget* parent, std::function<void(int)> onStep);
};

// Ends the repeat of every held arrow in the program's windows (a modal dialog opens).
void StopHeldArrows();
