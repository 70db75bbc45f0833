/*
 * Shows the register of acts in a window with a filtered list, a summary and a code check, and
 * starts the actions on the selected act. A change in the period or search fields makes a new
 * filter; the list model posts it to a worker, and the answer replaces the rows. Generation
 * numbers let late answers to an older filter be dropped. Further rows are read a page at a time
 * into a bounded cache. Actions that need the list wait until it is up to date. The window is
 * built once, hidden on close and shown again.
 */
#include "qt/register_window_qt.h"

#include <QApplication>
#include <QBoxLayout>
#include <QCloseEvent>
#include <QDateEdit>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QTableView>
#include <cstdio>

#include "act/act_image.h"
#include "act/weight_sources.h"
#include "platform/clock.h"
#include "program/program.h"
#include "qt/codepage_qt.h"
#include "qt/dialog_qt.h"
#include "qt/register_worker_qt.h"
#include "qt/ui_qt.h"
#include "register/register_cli.h"
#include "register/register_entry.h"
#include "register/text_utf8.h"
#include "resources/ids.h"
#include "resources/server_texts.h"
#include "resources/scale_texts.h"
#include "resources/window_texts.h"
#include "scale/source.h"
#include "shell/act_annulment.h"
#include "shell/register_actions.h"

namespace {

// The columns that are present in each register. kColStation has the same value, 8, so it is the
// first place after them, and holds the station only when the register is shared.
constexpr int kColumns = 8;
enum Column : int {
    kColNumber,
    kColDate,
    kColTime,
    kColSupplier,
    kColContract,
    kColVehicle,
    kColNet,
    kColPrinted,
    kColStation
};

constexpr char kDateFormat[] = "dd.MM.yyyy";
// The window's font, and its first size in dialog units (it may be resized and
// maximized from there).
constexpr char kWindowFont[] = "Arial Cyr";
constexpr int kWindowPointSize = 10;
constexpr int kFirstWidthDu = 460, kFirstHeightDu = 260;

// "DD.MM.YYYY" as a date field gives it; 0 when it is not a day.
RegisterDay DayOfText(const std::string& text) {
    unsigned d = 0, m = 0, y = 0;
    if (std::sscanf(text.c_str(), "%2u.%2u.%4u", &d, &m, &y) != 3 || d == 0 || m == 0 || m > 12) return 0;
    // "05.03.2024" gives 20240305, so days compare as numbers in calendar order.
    return y * 10000 + m * 100 + d;
}

QString PrintedText(std::uint32_t prints) {
    if (prints == 0) return QString::fromUtf8(kRegisterPrintedNo);
    if (prints == 1) return QString::fromUtf8(kRegisterPrintedOnce);
    return QString::fromUtf8(FillText(kRegisterPrintedTimes, {std::to_string(prints)}).c_str());
}

// An act's marks: annulled (when, why), replacing another.
std::string MarksText(const RegisterAct& a) {
    std::string marks;
    if (a.annulled) marks = FillText(kRegisterMarkAnnulled, {MomentShown(a.annulledMoment), a.annulReason});
    if (a.replacesNumber != 0) {
        if (!marks.empty()) marks += "; ";
        marks += FillText(kRegisterMarkReplaces, {std::to_string(a.replacesNumber)});
    }
    return marks;
}

QString TextOf(int id) {
    for (const RegisterWindowText& t : kRegisterWindowTexts) {
        if (t.id == id) return QString::fromUtf8(t.text);
    }
    return {};
}

}  // namespace

// The worker may be null; the model then has no rows. Whether the register is shared is asked once
// here, so the columns stay the same for the model's life.
RegisterListModel::RegisterListModel(RegisterWorker* worker, QObject* parent, bool weights)
    : QAbstractTableModel(parent), worker_(worker), shared_(worker && worker->Shared()), weights_(weights) {}

// 8, or 9 behind a station column. Without weights this is the place of the marks column instead,
// so callers check weights_ as well.
int RegisterListModel::WeightColumn() const { return kColumns + (shared_ ? 1 : 0); }

// The marks come last: column 8 with neither station nor weight, 10 with both.
int RegisterListModel::MarksColumn() const { return WeightColumn() + (weights_ ? 1 : 0); }

// Posts the count and the first page as one job. Until its answer comes the old rows stay on show
// with the old filter_, and shown runs only after the rows have been replaced. Without a worker
// there is nothing to read, so shown runs at once.
void RegisterListModel::SetFilter(const RegisterFilter& filter, std::function<void()> shown) {
    if (!worker_) {
        beginResetModel();
        filter_ = filter;
        endResetModel();
        if (shown) shown();
        return;
    }
    // Each filter gets the next number. The counter is shared with the posted functions, so they
    // can still read it when the model is gone.
    const std::uint64_t generation = latest_->load() + 1;
    latest_->store(generation);
    filterAsked_ = true;
    struct Answer {
        std::uint64_t count = 0;
        std::vector<RegisterAct> first;
    };
    // Filled by the first function and read by the second; shared ownership keeps it alive between
    // the two.
    auto answer = std::make_shared<Answer>();
    QPointer<RegisterListModel> self(this);
    worker_->Post(
        [filter, answer](ActRegister& reg) {
            answer->count = reg.Count(filter);
            if (answer->count > 0) answer->first = reg.Query(filter, 0, kPageRows);
        },
        [self, generation, filter, answer, shown = std::move(shown)] {
            // An answer to a filter that a newer one has replaced is dropped.
            if (!self || self->latest_->load() != generation) return;
            RegisterListModel& m = *self;
            m.beginResetModel();
            m.filterAsked_ = false;
            m.filter_ = filter;
            // Pages asked for under the earlier filter carry its number and no longer match this
            // one, so their answers cannot mix into the new rows.
            m.shownGeneration_ = generation;
            m.pages_.clear();
            m.recent_.clear();
            m.pagesAsked_.clear();
            m.pagesRead_ = 0;
            // Qt counts rows in int, so a larger count is cut to the greatest int.
            m.rows_ = answer->count > 0x7FFFFFFFu ? 0x7FFFFFFF : static_cast<int>(answer->count);
            if (m.rows_ > 0) m.Keep(0, std::move(answer->first));
            m.endResetModel();
            if (shown) shown();
        },
        [latest = latest_, generation] { return latest->load() == generation; });
}

// The front of recent_ is the page used last. When the cache is full the page at the back is
// dropped, which also ends the life of pointers into it.
void RegisterListModel::Keep(std::uint32_t page, std::vector<RegisterAct> acts) const {
    if (pages_.size() >= kPagesKept && !recent_.empty()) {
        pages_.erase(recent_.back());
        recent_.pop_back();
    }
    ++pagesRead_;
    recent_.push_front(page);
    pages_[page] = std::move(acts);
}

// Gives a cached page and moves it to the front of recent_. A page not yet read gives null and is
// asked for in the background, so painting the list does not wait for the register.
const std::vector<RegisterAct>* RegisterListModel::Page(std::uint32_t page) const {
    auto it = pages_.find(page);
    if (it != pages_.end()) {
        recent_.remove(page);
        recent_.push_front(page);
        return &it->second;
    }
    // The set holds pages with a query under way. The view asks for the same rows again on each
    // repaint, and insert failing means that the query is already posted.
    if (!worker_ || !pagesAsked_.insert(page).second) return nullptr;
    const std::uint64_t generation = shownGeneration_;
    auto acts = std::make_shared<std::vector<RegisterAct>>();
    QPointer<RegisterListModel> self(const_cast<RegisterListModel*>(this));
    worker_->Post(
        [filter = filter_, page, acts](ActRegister& reg) { *acts = reg.Query(filter, page * kPageRows, kPageRows); },
        [self, generation, page, acts] {
            if (!self || self->shownGeneration_ != generation) return;
            RegisterListModel& m = *self;
            m.pagesAsked_.erase(page);
            m.Keep(page, std::move(*acts));
            const int first = static_cast<int>(page * kPageRows);
            const int last = std::min(m.rows_, first + static_cast<int>(kPageRows)) - 1;
            if (last >= first) emit m.dataChanged(m.index(first, 0), m.index(last, kColumns - 1));
        },
        [latest = latest_, generation] { return latest->load() == generation; });
    return nullptr;
}

// Null for a row out of range, for a page still being read and for a row past the end of a page
// that came back short. The pointer leads into the cache, so use it before another page is stored.
const RegisterAct* RegisterListModel::Row(int row) const {
    if (row < 0 || row >= rows_) return nullptr;
    const auto r = static_cast<std::uint32_t>(row);
    // If a page held 100 rows, row 250 would be at index 50 of page 2.
    const std::vector<RegisterAct>* page = Page(r / kPageRows);
    const std::uint32_t i = r % kPageRows;
    return page && i < page->size() ? &(*page)[i] : nullptr;
}

// A copy, so it outlives the cached page. Where there is no row, or it is not read yet, the result
// is an empty act.
RegisterAct RegisterListModel::ActAt(int row) const {
    const RegisterAct* act = Row(row);
    return act ? *act : RegisterAct{};
}

int RegisterListModel::rowCount(const QModelIndex& parent) const { return parent.isValid() ? 0 : rows_; }

// A shared register's acts name their station in a column; with a scale the last
// column says whether every weight came from the scale.
int RegisterListModel::columnCount(const QModelIndex& parent) const {
    // Between 9 columns (neither station nor weight) and 11 (both).
    return parent.isValid() ? 0 : MarksColumn() + 1;
}

QVariant RegisterListModel::data(const QModelIndex& index, int role) const {
    if (!index.isValid() || index.row() >= rows_) return {};
    // Answered before the row is looked up, so asking for the alignment does not start a query.
    if (role == Qt::TextAlignmentRole) {
        const bool right = index.column() == kColNumber || index.column() == kColNet;
        return QVariant::fromValue(Qt::Alignment((right ? Qt::AlignRight : Qt::AlignLeft) | Qt::AlignVCenter));
    }
    if (role != Qt::DisplayRole) return {};
    const RegisterAct* row = Row(index.row());
    // The page is still being read; the cell stays empty meanwhile.
    if (!row) return {};
    const RegisterAct& a = *row;
    switch (index.column()) {
    case kColNumber: return QString::number(a.number);
    case kColDate: return QString::fromLatin1(DayText(a.day).c_str());
    case kColTime: return QString::fromLatin1(ActTimeText(a.dateText).c_str());
    case kColSupplier: return QString::fromStdString(a.supplier);
    case kColContract: return QString::fromStdString(a.contract);
    case kColVehicle: return QString::fromStdString(a.vehicle);
    case kColNet: return QString::number(a.totalNet);
    case kColPrinted: return PrintedText(a.printCount);
    // Without a shared register column 8 is the weight or the marks, so this case falls out to the
    // checks below.
    case kColStation:
        if (shared_) return QString::fromStdString(a.station);
        break;
    default: break;
    }
    if (index.column() == MarksColumn()) return QString::fromStdString(MarksText(a));
    if (weights_ && index.column() == WeightColumn()) {
        // Only a prepared entry whose weights all came from the scale counts as weighed; other
        // kinds of entry show the typed text.
        return QString::fromUtf8(a.kind == RegisterEntryKind::Prepared && AllFromScale(a.detail) ? kWeightFromScale
                                                                                               : kWeightTyped);
    }
    return {};
}

// Marks and weight are tested first because their places shift. Section 8 therefore gets past both
// tests only when it is the station, and the sections below 8 index the fixed headings.
QVariant RegisterListModel::headerData(int section, Qt::Orientation orientation, int role) const {
    if (orientation != Qt::Horizontal || role != Qt::DisplayRole || section < 0 || section >= columnCount()) return {};
    if (section == MarksColumn()) return QString::fromUtf8(kRegisterMarksColumn);
    if (weights_ && section == WeightColumn()) return QString::fromUtf8(kRegisterWeightColumn);
    return QString::fromUtf8(section == kColStation ? kSharedCsvStation : kRegisterColumns[section]);
}

RegisterView::RegisterView(QWidget* owner) : QWidget(owner, Qt::Window) {}

QWidget* RegisterView::Control(int id) const {
    auto it = controls_.find(id);
    return it == controls_.end() ? nullptr : it->second;
}

// The text is read according to the widget's type. An unknown id or another type of widget gives
// an empty string; qobject_cast accepts the null that Control returns.
std::string RegisterView::Text(int id) const {
    QWidget* w = Control(id);
    QString text;
    if (auto* e = qobject_cast<QLineEdit*>(w)) text = e->text();
    else if (auto* d = qobject_cast<QDateEdit*>(w)) text = d->date().toString(QString::fromLatin1(kDateFormat));
    else if (auto* box = qobject_cast<QPlainTextEdit*>(w)) text = box->toPlainText();
    else if (auto* l = qobject_cast<QLabel*>(w)) text = l->text();
    return text.toStdString();
}

// The event is ignored so that Qt leaves the window as it is; the owner's onClose decides, and
// here it hides the window for later use.
void RegisterView::closeEvent(QCloseEvent* event) {
    event->ignore();
    if (onClose) onClose();
}

RegisterWindow::RegisterWindow(Program& p, QtUi& ui, QWidget* owner,
                               std::function<void(const std::function<void()>&)> run)
    : p_(p), ui_(ui), owner_(owner), run_(std::move(run)) {}

RegisterWindow::~RegisterWindow() {
    // The program must not keep a pointer to an object that goes away with this window. If another
    // register has been put in place since, it is left there.
    if (workerRegister_ && p_.platform.actRegister == workerRegister_.get()) p_.platform.actRegister = own_;
    // The worker first: the answers still under way go with it.
    worker_.reset();
    view_.reset();
}

QTableView* RegisterWindow::List() const {
    return view_ ? qobject_cast<QTableView*>(view_->Control(kRegActList)) : nullptr;
}

void RegisterWindow::Build() {
    // From here every call to the register, the program's own too, runs on the worker.
    own_ = p_.platform.actRegister;
    // Without a register no worker is made; the window is still built, with an empty list.
    if (own_) {
        worker_ = std::make_unique<RegisterWorker>(*own_);
        workerRegister_ = std::make_unique<WorkerRegister>(*worker_);
        p_.platform.actRegister = workerRegister_.get();
    }

    view_ = std::make_unique<RegisterView>(owner_);
    RegisterView& v = *view_;
    v.setWindowTitle(QString::fromUtf8(kRegisterWindowTitle));
    v.setFont(DialogFont(kWindowFont, kWindowPointSize));
    v.onClose = [this] { Close(); };

    // The controls in tab order: period, search, the list, the buttons, the summary.
    auto* from = MakeDateField(&v);
    auto* to = MakeDateField(&v);
    auto* search = new QLineEdit(&v);
    auto* count = new QLabel(&v);
    QTableView* list = MakeTableView(&v);
    v.Add(kRegFromDate, from);
    v.Add(kRegToDate, to);
    v.Add(kRegSearchField, search);
    v.Add(kRegCountText, count);
    v.Add(kRegActList, list);
    // The order in which controls are pushed here becomes the tab order. button() appends each new
    // button, so moving a call to it moves its place in that order too.
    std::vector<QWidget*> order = {from, to, search, list};
    auto button = [&](int id) {
        auto* b = new QPushButton(TextOf(id), &v);
        b->setAutoDefault(false);
        connect(b, &QPushButton::clicked, this, [this, id] { Clicked(id); });
        v.Add(id, b);
        order.push_back(b);
        return b;
    };
    auto* buttons = new QHBoxLayout;
    for (int id : {int{kIdOk}, int{kRegPdfButton}, int{kRegSummaryButton}, int{kRegExportButton},
                   int{kRegImportButton}, int{kRegAnnulButton}, int{kRegCorrectButton}}) {
        buttons->addWidget(button(id));
    }
    buttons->addStretch(1);
    buttons->addWidget(button(kIdCancel));
    // The check, with the entry and code a paper gives; Enter in the field checks.
    auto* code = new QLineEdit(&v);
    code->setPlaceholderText(QStringLiteral("123:1a2b-3c4d-5e6f-7a8b"));
    code->setMinimumWidth(QFontMetrics(v.font()).horizontalAdvance(QStringLiteral("0000000:0000-0000-0000-000000")));
    v.Add(kRegCodeField, code);
    order.push_back(code);
    auto* checked = new QLabel(&v);
    checked->setWordWrap(true);
    checked->setTextInteractionFlags(Qt::TextSelectableByMouse);
    v.Add(kRegCheckText, checked);
    auto* checkLine = new QHBoxLayout;
    auto* codeLabel = new QLabel(TextOf(kRegCodeField), &v);
    codeLabel->setBuddy(code);
    checkLine->addWidget(codeLabel);
    checkLine->addWidget(code);
    checkLine->addWidget(button(kRegCheckButton));
    checkLine->addWidget(checked, 1);
    auto* summary = new QPlainTextEdit(&v);
    summary->setReadOnly(true);
    summary->setTabChangesFocus(true);
    summary->setLineWrapMode(QPlainTextEdit::NoWrap);
    summary->setTextInteractionFlags(Qt::TextSelectableByKeyboard | Qt::TextSelectableByMouse);
    v.Add(kRegSummaryText, summary);
    order.push_back(summary);
    auto* summaryButtons = new QVBoxLayout;
    summaryButtons->addWidget(button(kRegPrintSummaryButton));
    summaryButtons->addWidget(button(kRegSummaryPdfButton));
    summaryButtons->addStretch(1);
    // Qt chains two widgets per call, so the pairs have to be set from first to last.
    for (std::size_t i = 1; i < order.size(); ++i) QWidget::setTabOrder(order[i - 1], order[i]);
    for (QWidget* w : order) {
        w->setFocusPolicy(Qt::StrongFocus);
        // The summary handles its own keys, so Enter or typing there is not taken over. Keys it
        // leaves unhandled rise to the window, whose filter sees them.
        if (w != summary) w->installEventFilter(this);
    }
    v.installEventFilter(this);

    auto* filterLine = new QHBoxLayout;
    auto label = [&](int id, QWidget* buddy) {
        auto* l = new QLabel(TextOf(id), &v);
        l->setBuddy(buddy);
        filterLine->addWidget(l);
        filterLine->addWidget(buddy);
    };
    label(kRegFromDate, from);
    label(kRegToDate, to);
    label(kRegSearchField, search);
    filterLine->setStretchFactor(search, 1);
    filterLine->addSpacing(8);
    filterLine->addWidget(count);
    auto* summaryLine = new QHBoxLayout;
    summaryLine->addWidget(summary, 1);
    summaryLine->addLayout(summaryButtons);
    auto* waiting = new QLabel(QString::fromUtf8(kRegisterWaiting), &v);
    waiting->setObjectName(QStringLiteral("RegisterWaiting"));
    waiting->hide();
    v.SetWaitingLine(waiting);
    auto* all = new QVBoxLayout(&v);
    all->addLayout(filterLine);
    all->addWidget(list, 3);
    all->addLayout(buttons);
    all->addLayout(checkLine);
    all->addLayout(summaryLine, 1);
    all->addWidget(waiting);

    // The view is the model's parent, so the model is deleted with it.
    model_ = new RegisterListModel(worker_.get(), &v, ScaleConfigured(p_.platform.scale));
    list->setModel(model_);
    // Column widths by their headings and typical contents; the supplier takes the rest.
    const QFontMetrics fm(list->font());
    // The empty sample belongs to the supplier, whose width is not measured.
    const QString samples[kColumns] = {QStringLiteral("0000000"),       QStringLiteral("00.00.00000"),
                                       QStringLiteral("Время0"),        QString(),
                                       QStringLiteral("00000/00-0000"), QStringLiteral("А 000 АА 0000"),
                                       QStringLiteral("Нетто (кг)00"),  QStringLiteral("Напечатан00")};
    list->horizontalHeader()->setStretchLastSection(false);
    for (int c = 0; c < kColumns; ++c) {
        if (c == kColSupplier) {
            list->horizontalHeader()->setSectionResizeMode(c, QHeaderView::Stretch);
        } else {
            list->setColumnWidth(c, fm.horizontalAdvance(samples[c]));
        }
    }
    // "Вес", when shown, is the last column.
    if (ScaleConfigured(p_.platform.scale))
        list->setColumnWidth(model_->MarksColumn() - 1, fm.horizontalAdvance(QStringLiteral("вручную00")));
    list->setColumnWidth(model_->MarksColumn(), fm.horizontalAdvance(QStringLiteral("аннулирован 00.00.0000 00:00")));
    if (worker_) {
        worker_->onWaiting = [this](bool awaited) {
            if (view_ && view_->WaitingLine()) view_->WaitingLine()->setVisible(awaited);
        };
    }

    // The period: the current month.
    const LocalDateTime now = p_.platform.clock ? p_.platform.clock->Now() : LocalDateTime{};
    // Month 0, as an empty date may have it, is taken as January.
    const QDate first(now.year, now.month < 1 ? 1 : now.month, 1);
    from->setDate(first);
    // One month on and one day back gives the last day whatever the month's length: 01.02.2024,
    // 01.03.2024, 29.02.2024.
    to->setDate(first.addMonths(1).addDays(-1));
    // Connected only after the dates are set, so filling in the fields starts no query; Open makes
    // the first one.
    connect(from, &QDateEdit::dateChanged, this, [this] { Refresh(); });
    connect(to, &QDateEdit::dateChanged, this, [this] { Refresh(); });
    // textEdited reports the user's edits only, not text set by the program.
    connect(search, &QLineEdit::textEdited, this, [this] { Refresh(); });

    const DialogBaseUnits base = BaseUnitsOf(v.font());
    // Dialog units are quarters of the base width and eighths of the base height: with a base of 8
    // x 16 pixels the window starts at 920 x 520.
    v.resize(kFirstWidthDu * base.x / 4, kFirstHeightDu * base.y / 8);
}

// The controls are built on the first call only. The list is read anew each time, since the
// register may have changed while the window was hidden.
void RegisterWindow::Open() {
    if (!view_) Build();
    Refresh();
    view_->show();
    view_->raise();
    view_->activateWindow();
    if (QWidget* search = view_->Control(kRegSearchField)) search->setFocus(Qt::OtherFocusReason);
}

// Only hides the window, so the period and the search text are still there at the next Open.
void RegisterWindow::Close() {
    if (view_) view_->hide();
}

bool RegisterWindow::IsOpen() const { return view_ && view_->isVisible(); }

RegisterFilter RegisterWindow::CurrentFilter() const {
    RegisterFilter f;
    if (!view_) return f;
    f.fromDay = DayOfText(view_->Text(kRegFromDate));
    f.toDay = DayOfText(view_->Text(kRegToDate));
    // The search text passes through the Windows-1251 code page on its way to UTF-8, so only
    // characters of that page reach the filter as typed.
    if (auto* search = qobject_cast<QLineEdit*>(view_->Control(kRegSearchField)))
        f.search = Utf8From1251(FromUnicode(search->text()));
    return f;
}

// Returns before the list is read when there is a worker: the count and the selection are set by
// the function passed on, once the new rows are in place.
void RegisterWindow::Refresh(int select) {
    if (!view_) return;
    const RegisterFilter filter = CurrentFilter();
    model_->SetFilter(filter, [this, select] {
        if (auto* count = qobject_cast<QLabel*>(view_->Control(kRegCountText))) {
            count->setText(QString::fromUtf8(FillText(kRegisterCount, {std::to_string(model_->rowCount())})));
        }
        if (QTableView* list = List(); list && model_->rowCount() > 0) {
            // Keeps the selection inside the new list: row 7 of a list now 5 long becomes row 4,
            // and -1 becomes 0.
            const int row = qBound(0, select, model_->rowCount() - 1);
            list->setCurrentIndex(model_->index(row, 0));
            list->selectRow(row);
        }
    });
    FollowSummary(filter);
}

// Keeps the summary in step with the filter once the user has asked for one; before that it does
// nothing. The text is not computed here but after a rest, so that typing in the search field does
// not start a summary for each letter.
void RegisterWindow::FollowSummary(const RegisterFilter& filter) {
    if (!summaryAsked_ || !worker_) return;
    // An answer under way, or one asked for meanwhile, is dropped.
    summaryLatest_->store(summaryLatest_->load() + 1);
    summaryFilter_ = filter;
    if (!summaryRest_) {
        summaryRest_ = new QTimer(this);
        summaryRest_->setSingleShot(true);
        connect(summaryRest_, &QTimer::timeout, this, [this] { PostSummary(); });
    }
    // Starting a running timer begins its wait again, so only the last filter of a quick series is
    // summed up.
    summaryRest_->start(kSummaryRestMs);
}

void RegisterWindow::PostSummary() {
    const std::uint64_t generation = summaryLatest_->load() + 1;
    summaryLatest_->store(generation);
    auto text = std::make_shared<std::string>();
    QPointer<RegisterWindow> self(this);
    // The scale setting is read here, when the job is posted, so the worker's function does not
    // touch p_.
    worker_->Post([filter = summaryFilter_, text, weights = ScaleConfigured(p_.platform.scale)](
                      ActRegister& reg) { *text = RegisterSummaryText(reg, filter, weights); },
                  [self, generation, text] {
                      if (!self || !self->view_ || self->summaryLatest_->load() != generation) return;
                      if (auto* box = qobject_cast<QPlainTextEdit*>(self->view_->Control(kRegSummaryText)))
                          box->setPlainText(QString::fromStdString(*text));
                  },
                  [latest = summaryLatest_, generation] { return latest->load() == generation; });
}

// Computes the text before it returns, unlike PostSummary, and from then on lets the summary
// follow the filter.
void RegisterWindow::ShowSummary(const RegisterFilter& filter) {
    summaryAsked_ = true;
    // An answer still under way for an earlier filter is dropped.
    summaryLatest_->store(summaryLatest_->load() + 1);
    // A rest still running would post a summary for an older filter over this one.
    if (summaryRest_) summaryRest_->stop();
    if (auto* box = qobject_cast<QPlainTextEdit*>(view_->Control(kRegSummaryText)))
        box->setPlainText(QString::fromStdString(RegisterSummaryText(p_, filter)));
}

// The filter of the rows on show, not of the fields, which may already have been edited further.
// Waiting first lets a filter just typed take effect.
RegisterFilter RegisterWindow::ListedFilter() {
    AwaitList();
    return model_ ? model_->Filter() : CurrentFilter();
}

// Reads the list again with the same row number selected. With no current row the number is -1,
// and Refresh selects the first.
void RegisterWindow::Reload() {
    QTableView* list = List();
    if (!list) return;
    Refresh(list->currentIndex().row());
}

void RegisterWindow::AwaitList() {
    while (worker_ && model_ && !model_->Idle()) {
        // Sleeps until something happens, then handles it, so the worker's answers can come in.
        // Mouse and keys are held back, so the user cannot change the filter or start another
        // action during the wait.
        QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents | QEventLoop::WaitForMoreEvents);
    }
}

// The row number means something only in a list that is up to date, hence the wait. Callers take 0
// as no act selected.
std::int64_t RegisterWindow::SelectedEntry() {
    AwaitList();
    QTableView* list = List();
    return list ? model_->ActAt(list->currentIndex().row()).entry : 0;
}

void RegisterWindow::TakeSelected() {
    const std::int64_t entry = SelectedEntry();
    // If nothing is selected or the act is not taken, the window stays open.
    if (entry == 0 || !TakeActFromRegister(p_, entry)) return;
    // The act is the main window's now: F5 and F8 work on it there.
    Close();
    if (owner_) {
        owner_->raise();
        owner_->activateWindow();
    }
}

void RegisterWindow::Clicked(int id) {
    // Actions go through the run_ given by the creator, if there is one, otherwise they are called
    // directly.
    auto run = [this](const std::function<void()>& fn) {
        if (run_) run_(fn);
        else fn();
    };
    switch (id) {
    case kIdOk: run([this] { TakeSelected(); }); return;
    case kIdCancel: Close(); return;
    // The summary, its print and PDF and the CSV are of the acts the list shows.
    case kRegSummaryButton: ShowSummary(ListedFilter()); return;
    case kRegPrintSummaryButton: run([this] { PrintRegisterSummary(p_, ListedFilter()); }); return;
    case kRegSummaryPdfButton: run([this] { SaveSummaryPdf(p_, ListedFilter()); }); return;
    case kRegExportButton: run([this] { ExportRegisterCsv(p_, ListedFilter()); }); return;
    case kRegPdfButton:
        run([this] {
            if (const std::int64_t entry = SelectedEntry(); entry != 0) SaveRegisterActPdf(p_, entry);
        });
        return;
    case kRegCheckButton: Check(); return;
    case kRegAnnulButton:
        run([this] {
            // The list is read again only after an annulment that succeeded, so that its mark
            // appears.
            if (const std::int64_t entry = SelectedEntry(); entry != 0 && AnnulActWithReason(p_, entry)) Reload();
        });
        return;
    case kRegCorrectButton:
        run([this] {
            // The window is closed by the callback, so when that happens is up to
            // CorrectAnnulledAct.
            if (const std::int64_t entry = SelectedEntry(); entry != 0) CorrectAnnulledAct(p_, entry, [this] { Close(); });
        });
        return;
    case kRegImportButton:
        run([this] {
            const std::string report = ImportActFiles(p_);
            // An empty report means there is nothing to show, so neither the list nor a dialog is
            // touched.
            if (report.empty()) return;
            Refresh();
            ShowDialogWithText(ui_, "REGIMPORT", kRegImportReport, report, NoticeDialogProc);
        });
        return;
    default: return;
    }
}

void RegisterWindow::Check() {
    auto* text = qobject_cast<QLabel*>(view_->Control(kRegCheckText));
    const std::string typed = view_->Text(kRegCodeField);
    std::int64_t entry = 0;
    std::string code;
    // A blank field is allowed: entry stays 0 and only the register as a whole is checked. Text
    // that cannot be read as entry and code stops here, before anything is posted.
    if (typed.find_first_not_of(' ') != std::string::npos && !ParseEntryCode(typed, &entry, &code)) {
        text->setText(QString::fromUtf8(kRegisterCodeNotRead));
        return;
    }
    if (!worker_) return;
    text->setText(QString::fromUtf8(kRegisterChecking));
    // As "skravel register verify --code N:CODE" tells it: the code, then the whole register.
    auto answer = std::make_shared<std::string>();
    // The check runs on the worker and may finish after the window is gone; the guarded pointer is
    // then null and the answer is dropped.
    QPointer<QLabel> shown(text);
    worker_->Post(
        [entry, code, answer](ActRegister& reg) {
            // The verdict on the code comes first, on its own line, followed by that on the
            // register.
            if (entry != 0) {
                bool held = false;
                *answer = EntryCodeVerdict(reg, entry, code, &held) + "\n";
            }
            int exit = 0;
            *answer += CheckVerdict(reg, &exit);
        },
        [shown, answer] {
            if (shown) shown->setText(QString::fromStdString(*answer));
        });
}

bool RegisterWindow::eventFilter(QObject* watched, QEvent* event) {
    // While a popup is open its keys are left to it; otherwise Esc would close the whole window
    // instead of the popup.
    if (event->type() != QEvent::KeyPress || !view_ || QApplication::activePopupWidget()) {
        return QObject::eventFilter(watched, event);
    }
    auto* key = static_cast<QKeyEvent*>(event);
    QWidget* search = view_->Control(kRegSearchField);
    // From the search field the arrow and page keys move through the list, so that
    // one can type, pick and press Enter without leaving it.
    if (watched == search) {
        const int k = key->key();
        if (k == Qt::Key_Up || k == Qt::Key_Down || k == Qt::Key_PageUp || k == Qt::Key_PageDown) {
            // The list has this filter too, so the key comes through here again with the list as
            // watched, falls to the default case and moves the selection.
            if (QTableView* list = List()) QApplication::sendEvent(list, event);
            return true;
        }
    }
    // Typing in the list goes on in the search field.
    if (watched == List()) {
        const QString text = key->text();
        // A space counts as printable and goes to the search field. Enter and Esc carry control
        // characters, so they pass on to the switch below, as do Ctrl and Alt shortcuts.
        const bool printable =
            !text.isEmpty() && text.at(0).isPrint() && !(key->modifiers() & (Qt::ControlModifier | Qt::AltModifier));
        if ((printable || key->key() == Qt::Key_Backspace) && search) {
            search->setFocus(Qt::OtherFocusReason);
            // The field gets the same key that moved the focus, so the first letter is not lost.
            QApplication::sendEvent(search, event);
            return true;
        }
    }
    // Enter on a button presses it, anywhere else makes the selected act the current
    // one; Esc closes the window.
    switch (key->key()) {
    case Qt::Key_Return:
    case Qt::Key_Enter:
        if (auto* b = qobject_cast<QPushButton*>(watched)) b->click();
        else Clicked(watched == view_->Control(kRegCodeField) ? int{kRegCheckButton} : int{kIdOk});
        // Reporting the key as handled keeps it from rising to the window, where this filter would
        // act on it a second time.
        return true;
    case Qt::Key_Escape: Close(); return true;
    default: return QObject::eventFilter(watched, event);
    }
}
