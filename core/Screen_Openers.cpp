/*
 * Keeps the screen openers in one map keyed by screen key; the std::less<> comparator lets lookups
 * by string_view find entries without building a string.
 */
#include "core/Screen_Openers.h"

#include <map>

namespace {
std::map<std::string, TScreenOpener, std::less<>>& Openers() {
    static std::map<std::string, TScreenOpener, std::less<>> openers;
    return openers;
}
}  // namespace

void RegisterScreenOpener(std::string ScreenKey, TScreenOpener Opener) {
    Openers()[std::move(ScreenKey)] = std::move(Opener);
}

bool OpenScreen(std::string_view ScreenKey) {
    auto it = Openers().find(ScreenKey);
    // A key registered with an empty function counts as having no opener.
    if (it == Openers().end() || !it->second) return false;
    it->second();
    return true;
}

bool HasScreenOpener(std::string_view ScreenKey) {
    auto it = Openers().find(ScreenKey);
    return it != Openers().end() && it->second;
}
