/*
 * Lets the operator edit the scale's connection settings and see the live reading while doing so.
 * Each edit is checked at once and, after a short rest, applied to the running link without being
 * saved, so the reading shown comes from the settings being tried. Saving writes them to the
 * program's settings; cancelling puts the link back to the settings it had when the dialog opened.
 * The link is shared with the rest of the program, so both ways out must leave it in a definite
 * state.
 */
#include "qt/scale_dialog_qt.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSerialPortInfo>
#include <QVBoxLayout>

#include "program/program.h"
#include "qt/scale_link_qt.h"
#include "resources/scale_texts.h"
#include "scale/source.h"

namespace {

QString U(const char* utf8) { return QString::fromUtf8(utf8); }

constexpr const char* kFrames[] = {"8N1", "8E1", "8O1", "8N2", "7E1", "7O1", "7N2", "7E2"};
// Paired by position with kScaleProtocolTexts, so the order here must match the order of those
// texts.
constexpr ScaleProtocol kProtocols[] = {ScaleProtocol::Auto, ScaleProtocol::Text, ScaleProtocol::Frame,
                                        ScaleProtocol::Request};

}  // namespace

// `before_` is copied from the link before anything can be tried, and is what reject restores. The
// change signals are connected only after the fields are filled, so filling them starts no try.
ScaleDialog::ScaleDialog(Program& p, ScaleLink& link, QWidget* parent)
    : QDialog(parent), p_(p), link_(link), before_(link.Settings()) {
    setObjectName(QStringLiteral("ScaleDialog"));
    setWindowTitle(U(kScaleDialogTitle));

    port_ = new QComboBox(this);
    port_->setObjectName(QStringLiteral("ScalePort"));
    port_->setEditable(true);
    port_->setInsertPolicy(QComboBox::NoInsert);
    port_->setToolTip(U(kScalePortHint));
    port_->lineEdit()->setPlaceholderText(U(kScaleNotConfigured));
    // An empty entry, so that having no port can be picked from the list.
    port_->addItem(QString());
    for (const QSerialPortInfo& info : QSerialPortInfo::availablePorts()) {
        const QString location = info.systemLocation();
        const QString described = info.description().isEmpty() ? location : location + QStringLiteral("  ") + info.description();
        // The list shows the description too, while the item's data holds the bare device name
        // that the settings need.
        port_->addItem(described, location);
    }
    // No item is selected; the saved port is put in as text, so it shows even when that device is
    // not plugged in now.
    port_->setCurrentIndex(-1);
    port_->setEditText(QString::fromUtf8(before_.port.c_str()));

    baud_ = new QComboBox(this);
    baud_->setObjectName(QStringLiteral("ScaleBaud"));
    for (const std::uint32_t b : kScaleBauds) baud_->addItem(QString::number(b), b);
    baud_->setCurrentIndex(baud_->findData(before_.baud));

    frame_ = new QComboBox(this);
    frame_->setObjectName(QStringLiteral("ScaleFrame"));
    for (const char* f : kFrames) frame_->addItem(QString::fromLatin1(f));
    // A saved frame outside the list is added to it. Otherwise the box, which is not editable,
    // would stay on its first entry and saving would replace the operator's value.
    if (frame_->findText(QString::fromLatin1(before_.frame.c_str())) < 0)
        frame_->addItem(QString::fromLatin1(before_.frame.c_str()));
    frame_->setCurrentText(QString::fromLatin1(before_.frame.c_str()));

    protocol_ = new QComboBox(this);
    protocol_->setObjectName(QStringLiteral("ScaleProtocol"));
    for (std::size_t i = 0; i < std::size(kProtocols); ++i) {
        protocol_->addItem(U(kScaleProtocolTexts[i]), static_cast<int>(kProtocols[i]));
    }
    protocol_->setCurrentIndex(protocol_->findData(static_cast<int>(before_.protocol)));

    only_ = new QCheckBox(U(kScaleOnlyOption), this);
    only_->setObjectName(QStringLiteral("ScaleOnly"));
    only_->setChecked(before_.onlyFromScale);

    reading_ = new QLabel(this);
    reading_->setObjectName(QStringLiteral("ScaleReading"));
    // Room for 48 digits, so the dialog does not change width as readings of different lengths
    // come in.
    reading_->setMinimumWidth(reading_->fontMetrics().horizontalAdvance(QLatin1Char('0')) * 48);
    problem_ = new QLabel(this);
    problem_->setObjectName(QStringLiteral("ScaleProblem"));
    problem_->setWordWrap(true);
    problem_->setVisible(false);

    auto* form = new QFormLayout;
    const auto row = [&](const char* label, QWidget* field) {
        auto* l = new QLabel(U(label), this);
        l->setBuddy(field);
        form->addRow(l, field);
    };
    row(kScalePortLabel, port_);
    row(kScaleBaudLabel, baud_);
    row(kScaleFrameLabel, frame_);
    row(kScaleProtocolLabel, protocol_);
    form->addRow(QString(), only_);
    form->addRow(U(kScaleReadingLabel), reading_);

    buttons_ = new QDialogButtonBox(this);
    QPushButton* save = buttons_->addButton(U(kScaleSaveButton), QDialogButtonBox::AcceptRole);
    save->setObjectName(QStringLiteral("ScaleSave"));
    save->setDefault(true);
    buttons_->addButton(U(kScaleCancelButton), QDialogButtonBox::RejectRole)->setObjectName(QStringLiteral("ScaleCancel"));
    connect(buttons_, &QDialogButtonBox::accepted, this, &ScaleDialog::accept);
    connect(buttons_, &QDialogButtonBox::rejected, this, &ScaleDialog::reject);

    auto* layout = new QVBoxLayout(this);
    layout->addLayout(form);
    layout->addWidget(problem_);
    layout->addWidget(buttons_);

    // Each change restarts this timer, so the link is reconfigured once the edits have rested, not
    // on every keystroke of a port name.
    tryLater_.setSingleShot(true);
    tryLater_.setInterval(kTryDelayMs);
    connect(&tryLater_, &QTimer::timeout, this, [this] { Try(); });
    connect(port_, &QComboBox::editTextChanged, this, [this] { Changed(); });
    connect(port_, &QComboBox::activated, this, [this](int index) {
        // A port picked from the list: its device name, without the description.
        const QString location = port_->itemData(index).toString();
        // Picking an entry puts its whole text in the field: "/dev/ttyUSB0  USB Serial" becomes
        // "/dev/ttyUSB0" here.
        port_->setEditText(location);
        Changed();
    });
    for (QComboBox* box : {baud_, frame_, protocol_}) {
        connect(box, &QComboBox::currentIndexChanged, this, [this] { Changed(); });
    }
    connect(only_, &QCheckBox::toggled, this, [this] { Changed(); });
    watch_ = link_.Watch([this] { ShowReading(); });
    // Shows the present state without waiting for the link's first notice.
    ShowReading();
    port_->setFocus(Qt::OtherFocusReason);
}

// The watcher captures `this`, so it must be removed before the dialog is gone.
ScaleDialog::~ScaleDialog() { link_.Unwatch(watch_); }

ScaleSettings ScaleDialog::Edited() const {
    ScaleSettings s;
    // Spaces around a typed or pasted port name are dropped.
    s.port = port_->currentText().trimmed().toStdString();
    s.baud = baud_->currentData().toUInt();
    s.frame = frame_->currentText().toStdString();
    s.protocol = static_cast<ScaleProtocol>(protocol_->currentData().toInt());
    s.onlyFromScale = only_->isChecked();
    return s;
}

void ScaleDialog::Changed() {
    const ScaleSettings edited = Edited();
    const std::string problem = ScaleSettingsProblem(edited);
    problem_->setText(QString::fromUtf8(problem.c_str()));
    problem_->setVisible(!problem.empty());
    // The other fields do not apply to the network.
    const bool serial = !IsTcpPort(edited.port);
    // Disabled fields keep their values and Edited still reads them, so going back from a network
    // address to a serial port loses nothing.
    baud_->setEnabled(serial);
    frame_->setEnabled(serial);
    // Started even when there is a problem, since Try checks the fields again when it fires.
    tryLater_.start();
}

void ScaleDialog::Try() {
    const ScaleSettings edited = Edited();
    if (!ScaleSettingsProblem(edited).empty()) return;
    // An edit undone before the delay ran out leaves the link untouched.
    if (edited == link_.Settings()) return;
    link_.Configure(edited);
}

void ScaleDialog::ShowReading() {
    // Reads the link's own settings, not the fields, so between an edit and its try the line still
    // describes the earlier settings.
    if (!link_.Settings().Configured()) {
        reading_->setText(U(kScaleNotConfigured));
        return;
    }
    QString text = QString::fromUtf8(ReadingLine(link_).c_str());
    // The link's last error is added only while the line is closed; once it is open, an old error
    // is not shown.
    if (!link_.LineOpen() && !link_.LastError().isEmpty()) text += QStringLiteral(" (") + link_.LastError() + QLatin1Char(')');
    reading_->setText(text);
}

void ScaleDialog::accept() {
    // Checked again here, because an invalid value keeps its message on show but does not disable
    // the save button.
    const ScaleSettings edited = Edited();
    const std::string problem = ScaleSettingsProblem(edited);
    if (!problem.empty()) {
        problem_->setText(QString::fromUtf8(problem.c_str()));
        problem_->setVisible(true);
        port_->setFocus(Qt::OtherFocusReason);
        return;
    }
    // Stops a pending try, since the edits are applied below. If saving fails, the link stays as
    // last tried and the next edit starts the timer again.
    tryLater_.stop();
    if (SaveScaleSettings(p_, edited) != 0) return;  // the operator was told; the dialog stays
    // Needed when the save came before the delay had run out; after a try the link already has
    // these settings and is not configured twice.
    if (!(edited == link_.Settings())) link_.Configure(edited);
    QDialog::accept();
}

void ScaleDialog::reject() {
    // Stopped before the old settings are restored, so that a late try cannot apply the abandoned
    // edits over them.
    tryLater_.stop();
    if (!(before_ == link_.Settings())) link_.Configure(before_);
    QDialog::reject();
}
