#pragma once
// The register window "Журнал актов": a modeless window from the template REGWINDOW
// listing the register's acts newest first, filtered by a period and by a search
// that follows every keystroke. The list's model reads only the rows the view shows,
// a page at a time, through the register's interface.
#include <QAbstractTableModel>
#include <QObject>
#include <cstdint>
#include <functional>
#include <list>
#include <map>
#include <memory>
#include <vector>

#include "program/act_register.h"

struct Program;
class QtUi;
class QWidget;
class QTableView;
class TemplateDialog;
class DialogHost;
struct DialogEvent;

class RegisterListModel final : public QAbstractTableModel {
public:
    // Rows read from the register at a time, and pages kept.
    static constexpr std::uint32_t kPageRows = 32;
    static constexpr std::size_t kPagesKept = 16;

    explicit RegisterListModel(ActRegister* reg, QObject* parent = nullptr) : QAbstractTableModel(parent), reg_(reg) {}

    // Shows the acts of the filter (counted now; their rows read when shown).
    void SetFilter(const RegisterFilter& filter);
    const RegisterFilter& Filter() const { return filter_; }
    // The act of a row (entry 0 when the row does not exist).
    RegisterAct ActAt(int row) const;
    // Pages read from the register since the filter was set (tests).
    std::uint32_t PagesRead() const { return pagesRead_; }

    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    int columnCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;

private:
    const std::vector<RegisterAct>& Page(std::uint32_t page) const;
    // The act of a row in its page, null when the row does not exist; valid until the
    // next page is read.
    const RegisterAct* Row(int row) const;

    ActRegister* reg_;
    RegisterFilter filter_;
    int rows_ = 0;
    mutable std::map<std::uint32_t, std::vector<RegisterAct>> pages_;
    mutable std::list<std::uint32_t> recent_;  // most recently used first
    mutable std::uint32_t pagesRead_ = 0;
};

class RegisterWindow final : public QObject {
public:
    // `run` runs one of the window's operations as a command of the main window runs
    // (nothing while a print runs; an exit asked meanwhile follows it).
    RegisterWindow(Program& p, QtUi& ui, QWidget* owner, std::function<void(const std::function<void()>&)> run);
    ~RegisterWindow() override;

    // Shows the window (built on first use, with the current month as its period)
    // with the keyboard in its search field.
    void Open();
    void Close();
    bool IsOpen() const;
    // Reads the list again (acts recorded meanwhile), keeping the selected row.
    void Reload();

    TemplateDialog* Dialog() const { return dialog_.get(); }
    RegisterListModel* Model() const { return model_; }
    QTableView* List() const;
    // The period and search now in the window's fields.
    RegisterFilter CurrentFilter();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    bool Proc(DialogHost& host, const DialogEvent& ev);
    void Build();
    // Reads the fields and shows the acts they give, row `select` selected (held to the list).
    void Refresh(int select = 0);
    // The act of the selected row, with its image; false when none is selected.
    bool SelectedImage(struct ActImage& image);
    void TakeSelected();

    Program& p_;
    QtUi& ui_;
    QWidget* owner_;
    std::function<void(const std::function<void()>&)> run_;
    std::unique_ptr<TemplateDialog> dialog_;
    RegisterListModel* model_ = nullptr;
};
