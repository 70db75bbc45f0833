// "skravel register import" on any file bytes: a file the act file checks or the
// input dialog's value checks refuse (or another act of its number) is named and adds nothing; one they pass is added
// once, its image kept byte for byte, its texts stored as valid UTF-8 and its rows complete; the seals always verify.
// Each input is imported as it stands and once more with its first word and trailer
// made right, so that the import itself is reached often.
#include <sqlite3.h>
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "act/act_image.h"
#include "act_file_input.h"
#include "actfile/actfile_check.h"
#include "fuzz_check.h"
#include "platform/profile.h"
#include "register/act_import.h"
#include "register/register_cli.h"
#include "register/register_entry.h"
#include "register/sqlite_db.h"
#include "register/sqlite_register.h"
#include "storage/ini_access.h"

namespace {

bool ValidUtf8(const std::string& s) {
    for (std::size_t i = 0; i < s.size();) {
        const unsigned char c = static_cast<unsigned char>(s[i]);
        const std::size_t n = c < 0x80 ? 1 : (c >> 5) == 6 ? 2 : (c >> 4) == 14 ? 3 : (c >> 3) == 30 ? 4 : 0;
        if (n == 0 || i + n > s.size()) return false;
        for (std::size_t k = 1; k < n; ++k)
            if ((static_cast<unsigned char>(s[i + k]) & 0xC0) != 0x80) return false;
        i += n;
    }
    return true;
}

std::unique_ptr<SqliteRegister> OpenRegister(ProfileStore& store, IniAccess& ini) {
    ini.store = &store;
    RegisterSealStore seal;
    seal.ini = &ini;
    seal.settingsPath = ScratchDir() + "/skravel.prm";
    return SqliteRegister::Open(ScratchDir() + "/skravel.db", RegisterCreate::Never, seal, nullptr, nullptr);
}

void ImportOne(const unsigned char* bytes, std::size_t size) {
    static int imported = 0;
    if (imported >= 400) {
        // A fresh register now and then keeps the run fast.
        for (const char* name : {"/skravel.db", "/skravel.db-wal", "/skravel.db-shm", "/skravel.prm"})
            std::filesystem::remove(ScratchDir() + name);
        imported = 0;
    }
    const std::string path = ScratchDir() + "/input._am";
    {
        std::ofstream out(path, std::ios::binary | std::ios::trunc);
        out.write(reinterpret_cast<const char*>(bytes), static_cast<std::streamsize>(size));
    }
    ActImage image{};
    std::memcpy(image.bytes, bytes, size < kActImageSize ? size : kActImageSize);
    const bool framed = CheckActFile(bytes, size) == ActFileCheck::Ok;
    bool passes = framed && ActImageFault(image).empty();
    std::int64_t before = 0;
    {
        ProfileStore store;
        IniAccess ini;
        if (auto reg = OpenRegister(store, ini)) {
            before = reg->EntryCount();
            // An act kept already is named as kept, whatever it holds.
            if (framed && reg->ContainsImage(image)) passes = true;
            // Another act of its number and year is kept: skipped, as no flag allows it.
            const RegisterDay day = DayFromDateText(std::string(TextOrEmpty(image, ReadU32(image, kImageDateText))));
            if (passes && !reg->ContainsImage(image) &&
                reg->FindNumber(ReadU32(image, kImageActNumber), static_cast<int>(day / 10000), nullptr))
                passes = false;
        }
    }
    std::ostringstream out, err;
    const int code = RunRegisterCommand({"import", path}, ScratchDir(), out, err);
    ProfileStore store;
    IniAccess ini;
    std::unique_ptr<SqliteRegister> reg = OpenRegister(store, ini);
    if (!passes) {
        Check(code == 1);
        Check(err.str().find(path) != std::string::npos);
        Check(out.str().empty());
        Check(!reg || reg->EntryCount() == before);
        return;
    }
    Check(code == 0);
    Check(reg != nullptr);
    Check(reg->ContainsImage(image));
    const std::int64_t after = reg->EntryCount();
    Check(after == before || after == before + 1);
    if (after == before) return;
    ++imported;

    // The new entry: the image as the file holds it, texts in UTF-8, every row.
    RegisterAct act;
    ActImage back;
    Check(reg->Fetch(after, &act, &back));
    Check(act.kind == RegisterEntryKind::Imported);
    Check(std::memcmp(back.bytes, image.bytes, kActImageSize) == 0);
    Check(act.number == ReadU32(image, kImageActNumber));
    Check(act.rows.size() == ReadU32(image, kImageRowCount));
    std::uint64_t total = 0;
    for (std::uint32_t r = 0; r < act.rows.size(); ++r) {
        Check(act.rows[r].gross == ReadU32(image, ImageRowField(r, kRowGross)));
        Check(act.rows[r].net == NetWeight(act.rows[r].gross, act.rows[r].tare, act.rows[r].contamination));
        total += act.rows[r].net;
    }
    Check(act.totalNet == total);
    Check(act.day >= 10101 && act.day <= 99991231);
    SqliteDb db;
    Check(db.Open(ScratchDir() + "/skravel.db", SQLITE_OPEN_READONLY) == SQLITE_OK);
    Statement s(db, "SELECT date_text, supplier, contract, vehicle, detail, moment FROM entries WHERE seq = ?1");
    s.Bind(1, after);
    Check(s.Step() == SQLITE_ROW);
    for (int c = 0; c < 6; ++c) Check(ValidUtf8(s.Text(c)));
    Statement g(db, "SELECT grade FROM act_rows WHERE entry = ?1");
    g.Bind(1, after);
    while (g.Step() == SQLITE_ROW) Check(ValidUtf8(g.Text(0)));
    if (imported % 25 == 0) {
        const RegisterCheck check = reg->Verify();
        Check(check.result == RegisterCheck::Result::Intact);
        Check(check.count == after);
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size > kActFileMaxSize + 16) return 0;
    ImportOne(data, size);
    const std::vector<unsigned char> framed = WithValidFraming(data, size);
    if (!framed.empty()) ImportOne(framed.data(), framed.size());
    return 0;
}
