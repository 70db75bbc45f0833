#pragma once
// "Общий журнал" in "Настройки": the shared register's connection string and this
// station's name, with a test of the connection that runs beside the window (the
// window never waits for the server) and tells each failure in the operator's words.
// An ordinary widget with layouts, driven by the keyboard: Alt+С and Alt+Н go to the
// fields, Alt+П tests, Enter saves, Esc cancels.
#include <QDialog>
#include <functional>
#include <memory>
#include <string>

#include "shell/shared_register_settings.h"

class QLabel;
class QLineEdit;
class QPushButton;
class QSpinBox;
class QThread;

class SharedRegisterDialog final : public QDialog {
public:
    // save: checks and keeps the settings; false with *error (UTF-8) to show, or with
    // an empty *error when the operator has been told already.
    using Save = std::function<bool(const SharedRegisterSettings&, std::string* error)>;
    SharedRegisterDialog(const SharedRegisterSettings& initial, Save save, QWidget* parent = nullptr);
    ~SharedRegisterDialog() override;

    SharedRegisterSettings Typed() const;
    QLineEdit* ServerField() const { return server_; }
    QLineEdit* StationField() const { return station_; }
    QSpinBox* BlockField() const { return block_; }
    QPushButton* TestButton() const { return test_; }
    QLabel* Message() const { return message_; }
    bool Testing() const { return thread_ != nullptr; }

    void accept() override;

private:
    void StartTest();

    Save save_;
    QLineEdit* server_ = nullptr;
    QLineEdit* station_ = nullptr;
    QSpinBox* block_ = nullptr;
    QPushButton* test_ = nullptr;
    QLabel* message_ = nullptr;
    QThread* thread_ = nullptr;
};
