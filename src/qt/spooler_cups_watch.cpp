#include "qt/spooler_cups_watch.h"

#include <QMetaObject>
#include <memory>

#include "print/print.h"
#include "program/program.h"

PrinterWatch::PrinterWatch(Program& p, QObject* parent, int intervalMs) : QObject(parent), p_(p) {
    timer_.setInterval(intervalMs);
    connect(&timer_, &QTimer::timeout, this, [this] { Look(); });
}

PrinterWatch::~PrinterWatch() {
    timer_.stop();
    // A listing under way ends within its timeouts; its result is not taken any more.
    if (worker_.joinable()) worker_.join();
}

void PrinterWatch::Start() {
    const bool known = p_.shell.printerList.count != 0;
    if (known) timer_.stop();
    else if (!timer_.isActive()) timer_.start();
    if (onChanged) onChanged(known);
}

void PrinterWatch::Look() {
    if (looking_ || !PrinterListWanted(p_) || !p_.platform.spooler) return;
    if (worker_.joinable()) worker_.join();  // the previous one has ended already
    looking_ = true;
    Spooler* spooler = p_.platform.spooler;
    worker_ = std::thread([this, spooler] {
        auto queues = std::make_shared<std::vector<SpoolerQueue>>();
        const ListStatus status = spooler->ListQueues(*queues);
        // Queued to this object: dropped when it is gone before the window's thread
        // gets to it.
        QMetaObject::invokeMethod(
            this, [this, status, queues] { Take(status, *queues); }, Qt::QueuedConnection);
    });
}

void PrinterWatch::Take(ListStatus status, const std::vector<SpoolerQueue>& queues) {
    looking_ = false;
    AdoptLateListing(p_, status, queues);
    Start();
}
