#pragma once
// The openers of the screens that the main form's menus reach, by screen key. The screens
// live in higher layers (restaurant, accounts) or in core units of their own; app/ registers
// each opener at start, before the first session, and the table is only read afterwards. A
// screen without an opener is not built yet: its menu item does nothing.
#include <functional>
#include <string>
#include <string_view>

using TScreenOpener = std::function<void()>;

// Called only while the program starts. A second opener for a key replaces the first.
void RegisterScreenOpener(std::string ScreenKey, TScreenOpener Opener);
// Runs the screen's opener (the opener asks its own right); false when none is registered.
bool OpenScreen(std::string_view ScreenKey);
bool HasScreenOpener(std::string_view ScreenKey);
