#pragma once
// SIGTERM, SIGHUP and SIGINT (a logout, a system shutdown, Ctrl+C) taken into the
// event loop through a self-pipe, so that they end the program by its normal
// shutdown instead of killing it.
#include <QObject>
#include <functional>

class QSocketNotifier;

class TerminationSignals final : public QObject {
public:
    // Installs the handlers; onSignal runs in the event loop after a signal came.
    // One instance at a time; the old handlers come back when it goes.
    explicit TerminationSignals(std::function<void()> onSignal);
    ~TerminationSignals() override;
    TerminationSignals(const TerminationSignals&) = delete;
    TerminationSignals& operator=(const TerminationSignals&) = delete;

    // True once a signal has come, even before the event loop has seen it.
    bool Caught() const;

private:
    void Drain();

    std::function<void()> onSignal_;
    QSocketNotifier* notifier_ = nullptr;
};
