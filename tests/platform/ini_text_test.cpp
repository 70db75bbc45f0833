// The INI text model and the code page conversions, in memory only: no file is
// read or written here.
#include "platform/ini_text.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/cp1251.h"

namespace {

std::string Find(const IniText& t, const char* section, const char* key) {
    std::string_view v;
    return t.Find(section, key, v) ? std::string(v) : std::string("<none>");
}

// Line ends: CR LF, LF and a lone CR each end a line, in any mix; the text keeps
// every line end it was given, and a key set anew keeps its line's end.
TEST(IniText, LineEnds) {
    // clang-format off
    const struct { const char* what; std::string bytes; const char* a; const char* b; std::string afterSet; } cases[] = {
        {"CR LF",            "[S]\r\na=1\r\nb=2\r\n", "1", "2", "[S]\r\na=9\r\nb=2\r\n"},
        {"LF",               "[S]\na=1\nb=2\n",       "1", "2", "[S]\na=9\nb=2\n"},
        {"CR only",          "[S]\ra=1\rb=2\r",       "1", "2", "[S]\ra=9\rb=2\r"},
        {"lone CR in CR LF", "[S]\r\na=1\rb=2\r\n",   "1", "2", "[S]\r\na=9\rb=2\r\n"},
        {"CR CR LF",         "[S]\r\r\na=1\r\r\nb=2", "1", "2", "[S]\r\r\na=9\r\r\nb=2"},
        {"no end at all",    "[S]\ra=1\nb=2",         "1", "2", "[S]\ra=9\nb=2"},
        {"CR at the end",    "[S]\r\na=1\r",          "1", "<none>", "[S]\r\na=9\r"},
        {"UTF-8 mark",       "\xEF\xBB\xBF[S]\ra=1\rb=2", "1", "2", "\xEF\xBB\xBF[S]\ra=9\rb=2"},
    };
    // clang-format on
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        IniText t;
        t.Load(c.bytes);
        EXPECT_EQ(t.Serialize(), c.bytes);
        EXPECT_EQ(Find(t, "S", "a"), c.a);
        EXPECT_EQ(Find(t, "S", "b"), c.b);
        ASSERT_TRUE(t.Set("S", "a", "9"));
        EXPECT_EQ(t.Serialize(), c.afterSet);
        // A new key after a line with no end starts a line of its own.
        IniText again;
        again.Load(t.Serialize());
        ASSERT_TRUE(again.Set("S", "n", "new"));
        IniText read;
        read.Load(again.Serialize());
        EXPECT_EQ(Find(read, "S", "n"), "new");
        EXPECT_EQ(Find(read, "S", "a"), "9");
    }
}

// The first lookups and a walk read the bytes as they lie, before the text is split
// into lines: they find exactly what the split text finds (first section and first
// key of a name, either letter case, blanks, comments, line ends of every kind).
TEST(IniText, BytesAsTheyLieReadAsTheSplitText) {
    // clang-format off
    const std::string texts[] = {
        "[S]\r\na=1\r\nA=dup\r\n b = 2 \r\n;c=3\r\nnoequals\r\n[T]\r\na=t\r\n[s]\r\na=second\r\n",
        "\xEF\xBB\xBF[S]\ra=1\rb=2\r\n\r\n[T]\nc=\"q\"\n[S]\nz=late",
        "a=before\r\n  [ S ]  \r\na=x=y\r\n[T\r\nb=in S\r\n[\xC0\xC1]\r\n\xE0=\xC0\r\n",
        "[S]\r\na=\0cut\r\nb=ok\r\r\n\r[T]\r",
        "",
    };
    // clang-format on
    const char* const sections[] = {"S", "s", " S ", "T", "T ", "\xE0\xE1", "none"};
    const char* const keys[] = {"a", "A", " b ", "b", "c", ";c", "noequals", "z", "\xC0", "x"};
    auto walk = [](const IniText& t, const char* section) {
        std::string out;
        IniText::KeyWalk w = t.Walk(section);
        std::string_view name, value;
        while (w.Next(name, value)) out.append(name).append("|").append(value).append("\n");
        return out;
    };
    for (const std::string& text : texts) {
        SCOPED_TRACE(text);
        IniText split;
        split.Load(text);
        split.NumericKeys("S", 1, 1);  // splits the text into lines
        for (const char* section : sections) {
            IniText fresh;
            fresh.Load(text);
            EXPECT_EQ(walk(fresh, section), walk(split, section)) << section;
            for (const char* key : keys) {
                IniText once;
                once.Load(text);
                EXPECT_EQ(Find(once, section, key), Find(split, section, key)) << section << " / " << key;
            }
        }
        IniText many;
        many.Load(text);
        for (int round = 0; round < 3; ++round) {
            for (const char* key : keys) EXPECT_EQ(Find(many, "S", key), Find(split, "S", key)) << key;
        }
        EXPECT_EQ(many.Serialize(), text);
        // Once a section that is not there was looked for (the bytes read to their
        // end), the headers are known: lookups, walks and writes that move the bytes
        // after them (a longer and a shorter value, a new key, a new section) still
        // read and write as the split text.
        IniText missed, splitEdited;
        missed.Load(text);
        splitEdited.Load(text);
        splitEdited.NumericKeys("S", 1, 1);
        EXPECT_EQ(Find(missed, "none", "a"), "<none>");
        const struct { const char* section; const char* key; const char* value; } edits[] = {
            {"", "", ""}, {"S", "a", "a much longer value"}, {"s", "a", ""}, {"S", "new", "n"},
            {"T", "c", "t"}, {"U", "u", "1"}, {"T", "b", "after U"},
        };
        for (const auto& e : edits) {
            if (*e.section) {
                EXPECT_EQ(missed.Set(e.section, e.key, e.value), splitEdited.Set(e.section, e.key, e.value));
                EXPECT_EQ(Find(missed, "none", "a"), "<none>");
            }
            for (const char* section : sections) {
                EXPECT_EQ(walk(missed, section), walk(splitEdited, section)) << e.key << " / " << section;
                for (const char* key : keys)
                    EXPECT_EQ(Find(missed, section, key), Find(splitEdited, section, key)) << section << " / " << key;
            }
            EXPECT_EQ(missed.Serialize(), splitEdited.Serialize()) << e.key;
        }
    }
}

// A name or value with a line end or NUL in it cannot be stored.
TEST(IniText, StorableTexts) {
    // clang-format off
    const struct { std::string text; bool storable; } cases[] = {
        {"plain", true}, {"\xCE\xCE\xCE \"\xCB\xEE\xEC\"", true}, {"a=b", true}, {"", true},
        {"a\rb", false}, {"a\nb", false}, {"a\r\nb", false}, {"\r", false}, {std::string("a\0b", 3), false},
    };
    // clang-format on
    for (const auto& c : cases) EXPECT_EQ(IniText::Storable(c.text), c.storable) << c.text;
    EXPECT_FALSE(IniText::StorableKey("k\r"));
    EXPECT_TRUE(IniText::StorableKey("k"));
}

// Edits without a file: a key replaced on its line, a new key after the last of its
// section, a new section at the end; removals; every other line keeps its bytes.
TEST(IniText, Edits) {
    const std::string base = "; note\r\n[A]\nx = 1\r\n\r\n[B]\ry=2\r";
    IniText t;
    t.Load(base);
    EXPECT_FALSE(t.Set("a", " X ", "1")) << "unchanged";
    EXPECT_TRUE(t.Set("A", "z", "3"));
    EXPECT_TRUE(t.Set("C", "w", "4"));
    EXPECT_EQ(t.Serialize(), "; note\r\n[A]\nx = 1\r\nz=3\r\n\r\n[B]\ry=2\r[C]\r\nw=4\r\n");
    EXPECT_TRUE(t.Remove("A", "x"));
    EXPECT_TRUE(t.RemoveSection("b"));
    EXPECT_EQ(t.Serialize(), "; note\r\n[A]\nz=3\r\n\r\n[C]\r\nw=4\r\n");
    EXPECT_FALSE(t.Remove("B", "y"));
}

// Section and key names match in either letter case, Latin and Cyrillic: Ё and ё
// are one letter, Е another.
TEST(IniText, NamesInEitherCase) {
    const std::string file = "[\xA8\xEB\xEA\xE0 A]\r\n\xA8\xE6=1\r\n";  // [Ёлка A] Ёж=1
    IniText t;
    t.Load(file);
    // clang-format off
    const struct { const char* section; const char* key; const char* value; } cases[] = {
        {"\xA8\xEB\xEA\xE0 A", "\xA8\xE6", "1"},       // as written
        {"\xB8\xCB\xCA\xC0 a", "\xB8\xC6", "1"},       // ёЛКА a, ёЖ
        {"\xB8\xEB\xEA\xE0 a", "\xB8\xE6", "1"},       // ёлка a, ёж
        {"\xC5\xEB\xEA\xE0 A", "\xA8\xE6", "<none>"},  // Елка: another letter
        {"\xA8\xEB\xEA\xE0 A", "\xE5\xE6", "<none>"},  // еж
    };
    // clang-format on
    for (const auto& c : cases) {
        SCOPED_TRACE(c.section + std::string(" ") + c.key);
        EXPECT_EQ(Find(t, c.section, c.key), c.value);
    }
    EXPECT_TRUE(IniText::NamesEqual("\xA8\xE6", "\xB8\xC6"));
    EXPECT_FALSE(IniText::NamesEqual("\xA8\xE6", "\xC5\xE6"));
    // Set in the other case finds the key's own line.
    ASSERT_TRUE(t.Set("\xB8\xCB\xCA\xC0 a", "\xB8\xC6", "2"));
    IniText read;
    read.Load(t.Serialize());
    EXPECT_EQ(Find(read, "\xA8\xEB\xEA\xE0 A", "\xA8\xE6"), "2");
    EXPECT_EQ(t.Serialize().size(), file.size()) << t.Serialize();
    EXPECT_TRUE(t.RemoveSection("\xB8\xEB\xEA\xE0 a"));
    EXPECT_EQ(t.Serialize(), "");
}

// UTF-8 values read as Windows-1251 only when they are valid UTF-8 with a multi-byte
// sequence; anything else is left alone.
TEST(CodePage, Utf8Values) {
    // clang-format off
    const struct { std::string text; bool converted; std::string cp1251; } cases[] = {
        {"plain ASCII", false, ""},
        {"\xCE\xCE\xCE \xCB\xEE\xEC", false, ""},                                   // Windows-1251
        {"\xD0\x90\xD0\x9E \xC2\xAB\xD0\x9B\xD0\xBE\xD0\xBC\xC2\xBB", true, "\xC0\xCE \xAB\xCB\xEE\xEC\xBB"},
        {"\xE2\x82\xAC \xE2\x84\x96 \xD0\x81\xD1\x91", true, "\x88 \xB9 \xA8\xB8"},   // euro, numero, Yo
        {"\xE4\xB8\xAD", true, "?"},                                                // none in Windows-1251
        {"\xF0\x9F\x98\x80", true, "?"},                                            // four bytes
        {"\xC0\xAF", false, ""},                                                    // overlong
        {"\xED\xA0\x80", false, ""},                                                // surrogate half
        {"\xD0", false, ""},                                                        // cut short
        {"\xD0\x90\xCE", false, ""},                                                // mixed
    };
    // clang-format on
    for (const auto& c : cases) {
        std::string out;
        EXPECT_EQ(Utf8ToCp1251(c.text, out), c.converted) << c.text;
        if (c.converted) {
            EXPECT_EQ(out, c.cp1251) << c.text;
        }
    }
    // Every Windows-1251 byte goes to UTF-8 and back.
    std::string all, utf8;
    for (int b = 0x80; b < 0x100; ++b) {
        all += static_cast<char>(b);
        PutUtf8(Cp1251ToUnicode(static_cast<unsigned char>(b)), utf8);
    }
    std::string back;
    ASSERT_TRUE(Utf8ToCp1251(utf8, back));
    EXPECT_EQ(back, all);
}

// A value of a Windows-1251 file is taken as typed UTF-8 only when it holds two
// Cyrillic letters in a row as two-byte sequences and every character is one
// Windows-1251 has; office codes that happen to be valid UTF-8 stay as they are.
TEST(CodePage, TypedUtf8IsTakenOnlyForAWord) {
    // clang-format off
    const struct { std::string text; const char* cp1251; } cases[] = {
        {"\xC4\xB9" "12", nullptr},                                 // Д№12 (U+0139, not in Windows-1251)
        {"\xD0\xB9" "5", nullptr},                                  // Р№5 (one letter й)
        {"\xC2\xA8", nullptr},                                      // ВЁ
        {"\xCA\xA0" "123", nullptr},                                // К, no-break space
        {"\xAB\xC2\xD7\xCC\xBB", nullptr},                          // «ВЧМ»
        {"3\xD0\x90", nullptr},                                     // 3А in UTF-8: one letter is no proof
        {"\xD0\x90\xD0\x9E \xC2\xAB\xD0\x9B\xD0\xBE\xD0\xBC\xC2\xBB", "\xC0\xCE \xAB\xCB\xEE\xEC\xBB"},  // АО «Лом»
        {"\xD0\xA1\xD1\x82 3 \xE2\x84\x96" "5", "\xD1\xF2 3 \xB9" "5"},   // Ст 3 №5
        {"\xD0\x81\xD1\x91", "\xA8\xB8"},                           // Ёё
        {"\xD0\x9B\xD0\xBE\xD0\xBC \xE4\xB8\xAD", nullptr},         // a character Windows-1251 has not
        {"\xD0\x9B\xD0\xBE\xD0\xBC\xCE", nullptr},                  // not UTF-8 to the end
    };
    // clang-format on
    for (const auto& c : cases) {
        std::string out;
        EXPECT_EQ(TypedUtf8ToCp1251(c.text, out), c.cp1251 != nullptr) << c.text;
        if (c.cp1251) {
            EXPECT_EQ(out, c.cp1251) << c.text;
        }
    }
}

// UTF-16 in either order held as Windows-1251 and back, every unit kept: what
// Windows-1251 has not is escaped (pairs, a surrogate half without its partner,
// U+0098 itself) and reads as '?'; a last odd byte is dropped.
TEST(CodePage, Utf16HeldAsWindows1251) {
    const std::string esc(1, kUnitEscape);
    // clang-format off
    const struct { std::string le; std::string held; std::string back; const char* read; } cases[] = {
        {std::string("[\0S\0]\0\r\0\n\0", 10), "[S]\r\n", std::string("[\0S\0]\0\r\0\n\0", 10), nullptr},
        {"\x1E\x04\x16\x21", "\xCE\xB9", "\x1E\x04\x16\x21", nullptr},
        {"\x1E\x04\x2D\x4E", "\xCE" + esc + "4E2D", "\x1E\x04\x2D\x4E", "\xCE?"},
        {std::string("\x3D\xD8\x00\xDE", 4), esc + "D83D" + esc + "DE00", std::string("\x3D\xD8\x00\xDE", 4), "?"},
        {std::string("\x3D\xD8" "a\0", 4), esc + "D83Da", std::string("\x3D\xD8" "a\0", 4), "?a"},
        {std::string("\x98\0", 2), esc + "0098", std::string("\x98\0", 2), "\x98"},
        {std::string("a\0b", 3), "a", std::string("a\0", 2), nullptr},
    };
    // clang-format on
    for (const auto& c : cases) {
        EXPECT_EQ(Utf16ToHeld(c.le, Utf16Order::kLittle), c.held);
        EXPECT_EQ(HeldToUtf16(c.held, Utf16Order::kLittle), c.back);
        std::string be = c.le;
        for (std::size_t i = 0; i + 1 < be.size(); i += 2) std::swap(be[i], be[i + 1]);
        EXPECT_EQ(Utf16ToHeld(be, Utf16Order::kBig), c.held);
        std::string read;
        EXPECT_EQ(HeldToCp1251(c.held, read), c.read != nullptr);
        if (c.read) {
            EXPECT_EQ(read, c.read);
        }
    }
    // Windows-1251 text written into such a file: only 0x98 needs an escape, and a
    // 0x98 that starts no escape is U+0098.
    EXPECT_EQ(ToHeld("\xCE\x98z"), "\xCE" + esc + "0098z");
    EXPECT_EQ(HeldToUtf16(esc + "12", Utf16Order::kLittle), std::string("\x98\0"
                                                                        "1\0"
                                                                        "2\0",
                                                                        6));
}

}  // namespace
