/*
 * Keeps the process-wide map from class name to ObjectKind behind a shared_mutex: registration and
 * removal take it exclusively, lookups and listing take it shared. The map is built on first use
 * with the built-in kinds already in it. AddObject creates objects through that map, and the Read
 * helpers turn object attributes into style, frame and colour values.
 */
#include "platform/report/ObjectKinds.h"

#include <map>
#include <mutex>
#include <shared_mutex>

#include "platform/report/BuiltinKinds.h"
#include "platform/report/Error.h"

namespace report {

namespace {

struct Registry {
    std::shared_mutex lock;
    // std::less<> lets find take a string_view without building a std::string.
    std::map<std::string, std::shared_ptr<const ObjectKind>, std::less<>> kinds;
};

Registry& TheRegistry() {
    // A function-local static initializer runs once even with concurrent callers, so the built-ins
    // are inserted before any other thread can see the map and need no lock; the registry is never
    // destroyed.
    static Registry* registry = [] {
        auto* r = new Registry;
        RegisterBuiltinKinds(
            [r](const std::string& name, std::shared_ptr<const ObjectKind> kind) { r->kinds[name] = std::move(kind); });
        return r;
    }();
    return *registry;
}

}  // namespace

void RegisterObjectKind(const std::string& className, std::shared_ptr<const ObjectKind> kind) {
    Registry& r = TheRegistry();
    std::unique_lock guard(r.lock);
    // A second registration under the same name replaces the earlier kind.
    r.kinds[className] = std::move(kind);
}

void UnregisterObjectKind(std::string_view className) {
    Registry& r = TheRegistry();
    std::unique_lock guard(r.lock);
    if (auto it = r.kinds.find(className); it != r.kinds.end()) r.kinds.erase(it);
}

std::shared_ptr<const ObjectKind> FindObjectKind(std::string_view className) {
    Registry& r = TheRegistry();
    std::shared_lock guard(r.lock);
    const auto it = r.kinds.find(className);
    // Returns a shared_ptr copy, so a kind stays alive for a caller even if it is unregistered
    // meanwhile.
    return it == r.kinds.end() ? nullptr : it->second;
}

std::vector<std::string> ObjectKindNames() {
    Registry& r = TheRegistry();
    std::shared_lock guard(r.lock);
    std::vector<std::string> out;
    for (const auto& [name, kind] : r.kinds) out.push_back(name);
    return out;
}

Node& AddObject(Node& band, std::string_view className, const std::string& name, const Box& bounds) {
    const auto kind = FindObjectKind(className);
    // The class is checked before anything is added, so an unknown class leaves the band
    // unchanged.
    if (!kind) throw Error("unknown report object class " + std::string(className));
    Node& object = band.Add(std::string(className));
    object.Set("name", name);
    object.SetBounds(bounds.x, bounds.y, bounds.w, bounds.h);
    kind->InitNew(object);
    return object;
}

std::uint32_t ReadColor(const std::string& text, std::uint32_t fallback) {
    if (text.size() != 7 && text.size() != 9) return fallback;
    if (text[0] != '#') return fallback;
    std::uint32_t v = 0;
    for (std::size_t i = 1; i < text.size(); ++i) {
        const char c = text[i];
        const int d = c >= '0' && c <= '9'   ? c - '0'
                      : c >= 'a' && c <= 'f' ? c - 'a' + 10
                      : c >= 'A' && c <= 'F' ? c - 'A' + 10
                                             : -1;
        if (d < 0) return fallback;
        v = v << 4 | std::uint32_t(d);
    }
    // Six digits get an opaque alpha byte: "#336699" becomes 0xFF336699. Any length other than 7
    // or 9, a missing '#', or any non-hex digit yields the fallback.
    return text.size() == 7 ? 0xFF000000u | v : v;
}

TextStyle ReadTextStyle(const Node& o) {
    TextStyle s;
    if (o.Has("font")) s.font = o.Get("font");
    s.size = o.GetNumber("fontSize", s.size);
    s.bold = o.GetBool("bold");
    s.italic = o.GetBool("italic");
    s.color = ReadColor(o.Get("color"), s.color);
    const std::string align = o.Get("align");
    s.align = align == "right"     ? HAlign::Right
              : align == "center"  ? HAlign::Center
              : align == "justify" ? HAlign::Justify
                                   : HAlign::Left;
    const std::string valign = o.Get("valign");
    s.valign = valign == "bottom" ? VAlign::Bottom : valign == "center" ? VAlign::Center : VAlign::Top;
    // The direction changes only when "rtl" is present; otherwise the TextStyle default stands.
    if (o.Has("rtl")) s.direction = o.GetBool("rtl") ? Direction::RightToLeft : Direction::LeftToRight;
    s.wordWrap = o.GetBool("wordWrap", true);
    s.padding = o.GetNumber("padding", s.padding);
    return s;
}

Frame ReadFrame(const Node& o) {
    Frame f;
    const std::string sides = o.Get("frame");
    const bool all = sides == "all";
    // Matched as substrings, so "left,top" sets two sides; "all" counts only as the whole value.
    f.left = all || sides.find("left") != std::string::npos;
    f.top = all || sides.find("top") != std::string::npos;
    f.right = all || sides.find("right") != std::string::npos;
    f.bottom = all || sides.find("bottom") != std::string::npos;
    f.width = o.GetNumber("frameWidth", 1);
    f.color = ReadColor(o.Get("frameColor"), f.color);
    return f;
}

}  // namespace report
