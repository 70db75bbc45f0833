/*
 * Stores a text in a program list; null fails the test.
 */
#include "act_fixture.h"

#include <gtest/gtest.h>

const char* ActProgram::Add(StringList& list, const std::string& text) {
    const char* entry = Append(p->heap, list, text.c_str());
    EXPECT_NE(entry, nullptr);
    return entry;
}
