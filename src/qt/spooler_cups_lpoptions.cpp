/*
 * Edits one queue's line in the text of an lpoptions file and writes the file back.
 * StoreQueueOptions reads the whole file, WithQueueOptions finds the line through OptionsOf, lets
 * libcups parse and merge its options, and rebuilds it with AppendOption. Text outside that line
 * is copied unchanged, and a file that cannot be read is never written over.
 */
#include "qt/spooler_cups_lpoptions.h"

#include <cups/cups.h>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <strings.h>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "platform/save_file.h"

namespace {

bool IsSpace(char c) { return c == ' ' || c == '\t'; }

// A value as CUPS writes and reads it back: quoted, with \ before quotes and
// backslashes, when it holds a space, a quote or a backslash.
void AppendOption(std::string& line, const char* name, const char* value) {
    line += ' ';
    line += name;
    if (!*value) return;
    line += '=';
    // A4 goes out bare as media=A4, while a value of two words such as My Tray becomes "My Tray"
    // in double quotes.
    if (!std::strpbrk(value, " \t\"'\\")) {
        line += value;
        return;
    }
    line += '"';
    for (const char* v = value; *v; ++v) {
        if (*v == '"' || *v == '\'' || *v == '\\') line += '\\';
        line += *v;
    }
    line += '"';
}

// Where the options of a "Dest NAME" or "Default NAME" line of `queue` begin in
// `line`; npos when the line is not that queue's (another queue, an instance, a
// comment or anything else).
std::size_t OptionsOf(std::string_view line, std::string_view queue) {
    std::size_t i = 0;
    while (i < line.size() && IsSpace(line[i])) ++i;
    std::size_t start = i;
    while (i < line.size() && !IsSpace(line[i])) ++i;
    const std::string keyword(line.substr(start, i - start));
    if (strcasecmp(keyword.c_str(), "Dest") != 0 && strcasecmp(keyword.c_str(), "Default") != 0) {
        return std::string_view::npos;
    }
    while (i < line.size() && IsSpace(line[i])) ++i;
    start = i;
    while (i < line.size() && !IsSpace(line[i]) && line[i] != '/') ++i;
    const std::string name(line.substr(start, i - start));
    // A line for "lp/draft" holds the options of an instance, so it does not count as a line of
    // "lp".
    if (i < line.size() && line[i] == '/') return std::string_view::npos;  // an instance
    if (name.size() != queue.size() || strcasecmp(name.c_str(), std::string(queue).c_str()) != 0) {
        return std::string_view::npos;
    }
    // For "Dest lp media=A4" and queue "lp" this is 7, the space before the options; a line
    // without options gives its length.
    return i;
}

}  // namespace

std::string UserOptionsPath() {
    std::string home;
    if (const char* h = std::getenv("HOME"); h && *h) {
        home = h;
    } else if (const passwd* pw = getpwuid(getuid()); pw && pw->pw_dir) {
        home = pw->pw_dir;
    }
    if (home.empty()) return {};
    return home + "/.cups/lpoptions";
}

std::string WithQueueOptions(std::string_view text, std::string_view queue, const QueueOptions& options) {
    // The lines with their ends; the last matching one is changed, as later lines win.
    std::size_t target = std::string_view::npos, targetEnd = 0, targetOptions = 0;
    for (std::size_t at = 0; at < text.size();) {
        std::size_t end = text.find('\n', at);
        end = end == std::string_view::npos ? text.size() : end;
        std::size_t body = end;
        // A carriage return stays outside the body, so it is neither parsed as part of an option
        // nor lost when the line is replaced.
        if (body > at && text[body - 1] == '\r') --body;
        const std::size_t opts = OptionsOf(text.substr(at, body - at), queue);
        if (opts != std::string_view::npos) {
            target = at;
            targetEnd = body;
            targetOptions = at + opts;
        }
        // Without a final newline this is one past the text's size, which also ends the loop.
        at = end + 1;
    }

    cups_option_t* parsed = nullptr;
    int count = 0;
    std::string line;
    if (target == std::string_view::npos) {
        line = "Dest " + std::string(queue);
    } else {
        // Keeps the line's own keyword and spelling of the name, so a "Default" line stays one and
        // the user's default printer does not change.
        line = std::string(text.substr(target, targetOptions - target));
        count =
            cupsParseOptions(std::string(text.substr(targetOptions, targetEnd - targetOptions)).c_str(), 0, &parsed);
    }
    // cupsAddOption replaces the value of a name already in the list, so an old media gives way to
    // the new one and options not named here survive.
    for (const auto& [name, value] : options) count = cupsAddOption(name.c_str(), value.c_str(), count, &parsed);
    for (int i = 0; i < count; ++i) AppendOption(line, parsed[i].name, parsed[i].value);
    cupsFreeOptions(count, parsed);

    if (target != std::string_view::npos) {
        std::string out(text.substr(0, target));
        out += line;
        // Begins at the old line's end, so its line ending, or the lack of one, is kept.
        out += text.substr(targetEnd);
        return out;
    }
    std::string out(text);
    // Otherwise the new line would run on from an unfinished last one.
    if (!out.empty() && out.back() != '\n') out += '\n';
    out += line;
    out += '\n';
    return out;
}

bool StoreQueueOptions(const std::string& path, std::string_view queue, const QueueOptions& options) {
    const std::size_t slash = path.rfind('/');
    if (path.empty() || slash == std::string::npos) return false;
    const std::string dir = path.substr(0, slash);
    if (mkdir(dir.c_str(), 0700) != 0 && errno != EEXIST) return false;

    std::string text;
    if (FILE* f = std::fopen(path.c_str(), "rb")) {
        char buf[4096];
        std::size_t n;
        while ((n = std::fread(buf, 1, sizeof buf, f)) > 0) text.append(buf, n);
        const bool failed = std::ferror(f) != 0;
        std::fclose(f);
        // Saving after a partial read would drop the rest of the user's options. Only a file that
        // does not exist counts as empty text.
        if (failed) return false;
    } else if (errno != ENOENT) {
        return false;
    }
    return SaveFile(path, WithQueueOptions(text, queue, options)) == 0;
}
