#include "qt/register_window_qt.h"

#include <QApplication>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLineEdit>
#include <QTableView>
#include <cstdio>

#include "act/act_image.h"
#include "platform/clock.h"
#include "program/program.h"
#include "qt/codepage_qt.h"
#include "qt/dialog_qt.h"
#include "qt/ui_qt.h"
#include "register/register_entry.h"
#include "register/text_utf8.h"
#include "resources/ids.h"
#include "resources/window_texts.h"
#include "shell/register_actions.h"

namespace {

constexpr int kColumns = 7;
enum Column : int { kColNumber, kColDate, kColSupplier, kColContract, kColVehicle, kColNet, kColPrinted };

// "DD.MM.YYYY" as a date field gives it; 0 when it is not a day.
RegisterDay DayOfText(const std::string& text) {
    unsigned d = 0, m = 0, y = 0;
    if (std::sscanf(text.c_str(), "%2u.%2u.%4u", &d, &m, &y) != 3 || d == 0 || m == 0 || m > 12) return 0;
    return y * 10000 + m * 100 + d;
}

// The day of a date field.
std::string DayField(int year, int month, int day) {
    return DayText(static_cast<RegisterDay>(year * 10000 + month * 100 + day));
}

QString PrintedText(std::uint32_t prints) {
    if (prints == 0) return QString::fromUtf8(kRegisterPrintedNo);
    if (prints == 1) return QString::fromUtf8(kRegisterPrintedOnce);
    return QString::fromUtf8(FillText(kRegisterPrintedTimes, {std::to_string(prints)}).c_str());
}

}  // namespace

void RegisterListModel::SetFilter(const RegisterFilter& filter) {
    beginResetModel();
    filter_ = filter;
    pages_.clear();
    recent_.clear();
    pagesRead_ = 0;
    const std::uint64_t n = reg_ ? reg_->Count(filter) : 0;
    rows_ = n > 0x7FFFFFFFu ? 0x7FFFFFFF : static_cast<int>(n);
    endResetModel();
}

const std::vector<RegisterAct>& RegisterListModel::Page(std::uint32_t page) const {
    auto it = pages_.find(page);
    if (it != pages_.end()) {
        recent_.remove(page);
        recent_.push_front(page);
        return it->second;
    }
    if (pages_.size() >= kPagesKept && !recent_.empty()) {
        pages_.erase(recent_.back());
        recent_.pop_back();
    }
    ++pagesRead_;
    std::vector<RegisterAct> acts =
        reg_ ? reg_->Query(filter_, page * kPageRows, kPageRows) : std::vector<RegisterAct>();
    recent_.push_front(page);
    return pages_[page] = std::move(acts);
}

const RegisterAct* RegisterListModel::Row(int row) const {
    if (row < 0 || row >= rows_) return nullptr;
    const auto r = static_cast<std::uint32_t>(row);
    const std::vector<RegisterAct>& page = Page(r / kPageRows);
    const std::uint32_t i = r % kPageRows;
    return i < page.size() ? &page[i] : nullptr;
}

RegisterAct RegisterListModel::ActAt(int row) const {
    const RegisterAct* act = Row(row);
    return act ? *act : RegisterAct{};
}

int RegisterListModel::rowCount(const QModelIndex& parent) const { return parent.isValid() ? 0 : rows_; }

int RegisterListModel::columnCount(const QModelIndex& parent) const { return parent.isValid() ? 0 : kColumns; }

QVariant RegisterListModel::data(const QModelIndex& index, int role) const {
    if (!index.isValid() || index.row() >= rows_) return {};
    if (role == Qt::TextAlignmentRole) {
        const bool right = index.column() == kColNumber || index.column() == kColNet;
        return QVariant::fromValue(Qt::Alignment((right ? Qt::AlignRight : Qt::AlignLeft) | Qt::AlignVCenter));
    }
    if (role != Qt::DisplayRole) return {};
    const RegisterAct* row = Row(index.row());
    if (!row) return {};
    const RegisterAct& a = *row;
    switch (index.column()) {
    case kColNumber: return QString::number(a.number);
    case kColDate: return QString::fromLatin1(DayText(a.day).c_str());
    case kColSupplier: return QString::fromStdString(a.supplier);
    case kColContract: return QString::fromStdString(a.contract);
    case kColVehicle: return QString::fromStdString(a.vehicle);
    case kColNet: return QString::number(a.totalNet);
    case kColPrinted: return PrintedText(a.printCount);
    default: return {};
    }
}

QVariant RegisterListModel::headerData(int section, Qt::Orientation orientation, int role) const {
    if (orientation != Qt::Horizontal || role != Qt::DisplayRole || section < 0 || section >= kColumns) return {};
    return QString::fromUtf8(kRegisterColumns[section]);
}

RegisterWindow::RegisterWindow(Program& p, QtUi& ui, QWidget* owner,
                               std::function<void(const std::function<void()>&)> run)
    : p_(p), ui_(ui), owner_(owner), run_(std::move(run)) {}

RegisterWindow::~RegisterWindow() = default;

QTableView* RegisterWindow::List() const {
    return dialog_ ? qobject_cast<QTableView*>(dialog_->Control(kRegActList)) : nullptr;
}

void RegisterWindow::Build() {
    dialog_ = ui_.BuildDialog(
        "REGWINDOW", [this](DialogHost& host, const DialogEvent& ev) { return Proc(host, ev); }, owner_);
    if (!dialog_) return;
    dialog_->setModal(false);
    model_ = new RegisterListModel(p_.platform.actRegister, dialog_.get());
    QTableView* list = List();
    list->setModel(model_);
    // Column widths by their headings and typical contents; the supplier takes the rest.
    const QFontMetrics fm(list->font());
    const QString samples[kColumns] = {
        QStringLiteral("0000000"),       QStringLiteral("00.00.00000"),   QString(),
        QStringLiteral("00000/00-0000"), QStringLiteral("А 000 АА 0000"), QStringLiteral("Нетто (кг)00"),
        QStringLiteral("Напечатан00")};
    list->horizontalHeader()->setStretchLastSection(false);
    for (int c = 0; c < kColumns; ++c) {
        if (c == kColSupplier) {
            list->horizontalHeader()->setSectionResizeMode(c, QHeaderView::Stretch);
        } else {
            list->setColumnWidth(c, fm.horizontalAdvance(samples[c]));
        }
    }
    if (QWidget* search = dialog_->Control(kRegSearchField)) search->installEventFilter(this);
    list->installEventFilter(this);
    dialog_->Deliver({DialogEventKind::Init, 0, Notify::Clicked, 0});

    // The period: the current month.
    const LocalDateTime now = p_.platform.clock ? p_.platform.clock->Now() : LocalDateTime{};
    dialog_->SetText(kRegFromDate, DayField(now.year, now.month, 1));
    dialog_->SetText(kRegToDate, DayField(now.year, now.month, DaysInMonth(now.year, now.month)));
}

void RegisterWindow::Open() {
    if (!dialog_) Build();
    if (!dialog_) return;
    Refresh();
    dialog_->show();
    dialog_->raise();
    dialog_->activateWindow();
    dialog_->SetFocus(kRegSearchField);
}

void RegisterWindow::Close() {
    if (dialog_) dialog_->hide();
}

bool RegisterWindow::IsOpen() const { return dialog_ && dialog_->isVisible(); }

RegisterFilter RegisterWindow::CurrentFilter() {
    RegisterFilter f;
    if (!dialog_) return f;
    f.fromDay = DayOfText(dialog_->GetText(kRegFromDate));
    f.toDay = DayOfText(dialog_->GetText(kRegToDate));
    f.search = Utf8From1251(dialog_->GetText(kRegSearchField));
    return f;
}

void RegisterWindow::Refresh(int select) {
    if (!dialog_) return;
    model_->SetFilter(CurrentFilter());
    dialog_->SetText(kRegCountText, Cp1251FromUtf8(FillText(kRegisterCount, {std::to_string(model_->rowCount())})));
    if (QTableView* list = List(); list && model_->rowCount() > 0) {
        const int row = qBound(0, select, model_->rowCount() - 1);
        list->setCurrentIndex(model_->index(row, 0));
        list->selectRow(row);
    }
}

void RegisterWindow::Reload() {
    QTableView* list = List();
    if (!list) return;
    Refresh(list->currentIndex().row());
}

bool RegisterWindow::SelectedImage(ActImage& image) {
    QTableView* list = List();
    if (!list || !p_.platform.actRegister) return false;
    const RegisterAct act = model_->ActAt(list->currentIndex().row());
    return act.entry != 0 && p_.platform.actRegister->Fetch(act.entry, nullptr, &image);
}

void RegisterWindow::TakeSelected() {
    QTableView* list = List();
    if (!list) return;
    const RegisterAct act = model_->ActAt(list->currentIndex().row());
    if (act.entry == 0 || !TakeActFromRegister(p_, act.entry)) return;
    // The act is the main window's now: F5 and F8 work on it there.
    Close();
    if (owner_) {
        owner_->raise();
        owner_->activateWindow();
    }
}

bool RegisterWindow::Proc(DialogHost& host, const DialogEvent& ev) {
    if (ev.kind == DialogEventKind::Init) return true;
    if (ev.kind != DialogEventKind::Command) return false;
    if (ev.code == Notify::EditChange) {
        if (ev.id == kRegSearchField || ev.id == kRegFromDate || ev.id == kRegToDate) Refresh();
        return true;
    }
    if (ev.code != Notify::Clicked) return false;
    const RegisterFilter filter = CurrentFilter();
    auto run = [this](const std::function<void()>& fn) {
        if (run_) run_(fn);
        else fn();
    };
    switch (ev.id) {
    case kIdOk: run([this] { TakeSelected(); }); return true;
    case kIdCancel: Close(); return true;
    case kRegSummaryButton: host.SetText(kRegSummaryText, Cp1251FromUtf8(RegisterSummaryText(p_, filter))); return true;
    case kRegPrintSummaryButton: run([this, filter] { PrintRegisterSummary(p_, filter); }); return true;
    case kRegSummaryPdfButton: run([this, filter] { SaveSummaryPdf(p_, filter); }); return true;
    case kRegExportButton: run([this, filter] { ExportRegisterCsv(p_, filter); }); return true;
    case kRegPdfButton:
        run([this] {
            ActImage image;
            if (SelectedImage(image)) SaveActPdf(p_, image);
        });
        return true;
    case kRegImportButton:
        run([this] {
            const std::string report = ImportActFiles(p_);
            if (report.empty()) return;
            Refresh();
            ShowDialogWithText(ui_, "REGIMPORT", kRegImportReport, report, NoticeDialogProc);
        });
        return true;
    default: return false;
    }
}

bool RegisterWindow::eventFilter(QObject* watched, QEvent* event) {
    // From the search field the arrow and page keys move through the list, so that
    // one can type, pick and press Enter without leaving it.
    if (event->type() == QEvent::KeyPress && dialog_ && watched == dialog_->Control(kRegSearchField)) {
        const int key = static_cast<QKeyEvent*>(event)->key();
        if (key == Qt::Key_Up || key == Qt::Key_Down || key == Qt::Key_PageUp || key == Qt::Key_PageDown) {
            if (QTableView* list = List()) QApplication::sendEvent(list, event);
            return true;
        }
    }
    // Typing in the list goes on in the search field.
    if (event->type() == QEvent::KeyPress && dialog_ && watched == List()) {
        auto* key = static_cast<QKeyEvent*>(event);
        const QString text = key->text();
        const bool printable =
            !text.isEmpty() && text.at(0).isPrint() && !(key->modifiers() & (Qt::ControlModifier | Qt::AltModifier));
        if (printable || key->key() == Qt::Key_Backspace) {
            if (QWidget* search = dialog_->Control(kRegSearchField)) {
                search->setFocus(Qt::OtherFocusReason);
                QApplication::sendEvent(search, event);
            }
            return true;
        }
    }
    return QObject::eventFilter(watched, event);
}
