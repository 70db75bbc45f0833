#pragma once
// The act files' save and open dialogs on Qt's own file dialog (not the desktop's),
// so that they look and behave the same everywhere and tests can drive them.
#include <functional>

#include "actfile/file_chooser.h"

class QFileDialog;
class QWidget;

class QtFileChooser final : public FileChooser {
public:
    explicit QtFileChooser(QWidget* owner = nullptr) : owner_(owner) {}

    void SetOwner(QWidget* owner) { owner_ = owner; }

    bool ChooseSaveFile(FileDialogRecord& record) override;
    bool ChooseOpenFile(FileDialogRecord& record) override;

    // Tests: called once the dialog is shown, before it runs; it may drive the
    // dialog synchronously or arrange to do so later.
    std::function<void(QFileDialog& dialog)> onDialogShown;

private:
    bool Run(FileDialogRecord& record, bool save);

    QWidget* owner_;
};
