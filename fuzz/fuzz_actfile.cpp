// The act file checks: no input crashes them, makes them loop or read a byte
// outside the file; a file they pass has every reference inside it and every
// text ended by a zero byte inside it. Each input is checked as it stands and
// once more with its first word and trailer made right, so that the checks
// behind those two are reached often.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>

#include "act/act_image.h"
#include "actfile/actfile_check.h"

namespace {

void Fail(int line) {
    std::fprintf(stderr, "%s:%d: invariant broken\n", __FILE__, line);
    std::abort();
}
#define Expect(ok) ((ok) ? void(0) : Fail(__LINE__))

std::uint32_t WordAt(const unsigned char* b, std::size_t offset) {
    return static_cast<std::uint32_t>(b[offset]) | static_cast<std::uint32_t>(b[offset + 1]) << 8 |
           static_cast<std::uint32_t>(b[offset + 2]) << 16 | static_cast<std::uint32_t>(b[offset + 3]) << 24;
}

// A text at ref ends inside the file.
void ExpectText(const unsigned char* b, std::size_t size, std::uint32_t ref) {
    Expect(ref > 0 && ref < size);
    Expect(std::memchr(b + ref, 0, size - ref) != nullptr);
}

void CheckOne(const unsigned char* bytes, std::size_t size) {
    // A block of exactly the file's size, so that the sanitizer sees any read past it.
    std::unique_ptr<unsigned char[]> b(new unsigned char[size ? size : 1]);
    if (size) std::memcpy(b.get(), bytes, size);
    const ActFileCheck result = CheckActFile(b.get(), size);
    if (result != ActFileCheck::Ok) return;

    Expect(size >= 48 && size <= kActFileMaxSize);
    Expect(WordAt(b.get(), kImageFreePos) == size - 4);
    Expect(std::memcmp(b.get() + size - 4, kActFileTrailer, 4) == 0);
    const std::uint32_t rows = WordAt(b.get(), kImageRowCount);
    Expect(rows >= 1 && rows <= 5 && kImageRows + kImageRowSize * rows <= size - 4);
    ExpectText(b.get(), size, WordAt(b.get(), kImageDateText));
    ExpectText(b.get(), size, WordAt(b.get(), kImageSupplier));
    for (std::uint32_t field : {kImageContract, kImageVehicle}) {
        const std::uint32_t ref = WordAt(b.get(), field);
        if (ref) ExpectText(b.get(), size, ref);
    }
    for (std::uint32_t r = 0; r < rows; ++r) ExpectText(b.get(), size, WordAt(b.get(), ImageRowField(r, kRowGrade)));
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    CheckOne(data, size);
    if (size >= 8 && size <= kActFileMaxSize) {
        std::unique_ptr<unsigned char[]> fixed(new unsigned char[size]);
        std::memcpy(fixed.get(), data, size);
        const std::uint32_t freePos = static_cast<std::uint32_t>(size - 4);
        for (int i = 0; i < 4; ++i) fixed[i] = static_cast<unsigned char>(freePos >> (8 * i));
        std::memcpy(fixed.get() + freePos, kActFileTrailer, 4);
        CheckOne(fixed.get(), size);
    }
    return 0;
}
