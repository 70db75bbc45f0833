#pragma once
// The print progress window on Qt: PRINTDIALOG built from its template as a modeless
// window, run on the GUI thread by an event loop of its own with a deadline.
#include <QPointer>
#include <functional>
#include <memory>

#include "print/progress.h"
#include "qt/ui_qt.h"

class QEventLoop;

class ProgressQt final : public ProgressWindow {
public:
    explicit ProgressQt(QtUi& ui);
    ~ProgressQt() override;

    void Open() override;
    int Wait(std::uint32_t maxWaitMs) override;
    void Close() override;
    void Cancel() override;

    // The window while it is open, else null (tests).
    TemplateDialog* Window() const { return window_.get(); }
    // Tests: called once the window has been shown.
    std::function<void(TemplateDialog& window)> onShown;

private:
    int TakeAnswer();

    QtUi& ui_;
    std::unique_ptr<TemplateDialog> window_;
    QPointer<QWidget> owner_;
    QEventLoop* loop_ = nullptr;
    int answer_ = 0;
};
