#pragma once
// Looks for printers again while none is known (the print server was unreachable at
// start-up, or had no queue then): when the operator opens a menu, and at the latest
// every 30 s. The listing runs on a thread of its own (libcups keeps its settings per
// thread), so the window never waits for the server; its result is taken on the
// window's thread.
#include <QObject>
#include <QTimer>
#include <functional>
#include <thread>
#include <vector>

#include "print/spooler.h"

struct Program;

class PrinterWatch final : public QObject {
public:
    explicit PrinterWatch(Program& p, QObject* parent = nullptr, int intervalMs = 30000);
    ~PrinterWatch() override;
    PrinterWatch(const PrinterWatch&) = delete;
    PrinterWatch& operator=(const PrinterWatch&) = delete;

    // Starts a listing unless printers are known or one is under way.
    void Look();
    bool Looking() const { return looking_; }
    int IntervalMs() const { return timer_.interval(); }

    // Told after each listing has been taken, and at the start, with whether a printer
    // is known.
    std::function<void(bool known)> onChanged;
    // Starts the timer (or stops it when printers are known) and tells onChanged.
    void Start();

private:
    void Take(ListStatus status, const std::vector<SpoolerQueue>& queues);

    Program& p_;
    QTimer timer_;
    std::thread worker_;
    bool looking_ = false;
};
