/*
 * Puts up the main window and runs its commands. A menu item or shortcut goes through Dispatch,
 * which runs the command and then AfterCommand. Dialogs run event loops of their own inside a
 * command, so timers, closing and termination requests can arrive halfway through one; depth_
 * counts the calls still running, and housekeeping and a pending exit wait until it is back at
 * zero. Printer, scale and waiting-act changes all end in ShowStatusLine, which decides what the
 * status bar shows. Once destroyed_ is set the window ignores further commands, though the object
 * lives until its destructor runs.
 */
#include "qt/main_window_qt.h"

#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QCoreApplication>
#include <QDialog>
#include <QIcon>
#include <QLabel>
#include <QMenuBar>
#include <QPainter>
#include <QStatusBar>
#include <QTimer>

#include "print/progress.h"
#include "program/program.h"
#include "qt/help_qt.h"
#include "qt/preview_qt.h"
#include "qt/register_window_qt.h"
#include "qt/shared_register_dialog_qt.h"
#include "qt/scale_dialog_qt.h"
#include "qt/scale_link_qt.h"
#include "qt/spooler_cups_watch.h"
#include "qt/ui_qt.h"
#include "register/text_utf8.h"
#include "resources/ids.h"
#include "resources/menu.h"
#include "resources/server_texts.h"
#include "resources/window_texts.h"
#include "shell/commands.h"

namespace {

// The client area: dark gray, with the prepared act on it while one is shown.
class ClientArea final : public QWidget {
public:
    ClientArea(Program& p, bool& painted, QWidget* parent) : QWidget(parent), p_(p), painted_(painted) {
        setObjectName(QStringLiteral("ClientArea"));
        // Qt then does not clear the background first, so paintEvent has to fill the whole area
        // itself before the preview is drawn.
        setAttribute(Qt::WA_OpaquePaintEvent);
    }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        painter.fillRect(rect(), Qt::darkGray);
        PaintPreview(p_, painter, width(), height());
        painted_ = true;
    }

private:
    Program& p_;
    bool& painted_;
};

// Works for function keys only: both numberings run on without gaps, so kVkF1 + 4 becomes
// Qt::Key_F5.
QKeySequence KeyOf(std::uint16_t virtualKey) {
    return QKeySequence(static_cast<int>(Qt::Key_F1) + (virtualKey - kVkF1));
}

}  // namespace

// Stands outside the unnamed namespace because Q_INIT_RESOURCE cannot be used inside one.
void InitShellResources() { Q_INIT_RESOURCE(skravel); }

QIcon ProgramIcon() {
    InitShellResources();
    QIcon icon;
    icon.addFile(QStringLiteral(":/icons/SMALLIC.png"), QSize(16, 16));
    icon.addFile(QStringLiteral(":/icons/LARGEIC.png"), QSize(32, 32));
    return icon;
}

MainWindow::MainWindow(Program& p, QtUi& ui) : p_(p), ui_(ui) {
    setObjectName(QStringLiteral("Vardelin"));
    setWindowTitle(QString::fromUtf8(kMainWindowTitle));
    setWindowIcon(ProgramIcon());
    client_ = new ClientArea(p, painted_, this);
    setCentralWidget(client_);
    printers_ = new PrinterWatch(p, this);
    printerStatus_ = new QLabel(QString::fromUtf8(kNoPrinterStatus), this);
    printerStatus_->setObjectName(QStringLiteral("PrinterStatus"));
    statusBar()->addWidget(printerStatus_);
    waitingStatus_ = new QLabel(this);
    waitingStatus_->setObjectName(QStringLiteral("WaitingStatus"));
    waitingStatus_->hide();
    statusBar()->addWidget(waitingStatus_);
    statusBar()->setSizeGripEnabled(false);
    // Set before Start() below, so that the first result of the watch already finds its handler.
    printers_->onChanged = [this](bool known) {
        printersKnown_ = known;
        printerStatus_->setVisible(!known);
        ShowWaiting();
    };
    // Acts kept while a shared register's server was out of reach, looked at now and then.
    auto* waitingTimer = new QTimer(this);
    connect(waitingTimer, &QTimer::timeout, this, [this] {
        ShowWaiting();
        Housekeep();
    });
    waitingTimer->start(5000);
    // The first look comes as soon as the event loop runs, not after the timer's first five
    // seconds.
    QTimer::singleShot(0, this, [this] { ShowWaiting(); });
    BuildMenu();
    ui_.SetShellWindow(this);
    printers_->Start();
}

// The scale outlives the window, so its watch, which calls back into this object, has to end here.
// The register window goes while the members it refers to still exist, and ui_ drops its action
// pointers before Qt deletes the actions with their menus.
MainWindow::~MainWindow() {
    SetScale(nullptr);
    ui_.SetShellWindow(nullptr);
    register_.reset();
    for (const auto& [command, action] : actions_) ui_.RegisterCommand(command, nullptr);
}

void MainWindow::BuildMenu() {
    for (const MenuPopup& popup : MainMenu()) {
        QMenu* menu = menuBar()->addMenu(QString::fromUtf8(popup.text));
        connect(menu, &QMenu::aboutToShow, printers_, [this] { printers_->Look(); });
        for (const MenuItem& item : popup.items) {
            // Command 0 marks a separator; it gets no entry in actions_.
            if (item.command == 0) {
                menu->addSeparator();
                continue;
            }
            QAction* action = menu->addAction(QString::fromUtf8(item.text));
            action->setObjectName(QStringLiteral("cmd%1").arg(item.command));
            action->setEnabled(!item.grayed);
            if (CheckableCommand(item.command)) action->setCheckable(true);
            const int command = item.command;
            connect(action, &QAction::triggered, this, [this, command] { Dispatch(command); });
            actions_[command] = action;
            ui_.RegisterCommand(command, action);
            if (command == kCmdFirstWeighing) firstWeighingMenu_ = menu;
        }
    }
    if (firstWeighingMenu_ != nullptr) {
        const QList<QAction*> items = firstWeighingMenu_->actions();
        const qsizetype at = items.indexOf(Action(kCmdFirstWeighing));
        // If the item is the last one the place stays null, and insertAction then appends it.
        if (at + 1 < items.size()) firstWeighingPlace_ = items[at + 1];
        // removeAction only takes the item out of the menu. The menu still owns the action, so the
        // pointer in actions_ stays good and ShowStatusLine can put it back.
        firstWeighingMenu_->removeAction(Action(kCmdFirstWeighing));
    }
    // The tab in an item's text only names its key; the shortcut itself is this.
    // A grayed item's shortcut does nothing.
    for (const Accelerator& a : ShellAccelerators()) {
        if (QAction* action = Action(a.command)) action->setShortcut(KeyOf(a.virtualKey));
    }
}

QAction* MainWindow::Action(int command) const {
    auto it = actions_.find(command);
    return it == actions_.end() ? nullptr : it->second;
}

// While a print runs the command is skipped, but AfterCommand still follows: Qt has already
// flipped a checkable item's mark, and it must be set back. destroyed_ is tested again after Run
// because the command may have been the exit.
void MainWindow::Dispatch(int command) {
    if (destroyed_) return;
    if (!p_.print.printing) {
        if (onCommand) onCommand(command);
        Run(command);
        // An act prepared or printed meanwhile shows in the open register window.
        if (register_ && register_->IsOpen() && !destroyed_) register_->Reload();
    }
    AfterCommand(command);
}

void MainWindow::RunAsCommand(const std::function<void()>& fn) {
    if (destroyed_) return;
    if (!p_.print.printing) {
        ++depth_;
        fn();
        --depth_;
    }
    // No action is stored under 0, so no check mark changes; the waiting count, housekeeping and a
    // pending exit are still dealt with.
    AfterCommand(0);
}

void MainWindow::ShowWaiting() {
    if (destroyed_) return;
    const std::int64_t waiting = p_.platform.actRegister ? p_.platform.actRegister->Waiting() : 0;
    if (waiting > 0)
        waitingStatus_->setText(QString::fromUtf8(FillText(kSharedWaiting, {std::to_string(waiting)}).c_str()));
    waitingStatus_->setVisible(waiting > 0);
    ShowStatusLine();
}

void MainWindow::Housekeep() {
    ActRegister* reg = p_.platform.actRegister;
    // Not inside a command: a number's transaction may be open there.
    if (destroyed_ || depth_ != 0 || !reg || !reg->HousekeepingDue()) return;
    // Work that the register would do in the calling thread is handed to callAway where there is
    // one.
    if (p_.platform.callAway && !reg->HousekeepingInBackground()) p_.platform.callAway([reg] { reg->Housekeep(); });
    else reg->Housekeep();
    ShowWaiting();
}

void MainWindow::AfterCommand(int command) {
    ShowWaiting();
    // A block half used is refilled just after the command, not in it.
    if (depth_ == 0 && p_.platform.actRegister && p_.platform.actRegister->HousekeepingDue())
        QTimer::singleShot(0, this, [this] { Housekeep(); });
    // A checkable item flips its own mark when chosen; the option bit decides it.
    if (const std::uint8_t bit = OptionBit(command); bit != 0 && !destroyed_) {
        // setChecked does not emit triggered, so this does not lead back into Dispatch.
        if (QAction* action = Action(command)) action->setChecked((p_.shell.optionFlags & bit) != 0);
    }
    if (depth_ == 0 && exitPending_ && !destroyed_) {
        // Cleared before the exit runs; if the exit does not go through, later commands must not
        // repeat it.
        exitPending_ = false;
        Run(kCmdExit);
    }
}

// Calls nest: a register operation started while a command is running brings depth_ to 2, and a
// requested exit waits for both to return.
void MainWindow::Run(int command) {
    ++depth_;
    RunCommand(p_, command);
    --depth_;
}

// Ending the dialogs only makes their event loops return; the commands that opened them are still
// on the call stack. With depth_ above zero the exit is therefore noted for AfterCommand,
// otherwise it runs at once.
void MainWindow::RequestTermination() {
    if (destroyed_) return;
    ui_.EndAllDialogs();
    // Dialogs not made from templates (the act file chooser) end by their cancel answer too.
    for (QWidget* w : QApplication::topLevelWidgets()) {
        auto* dialog = qobject_cast<QDialog*>(w);
        // EndAllDialogs has already answered the template dialogs, so they are left out here.
        if (dialog && dialog->isVisible() && dialog->isModal() && !dynamic_cast<TemplateDialog*>(dialog)) {
            dialog->reject();
        }
    }
    if (p_.print.printing && p_.platform.progress) p_.platform.progress->Cancel();
    if (depth_ > 0) {
        exitPending_ = true;
        return;
    }
    Run(kCmdExit);
}

void MainWindow::OpenHelp() {
    if (!help_) help_ = std::make_unique<HelpWindow>(this);
    help_->ShowContents();
}

// The window is destroyed, not just hidden, so the next OpenHelp builds a new one and places it
// afresh.
void MainWindow::CloseHelp() {
    if (help_) help_->close();
    help_.reset();
}

// repaint() draws before it returns, where update() would wait for the event loop.
void MainWindow::RepaintClientArea() { client_->repaint(); }

void MainWindow::OpenRegisterWindow() {
    if (!register_) {
        // The register window gets RunAsCommand to run its operations, so they count in depth_ and
        // are held back during a print.
        register_ = std::make_unique<RegisterWindow>(p_, ui_, this,
                                                     [this](const std::function<void()>& fn) { RunAsCommand(fn); });
    }
    register_->Open();
}

void MainWindow::OpenSharedRegisterDialog() {
    SharedRegisterDialog dialog(
        ReadSharedRegisterSettings(p_),
        [this](const SharedRegisterSettings& s, std::string* error) {
            return WriteSharedRegisterSettings(p_, s, error);
        },
        this);
    dialog.exec();
}

// Called on every scale reading and timer tick, so the menu is touched only when the item's
// presence differs from what the scale asks for.
void MainWindow::ShowStatusLine() {
    const bool scale = scale_ != nullptr && scale_->Settings().Configured();
    if (scaleStatus_ != nullptr) {
        scaleStatus_->setVisible(scale);
        if (scale) scaleStatus_->setText(QString::fromUtf8(ReadingLine(*scale_).c_str()));
    }
    // isHidden() tells whether the label itself was hidden. isVisible() would also be false
    // whenever the status bar is hidden, and the bar could then not come back for waiting acts.
    statusBar()->setVisible(!printersKnown_ || !waitingStatus_->isHidden() || scale);
    QAction* first = Action(kCmdFirstWeighing);
    if (firstWeighingMenu_ != nullptr && first != nullptr && firstWeighingMenu_->actions().contains(first) != scale) {
        if (scale) {
            firstWeighingMenu_->insertAction(firstWeighingPlace_, first);
        } else {
            firstWeighingMenu_->removeAction(first);
        }
    }
}

// The old watch ends before the pointer changes, since its number belongs to the old scale. Null
// only ends the watch. The label is made once and reused for later scales.
void MainWindow::SetScale(ScaleLink* scale) {
    if (scale_ != nullptr) scale_->Unwatch(scaleWatch_);
    scale_ = scale;
    if (scale_ == nullptr) return;
    if (scaleStatus_ == nullptr) {
        scaleStatus_ = new QLabel(this);
        scaleStatus_->setObjectName(QStringLiteral("ScaleStatus"));
        statusBar()->addPermanentWidget(scaleStatus_);
    }
    scaleWatch_ = scale_->Watch([this] { ShowStatusLine(); });
    ShowStatusLine();
}

void MainWindow::OpenScaleSettings() {
    if (scale_ == nullptr) return;
    ScaleDialog dialog(p_, *scale_, this);
    dialog.exec();
    // The dialog may have configured the scale or removed its settings, which changes both the
    // status line and the menu.
    ShowStatusLine();
}

void MainWindow::DestroyMainWindow() {
    // Set first, so that anything arriving while the windows below close is ignored.
    destroyed_ = true;
    if (register_) register_->Close();
    CloseHelp();
    hide();
    // Ends the event loop; the window object is not deleted here.
    QCoreApplication::exit(0);
}

// Refuses the close and starts the exit command instead, so the window stays if that command does
// not end the program. During a print the request is dropped. After DestroyMainWindow the close is
// accepted.
void MainWindow::closeEvent(QCloseEvent* event) {
    if (destroyed_) {
        event->accept();
        return;
    }
    // The window goes only through kCmdExit (DestroyMainWindow).
    event->ignore();
    if (p_.print.printing) return;
    if (depth_ > 0) {
        // The window system closes the window while a dialog is open.
        RequestTermination();
        return;
    }
    Dispatch(kCmdExit);
}
