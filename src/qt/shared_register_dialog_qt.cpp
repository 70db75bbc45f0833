/*
 * Edits a copy of the settings: the constructor fills the fields, Typed reads them back, and
 * nothing is kept until accept passes them to save_. StartTest hands what is typed to a
 * TestThread, so the event loop keeps running while the server is asked. A non-null thread_ is the
 * sign that a test is going on; StartTest sets it and the handler of finished clears it, both in
 * the window's thread.
 */
#include "qt/shared_register_dialog_qt.h"

#include <QDialogButtonBox>
#include <QFormLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QThread>
#include <QVBoxLayout>

#include "resources/server_texts.h"

namespace {

// The connection test beside the window.
class TestThread final : public QThread {
public:
    explicit TestThread(SharedRegisterSettings settings) : settings_(std::move(settings)) {}
    bool ok = false;
    std::string text;

protected:
    // Writes text from the worker thread; the dialog reads it only after finished, so no lock is
    // needed.
    void run() override { ok = TestSharedRegister(settings_, &text); }

private:
    SharedRegisterSettings settings_;
};

QString Q(const std::string& utf8) { return QString::fromUtf8(utf8.c_str()); }
std::string U(const QString& text) { return text.toUtf8().toStdString(); }

}  // namespace

SharedRegisterDialog::SharedRegisterDialog(const SharedRegisterSettings& initial, Save save, QWidget* parent)
    : QDialog(parent), save_(std::move(save)) {
    setWindowTitle(QString::fromUtf8(kSharedDialogTitle));
    setModal(true);
    auto* layout = new QVBoxLayout(this);
    auto* intro = new QLabel(QString::fromUtf8(kSharedDialogIntro), this);
    intro->setWordWrap(true);
    layout->addWidget(intro);

    auto* form = new QFormLayout();
    server_ = new QLineEdit(Q(initial.server), this);
    server_->setPlaceholderText(QStringLiteral("host=server dbname=skravel user=skravel_station"));
    server_->setMinimumWidth(420);
    station_ = new QLineEdit(Q(initial.station), this);
    station_->setPlaceholderText(QString::fromUtf8("Весы 1"));
    auto* serverLabel = new QLabel(QString::fromUtf8(kSharedServerLabel), this);
    auto* stationLabel = new QLabel(QString::fromUtf8(kSharedStationLabel), this);
    serverLabel->setBuddy(server_);
    stationLabel->setBuddy(station_);
    block_ = new QSpinBox(this);
    // The range comes first: a new spin box stops at 99, so a block size of 500 set earlier would
    // be cut to 99.
    block_->setRange(1, 1000);
    block_->setValue(initial.blockSize);
    auto* blockLabel = new QLabel(QString::fromUtf8(kSharedBlockLabel), this);
    blockLabel->setBuddy(block_);
    form->addRow(serverLabel, server_);
    form->addRow(stationLabel, station_);
    form->addRow(blockLabel, block_);
    layout->addLayout(form);

    test_ = new QPushButton(QString::fromUtf8(kSharedTestButton), this);
    // Otherwise the button would become the default while it has the focus, and Enter would test
    // instead of saving.
    test_->setAutoDefault(false);
    auto* testRow = new QHBoxLayout();
    testRow->addWidget(test_);
    testRow->addStretch(1);
    layout->addLayout(testRow);
    message_ = new QLabel(this);
    message_->setWordWrap(true);
    message_->setTextInteractionFlags(Qt::TextSelectableByMouse);
    message_->setMinimumHeight(message_->fontMetrics().height() * 3);
    layout->addWidget(message_);

    auto* buttons = new QDialogButtonBox(this);
    QPushButton* ok = buttons->addButton(QString::fromUtf8(kSharedSaveButton), QDialogButtonBox::AcceptRole);
    buttons->addButton(QString::fromUtf8(kSharedCancelButton), QDialogButtonBox::RejectRole);
    ok->setDefault(true);
    layout->addWidget(buttons);
    connect(buttons, &QDialogButtonBox::accepted, this, &SharedRegisterDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    connect(test_, &QPushButton::clicked, this, &SharedRegisterDialog::StartTest);
    server_->setFocus();
}

SharedRegisterDialog::~SharedRegisterDialog() {
    // A test still running ends within its bound (a few seconds at most).
    if (thread_) {
        // The finished handler must not run on a dialog being destroyed, so it is cut off first.
        // It would also have freed the thread, hence the delete here, after wait, since a running
        // QThread must not be destroyed.
        thread_->disconnect(this);
        thread_->wait();
        delete thread_;
    }
}

SharedRegisterSettings SharedRegisterDialog::Typed() const {
    SharedRegisterSettings s;
    s.server = U(server_->text().trimmed());
    s.station = U(station_->text().trimmed());
    s.blockSize = block_->value();
    return s;
}

void SharedRegisterDialog::StartTest() {
    if (thread_) return;
    auto* thread = new TestThread(Typed());
    thread_ = thread;
    test_->setEnabled(false);
    message_->setText(QString::fromUtf8(kSharedTesting));
    // With this as context the handler runs in the window's thread, where widgets may be touched.
    // The result belongs to the fields as they stood at the start, since they stay editable
    // meanwhile.
    connect(thread, &QThread::finished, this, [this, thread] {
        thread->deleteLater();
        thread_ = nullptr;
        test_->setEnabled(true);
        message_->setText(Q(thread->text));
        test_->setFocus();
    });
    thread_->start();
}

void SharedRegisterDialog::accept() {
    std::string error;
    // A refusal keeps the dialog open; an empty error leaves the message as it was.
    if (!save_(Typed(), &error)) {
        if (!error.empty()) message_->setText(Q(error));
        return;
    }
    QDialog::accept();
}
