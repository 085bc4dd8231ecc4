#pragma once
// A user-visible text in both languages; the session language picks one when the control
// is sent to the browser. A plain string sets both.
#include <string>

namespace web {

struct BiText {
    std::string en;
    std::string ar;

    BiText() = default;
    BiText(const char* both) : en(both), ar(both) {}
    BiText(std::string both) : en(both), ar(std::move(both)) {}
    BiText(std::string english, std::string arabic) : en(std::move(english)), ar(std::move(arabic)) {}

    // Arabic when asked and present, else English.
    const std::string& Pick(bool rightToLeft) const { return rightToLeft && !ar.empty() ? ar : en; }
    bool operator==(const BiText&) const = default;
};

}  // namespace web
