#pragma once
// "Весы": the scale indicator's settings, section [Scale]. The serial ports present
// are offered; every change is tried at once on the program's line, whose live
// reading the dialog shows. "Записать" keeps the settings, "Отмена" goes back to the
// ones before.
#include <QDialog>
#include <QTimer>

#include "scale/settings.h"

struct Program;
class ScaleLink;
class QCheckBox;
class QComboBox;
class QDialogButtonBox;
class QLabel;

class ScaleDialog final : public QDialog {
public:
    // Changes are tried this long after the last keystroke.
    static constexpr int kTryDelayMs = 300;

    ScaleDialog(Program& p, ScaleLink& link, QWidget* parent);
    ~ScaleDialog() override;

    // The settings as the fields now stand.
    ScaleSettings Edited() const;

    void accept() override;
    void reject() override;

private:
    void Changed();
    void Try();
    void ShowReading();

    Program& p_;
    ScaleLink& link_;
    const ScaleSettings before_;
    QComboBox* port_ = nullptr;
    QComboBox* baud_ = nullptr;
    QComboBox* frame_ = nullptr;
    QComboBox* protocol_ = nullptr;
    QCheckBox* only_ = nullptr;
    QLabel* reading_ = nullptr;
    QLabel* problem_ = nullptr;
    QDialogButtonBox* buttons_ = nullptr;
    QTimer tryLater_;
    int watch_ = 0;
};
