// ini-cases: runs recorded INI cases through the profile layer.
//   ini-cases [--reads-only] DIR...
// Each DIR is a case (it holds ops.txt) or a folder of cases. A case applies the
// operations of ops.txt to a copy of before.ini, compares the reads with
// expected-reads.txt and (unless --reads-only) the file with after.ini byte for
// byte. One line per failing case; the exit code is 1 when any case failed.
#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "platform/profile.h"

namespace fs = std::filesystem;

namespace {

// Binary mode keeps the line ends as they are, which the byte comparison needs. An empty file
// returns true with an empty text, so it stays distinct from a missing one.
bool ReadWhole(const fs::path& p, std::string& out) {
    std::ifstream in(p, std::ios::binary);
    if (!in) return false;
    std::ostringstream s;
    s << in.rdbuf();
    out = s.str();
    return true;
}

// Returns one piece more than there are separators: "a\n" split at the line end gives "a" and "",
// and an empty text gives one empty piece.
std::vector<std::string> Split(const std::string& text, char sep) {
    std::vector<std::string> out;
    std::size_t pos = 0;
    for (;;) {
        const std::size_t e = text.find(sep, pos);
        out.push_back(text.substr(pos, e == std::string::npos ? std::string::npos : e - pos));
        if (e == std::string::npos) break;
        pos = e + 1;
    }
    return out;
}

// Returns -1 for anything else, so that a bad digit is not confused with the digit 0.
int Hex(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

// Fields are separated by blanks, so a blank inside a name or value is written as \x20 (2 * 16 + 0
// = 32), and a field of just \e is the empty text. Any other use of a backslash fails, with out
// filled only in part.
bool Unescape(const std::string& field, std::string& out) {
    out.clear();
    if (field == "\\e") return true;
    for (std::size_t i = 0; i < field.size(); ++i) {
        if (field[i] != '\\') {
            out += field[i];
        } else if (i + 1 < field.size() && field[i + 1] == '\\') {
            out += '\\';
            ++i;
        } else if (i + 3 < field.size() && field[i + 1] == 'x' && Hex(field[i + 2]) >= 0 && Hex(field[i + 3]) >= 0) {
            out += static_cast<char>(Hex(field[i + 2]) * 16 + Hex(field[i + 3]));
            i += 3;
        } else {
            return false;
        }
    }
    return true;
}

// Blanks, control bytes and bytes above 0x7E become \xHH with capital digits, and
// expected-reads.txt must be spelled the same way. An empty text stays empty here; it does not
// become \e.
std::string Escape(const std::string& bytes) {
    static const char digits[] = "0123456789ABCDEF";
    std::string out;
    for (char ch : bytes) {
        // Where char is signed, a byte such as 0xCE would be negative and index outside the
        // digits.
        const auto c = static_cast<unsigned char>(ch);
        if (c == '\\') {
            out += "\\\\";
        } else if (c >= 0x21 && c <= 0x7E) {
            out += ch;
        } else {
            out += "\\x";
            out += digits[c >> 4];
            out += digits[c & 15];
        }
    }
    return out;
}

// Shows at most 24 bytes from the difference on, escaped so that line ends are visible.
std::string Describe(const std::string& bytes, std::size_t at) {
    if (at >= bytes.size()) return "end of file";
    const std::size_t from = at;
    std::string out = "\"";
    out += Escape(bytes.substr(from, 24));
    out += '"';
    return out;
}

// Runs one case; returns an empty text when it passes, else the first difference.
std::string RunCase(const fs::path& dir, bool readsOnly, const fs::path& work) {
    std::string ops, expected;
    if (!ReadWhole(dir / "ops.txt", ops)) return "no ops.txt";
    if (!ReadWhole(dir / "expected-reads.txt", expected)) return "no expected-reads.txt";

    std::error_code ec;
    // Each case starts in an empty directory, so no file from the case before can leak in.
    fs::remove_all(work, ec);
    fs::create_directories(work);
    const std::string file = (work / "skravel.prm").string();
    // A case without before.ini starts with no file at all.
    if (fs::exists(dir / "before.ini")) fs::copy_file(dir / "before.ini", file);

    ProfileStore store;
    std::vector<std::string> reads;
    int lineNo = 0;
    for (const std::string& line : Split(ops, '\n')) {
        ++lineNo;
        if (line.empty() || line[0] == '#') continue;
        const std::vector<std::string> f = Split(line, ' ');
        // a holds the unescaped fields at the same indexes as f; a[0] stays empty because the
        // operation is compared as written.
        std::vector<std::string> a(f.size());
        for (std::size_t i = 1; i < f.size(); ++i) {
            if (!Unescape(f[i], a[i])) return "ops.txt line " + std::to_string(lineNo) + ": bad escape";
        }
        const std::string& op = f[0];
        if (op == "read" && (f.size() == 3 || f.size() == 4)) {
            const unsigned long size = f.size() == 4 ? std::strtoul(f[3].c_str(), nullptr, 10) : 256;
            // The extra byte gives Read a valid pointer even for size 0. The fill makes a byte
            // that was counted but not written show up as \x7F.
            std::vector<char> buffer(size + 1, '\x7f');
            const std::uint32_t n = store.Read(file, a[1], a[2], buffer.data(), static_cast<std::uint32_t>(size));
            // The form of one expected line: the returned length, a tab and the escaped text.
            reads.push_back(std::to_string(n) + "\t" + Escape(std::string(buffer.data(), n)));
        } else if (op == "write" && f.size() == 4) {
            store.Write(file, a[1], a[2], a[3]);
        } else if (op == "delete" && f.size() == 3) {
            store.Delete(file, a[1], a[2]);
        } else if (op == "delsection" && f.size() == 2) {
            store.DeleteSection(file, a[1]);
        } else {
            return "ops.txt line " + std::to_string(lineNo) + ": unknown operation";
        }
    }

    std::vector<std::string> want = Split(expected, '\n');
    // The line end after the last read leaves an empty piece, which is no read. An empty
    // expected-reads.txt thus means that no reads are expected.
    if (!want.empty() && want.back().empty()) want.pop_back();
    // Runs to the longer of the two lists, so a missing or surplus read is reported as "(none)"
    // against its partner.
    for (std::size_t i = 0; i < std::max(want.size(), reads.size()); ++i) {
        const std::string w = i < want.size() ? want[i] : "(none)";
        const std::string g = i < reads.size() ? reads[i] : "(none)";
        if (w != g) return "read " + std::to_string(i + 1) + ": expected [" + w + "], got [" + g + "]";
    }
    if (readsOnly) return "";

    std::string after, got;
    // A case without after.ini expects that no file exists at the end.
    const bool wantFile = ReadWhole(dir / "after.ini", after);
    const bool haveFile = ReadWhole(file, got);
    if (wantFile != haveFile) return wantFile ? "file missing, after.ini expects one" : "file exists, none expected";
    if (wantFile && after != got) {
        // Stops at the first unequal byte or at the end of the shorter text. For "ab" against
        // "abc" it is 2, and the expected side is described as the end of the file.
        std::size_t at = 0;
        while (at < after.size() && at < got.size() && after[at] == got[at]) ++at;
        return "file differs at byte " + std::to_string(at) + ": expected " + Describe(after, at) + ", got " +
               Describe(got, at);
    }
    return "";
}

}  // namespace

int main(int argc, char** argv) {
    bool readsOnly = false;
    std::vector<fs::path> cases;
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        if (arg == "--reads-only") {
            // Takes effect for all cases wherever it stands, as they run only after the arguments
            // are read.
            readsOnly = true;
            continue;
        }
        const fs::path p(arg);
        if (fs::exists(p / "ops.txt")) {
            cases.push_back(p);
            continue;
        }
        std::vector<fs::path> inside;
        std::error_code ec;
        for (const auto& e : fs::directory_iterator(p, ec)) {
            if (fs::exists(e.path() / "ops.txt")) inside.push_back(e.path());
        }
        // A path that cannot be listed ends up here as well. Exit code 2 keeps such setup trouble
        // apart from a failed case.
        if (ec || inside.empty()) {
            std::printf("%s: no cases\n", arg.c_str());
            return 2;
        }
        // Directory order is unspecified; sorting keeps the report the same from run to run.
        std::sort(inside.begin(), inside.end());
        cases.insert(cases.end(), inside.begin(), inside.end());
    }
    if (cases.empty()) {
        std::printf("usage: ini-cases [--reads-only] CASE_DIR...\n");
        return 2;
    }

    std::string tmpl = (fs::temp_directory_path() / "ini-cases-XXXXXX").string();
    // mkdtemp replaces the six X in the string itself, so tmpl holds the real name afterwards.
    if (!mkdtemp(tmpl.data())) {
        std::printf("cannot make a working directory\n");
        return 2;
    }
    // A folder below the temporary one, because RunCase deletes and recreates its working
    // directory for each case.
    const fs::path work = fs::path(tmpl) / "case";
    int failed = 0;
    for (const fs::path& c : cases) {
        const std::string why = RunCase(c, readsOnly, work);
        if (!why.empty()) {
            ++failed;
            std::printf("FAIL %s: %s\n", c.filename().string().c_str(), why.c_str());
        }
    }
    // A failed cleanup is ignored, so it cannot change the exit code.
    std::error_code ec;
    fs::remove_all(tmpl, ec);
    std::printf("%zu cases, %d failed\n", cases.size(), failed);
    return failed ? 1 : 0;
}
