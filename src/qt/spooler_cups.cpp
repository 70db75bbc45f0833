#include "qt/spooler_cups.h"

#include <cups/cups.h>

#include <QString>

#include "qt/codepage_qt.h"
#include "qt/spooler_cups_lpoptions.h"
#include "resources/print_texts.h"
#include "resources/window_texts.h"

namespace {

std::string To1251(const char* utf8, bool* lossless = nullptr) {
    return FromUnicode(QString::fromUtf8(utf8 ? utf8 : ""), lossless);
}

std::string LastError() {
    const char* text = cupsLastErrorString();
    if (text && *text) return To1251(text);
    return To1251(ippErrorString(cupsLastError()));
}

bool Failed(ipp_status_t status) { return status > IPP_STATUS_OK_CONFLICTING; }

// A wait for the server that runs out gives the request up and is noted.
int GiveUp(http_t*, void* timedOut) {
    *static_cast<bool*>(timedOut) = true;
    return 0;
}

// One connection for one operation: made within connectMs, every wait on it given up
// after answerMs, and the server asked a small question first, so that a server that
// accepts and never answers is found out before anything else is sent.
class Link {
public:
    explicit Link(const CupsSpooler::Where& w) {
        http_ = httpConnect2(w.host.c_str(), w.port, nullptr, AF_UNSPEC, cupsEncryption(), 1, w.connectMs, nullptr);
        if (!http_) return;
        httpSetTimeout(http_, w.answerMs / 1000.0, GiveUp, &timedOut_);
        // An IPP request would first wait a second for "100 Continue"; OPTIONS does not.
        httpClearFields(http_);
        http_status_t answer = HTTP_STATUS_ERROR;
        if (httpOptions(http_, "*") == 0) {
            while ((answer = httpUpdate(http_)) == HTTP_STATUS_CONTINUE) {}
            httpFlush(http_);
        }
        answered_ = answer != HTTP_STATUS_ERROR;
    }
    ~Link() {
        if (http_) httpClose(http_);
    }
    Link(const Link&) = delete;
    Link& operator=(const Link&) = delete;

    bool Answered() const { return http_ && answered_ && !timedOut_; }
    http_t* Http() const { return http_; }

    // Why a call on this connection failed: the server's silence, its absence, or the
    // server's own reason.
    std::string Reason() const {
        if (timedOut_) return kServerNotAnswering;
        if (!http_ || !answered_) return kServerUnreachable;
        const ipp_status_t status = cupsLastError();
        if (httpError(http_) != 0 || status == IPP_STATUS_ERROR_SERVICE_UNAVAILABLE) {
            return kServerUnreachable;
        }
        return LastError();
    }

private:
    http_t* http_ = nullptr;
    bool answered_ = false;
    bool timedOut_ = false;
};

class CupsPrinter final : public SpoolerPrinter {
public:
    CupsPrinter(CupsSpooler::Where where, cups_dest_t* dest, cups_dinfo_t* info, QueueDefaults defaults)
        : where_(std::move(where)), dest_(dest), info_(info), defaults_(std::move(defaults)) {}
    ~CupsPrinter() override {
        cupsFreeDestInfo(info_);
        cupsFreeDests(1, dest_);
    }
    CupsPrinter(const CupsPrinter&) = delete;
    CupsPrinter& operator=(const CupsPrinter&) = delete;

    std::string DriverName() override {
        return To1251(cupsGetOption("printer-make-and-model", dest_->num_options, dest_->options));
    }

    QueueDefaults Defaults() override { return defaults_; }

    bool StoreA4Portrait() override {
        // Only this queue's line of the user's saved options: the other queues' lines
        // and the user's choice of a default printer (or its absence) stay as they are.
        return StoreQueueOptions(UserOptionsPath(), dest_->name, {{"media", "A4"}, {"orientation-requested", "3"}});
    }

    int SubmitPdf(std::string_view pdf, std::string& error) override {
        Link link(where_);
        if (!link.Answered()) {
            error = link.Reason();
            return 0;
        }
        cups_option_t* options = nullptr;
        int count = cupsAddOption("media", "A4", 0, &options);
        count = cupsAddOption("orientation-requested", "3", count, &options);
        int job = 0;
        ipp_status_t status = cupsCreateDestJob(link.Http(), dest_, info_, &job, kPrintJobTitle, count, options);
        cupsFreeOptions(count, options);
        if (Failed(status) || job <= 0) {
            error = link.Reason();
            return 0;
        }
        bool sent = cupsStartDestDocument(link.Http(), dest_, info_, job, kPrintJobTitle, CUPS_FORMAT_PDF, 0, nullptr,
                                          1) == HTTP_STATUS_CONTINUE;
        if (sent) {
            sent = cupsWriteRequestData(link.Http(), pdf.data(), pdf.size()) == HTTP_STATUS_CONTINUE;
        }
        // The document is finished either way, so that the connection is left in order.
        status = cupsFinishDestDocument(link.Http(), dest_, info_);
        if (!sent || Failed(status)) {
            error = link.Reason();
            Link again(where_);
            if (again.Answered()) cupsCancelDestJob(again.Http(), dest_, job);
            return 0;
        }
        return job;
    }

    CancelResult CancelJob(int jobId) override {
        Link link(where_);
        if (!link.Answered()) return CancelResult::Failed;
        const ipp_status_t status = cupsCancelDestJob(link.Http(), dest_, jobId);
        if (!Failed(status)) return CancelResult::Cancelled;
        // CUPS refuses to cancel a job it has already completed (or that has already
        // ended otherwise).
        if (status == IPP_STATUS_ERROR_NOT_POSSIBLE) return CancelResult::AlreadyFinished;
        return CancelResult::Failed;
    }

private:
    CupsSpooler::Where where_;
    cups_dest_t* dest_;
    cups_dinfo_t* info_;
    QueueDefaults defaults_;
};

QueueDefaults ReadDefaults(http_t* http, cups_dest_t* dest, cups_dinfo_t* info) {
    QueueDefaults d;
    if (const char* media = cupsGetOption("media", dest->num_options, dest->options)) d.media = media;
    if (const char* o = cupsGetOption("orientation-requested", dest->num_options, dest->options)) {
        d.orientation = o;
    }
    if (ipp_attribute_t* res = cupsFindDestDefault(http, dest, info, "printer-resolution")) {
        int yres = 0;
        ipp_res_t units = IPP_RES_PER_INCH;
        int xres = ippGetResolution(res, 0, &yres, &units);
        if (units == IPP_RES_PER_CM) {
            xres = (xres * 254 + 50) / 100;
            yres = (yres * 254 + 50) / 100;
        }
        if (xres > 0 && yres > 0) {
            d.dpiX = static_cast<std::uint32_t>(xres);
            d.dpiY = static_cast<std::uint32_t>(yres);
        }
    }
    cups_size_t size{};
    if (cupsGetDestMediaByName(http, dest, info, "iso_a4_210x297mm", CUPS_MEDIA_FLAGS_DEFAULT, &size)) {
        auto margin = [](int v) { return v > 0 ? static_cast<std::uint32_t>(v) : 0u; };
        d.marginLeft = margin(size.left);
        d.marginTop = margin(size.top);
        d.marginRight = margin(size.right);
        d.marginBottom = margin(size.bottom);
    }
    return d;
}

}  // namespace

CupsSpooler::CupsSpooler(int connectMs, int answerMs) : connectMs_(connectMs), answerMs_(answerMs) {}

void CupsSpooler::SetServer(const std::string& server) {
    host_ = server;
    port_ = 0;
    // "host:port"; a socket path has no port.
    if (const std::size_t colon = server.rfind(':');
        !server.empty() && server[0] != '/' && colon != std::string::npos) {
        host_ = server.substr(0, colon);
        port_ = std::atoi(server.c_str() + colon + 1);
    }
}

CupsSpooler::Where CupsSpooler::Target() const {
    Where w;
    w.host = host_.empty() ? cupsServer() : host_;
    w.port = host_.empty() || port_ == 0 ? ippPort() : port_;
    w.connectMs = connectMs_;
    w.answerMs = answerMs_;
    return w;
}

ListStatus CupsSpooler::ListQueues(std::vector<SpoolerQueue>& queues) {
    queues.clear();
    // A server that is missing, refuses, or accepts without answering counts as
    // unreachable instead of blocking. The server must have answered the small
    // question before its answer about the queues counts: cupsGetDests2 reports a
    // failed request like an empty list.
    Link link(Target());
    if (!link.Answered()) return ListStatus::Unreachable;
    cups_dest_t* dests = nullptr;
    const int count = cupsGetDests2(link.Http(), &dests);
    const ipp_status_t status = cupsLastError();
    if (count == 0 && Failed(status) && status != IPP_STATUS_ERROR_NOT_FOUND) {
        cupsFreeDests(count, dests);
        return ListStatus::Unreachable;
    }
    for (int i = 0; i < count; ++i) {
        if (dests[i].instance) continue;
        bool lossless = true;
        std::string name1251 = To1251(dests[i].name, &lossless);
        if (!lossless) continue;
        queues.push_back({dests[i].name, std::move(name1251)});
    }
    cupsFreeDests(count, dests);
    return ListStatus::Listed;
}

std::unique_ptr<SpoolerPrinter> CupsSpooler::Open(const std::string& name, std::string& error) {
    const Where where = Target();
    Link link(where);
    if (!link.Answered()) {
        error = link.Reason();
        return nullptr;
    }
    cups_dest_t* dest = cupsGetNamedDest(link.Http(), name.c_str(), nullptr);
    if (!dest) {
        error = link.Reason();
        return nullptr;
    }
    cups_dinfo_t* info = cupsCopyDestInfo(link.Http(), dest);
    if (!info) {
        error = link.Reason();
        cupsFreeDests(1, dest);
        return nullptr;
    }
    QueueDefaults defaults = ReadDefaults(link.Http(), dest, info);
    return std::make_unique<CupsPrinter>(where, dest, info, std::move(defaults));
}
