/*
 * Checks that StripSQLComments removes block and // comments but keeps line breaks, unclosed
 * blocks, -- lines and lone slashes.
 */
#include "core/SQLComments.h"

#include <gtest/gtest.h>

TEST(StripSQLComments, RemovesBlockAndLineCommentsAndKeepsLineBreaks) {
    struct Case {
        const char* in;
        const char* out;
    };
    const Case cases[] = {
        {"A // x\r\nB /* y */ C", "A \r\nB  C"},
        {"/* a */X/* b\n c */Y", "XY"},
        {"X /* never closed", "X /* never closed"},
        {"S; // tail", "S; "},
        {"-- kept\nT", "-- kept\nT"},
        {"w/o salt", "w/o salt"},
        {"", ""},
    };
    for (auto& c : cases) EXPECT_EQ(StripSQLComments(c.in), c.out) << c.in;
}
