#include "register/entry_chain.h"

#include <nettle/sha2.h>

namespace {

// Little-endian, whatever the machine's order.
template <int N, typename T>
void PutLe(std::string& out, T v) {
    char b[N];
    for (int i = 0; i < N; ++i) b[i] = static_cast<char>((v >> (8 * i)) & 0xFF);
    out.append(b, N);
}

void PutU32(std::string& out, std::uint32_t v) { PutLe<4>(out, v); }
void PutU64(std::string& out, std::uint64_t v) { PutLe<8>(out, v); }

void PutText(std::string& out, const std::string& text) {
    PutU32(out, static_cast<std::uint32_t>(text.size()));
    out += text;
}

}  // namespace

std::string CanonicalBytes(const RegisterEntry& e) {
    std::string out;
    CanonicalBytesInto(e, out);
    return out;
}

void CanonicalBytesInto(const RegisterEntry& e, std::string& out) {
    static constexpr char kMagic[] = "skravel register entry 1";
    out.assign(kMagic, sizeof kMagic);  // with its terminating zero
    PutU64(out, static_cast<std::uint64_t>(e.seq));
    out += static_cast<char>(e.kind);
    PutText(out, e.moment);
    PutU64(out, static_cast<std::uint64_t>(e.act));
    PutU32(out, e.number);
    PutU32(out, e.day);
    PutText(out, e.dateText);
    PutText(out, e.recipient);
    PutText(out, e.supplier);
    PutText(out, e.contract);
    PutText(out, e.vehicle);
    PutU64(out, e.totalNet);
    PutText(out, e.detail);
    PutU32(out, static_cast<std::uint32_t>(e.rows.size()));
    for (const RegisterRow& r : e.rows) {
        PutText(out, r.grade);
        PutU32(out, r.gross);
        PutU32(out, r.tare);
        PutU32(out, r.contamination);
        PutU32(out, r.net);
    }
    PutText(out, e.image);
    // A shared register's entry names its station last (an embedded register's has none).
    if (!e.station.empty()) PutText(out, e.station);
}

EntryHash SealOf(const EntryHash& previous, const RegisterEntry& entry) {
    std::string buffer;
    return SealOf(previous, entry, buffer);
}

EntryHash SealOf(const EntryHash& previous, const RegisterEntry& entry, std::string& bytes) {
    CanonicalBytesInto(entry, bytes);
    sha256_ctx ctx;
    sha256_init(&ctx);
    sha256_update(&ctx, previous.size(), previous.data());
    sha256_update(&ctx, bytes.size(), reinterpret_cast<const std::uint8_t*>(bytes.data()));
    EntryHash out;
    sha256_digest(&ctx, out.size(), out.data());
    return out;
}

std::string HexOf(const EntryHash& hash) {
    static const char digits[] = "0123456789abcdef";
    std::string out;
    for (const unsigned char b : hash) {
        out += digits[b >> 4];
        out += digits[b & 15];
    }
    return out;
}

std::string ControlCode(const EntryHash& hash) {
    const std::string hex = HexOf(hash);
    return hex.substr(0, 4) + '-' + hex.substr(4, 4) + '-' + hex.substr(8, 4) + '-' + hex.substr(12, 4);
}

bool ParseHex(const std::string& text, EntryHash& out) {
    if (text.size() != 64) return false;
    for (std::size_t i = 0; i < 32; ++i) {
        unsigned v = 0;
        for (int k = 0; k < 2; ++k) {
            const char c = text[2 * i + static_cast<std::size_t>(k)];
            unsigned d;
            if (c >= '0' && c <= '9') {
                d = static_cast<unsigned>(c - '0');
            } else if (c >= 'a' && c <= 'f') {
                d = static_cast<unsigned>(c - 'a' + 10);
            } else {
                return false;
            }
            v = v * 16 + d;
        }
        out[i] = static_cast<unsigned char>(v);
    }
    return true;
}

RegisterCheck CheckChain(const EntryWalk& next, const ChainSeal& seal) {
    RegisterCheck out;
    const std::int64_t sealCount = seal.present ? seal.count : -1;
    bool sealAtCount = false, sealAtNext = false;
    std::int64_t mismatch = 0;  // the first entry recording a seal that did not agree
    std::string mismatchDetail;
    RegisterEntry e, following;
    EntryHash stored, followingStored;
    EntryHash previous{};
    std::string bytes;  // each entry's canonical bytes, in the same room
    std::int64_t expected = 1;
    WalkStep step = next(e, stored);
    while (step == WalkStep::Entry) {
        bool failed = false;
        if (e.seq != expected) {
            out.result = e.seq > expected ? RegisterCheck::Result::Removed : RegisterCheck::Result::Inserted;
            out.entry = expected;
            failed = true;
        } else if (SealOf(previous, e, bytes) != stored) {
            failed = true;
            out.entry = expected;
            out.result = RegisterCheck::Result::Changed;
            // The entry after it tells more: sealed over this one's seal, this one is
            // as written but renumbered after a removal; sealed as if this one were
            // not there, this one was inserted.
            const WalkStep after = next(following, followingStored);
            const auto renumbered = [](RegisterEntry x, std::int64_t seq) {
                if (x.act == x.seq) x.act = seq;
                x.seq = seq;
                return x;
            };
            if (after == WalkStep::Entry &&
                SealOf(stored, renumbered(following, following.seq + 1)) == followingStored) {
                out.result = RegisterCheck::Result::Removed;
            } else if (after == WalkStep::Entry &&
                       SealOf(previous, renumbered(following, following.seq - 1)) == followingStored) {
                out.result = RegisterCheck::Result::Inserted;
            } else if (after == WalkStep::End && sealCount >= 0 && expected > sealCount) {
                // A last entry the settings file's seal does not know was added from outside.
                out.result = RegisterCheck::Result::Inserted;
            }
        }
        if (failed) {
            out.count = expected - 1;
            return out;
        }
        if (e.kind == RegisterEntryKind::SealMismatch && mismatch == 0) {
            mismatch = expected;
            mismatchDetail = e.detail;
        }
        if (expected == sealCount) sealAtCount = stored == seal.hash;
        if (expected == sealCount + 1) sealAtNext = stored == seal.hash;
        previous = stored;
        ++expected;
        step = next(e, stored);
    }
    out.count = expected - 1;
    if (step != WalkStep::End) {
        out.result = RegisterCheck::Result::Unreadable;
        out.entry = expected;
        return out;
    }

    // H is the seal of entry C (or of C + 1 when a run ended between the two writes);
    // at most one entry more than C may follow, written by a run that ended before
    // it updated the seal.
    if (sealCount >= 0) {
        const std::int64_t n = out.count;
        if (n < sealCount) {
            out.result = RegisterCheck::Result::TailRemoved;
            out.entry = n;
        } else if (sealCount > 0 && !sealAtCount && !sealAtNext) {
            out.result = RegisterCheck::Result::Changed;
            out.entry = sealCount;
        } else if (n > sealCount + 1 && (sealAtCount || (sealCount == 0 && seal.hash == EntryHash{}))) {
            // On the chain, only behind: seals that could not be written.
            out.result = RegisterCheck::Result::SealBehind;
            out.entry = sealCount;
        } else if (n > sealCount + 1) {
            out.result = RegisterCheck::Result::Inserted;
            out.entry = sealCount + 2;
        }
    }
    // What the program found and wrote down is reported for ever after.
    if (out.result == RegisterCheck::Result::Intact && mismatch != 0) {
        out.result = RegisterCheck::Result::Mismatch;
        out.entry = mismatch;
        out.detail = mismatchDetail;
    }
    return out;
}
