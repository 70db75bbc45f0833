#pragma once
// The print spooler as the printing code sees it: the local queues, their drivers
// and defaults, and print jobs. Texts meant for the operator, the list and the
// settings file are Windows-1251; queue names given back to the spooler are its own
// (UTF-8) names.
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

struct SpoolerQueue {
    std::string name;      // the spooler's own (UTF-8) name
    std::string name1251;  // the same name in Windows-1251
};

enum class ListStatus {
    Listed,       // the server answered (possibly with no queues)
    Unreachable,  // no server could be reached in time
};

// What became of a cancel request.
enum class CancelResult {
    Cancelled,        // the job will not be printed
    AlreadyFinished,  // the spooler had already finished the job: the sheet was sent
    Failed,           // the spooler could not be asked or refused for another reason
};

// A queue's default settings, as far as printing needs them.
struct QueueDefaults {
    std::string media;                     // stored or default "media", e.g. "A4"; empty when none
    std::string orientation;               // "orientation-requested": "3" portrait, "4" landscape; may be empty
    std::uint32_t dpiX = 300, dpiY = 300;  // printer-resolution-default; 300 when none
    // Margins of the A4 printable area in hundredths of a millimetre; all 0 when the
    // queue reports none (the whole sheet is printable).
    std::uint32_t marginLeft = 0, marginTop = 0, marginRight = 0, marginBottom = 0;
};

// One open queue; closed when destroyed. No call waits for the spooler longer than
// about a second: a spooler that is gone or does not answer makes the call fail with
// a reason that says so.
class SpoolerPrinter {
public:
    virtual ~SpoolerPrinter() = default;
    // The queue's make and model (its driver), Windows-1251.
    virtual std::string DriverName() = 0;
    virtual QueueDefaults Defaults() = 0;
    // Stores portrait A4 as the user's saved defaults of this queue; false when that
    // could not be done.
    virtual bool StoreA4Portrait() = 0;
    // Submits a PDF document as one job titled "Распечатка акта". Returns the job id,
    // or 0 with the spooler's own error text (Windows-1251) in `error`.
    virtual int SubmitPdf(std::string_view pdf, std::string& error) = 0;
    // Cancels a job submitted here.
    virtual CancelResult CancelJob(int jobId) = 0;
};

class Spooler {
public:
    virtual ~Spooler() = default;
    // The local queues without an instance name, in the order the spooler reports
    // them; names that Windows-1251 cannot hold are left out.
    virtual ListStatus ListQueues(std::vector<SpoolerQueue>& queues) = 0;
    // Opens a queue by its spooler name; null with the spooler's error text
    // (Windows-1251) in `error` when it cannot.
    virtual std::unique_ptr<SpoolerPrinter> Open(const std::string& name, std::string& error) = 0;
};
