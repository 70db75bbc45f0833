#include "qt/spooler_cups.h"

#include <cups/cups.h>

#include <QString>

#include "qt/codepage_qt.h"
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

// A request that is not answered in time is given up.
int GiveUp(http_t*, void*) { return 0; }

class CupsPrinter final : public SpoolerPrinter {
public:
    CupsPrinter(cups_dest_t* dest, cups_dinfo_t* info) : dest_(dest), info_(info) {}
    ~CupsPrinter() override {
        if (info_) cupsFreeDestInfo(info_);
        cupsFreeDests(1, dest_);
    }
    CupsPrinter(const CupsPrinter&) = delete;
    CupsPrinter& operator=(const CupsPrinter&) = delete;

    std::string DriverName() override {
        return To1251(cupsGetOption("printer-make-and-model", dest_->num_options, dest_->options));
    }

    QueueDefaults Defaults() override {
        QueueDefaults d;
        if (const char* media = cupsGetOption("media", dest_->num_options, dest_->options)) {
            d.media = media;
        }
        if (const char* o = cupsGetOption("orientation-requested", dest_->num_options, dest_->options)) {
            d.orientation = o;
        }
        if (!info_) return d;
        if (ipp_attribute_t* res =
                cupsFindDestDefault(CUPS_HTTP_DEFAULT, dest_, info_, "printer-resolution")) {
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
        if (cupsGetDestMediaByName(CUPS_HTTP_DEFAULT, dest_, info_, "iso_a4_210x297mm",
                                   CUPS_MEDIA_FLAGS_DEFAULT, &size)) {
            auto margin = [](int v) { return v > 0 ? static_cast<std::uint32_t>(v) : 0u; };
            d.marginLeft = margin(size.left);
            d.marginTop = margin(size.top);
            d.marginRight = margin(size.right);
            d.marginBottom = margin(size.bottom);
        }
        return d;
    }

    bool StoreA4Portrait() override {
        // All saved destinations are read and written back, so that the other
        // queues' saved options and the default destination stay as they are.
        cups_dest_t* dests = nullptr;
        const int count = cupsGetDests2(CUPS_HTTP_DEFAULT, &dests);
        cups_dest_t* mine = cupsGetDest(dest_->name, nullptr, count, dests);
        bool stored = false;
        if (mine) {
            mine->num_options = cupsAddOption("media", "A4", mine->num_options, &mine->options);
            mine->num_options =
                cupsAddOption("orientation-requested", "3", mine->num_options, &mine->options);
            stored = cupsSetDests2(CUPS_HTTP_DEFAULT, count, dests) == 0;
        }
        cupsFreeDests(count, dests);
        return stored;
    }

    int SubmitPdf(std::string_view pdf, std::string& error) override {
        if (!info_) {
            error = LastError();
            return 0;
        }
        cups_option_t* options = nullptr;
        int count = cupsAddOption("media", "A4", 0, &options);
        count = cupsAddOption("orientation-requested", "3", count, &options);
        int job = 0;
        ipp_status_t status =
            cupsCreateDestJob(CUPS_HTTP_DEFAULT, dest_, info_, &job, kPrintJobTitle, count, options);
        cupsFreeOptions(count, options);
        if (status > IPP_STATUS_OK_CONFLICTING || job <= 0) {
            error = LastError();
            return 0;
        }
        bool sent = cupsStartDestDocument(CUPS_HTTP_DEFAULT, dest_, info_, job, kPrintJobTitle,
                                          CUPS_FORMAT_PDF, 0, nullptr, 1) == HTTP_STATUS_CONTINUE;
        if (sent) {
            sent = cupsWriteRequestData(CUPS_HTTP_DEFAULT, pdf.data(), pdf.size()) ==
                   HTTP_STATUS_CONTINUE;
        }
        // The document is finished either way, so that the connection is left in order.
        status = cupsFinishDestDocument(CUPS_HTTP_DEFAULT, dest_, info_);
        if (!sent || status > IPP_STATUS_OK_CONFLICTING) {
            error = LastError();
            cupsCancelDestJob(CUPS_HTTP_DEFAULT, dest_, job);
            return 0;
        }
        return job;
    }

    bool CancelJob(int jobId) override {
        return cupsCancelDestJob(CUPS_HTTP_DEFAULT, dest_, jobId) == IPP_STATUS_OK;
    }

private:
    cups_dest_t* dest_;
    cups_dinfo_t* info_;
};

}  // namespace

CupsSpooler::CupsSpooler(int connectMs, int answerMs) : connectMs_(connectMs), answerMs_(answerMs) {}

ListStatus CupsSpooler::ListQueues(std::vector<SpoolerQueue>& queues) {
    queues.clear();
    // Our own connection with short timeouts: a server that is missing, refuses, or
    // accepts without answering counts as unreachable instead of blocking.
    http_t* http = httpConnect2(cupsServer(), ippPort(), nullptr, AF_UNSPEC, cupsEncryption(), 1,
                                connectMs_, nullptr);
    if (!http) return ListStatus::Unreachable;
    httpSetTimeout(http, answerMs_ / 1000.0, GiveUp, nullptr);

    // The server must answer a small request before its answer about the queues
    // counts: cupsGetDests2 reports a failed request like an empty list. (An IPP
    // request would first wait a second for "100 Continue"; OPTIONS does not.)
    httpClearFields(http);
    http_status_t answer = HTTP_STATUS_ERROR;
    if (httpOptions(http, "*") == 0) {
        while ((answer = httpUpdate(http)) == HTTP_STATUS_CONTINUE) {
        }
        httpFlush(http);
    }
    if (answer == HTTP_STATUS_ERROR) {
        httpClose(http);
        return ListStatus::Unreachable;
    }

    cups_dest_t* dests = nullptr;
    const int count = cupsGetDests2(http, &dests);
    const ipp_status_t status = cupsLastError();
    httpClose(http);
    if (count == 0 && status > IPP_STATUS_OK_CONFLICTING && status != IPP_STATUS_ERROR_NOT_FOUND) {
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
    cups_dest_t* dest = cupsGetNamedDest(CUPS_HTTP_DEFAULT, name.c_str(), nullptr);
    if (!dest) {
        error = LastError();
        return nullptr;
    }
    cups_dinfo_t* info = cupsCopyDestInfo(CUPS_HTTP_DEFAULT, dest);
    return std::make_unique<CupsPrinter>(dest, info);
}
