/*
 * Builds a pair of arrow buttons that report +1 or -1 on each click, including the clicks
 * auto-repeat makes while one is held. StopHeldArrows ends such a hold from outside, and the
 * stopped arrow ignores mouse moves until the button is released or pressed again.
 */
#include "qt/row_arrows_qt.h"

#include <QApplication>
#include <QMouseEvent>
#include <QVBoxLayout>

RepeatArrow::RepeatArrow(Qt::ArrowType arrow, QWidget* parent) : QToolButton(parent) {
    setArrowType(arrow);
    setAutoRepeat(true);
    // Clicking an arrow leaves the keyboard focus where it was.
    setFocusPolicy(Qt::NoFocus);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
}

void RepeatArrow::StopRepeat() {
    stopped_ = true;
    setDown(false);  // also stops the repeat timer
}

void RepeatArrow::mousePressEvent(QMouseEvent* event) {
    // A new press counts even if the release of a stopped one never arrived.
    stopped_ = false;
    QToolButton::mousePressEvent(event);
}

void RepeatArrow::mouseMoveEvent(QMouseEvent* event) {
    if (stopped_) return;
    QToolButton::mouseMoveEvent(event);
}

void RepeatArrow::mouseReleaseEvent(QMouseEvent* event) {
    // A stopped press ends without a click: the button is no longer down.
    QToolButton::mouseReleaseEvent(event);
    stopped_ = false;
}

UpDownArrows::UpDownArrows(QWidget* parent, std::function<void(int)> onStep) : QWidget(parent) {
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    for (int delta : {+1, -1}) {
        auto* b = new RepeatArrow(delta > 0 ? Qt::UpArrow : Qt::DownArrow, this);
        b->setObjectName(delta > 0 ? QStringLiteral("up") : QStringLiteral("down"));
        // `delta` is captured by value, so each arrow keeps its own direction after the loop.
        connect(b, &QToolButton::clicked, this, [onStep, delta] { onStep(delta); });
        layout->addWidget(b);
    }
    setFocusPolicy(Qt::NoFocus);
}

void StopHeldArrows() {
    for (QWidget* top : QApplication::topLevelWidgets()) {
        for (RepeatArrow* arrow : top->findChildren<RepeatArrow*>()) {
            // An arrow that is up has no repeat to end.
            if (arrow->isDown()) arrow->StopRepeat();
        }
    }
}
