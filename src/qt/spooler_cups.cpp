#include "qt/spooler_cups.h"

#include <cups/cups.h>
#include <dlfcn.h>

#include <QString>

#include "qt/codepage_qt.h"
#include "resources/window_texts.h"

namespace {

// libcups is opened at the spooler's first use, not when the program starts: the
// libraries it pulls in (TLS, Kerberos, DNS-SD) would cost every start-up time and
// memory before the main window shows.
#define SKRAVEL_CUPS_FUNCTIONS(X) \
    X(cupsAddOption) \
    X(cupsCancelDestJob) \
    X(cupsCopyDestInfo) \
    X(cupsCreateDestJob) \
    X(cupsEncryption) \
    X(cupsFindDestDefault) \
    X(cupsFinishDestDocument) \
    X(cupsFreeDestInfo) \
    X(cupsFreeDests) \
    X(cupsFreeOptions) \
    X(cupsGetDest) \
    X(cupsGetDestMediaByName) \
    X(cupsGetDests2) \
    X(cupsGetNamedDest) \
    X(cupsGetOption) \
    X(cupsLastError) \
    X(cupsLastErrorString) \
    X(cupsServer) \
    X(cupsSetDests2) \
    X(cupsStartDestDocument) \
    X(cupsWriteRequestData) \
    X(httpClearFields) \
    X(httpClose) \
    X(httpConnect2) \
    X(httpFlush) \
    X(httpOptions) \
    X(httpSetTimeout) \
    X(httpUpdate) \
    X(ippErrorString) \
    X(ippGetResolution) \
    X(ippPort)

struct CupsApi {
#define SKRAVEL_CUPS_MEMBER(name) decltype(&::name) name = nullptr;
    SKRAVEL_CUPS_FUNCTIONS(SKRAVEL_CUPS_MEMBER)
#undef SKRAVEL_CUPS_MEMBER
};

// The functions of libcups, or null when the library or one of them is missing
// (error then says why). Opened once, kept until the program ends.
const CupsApi* LoadCups(std::string* error = nullptr) {
    static std::string failure;
    static const CupsApi* const api = []() -> const CupsApi* {
        void* lib = ::dlopen("libcups.so.2", RTLD_NOW | RTLD_LOCAL);
        if (!lib) {
            const char* why = ::dlerror();
            failure = why ? why : "libcups.so.2";
            return nullptr;
        }
        static CupsApi loaded;
        bool all = true;
#define SKRAVEL_CUPS_RESOLVE(name)                                                   \
    loaded.name = reinterpret_cast<decltype(loaded.name)>(::dlsym(lib, #name)); \
    if (!loaded.name && all) {                                                        \
        all = false;                                                                  \
        failure = std::string("libcups.so.2: ") + #name;                               \
    }
        SKRAVEL_CUPS_FUNCTIONS(SKRAVEL_CUPS_RESOLVE)
#undef SKRAVEL_CUPS_RESOLVE
        return all ? &loaded : nullptr;
    }();
    if (!api && error) *error = failure;
    return api;
}


std::string To1251(const char* utf8, bool* lossless = nullptr) {
    return FromUnicode(QString::fromUtf8(utf8 ? utf8 : ""), lossless);
}

std::string LastError(const CupsApi& api) {
    const char* text = api.cupsLastErrorString();
    if (text && *text) return To1251(text);
    return To1251(api.ippErrorString(api.cupsLastError()));
}

// A request that is not answered in time is given up.
int GiveUp(http_t*, void*) { return 0; }

class CupsPrinter final : public SpoolerPrinter {
public:
    CupsPrinter(const CupsApi& cups, cups_dest_t* dest, cups_dinfo_t* info) : api_(cups), dest_(dest), info_(info) {}
    ~CupsPrinter() override {
        if (info_) api_.cupsFreeDestInfo(info_);
        api_.cupsFreeDests(1, dest_);
    }
    CupsPrinter(const CupsPrinter&) = delete;
    CupsPrinter& operator=(const CupsPrinter&) = delete;

    std::string DriverName() override {
        return To1251(api_.cupsGetOption("printer-make-and-model", dest_->num_options, dest_->options));
    }

    QueueDefaults Defaults() override {
        QueueDefaults d;
        if (const char* media = api_.cupsGetOption("media", dest_->num_options, dest_->options)) {
            d.media = media;
        }
        if (const char* o = api_.cupsGetOption("orientation-requested", dest_->num_options, dest_->options)) {
            d.orientation = o;
        }
        if (!info_) return d;
        if (ipp_attribute_t* res =
                api_.cupsFindDestDefault(CUPS_HTTP_DEFAULT, dest_, info_, "printer-resolution")) {
            int yres = 0;
            ipp_res_t units = IPP_RES_PER_INCH;
            int xres = api_.ippGetResolution(res, 0, &yres, &units);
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
        if (api_.cupsGetDestMediaByName(CUPS_HTTP_DEFAULT, dest_, info_, "iso_a4_210x297mm",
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
        const int count = api_.cupsGetDests2(CUPS_HTTP_DEFAULT, &dests);
        cups_dest_t* mine = api_.cupsGetDest(dest_->name, nullptr, count, dests);
        bool stored = false;
        if (mine) {
            mine->num_options = api_.cupsAddOption("media", "A4", mine->num_options, &mine->options);
            mine->num_options =
                api_.cupsAddOption("orientation-requested", "3", mine->num_options, &mine->options);
            stored = api_.cupsSetDests2(CUPS_HTTP_DEFAULT, count, dests) == 0;
        }
        api_.cupsFreeDests(count, dests);
        return stored;
    }

    int SubmitPdf(std::string_view pdf, std::string& error) override {
        if (!info_) {
            error = LastError(api_);
            return 0;
        }
        cups_option_t* options = nullptr;
        int count = api_.cupsAddOption("media", "A4", 0, &options);
        count = api_.cupsAddOption("orientation-requested", "3", count, &options);
        int job = 0;
        ipp_status_t status =
            api_.cupsCreateDestJob(CUPS_HTTP_DEFAULT, dest_, info_, &job, kPrintJobTitle, count, options);
        api_.cupsFreeOptions(count, options);
        if (status > IPP_STATUS_OK_CONFLICTING || job <= 0) {
            error = LastError(api_);
            return 0;
        }
        bool sent = api_.cupsStartDestDocument(CUPS_HTTP_DEFAULT, dest_, info_, job, kPrintJobTitle,
                                          CUPS_FORMAT_PDF, 0, nullptr, 1) == HTTP_STATUS_CONTINUE;
        if (sent) {
            sent = api_.cupsWriteRequestData(CUPS_HTTP_DEFAULT, pdf.data(), pdf.size()) ==
                   HTTP_STATUS_CONTINUE;
        }
        // The document is finished either way, so that the connection is left in order.
        status = api_.cupsFinishDestDocument(CUPS_HTTP_DEFAULT, dest_, info_);
        if (!sent || status > IPP_STATUS_OK_CONFLICTING) {
            error = LastError(api_);
            api_.cupsCancelDestJob(CUPS_HTTP_DEFAULT, dest_, job);
            return 0;
        }
        return job;
    }

    bool CancelJob(int jobId) override {
        return api_.cupsCancelDestJob(CUPS_HTTP_DEFAULT, dest_, jobId) == IPP_STATUS_OK;
    }

private:
    const CupsApi& api_;
    cups_dest_t* dest_;
    cups_dinfo_t* info_;
};

}  // namespace

CupsSpooler::CupsSpooler(int connectMs, int answerMs) : connectMs_(connectMs), answerMs_(answerMs) {}

ListStatus CupsSpooler::ListQueues(std::vector<SpoolerQueue>& queues) {
    queues.clear();
    const CupsApi* loaded = LoadCups();
    if (!loaded) return ListStatus::Unreachable;
    const CupsApi& api = *loaded;
    // Our own connection with short timeouts: a server that is missing, refuses, or
    // accepts without answering counts as unreachable instead of blocking.
    http_t* http = api.httpConnect2(api.cupsServer(), api.ippPort(), nullptr, AF_UNSPEC, api.cupsEncryption(), 1,
                                connectMs_, nullptr);
    if (!http) return ListStatus::Unreachable;
    api.httpSetTimeout(http, answerMs_ / 1000.0, GiveUp, nullptr);

    // The server must answer a small request before its answer about the queues
    // counts: cupsGetDests2 reports a failed request like an empty list. (An IPP
    // request would first wait a second for "100 Continue"; OPTIONS does not.)
    api.httpClearFields(http);
    http_status_t answer = HTTP_STATUS_ERROR;
    if (api.httpOptions(http, "*") == 0) {
        while ((answer = api.httpUpdate(http)) == HTTP_STATUS_CONTINUE) {
        }
        api.httpFlush(http);
    }
    if (answer == HTTP_STATUS_ERROR) {
        api.httpClose(http);
        return ListStatus::Unreachable;
    }

    cups_dest_t* dests = nullptr;
    const int count = api.cupsGetDests2(http, &dests);
    const ipp_status_t status = api.cupsLastError();
    api.httpClose(http);
    if (count == 0 && status > IPP_STATUS_OK_CONFLICTING && status != IPP_STATUS_ERROR_NOT_FOUND) {
        api.cupsFreeDests(count, dests);
        return ListStatus::Unreachable;
    }
    for (int i = 0; i < count; ++i) {
        if (dests[i].instance) continue;
        bool lossless = true;
        std::string name1251 = To1251(dests[i].name, &lossless);
        if (!lossless) continue;
        queues.push_back({dests[i].name, std::move(name1251)});
    }
    api.cupsFreeDests(count, dests);
    return ListStatus::Listed;
}

std::unique_ptr<SpoolerPrinter> CupsSpooler::Open(const std::string& name, std::string& error) {
    std::string failure;
    const CupsApi* loaded = LoadCups(&failure);
    if (!loaded) {
        error = To1251(failure.c_str());
        return nullptr;
    }
    const CupsApi& api = *loaded;
    cups_dest_t* dest = api.cupsGetNamedDest(CUPS_HTTP_DEFAULT, name.c_str(), nullptr);
    if (!dest) {
        error = LastError(api);
        return nullptr;
    }
    cups_dinfo_t* info = api.cupsCopyDestInfo(CUPS_HTTP_DEFAULT, dest);
    return std::make_unique<CupsPrinter>(api, dest, info);
}
