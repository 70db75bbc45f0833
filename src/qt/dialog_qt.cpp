/*
 * Builds a Qt dialog from a DialogTemplate and carries the user's actions to a dialog procedure as
 * DialogEvents. Build turns dialog units into pixels, makes the widgets and records them by
 * control id. After that, signals, the event filter and the window's own handlers meet in Deliver,
 * which calls the procedure until End has run. The procedure works on the widgets through their
 * ids, with texts converted from and to Windows-1251 on the way. Closing the window or pressing
 * Escape only sends the cancel command; the procedure decides whether End follows.
 */
#include "qt/dialog_qt.h"

#include <QApplication>
#include <QCloseEvent>
#include <QComboBox>
#include <QDateEdit>
#include <QFocusEvent>
#include <QFontInfo>
#include <QFontMetrics>
#include <QGroupBox>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QList>
#include <QListWidget>
#include <QPainter>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QScopedValueRollback>
#include <QScreen>
#include <QSignalBlocker>
#include <QStringList>
#include <QTableView>
#include <QToolButton>
#include <QVBoxLayout>
#include <QValidator>
#include <cstring>

#include "qt/codepage_qt.h"
#include "qt/combo_box_qt.h"
#include "qt/dialog_window_qt.h"
#include "qt/row_arrows_qt.h"
#include "qt/ui_qt.h"
#include "resources/ids.h"

namespace {

// Rounded a * b / c for the non-negative values of dialog-unit conversion.
int MulDiv(int a, int b, int c) { return static_cast<int>((static_cast<long long>(a) * b + c / 2) / c); }

// Keeps only what Windows-1251 can hold (and, for number fields, digits), so a
// character that cannot be stored can neither be typed nor pasted.
class TextFilter final : public QValidator {
public:
    TextFilter(bool digitsOnly, QObject* parent) : QValidator(parent), digitsOnly_(digitsOnly) {}
    // Filters the input in place instead of refusing it, so a paste keeps its good characters. The
    // cursor moves back by each character dropped before it: in a digits field "1a2" with the
    // cursor at 2 becomes "12" with the cursor at 1.
    State validate(QString& input, int& pos) const override {
        QString kept;
        int newPos = pos;
        int i = 0;
        for (char32_t cp : input.toUcs4()) {
            QString ch = QString::fromUcs4(&cp, 1);
            bool keep = IsRepresentable(cp) && (!digitsOnly_ || (cp >= '0' && cp <= '9'));
            if (keep) kept += ch;
            else if (i < pos) newPos -= static_cast<int>(ch.size());
            // Positions count UTF-16 units, so a character outside the basic plane advances by
            // two.
            i += static_cast<int>(ch.size());
        }
        input = kept;
        pos = std::clamp(newPos, 0, static_cast<int>(kept.size()));
        return Acceptable;
    }

private:
    bool digitsOnly_;
};

// A push button's text on two lines, broken at the blank nearest the middle.
QString TwoLines(const QString& text) {
    // On a tie the earlier blank wins, because a later one has to be strictly nearer: "Save the
    // act" has its middle at 6 and blanks at 4 and 8, and breaks at 4.
    int best = -1;
    for (int i = 0; i < text.size(); ++i) {
        if (text[i] == QLatin1Char(' ') &&
            (best < 0 || std::abs(i - text.size() / 2) < std::abs(best - text.size() / 2)))
            best = i;
    }
    if (best < 0) return text;
    QString out = text;
    out[best] = QLatin1Char('\n');
    return out;
}

// A text laid out for the Windows font may need more lines with the installed
// metric-compatible one than its box holds (the box would hide its end): such a
// text is set one pixel size smaller at a time until it fits.
void FitTextInto(QLabel& label, QSize box) {
    if (label.text().isEmpty() || box.width() <= 0) return;
    QFont f = label.font();
    int px = QFontInfo(f).pixelSize();
    auto height = [&](const QFont& font) {
        return QFontMetrics(font)
            .boundingRect(QRect(0, 0, box.width() - 2 * label.frameWidth(), 100000), Qt::TextWordWrap, label.text())
            .height();
    };
    // The label's frame takes its width from both sides of the box, in height here and in width
    // inside `height`.
    const int available = box.height() - 2 * label.frameWidth();
    // Stops at 8 pixels even if the text still does not fit, which keeps it readable and ends the
    // loop for a box of any height.
    while (height(f) > available && px > 8) {
        f.setPixelSize(--px);
    }
    if (f != label.font()) label.setFont(f);
}

// How a date field shows and takes its day.
constexpr char kDateFieldFormat[] = "dd.MM.yyyy";

// Takes decimal digits only, with blanks allowed around them; a sign, an empty text or a value
// above 4294967295 fails and leaves *value untouched. The check after each digit keeps the 64-bit
// sum itself from overflowing, however long the text is.
bool ReadUnsigned(const QString& text, unsigned* value) {
    QString t = text.trimmed();
    if (t.isEmpty()) return false;
    unsigned long long v = 0;
    for (QChar c : t) {
        if (c < QLatin1Char('0') || c > QLatin1Char('9')) return false;
        v = v * 10 + static_cast<unsigned>(c.unicode() - '0');
        if (v > 0xFFFFFFFFull) return false;
    }
    *value = static_cast<unsigned>(v);
    return true;
}

// Changes a combo's entries as the Windows combo does: the edit field's text stays
// and, with none selected before (or the entries replaced), none is selected after
// (QComboBox selects the first entry of a list that was empty).
template <class Change>
void ChangeEntries(DialogComboBox& cb, bool replaced, Change change) {
    // Saved before the change, since both the model's reset and setCurrentIndex(-1) below can
    // replace the field's text.
    const QString edit = cb.currentText();
    const int current = cb.currentIndex();
    {
        // Blocks the combo's own signals only; the model's still reach the combo, which needs them
        // to follow the new rows.
        const QSignalBlocker quiet(&cb);
        change(cb.Items());
    }
    if (replaced || current < 0) {
        // The order matters: dropping the current entry empties the edit field, and only then is
        // the saved text put back. With an entry selected and nothing replaced, the combo's
        // selection is left alone.
        cb.setCurrentIndex(-1);
        cb.setEditText(edit);
    }
}

}  // namespace

QDateEdit* MakeDateField(QWidget* parent) {
    auto* d = new QDateEdit(parent);
    d->setDisplayFormat(QString::fromLatin1(kDateFieldFormat));
    d->setCalendarPopup(true);
    // QDateEdit starts at the year 1752 by default; the range is widened to all years that the
    // four digits of the format can show.
    d->setMinimumDate(QDate(1, 1, 1));
    d->setMaximumDate(QDate(9999, 12, 31));
    return d;
}

QTableView* MakeTableView(QWidget* parent) {
    auto* t = new QTableView(parent);
    t->setSelectionBehavior(QAbstractItemView::SelectRows);
    t->setSelectionMode(QAbstractItemView::SingleSelection);
    t->setEditTriggers(QAbstractItemView::NoEditTriggers);
    // Tab leaves the table for the next control instead of walking through its cells.
    t->setTabKeyNavigation(false);
    t->setWordWrap(false);
    t->setAlternatingRowColors(true);
    t->verticalHeader()->hide();
    // Rows of one height: the view asks only for the rows it shows.
    t->verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    t->verticalHeader()->setDefaultSectionSize(QFontMetrics(t->font()).height() + 4);
    t->horizontalHeader()->setHighlightSections(false);
    return t;
}

// Gives the average letter width and the line height that dialog units are measured in. The width
// is the 52 letters' total divided by 52 and rounded: a total of 364 gives 364 / 26 = 14, and (14
// + 1) / 2 = 7.
DialogBaseUnits BaseUnitsOf(const QFont& font) {
    QFontMetrics fm(font);
    int cx = fm.horizontalAdvance(QStringLiteral("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz"));
    return {(cx / 26 + 1) / 2, fm.height()};
}

QFont DialogFont(const char* face, int pointSize) {
    QString name = QString::fromUtf8(face);
    // The " Cyr" ending names a character set variant of a Windows face, not a family of its own,
    // so the font is looked up without it.
    if (name.endsWith(QLatin1String(" Cyr"))) name.chop(4);
    QFont f(name);
    f.setPointSize(pointSize);
    return f;
}

TemplateDialog::TemplateDialog(const DialogTemplate& tmpl, QWidget* owner, QtUi* ui, DialogProc proc)
    : QDialog(owner), tmpl_(tmpl), ui_(ui), proc_(std::move(proc)) {
    setObjectName(QString::fromUtf8(tmpl.name.data(), static_cast<qsizetype>(tmpl.name.size())));
    Build();
}

TemplateDialog::~TemplateDialog() = default;

// A horizontal dialog unit is a quarter of the base width and a vertical one an eighth of the base
// height. With base units of 7 by 16, x = 50 becomes 350 / 4, rounded to 88, and y = 10 becomes
// 20.
QRect TemplateDialog::ToPixels(int x, int y, int cx, int cy) const {
    return {MulDiv(x, base_.x, 4), MulDiv(y, base_.y, 8), MulDiv(cx, base_.x, 4), MulDiv(cy, base_.y, 8)};
}

void TemplateDialog::Build() {
    setWindowFlags(DialogWindowFlags(tmpl_.style));
    setWindowTitle(QString::fromUtf8(tmpl_.caption));
    // The font has to be set before the base units are taken from it, and the base units before
    // the first ToPixels; controls made later inherit the font too.
    setFont(DialogFont(tmpl_.font, tmpl_.pointSize));
    base_ = BaseUnitsOf(font());
    QRect client = ToPixels(0, 0, tmpl_.cx, tmpl_.cy);
    if (tmpl_.style & kDlgSizable) resize(client.size());
    else setFixedSize(client.size());

    // Tab order follows the template's order, whatever the widgets' places on the dialog are.
    QWidget* previousTabStop = nullptr;
    for (const ControlTemplate& c : tmpl_.controls) {
        QWidget* w = MakeControl(c);
        if (!w) continue;
        // A control with a negative id gets no entry and no object name, so neither Control nor
        // FindControl can reach it by id.
        if (c.id >= 0) {
            controls_[c.id] = w;
            w->setObjectName(QStringLiteral("ctl%1").arg(c.id));
            w->setProperty("controlId", c.id);
        }
        if (c.style & kTabStop) {
            if (previousTabStop) QWidget::setTabOrder(previousTabStop, w);
            previousTabStop = w;
        }
    }
    // Up-down arrows inside a group box step with PageUp/PageDown from the group's fields.
    for (const ControlTemplate& g : tmpl_.controls) {
        // An up-down belongs to a group box when its top left corner lies inside. The areas stay
        // in dialog units, because StepperFor compares them with template coordinates and not with
        // pixels.
        if (g.kind != ControlKind::GroupBox) continue;
        for (const ControlTemplate& u : tmpl_.controls) {
            if (u.kind == ControlKind::UpDown && u.x >= g.x && u.y >= g.y && u.x < g.x + g.cx && u.y < g.y + g.cy)
                groups_.push_back({u.id, QRect(g.x, g.y, g.cx, g.cy)});
        }
    }

    // The available area leaves out task bars and panels; the fixed rectangle serves when there is
    // no screen.
    QRect screen = QGuiApplication::primaryScreen() ? QGuiApplication::primaryScreen()->availableGeometry()
                                                    : QRect(0, 0, 1024, 768);
    if (tmpl_.style & kDlgCentered) move(screen.center() - QPoint(width() / 2, height() / 2));
    else move(screen.topLeft() + ToPixels(tmpl_.x, tmpl_.y, 0, 0).topLeft());
}

// Makes one widget from its template, connects its signals to Deliver, and at the end gives it the
// common geometry, focus policy and key watching. The handlers capture the id by value, as the
// local variable is gone when they run.
QWidget* TemplateDialog::MakeControl(const ControlTemplate& c) {
    const QString text = QString::fromUtf8(c.text ? c.text : "");
    QRect r = ToPixels(c.x, c.y, c.cx, c.cy);
    const int id = c.id;
    QWidget* w = nullptr;
    switch (c.kind) {
    case ControlKind::PushButton:
    case ControlKind::DefPushButton: {
        auto* b = new QPushButton((c.style & kMultiLine) ? TwoLines(text) : text, this);
        // Enter is handled by the event filter; an auto-default button would answer it on its own
        // as well.
        b->setAutoDefault(false);
        connect(b, &QPushButton::clicked, this, [this, id] {
            Deliver({DialogEventKind::Command, id, Notify::Clicked, 0});
        });
        w = b;
        break;
    }
    case ControlKind::LeftText:
    case ControlKind::CenterText: {
        auto* l = new QLabel(text, this);
        l->setWordWrap(true);
        l->setAlignment((c.kind == ControlKind::CenterText ? Qt::AlignHCenter : Qt::AlignLeft) | Qt::AlignTop);
        l->setTextFormat(Qt::PlainText);
        if (c.style & kBorder) l->setFrameStyle(QFrame::Box | QFrame::Plain);
        // The label's geometry is not set yet, so the box is passed as the size computed from the
        // template.
        FitTextInto(*l, r.size());
        w = l;
        break;
    }
    case ControlKind::Edit: {
        auto* e = new QLineEdit(text, this);
        e->setReadOnly(c.style & kReadOnly);
        if (c.style & kCentered) e->setAlignment(Qt::AlignCenter);
        e->setValidator(new TextFilter((c.style & kDigitsOnly) != 0, e));
        e->setTextMargins(0, 0, 0, 0);
        // textEdited comes only from the user's typing, so SetText on an edit field or a combo
        // causes no EditChange.
        connect(e, &QLineEdit::textEdited, this, [this, id] {
            Deliver({DialogEventKind::Command, id, Notify::EditChange, 0});
        });
        e->installEventFilter(this);
        w = e;
        break;
    }
    case ControlKind::ComboBox: {
        auto* cb = new DialogComboBox(this);
        cb->setEditable(true);
        // NoInsert keeps a typed text from being added to the list on Enter, and without a
        // completer nothing is filled in behind the typed letters.
        cb->setInsertPolicy(QComboBox::NoInsert);
        cb->setCompleter(nullptr);
        // The template's height stands for the open list: a height of 75 gives 7 visible entries,
        // and at least one is kept for small heights.
        cb->setMaxVisibleItems(qMax(1, c.cy / 10));
        cb->lineEdit()->setValidator(new TextFilter(false, cb));
        connect(cb->lineEdit(), &QLineEdit::textEdited, this, [this, id] {
            Deliver({DialogEventKind::Command, id, Notify::EditChange, 0});
        });
        // `activated` reports the user's picks, including the arrow key steps of DialogComboBox,
        // but not a setCurrentIndex made by the program.
        connect(cb, QOverload<int>::of(&QComboBox::activated), this, [this, id] {
            Deliver({DialogEventKind::Command, id, Notify::SelChange, 0});
        });
        cb->installEventFilter(this);
        cb->lineEdit()->installEventFilter(this);
        // The inner edit field shares the combo's id, so a key that reaches it first is handled as
        // the combo's.
        idOf_[cb->lineEdit()] = id;
        // The template's height includes the drop-down list; the field keeps its own height.
        cb->setGeometry(r.x(), r.y(), r.width(), cb->sizeHint().height());
        w = cb;
        break;
    }
    case ControlKind::ListBox: {
        auto* lb = new QListWidget(this);
        lb->setSelectionMode(QAbstractItemView::SingleSelection);
        lb->setSortingEnabled(false);
        lb->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
        lb->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        lb->setUniformItemSizes(true);
        lb->installEventFilter(this);
        // Whole lines only: the height is rounded down to whole items.
        lb->addItem(QStringLiteral("X"));
        // The item added for a moment gives the line height of the current font and style. With
        // lines of 16 and a frame of 2 in all, a box of 100 holds 98 / 16 = 6 lines and shrinks to
        // 2 + 96 = 98.
        const int line = lb->sizeHintForRow(0);
        lb->clear();
        const int frame = 2 * lb->frameWidth();
        if (line > 0 && r.height() - frame >= line) r.setHeight(frame + (r.height() - frame) / line * line);
        if (!(c.style & kNoNotify)) {
            // Connected only after the measuring item is gone. Unlike a combo's signal, this one
            // also fires when SetCurrentItem moves the row; kNoNotify leaves it out.
            connect(lb, &QListWidget::currentRowChanged, this, [this, id] {
                Deliver({DialogEventKind::Command, id, Notify::SelChange, 0});
            });
        }
        // The event filter looks for this property to offer keys, and to tell the procedure when
        // the list gets the focus.
        if (c.style & kWantKeys) lb->setProperty("wantKeys", true);
        w = lb;
        break;
    }
    case ControlKind::GroupBox: w = new QGroupBox(text, this); break;
    case ControlKind::EtchedFrame:
    case ControlKind::EtchedLine: {
        auto* f = new QFrame(this);
        if (c.kind == ControlKind::EtchedFrame) f->setFrameStyle(QFrame::Box | QFrame::Sunken);
        else f->setFrameStyle((c.cx > c.cy ? QFrame::HLine : QFrame::VLine) | QFrame::Sunken);
        w = f;
        break;
    }
    case ControlKind::Icon: {
        auto* l = new QLabel(this);
        // An icon's text is the name of a picture in the program's resources, not something to
        // show.
        l->setPixmap(QPixmap(QStringLiteral(":/icons/%1.png").arg(text)));
        w = l;
        break;
    }
    case ControlKind::UpDown:
        w = new UpDownArrows(this, [this, id](int delta) {
            Deliver({DialogEventKind::Step, id, Notify::Clicked, delta});
        });
        break;
    case ControlKind::DateField: {
        QDateEdit* d = MakeDateField(this);
        // dateChanged also fires for changes made by the program, which is why SetText blocks the
        // field's signals.
        connect(d, &QDateEdit::dateChanged, this, [this, id] {
            Deliver({DialogEventKind::Command, id, Notify::EditChange, 0});
        });
        w = d;
        break;
    }
    case ControlKind::Table: {
        QTableView* t = MakeTableView(this);
        t->horizontalHeader()->setStretchLastSection(true);
        if (!(c.style & kBorder)) t->setFrameStyle(QFrame::NoFrame);
        w = t;
        break;
    }
    case ControlKind::TextBox: {
        auto* e = new QPlainTextEdit(text, this);
        e->setReadOnly(true);
        e->setTabChangesFocus(true);
        // Long lines wrap at the box's width: nothing of a report is cut off.
        e->setLineWrapMode(QPlainTextEdit::WidgetWidth);
        e->setTextInteractionFlags(Qt::TextSelectableByKeyboard | Qt::TextSelectableByMouse);
        if (!(c.style & kBorder)) e->setFrameStyle(QFrame::NoFrame);
        w = e;
        break;
    }
    }
    // A combo already has its geometry, with the field's own height instead of the template's.
    if (c.kind != ControlKind::ComboBox) w->setGeometry(r);
    const bool focusable = c.kind == ControlKind::PushButton || c.kind == ControlKind::DefPushButton ||
                           c.kind == ControlKind::Edit || c.kind == ControlKind::ComboBox ||
                           c.kind == ControlKind::ListBox || c.kind == ControlKind::DateField ||
                           c.kind == ControlKind::Table || c.kind == ControlKind::TextBox;
    // A control that takes the focus but is no tab stop can still be reached with the mouse.
    w->setFocusPolicy(!focusable ? Qt::NoFocus : (c.style & kTabStop) ? Qt::StrongFocus : Qt::ClickFocus);
    // A text box keeps its own keys (Esc still reaches the dialog).
    if (focusable && c.kind != ControlKind::TextBox) WatchKeys(w, id);
    return w;
}

void TemplateDialog::WatchKeys(QWidget* w, int id) {
    // Installing the same filter again is harmless: Qt keeps one entry per filter object, so a
    // combo or list box that comes here after its own installation is still filtered once.
    w->installEventFilter(this);
    idOf_[w] = id;
}

void TemplateDialog::SetReadOnly(int id, bool readOnly) {
    // Does nothing for an id that is unknown or belongs to a control other than an edit field.
    if (auto* edit = qobject_cast<QLineEdit*>(Control(id))) edit->setReadOnly(readOnly);
}

// An unknown id gives null, and qobject_cast passes null on, so the methods that take an id then
// do nothing or return their empty value.
QWidget* TemplateDialog::Control(int id) const {
    auto it = controls_.find(id);
    return it == controls_.end() ? nullptr : it->second;
}

// The single way to the procedure. Returns what the procedure returned, false when it was not
// called; the key handlers use this to decide whether a key is used up.
bool TemplateDialog::Deliver(const DialogEvent& ev) {
    if (ended_ || !proc_) return false;
    // The procedure may end the dialog; keep it alive for the duration of the call.
    DialogProc proc = proc_;
    if (ev.kind == DialogEventKind::Step) {
        // A step is not taken again while the previous one is still being handled
        // (its question is open and an arrow or key repeats behind it).
        if (stepping_) return false;
        // Clears the flag however the call ends, so that one refused or failed step does not block
        // the next ones.
        const QScopedValueRollback busy(stepping_, true);
        return proc(*this, ev);
    }
    return proc(*this, ev);
}

void TemplateDialog::FocusFirstTabStop() {
    for (const ControlTemplate& c : tmpl_.controls) {
        if ((c.style & kTabStop) && c.id >= 0) {
            // A disabled tab stop is passed over in favour of the next one in template order.
            if (QWidget* w = Control(c.id); w && w->isEnabled()) {
                w->setFocus(Qt::TabFocusReason);
                return;
            }
        }
    }
}

// Finds the up-down whose group box contains the control's top left corner, or -1 when there is
// none; with nested boxes the first group in template order wins.
int TemplateDialog::StepperFor(int id) const {
    for (const ControlTemplate& c : tmpl_.controls) {
        if (c.id != id) continue;
        for (const auto& [updown, area] : groups_) {
            if (area.contains(c.x, c.y)) return updown;
        }
    }
    return -1;
}

void TemplateDialog::OnKillFocus(int id) {
    // A notice opened from the handler moves the focus again; those focus changes must
    // not run a handler of their own, and the handler never runs inside itself.
    if (inKillFocus_ || ended_) return;
    // Where the focus has gone already. The pointer is guarded because the handler may delete the
    // widget.
    QPointer<QWidget> target = QApplication::focusWidget();
    inKillFocus_ = true;
    unsigned before = ui_->DialogsShown();
    Deliver({DialogEventKind::Command, id, Notify::KillFocus, 0});
    // A changed count means the handler showed a dialog, which took the focus. The window is made
    // active again and the focus returns to where the user was heading, if that is in this dialog.
    if (!ended_ && ui_->DialogsShown() != before) {
        activateWindow();
        if (target && isAncestorOf(target)) target->setFocus(Qt::OtherFocusReason);
    }
    inKillFocus_ = false;
}

// Sees the events of the watched controls before they do. Returning true uses the event up; focus
// events return false, since the widget must process them itself.
bool TemplateDialog::eventFilter(QObject* watched, QEvent* event) {
    auto it = idOf_.find(watched);
    if (it == idOf_.end()) return QDialog::eventFilter(watched, event);
    const int id = it->second;
    if (event->type() == QEvent::FocusOut) {
        auto reason = static_cast<QFocusEvent*>(event)->reason();
        auto* combo = qobject_cast<QComboBox*>(Control(id));
        // A combo reports its own focus; its edit field's events are not looked at.
        bool fromComboEdit = combo && watched == combo->lineEdit();
        // Only edit fields and combos report that they were left. Switching to another window or
        // opening a popup, such as the combo's own list, does not count as leaving: the user comes
        // back to the same field.
        if (!fromComboEdit && reason != Qt::ActiveWindowFocusReason && reason != Qt::PopupFocusReason &&
            !QApplication::activePopupWidget() && (qobject_cast<QLineEdit*>(Control(id)) || combo))
            OnKillFocus(id);
        return false;
    }
    if (event->type() == QEvent::FocusIn) {
        if (auto* lb = qobject_cast<QListWidget*>(watched); lb && lb->property("wantKeys").toBool() && !ended_)
            Deliver({DialogEventKind::Command, id, Notify::SetFocus, 0});
        return false;
    }
    if (event->type() == QEvent::KeyPress) {
        auto* key = static_cast<QKeyEvent*>(event);
        // While a list or menu is open, its keys belong to it: Escape should close the list and
        // not cancel the dialog.
        if (QApplication::activePopupWidget()) return false;
        // A list box that wants keys offers Enter, Del and F2 to the procedure first.
        if (auto* lb = qobject_cast<QListWidget*>(watched); lb && lb->property("wantKeys").toBool()) {
            int vk = 0;
            switch (key->key()) {
            case Qt::Key_Return:
            case Qt::Key_Enter: vk = kListKeyReturn; break;
            case Qt::Key_Delete: vk = kListKeyDelete; break;
            case Qt::Key_F2: vk = kListKeyF2; break;
            default: break;
            }
            // The Enter of the numeric block carries KeypadModifier, so that one is let through.
            // If the procedure does not take the key, it goes on to the general handling, where
            // Enter becomes the OK command.
            if (vk != 0 && (key->modifiers() & ~Qt::KeypadModifier) == Qt::NoModifier &&
                Deliver({DialogEventKind::Key, id, Notify::Clicked, vk}))
                return true;
        }
        switch (key->key()) {
        case Qt::Key_Return:
        case Qt::Key_Enter:
            // Enter presses the focused button; from other watched controls it stands for OK.
            // Either way the key is used up, so neither the widget nor QDialog acts on it again.
            if (qobject_cast<QPushButton*>(watched)) Deliver({DialogEventKind::Command, id, Notify::Clicked, 0});
            else Deliver({DialogEventKind::Command, kIdOk, Notify::Clicked, 0});
            return true;
        case Qt::Key_Escape: Deliver({DialogEventKind::Command, kIdCancel, Notify::Clicked, 0}); return true;
        case Qt::Key_F6:
        case Qt::Key_F7:
        case Qt::Key_F8:
        case Qt::Key_F9:
            // Offered to the procedure with the focused control; unhandled, it does nothing.
            return key->modifiers() == Qt::NoModifier &&
                   Deliver({DialogEventKind::FunctionKey, id, Notify::Clicked, key->key() - Qt::Key_F1 + 1});
        case Qt::Key_PageUp:
        case Qt::Key_PageDown:
            // The page keys step only inside a group that has an up-down: PageUp gives -1 and
            // PageDown +1. Elsewhere the control keeps them, for instance to scroll a list.
            if (int updown = StepperFor(id); updown >= 0) {
                Deliver({DialogEventKind::Step, updown, Notify::Clicked, key->key() == Qt::Key_PageUp ? -1 : +1});
                return true;
            }
            return false;
        default: return false;
        }
    }
    return false;
}

// Takes keys that no control used, such as Escape from a text box. Enter and Escape do not go on
// to QDialog, whose own handling would bypass the procedure.
void TemplateDialog::keyPressEvent(QKeyEvent* event) {
    switch (event->key()) {
    case Qt::Key_Return:
    case Qt::Key_Enter: Deliver({DialogEventKind::Command, kIdOk, Notify::Clicked, 0}); return;
    case Qt::Key_Escape: Deliver({DialogEventKind::Command, kIdCancel, Notify::Clicked, 0}); return;
    case Qt::Key_F6:
    case Qt::Key_F7:
    case Qt::Key_F8:
    case Qt::Key_F9:
        // An id of -1 says that no control goes with the key. The number is counted from F1, so F6
        // is sent as 6.
        if (event->modifiers() == Qt::NoModifier &&
            Deliver({DialogEventKind::FunctionKey, -1, Notify::Clicked, event->key() - Qt::Key_F1 + 1}))
            return;
        QDialog::keyPressEvent(event);
        return;
    default: QDialog::keyPressEvent(event);
    }
}

void TemplateDialog::closeEvent(QCloseEvent* event) {
    // Before End the close request becomes a cancel command and the window stays open unless the
    // procedure ends it; after End it closes normally.
    if (!ended_) {
        event->ignore();
        Deliver({DialogEventKind::Command, kIdCancel, Notify::Clicked, 0});
        return;
    }
    QDialog::closeEvent(event);
}

// QDialog calls this for its own ways of cancelling. The base method is not called, as it would
// hide the dialog without End and without a result.
void TemplateDialog::reject() { Deliver({DialogEventKind::Command, kIdCancel, Notify::Clicked, 0}); }

bool TemplateDialog::event(QEvent* event) {
    switch (event->type()) {
    case QEvent::Show:
    case QEvent::WindowActivate:
    case QEvent::FocusIn:
        // The focused control shows its focus from the start (a push button its
        // focus frame), not only once the focus has been moved with Tab; the mark
        // does not survive the window's way to the screen, so it is set again here.
        setAttribute(Qt::WA_KeyboardFocusChange);
        break;
    default: break;
    }
    return QDialog::event(event);
}

void TemplateDialog::paintEvent(QPaintEvent* event) {
    QDialog::paintEvent(event);
    if (tmpl_.style & kDlgNoCaption) {
        QPainter p(this);
        p.setPen(palette().color(QPalette::WindowText));
        // One less in width and height, because a one-pixel pen draws the right and bottom lines
        // just outside the rectangle's size: a dialog 200 wide needs its last line at x = 199.
        p.drawRect(rect().adjusted(0, 0, -1, -1));
    }
}

// The text of a control whatever its kind, empty for an unknown id. A date comes in the field's
// display format, the form SetText reads back.
std::string TemplateDialog::GetText(int id, std::size_t maxChars) {
    QWidget* w = Control(id);
    QString text;
    if (auto* e = qobject_cast<QLineEdit*>(w)) text = e->text();
    else if (auto* d = qobject_cast<QDateEdit*>(w)) text = d->date().toString(QString::fromLatin1(kDateFieldFormat));
    else if (auto* box = qobject_cast<QPlainTextEdit*>(w)) text = box->toPlainText();
    else if (auto* cb = qobject_cast<QComboBox*>(w)) text = cb->currentText();
    else if (auto* l = qobject_cast<QLabel*>(w)) text = l->text();
    else if (auto* b = qobject_cast<QPushButton*>(w)) text = b->text();
    std::string bytes = FromUnicode(text);
    // Each character is one byte in Windows-1251, so the cut never splits one.
    if (bytes.size() > maxChars) bytes.resize(maxChars);
    return bytes;
}

void TemplateDialog::SetText(int id, std::string_view text) {
    QWidget* w = Control(id);
    const QString t = ToUnicode(text);
    if (auto* e = qobject_cast<QLineEdit*>(w)) e->setText(t);
    else if (auto* d = qobject_cast<QDateEdit*>(w)) {
        // A text that is not a valid day in the display format leaves the field's date as it was.
        const QDate day = QDate::fromString(t, QString::fromLatin1(kDateFieldFormat));
        const QSignalBlocker quiet(d);  // as for an edit field, only the user's changes are told
        if (day.isValid()) d->setDate(day);
    } else if (auto* box = qobject_cast<QPlainTextEdit*>(w)) box->setPlainText(t);
    else if (auto* cb = qobject_cast<QComboBox*>(w)) cb->setEditText(t);
    else if (auto* l = qobject_cast<QLabel*>(w)) l->setText(t);
    else if (auto* b = qobject_cast<QPushButton*>(w)) b->setText(t);
}

// Returns 0 for a text that is no number; `ok` tells that from a real 0. Leading zeros are
// accepted, so "007" gives 7.
unsigned TemplateDialog::GetNumber(int id, bool* ok) {
    unsigned v = 0;
    bool good = ReadUnsigned(ToUnicode(GetText(id, SIZE_MAX)), &v);
    if (ok) *ok = good;
    return good ? v : 0;
}

void TemplateDialog::SetNumber(int id, unsigned value) { SetText(id, std::to_string(value)); }

void TemplateDialog::ClearItems(int id) {
    QWidget* w = Control(id);
    if (auto* cb = qobject_cast<DialogComboBox*>(w)) {
        // The entries go but the typed text stays, which differs from SetCurrentItem with -1: that
        // empties the field.
        ChangeEntries(*cb, true, [](ComboItems& items) { items.Clear(); });
    } else if (auto* lb = qobject_cast<QListWidget*>(w)) {
        lb->clear();
    }
}

void TemplateDialog::AddItem(int id, std::string_view text) {
    QWidget* w = Control(id);
    if (auto* cb = qobject_cast<DialogComboBox*>(w)) {
        // An entry selected before stays selected; only a combo without one is kept from taking
        // the first entry.
        ChangeEntries(*cb, false, [text](ComboItems& items) { items.Append(text); });
    } else if (auto* lb = qobject_cast<QListWidget*>(w)) {
        lb->addItem(ToUnicode(text));
    }
}

void TemplateDialog::AddItems(int id, const std::vector<std::string_view>& texts) {
    QWidget* w = Control(id);
    if (auto* cb = qobject_cast<DialogComboBox*>(w)) {
        ChangeEntries(*cb, false, [&texts](ComboItems& items) { items.Append(texts); });
    } else if (auto* lb = qobject_cast<QListWidget*>(w)) {
        QStringList items;
        items.reserve(static_cast<qsizetype>(texts.size()));
        for (const std::string_view text : texts) items.push_back(ToUnicode(text));
        lb->addItems(items);
    }
}

void TemplateDialog::ShowItems(int id, const ItemTexts& texts) {
    if (auto* cb = qobject_cast<DialogComboBox*>(Control(id))) {
        // The combo reads `texts` where it lies, so the caller has to keep it alive for as long as
        // the combo shows it. Entries added earlier are dropped.
        ChangeEntries(*cb, true, [&texts](ComboItems& items) { items.Show(&texts); });
        return;
    }
    DialogHost::ShowItems(id, texts);
}

int TemplateDialog::ItemCount(int id) {
    QWidget* w = Control(id);
    if (auto* cb = qobject_cast<QComboBox*>(w)) return cb->count();
    if (auto* lb = qobject_cast<QListWidget*>(w)) return lb->count();
    return 0;
}

std::string TemplateDialog::ItemText(int id, int index) {
    QWidget* w = Control(id);
    if (auto* cb = qobject_cast<DialogComboBox*>(w)) return std::string(cb->Items().Text(index));
    // The item is checked because an index outside the list gives null; the result is then an
    // empty text, as for a combo.
    if (auto* lb = qobject_cast<QListWidget*>(w); lb && lb->item(index)) return FromUnicode(lb->item(index)->text());
    return {};
}

// The first entry that matches, with letter case ignored in either mode, or -1. FindItemExact is
// therefore exact in length, not in case.
int TemplateDialog::FindItem(int id, std::string_view text, bool prefix) {
    // A combo compares its entries' bytes; the code page's letters fold as QString folds them.
    if (auto* cb = qobject_cast<DialogComboBox*>(Control(id))) return cb->Items().Find(text, prefix, true);
    const QString t = ToUnicode(text);
    for (int i = 0, n = ItemCount(id); i < n; ++i) {
        const QString item = ToUnicode(ItemText(id, i));
        if (prefix ? item.startsWith(t, Qt::CaseInsensitive) : item.compare(t, Qt::CaseInsensitive) == 0) return i;
    }
    return -1;
}

int TemplateDialog::FindItemExact(int id, std::string_view text) { return FindItem(id, text, false); }

int TemplateDialog::FindItemPrefix(int id, std::string_view text) { return FindItem(id, text, true); }

void TemplateDialog::SetCurrentItem(int id, int index) {
    QWidget* w = Control(id);
    if (auto* cb = qobject_cast<QComboBox*>(w)) {
        cb->setCurrentIndex(index);
        // Empties the field in so many words, so no typed text is left beside a selection that is
        // gone.
        if (index < 0) cb->setEditText(QString());
    } else if (auto* lb = qobject_cast<QListWidget*>(w)) {
        lb->setCurrentRow(index);
        // CurrentItem goes by the selection, so a list has to lose that as well before it reports
        // -1.
        if (index < 0) lb->clearSelection();
    }
}

int TemplateDialog::CurrentItem(int id) {
    QWidget* w = Control(id);
    if (auto* cb = qobject_cast<QComboBox*>(w)) return cb->currentIndex();
    if (auto* lb = qobject_cast<QListWidget*>(w)) {
        // A list can have a current row with nothing selected, so the selection is asked and not
        // currentRow.
        auto selected = lb->selectedItems();
        return selected.isEmpty() ? -1 : lb->row(selected.first());
    }
    return -1;
}

void TemplateDialog::SetFocus(int id) {
    if (QWidget* w = Control(id)) w->setFocus(Qt::OtherFocusReason);
}

void TemplateDialog::End(int result) {
    if (ended_) return;
    // Set before hide(): hiding moves the focus, and the events from that must find the dialog
    // ended so that Deliver no longer calls the procedure. A second End returns above, so the
    // first result stays.
    ended_ = true;
    result_ = result;
    hide();
    if (onEnd_) onEnd_(result);
}

Ui& TemplateDialog::GetUi() { return *ui_; }

QWidget* FindControl(QDialog& dialog, int id) {
    if (auto* t = dynamic_cast<TemplateDialog*>(&dialog)) return t->Control(id);
    // A dialog not made from a template is searched by object name, so its widgets have to carry
    // the same "ctl" names that Build gives, such as "ctl5" for id 5.
    return dialog.findChild<QWidget*>(QStringLiteral("ctl%1").arg(id));
}
