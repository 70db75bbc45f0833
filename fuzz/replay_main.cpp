// Replay driver for the fuzz targets in builds without libFuzzer: runs the target
// over every file given (or every file of the directories given), then over a
// fixed number of pseudo-random mutations of them with a fixed seed, so that a
// ctest run is repeatable and takes seconds.
//   fuzz_NAME [--runs N] [--seed S] PATH...
#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size);

namespace {

// Applied after each mutation step, not only at the end, so repeated inserts and splices cannot
// grow an input past 65536 bytes.
constexpr std::size_t kMaxMutant = 1 << 16;

// A xorshift generator: a state of 0 would stay 0 for good, so the starting value must be nonzero.
struct Rng {
    std::uint64_t s;
    std::uint64_t Next() {
        s ^= s << 13;
        s ^= s >> 7;
        s ^= s << 17;
        return s;
    }
    // A value in 0..n-1. For n = 0 it gives 0 without dividing and without advancing the state.
    std::size_t Below(std::size_t n) { return n ? static_cast<std::size_t>(Next() % n) : 0; }
};

// A file that cannot be opened gives an empty string, which then runs as an empty input.
std::string ReadWhole(const std::filesystem::path& p) {
    std::ifstream in(p, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

// An empty input still reaches the target as a non-null pointer, with size 0.
void Run(const std::string& input) {
    LLVMFuzzerTestOneInput(reinterpret_cast<const std::uint8_t*>(input.data()), input.size());
}

// Bytes that mean something to the file formats the targets read.
const char* const kTokens[] = {"\r\n", "\n",          "\r", "\xFF\xFE",   "=",          "[",
                               "]",    ";",           "\"", "'",          " ",          "\t",
                               "\0",   "0",           "1",  "4294967295", "4294967296", "\xEF\xBB\xBF",
                               "\xFF", "[Common]\r\n"};

std::string Mutate(Rng& rng, std::string s, const std::vector<std::string>& corpus) {
    const std::size_t steps = 1 + rng.Below(4);
    for (std::size_t i = 0; i < steps; ++i) {
        // The position may equal the size, which means the end of the text: inserts then append,
        // while the cases that index a byte wrap it with % and hit byte 0.
        const std::size_t at = rng.Below(s.size() + 1);
        switch (rng.Below(7)) {
        case 0:
            if (!s.empty()) s[at % s.size()] = static_cast<char>(s[at % s.size()] ^ (1 << rng.Below(8)));
            break;
        case 1:
            if (!s.empty()) s[at % s.size()] = static_cast<char>(rng.Next());
            break;
        case 2: {
            const char* t = kTokens[rng.Below(sizeof kTokens / sizeof kTokens[0])];
            // strlen gives 0 for the token that is a single zero byte; the minimum of 1 makes that
            // byte go in as well.
            s.insert(at, t, std::max<std::size_t>(std::strlen(t), 1));
            break;
        }
        // Erasing at the end removes nothing, and a count that runs past the end is clipped.
        case 3: s.erase(at, rng.Below(16) + 1); break;
        case 4:
            if (!s.empty()) {
                const std::size_t from = rng.Below(s.size());
                s.insert(at, s.substr(from, rng.Below(64) + 1));
            }
            break;
        case 5:
            if (!corpus.empty()) {
                const std::string& other = corpus[rng.Below(corpus.size())];
                const std::size_t from = rng.Below(other.size() + 1);
                // Joins the head of this input to the tail of another one; either part may be
                // empty.
                s = s.substr(0, at) + other.substr(from);
            }
            break;
        default: s.insert(at, rng.Below(8) + 1, static_cast<char>(rng.Next())); break;
        }
        if (s.size() > kMaxMutant) s.resize(kMaxMutant);
    }
    return s;
}

}  // namespace

int main(int argc, char** argv) {
    long runs = 2000;
    std::uint64_t seed = 0x5EED2787u;
    std::vector<std::filesystem::path> files;
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        if (arg == "--runs" && i + 1 < argc) {
            runs = std::strtol(argv[++i], nullptr, 10);
        } else if (arg == "--seed" && i + 1 < argc) {
            // The lowest bit is forced on to keep the generator's state nonzero, so seeds 4 and 5
            // give the same run.
            seed = std::strtoull(argv[++i], nullptr, 10) | 1;
        } else if (std::filesystem::is_directory(arg)) {
            std::vector<std::filesystem::path> inside;
            for (const auto& e : std::filesystem::directory_iterator(arg)) {
                if (e.is_regular_file()) inside.push_back(e.path());
            }
            // The iterator's order is unspecified. Sorting fixes each file's index in the corpus,
            // and with it which file a given seed picks.
            std::sort(inside.begin(), inside.end());
            files.insert(files.end(), inside.begin(), inside.end());
        } else if (std::filesystem::is_regular_file(arg)) {
            files.emplace_back(arg);
        } else {
            std::fprintf(stderr, "%s: no such file or directory\n", arg.c_str());
            return 2;
        }
    }
    std::vector<std::string> corpus;
    for (const auto& f : files) {
        corpus.push_back(ReadWhole(f));
        Run(corpus.back());
    }
    Rng rng{seed};
    for (long i = 0; i < runs; ++i) {
        // With no files at all, mutations grow from an empty string.
        const std::string base = corpus.empty() ? std::string() : corpus[rng.Below(corpus.size())];
        Run(Mutate(rng, base, corpus));
    }
    // Reached only if every call of the target returned; a crash ends the process earlier with a
    // failing status.
    std::printf("%zu corpus inputs and %ld mutations passed\n", corpus.size(), runs);
    return 0;
}
