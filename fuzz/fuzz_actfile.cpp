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
#include <vector>

#include "act/act_image.h"
#include "act_file_input.h"
#include "actfile/actfile_check.h"
#include "fuzz_check.h"

namespace {

std::uint32_t WordAt(const unsigned char* b, std::size_t offset) {
    return static_cast<std::uint32_t>(b[offset]) | static_cast<std::uint32_t>(b[offset + 1]) << 8 |
           static_cast<std::uint32_t>(b[offset + 2]) << 16 | static_cast<std::uint32_t>(b[offset + 3]) << 24;
}

// A text at ref ends inside the file.
void ExpectText(const unsigned char* b, std::size_t size, std::uint32_t ref) {
    Check(ref > 0 && ref < size);
    Check(std::memchr(b + ref, 0, size - ref) != nullptr);
}

void CheckOne(const unsigned char* bytes, std::size_t size) {
    // A block of exactly the file's size, so that the sanitizer sees any read past it.
    std::unique_ptr<unsigned char[]> b(new unsigned char[size ? size : 1]);
    if (size) std::memcpy(b.get(), bytes, size);
    const ActFileCheck result = CheckActFile(b.get(), size);
    if (result != ActFileCheck::Ok) return;

    Check(size >= 48 && size <= kActFileMaxSize);
    Check(WordAt(b.get(), kImageFreePos) == size - 4);
    Check(std::memcmp(b.get() + size - 4, kActFileTrailer, 4) == 0);
    const std::uint32_t rows = WordAt(b.get(), kImageRowCount);
    Check(rows >= 1 && rows <= 5 && kImageRows + kImageRowSize * rows <= size - 4);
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
    const std::vector<unsigned char> framed = WithValidFraming(data, size);
    if (!framed.empty()) CheckOne(framed.data(), framed.size());
    return 0;
}
