#pragma once
// The register window "Журнал актов": an ordinary Qt window with layouts (it resizes
// and maximizes) listing the register's acts newest first, filtered by a period and
// by a search that follows every keystroke. The list's model reads only the rows the
// view shows, a page at a time. Every call to the register runs on the worker thread
// (qt/register_worker_qt.h): the list is filled when the answer arrives, an answer to
// an older filter is dropped, and an answer awaited for more than about a second is
// shown as awaited.
#include <QAbstractTableModel>
#include <QObject>
#include <QTimer>
#include <QWidget>
#include <atomic>
#include <cstdint>
#include <functional>
#include <list>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "program/act_register.h"

struct Program;
class QtUi;
class QLabel;
class QTableView;
class RegisterWorker;
class WorkerRegister;

class RegisterListModel final : public QAbstractTableModel {
public:
    // Rows read from the register at a time, and pages kept.
    static constexpr std::uint32_t kPageRows = 32;
    static constexpr std::size_t kPagesKept = 16;

    // Without a worker the list stays empty. weights: a last column "Вес" says
    // whether every weight came from the scale.
    explicit RegisterListModel(RegisterWorker* worker, QObject* parent = nullptr, bool weights = false);

    // Asks for the acts of the filter: counted, and their first page read, on the
    // worker thread. They are shown when the answer arrives, and `shown` is called
    // then; a newer filter set meanwhile supersedes this one (its answer is dropped).
    void SetFilter(const RegisterFilter& filter, std::function<void()> shown = nullptr);
    // The filter of the acts shown.
    const RegisterFilter& Filter() const { return filter_; }
    // The act of a row (entry 0 when the row does not exist or is not read yet).
    RegisterAct ActAt(int row) const;
    // Pages read from the register since the filter shown was set (tests).
    std::uint32_t PagesRead() const { return pagesRead_; }
    // No answer is awaited for the list.
    bool Idle() const { return !filterAsked_ && pagesAsked_.empty(); }
    // The last column "Отметки": an act annulled (when, why), an act replacing one.
    int MarksColumn() const;

    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    int columnCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;

private:
    // The page if it has been read; otherwise null, and it is asked for.
    const std::vector<RegisterAct>* Page(std::uint32_t page) const;
    void Keep(std::uint32_t page, std::vector<RegisterAct> acts) const;
    // The act of a row in its page, null when the row does not exist or is not read
    // yet; valid until the next page arrives.
    const RegisterAct* Row(int row) const;

    RegisterWorker* worker_;
    bool shared_ = false;  // a shared register: a last column names each act's station
    bool weights_ = false;  // with a scale: a last column "Вес"
    // The column "Вес", after the station's when there is one.
    int WeightColumn() const;
    RegisterFilter filter_;
    int rows_ = 0;
    // The filter last asked for; the worker skips a query of an older one.
    std::shared_ptr<std::atomic<std::uint64_t>> latest_ = std::make_shared<std::atomic<std::uint64_t>>(0);
    std::uint64_t shownGeneration_ = 0;
    bool filterAsked_ = false;
    mutable std::set<std::uint32_t> pagesAsked_;
    mutable std::map<std::uint32_t, std::vector<RegisterAct>> pages_;
    mutable std::list<std::uint32_t> recent_;  // most recently used first
    mutable std::uint32_t pagesRead_ = 0;
};

// The window's widget: its controls by their ids (resources/ids.h).
class RegisterView final : public QWidget {
public:
    explicit RegisterView(QWidget* owner);
    QWidget* Control(int id) const;
    // A field's, label's or text box's text (UTF-8); a date field as DD.MM.YYYY.
    std::string Text(int id) const;
    void Add(int id, QWidget* control) { controls_[id] = control; }
    // The line that says an answer of the register is awaited (tests).
    QLabel* WaitingLine() const { return waiting_; }
    void SetWaitingLine(QLabel* line) { waiting_ = line; }
    std::function<void()> onClose;

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    std::map<int, QWidget*> controls_;
    QLabel* waiting_ = nullptr;
};

class RegisterWindow final : public QObject {
public:
    // `run` runs one of the window's operations as a command of the main window runs
    // (nothing while a print runs; an exit asked meanwhile follows it).
    RegisterWindow(Program& p, QtUi& ui, QWidget* owner, std::function<void(const std::function<void()>&)> run);
    // Puts the program's register back as it was before the window was built.
    ~RegisterWindow() override;

    // Shows the window (built on first use, with the current month as its period)
    // with the keyboard in its search field.
    void Open();
    void Close();
    bool IsOpen() const;
    // Reads the list again (acts recorded meanwhile), keeping the selected row.
    void Reload();

    RegisterView* View() const { return view_.get(); }
    RegisterListModel* Model() const { return model_; }
    QTableView* List() const;
    // The period and search now in the window's fields.
    RegisterFilter CurrentFilter() const;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void Build();
    void Clicked(int id);
    // Reads the fields and asks for the acts they give, row `select` selected (held to
    // the list) when they arrive.
    void Refresh(int select = 0);
    // Until the list's answers have arrived: an act chosen by a key typed before the
    // list came is the one the list then shows (the user's further keys wait).
    void AwaitList();
    // Once the summary has been asked for, it is made again for the list's filter each
    // time the list is asked for (a period, a search, an import, a record): on the
    // worker thread, once the keys have rested for kSummaryRestMs (a summary of a long
    // search takes longer than a keystroke's list), its answer dropped when a newer
    // filter was asked for meanwhile.
    void FollowSummary(const RegisterFilter& filter);
    static constexpr int kSummaryRestMs = 250;
    void PostSummary();
    // The summary's box filled with the summary of `filter`, now.
    void ShowSummary(const RegisterFilter& filter);
    // The filter of the acts the list shows once its answers have arrived.
    RegisterFilter ListedFilter();
    // The entry of the selected row's act; 0 when none is selected.
    std::int64_t SelectedEntry();
    void TakeSelected();
    // The check: the entry and code typed (if any), then the whole register, on the
    // worker; what it found is shown beside the field when it arrives.
    void Check();

    Program& p_;
    QtUi& ui_;
    QWidget* owner_;
    std::function<void(const std::function<void()>&)> run_;
    ActRegister* own_ = nullptr;  // the program's register before the window was built
    std::unique_ptr<RegisterWorker> worker_;
    std::unique_ptr<WorkerRegister> workerRegister_;
    std::unique_ptr<RegisterView> view_;
    RegisterListModel* model_ = nullptr;
    bool summaryAsked_ = false;
    RegisterFilter summaryFilter_;  // the filter a summary is to follow
    QTimer* summaryRest_ = nullptr;
    std::shared_ptr<std::atomic<std::uint64_t>> summaryLatest_ = std::make_shared<std::atomic<std::uint64_t>>(0);
};
