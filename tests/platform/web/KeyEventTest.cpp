/*
 * Checks KeyEvent matching against Ctrl+Z: IsAnyCase takes "z" or "Z" only with ctrl on and shift
 * off, while Is also demands the lower-case key, so "Z", another letter, "zz" or an extra shift
 * all fail.
 */
#include <gtest/gtest.h>

#include "platform/web/Control.h"

namespace {

TEST(KeyEvent, IsAnyCaseMatchesALetterInEitherCaseWithTheSameModifiers) {
    struct Case {
        const char* key;
        bool ctrl, shift;
        bool isCtrlZ;
    } cases[] = {
        {"z", true, false, true}, {"Z", true, false, true},  {"z", false, false, false},
        {"Z", true, true, false}, {"x", true, false, false}, {"zz", true, false, false},
    };
    for (const Case& c : cases) {
        web::KeyEvent k;
        k.key = c.key;
        k.ctrl = c.ctrl;
        k.shift = c.shift;
        EXPECT_EQ(k.IsAnyCase("z", true), c.isCtrlZ) << c.key << c.ctrl << c.shift;
        EXPECT_EQ(k.Is("z", true), c.isCtrlZ && k.key == "z") << c.key;
    }
}

}  // namespace
