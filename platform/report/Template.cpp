/*
 * Implements the template tree: ASCII case-folding helpers, attribute access on Node, the page,
 * band and object queries of Template, file loading and saving, and the choice of a template file
 * by language. Attributes live in a vector searched linearly with exact, case-sensitive keys,
 * while names given to Find are compared with SameName. Queries walk root, Page children, bands
 * and their direct children, and skip any object whose class starts with '#', the form the XML
 * reader gives to comments.
 */
#include "platform/report/Template.h"

#include <algorithm>
#include <charconv>
#include <cstdio>

#include "platform/os/Files.h"
#include "platform/os/Text.h"
#include "platform/report/Error.h"

namespace report {

// Only A to Z are folded; every other byte, including each byte of UTF-8 letters, must match
// exactly, and different lengths never match.
bool SameName(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    for (std::size_t i = 0; i < a.size(); ++i) {
        auto lower = [](char c) { return c >= 'A' && c <= 'Z' ? char(c - 'A' + 'a') : c; };
        if (lower(a[i]) != lower(b[i])) return false;
    }
    return true;
}

std::string LowerAscii(std::string_view s) {
    std::string out(s);
    for (char& c : out)
        if (c >= 'A' && c <= 'Z') c = char(c - 'A' + 'a');
    return out;
}

// Band classes are compared exactly, with case.
bool IsBandClass(std::string_view c) {
    for (auto band : {kReportTitle, kPageHeader, kHeader, kMasterData, kFooter, kReportSummary, kPageFooter})
        if (c == band) return true;
    return false;
}

bool Node::Has(std::string_view attribute) const {
    return std::any_of(attributes_.begin(), attributes_.end(), [&](const auto& a) { return a.first == attribute; });
}

// The first attribute with the key wins, and an empty value is returned as it is rather than
// replaced by the fallback.
std::string Node::Get(std::string_view attribute, std::string_view fallback) const {
    for (const auto& [key, value] : attributes_)
        if (key == attribute) return value;
    return std::string(fallback);
}

// from_chars must consume the whole value: "12.5" gives 12.5, while "12px", " 12" or "+3" give the
// fallback.
double Node::GetNumber(std::string_view attribute, double fallback) const {
    const std::string v = Get(attribute);
    if (v.empty()) return fallback;
    double out = fallback;
    const auto [end, ec] = std::from_chars(v.data(), v.data() + v.size(), out);
    return ec == std::errc() && end == v.data() + v.size() ? out : fallback;
}

// "TRUE", "Yes" and "1" are true; any other non-empty value, such as "0" or "on", is false rather
// than the fallback.
bool Node::GetBool(std::string_view attribute, bool fallback) const {
    const std::string v = Get(attribute);
    if (v.empty()) return fallback;
    return SameName(v, "true") || v == "1" || SameName(v, "yes");
}

// Replacing in place keeps the attribute's position, so a saved file keeps its order.
void Node::Set(std::string_view attribute, std::string value) {
    for (auto& a : attributes_)
        if (a.first == attribute) {
            a.second = std::move(value);
            return;
        }
    attributes_.emplace_back(std::string(attribute), std::move(value));
}

void Node::SetNumber(std::string_view attribute, double value) {
    // Whole pixel values stay whole in the file; others keep what they need.
    if (value == double(static_cast<long long>(value))) Set(attribute, std::to_string(static_cast<long long>(value)));
    else Set(attribute, os::FormatDouble(value, 10));
}

void Node::Remove(std::string_view attribute) {
    // Removes every attribute with that key.
    std::erase_if(attributes_, [&](const auto& a) { return a.first == attribute; });
}

void Node::SetBounds(double left, double top, double width, double height) {
    SetNumber("left", left);
    SetNumber("top", top);
    SetNumber("width", width);
    SetNumber("height", height);
}

// The reference stays valid while the child is kept, even when children_ grows, because the vector
// holds pointers.
Node& Node::Add(std::unique_ptr<Node> child) {
    children_.push_back(std::move(child));
    return *children_.back();
}

Node& Node::Add(std::string className) { return Add(std::make_unique<Node>(std::move(className))); }

// Matches by address among direct children only; erasing destroys the child and its whole subtree.
bool Node::RemoveChild(const Node* child) {
    const auto it = std::find_if(children_.begin(), children_.end(), [&](const auto& c) { return c.get() == child; });
    if (it == children_.end()) return false;
    children_.erase(it);
    return true;
}

// A new template holds only a Report root, with no pages.
Template::Template() : root_(std::make_unique<Node>("Report")) {}

std::vector<Node*> Template::Pages() const {
    std::vector<Node*> out;
    for (const auto& c : root_->children())
        if (c->className() == "Page") out.push_back(c.get());
    return out;
}

// Only direct children with a band class count, in file order; other children are left out.
std::vector<Node*> Template::Bands(const Node& page) const {
    std::vector<Node*> out;
    for (const auto& c : page.children())
        if (IsBandClass(c->className())) out.push_back(c.get());
    return out;
}

// Only direct children of bands are returned; nodes nested inside an object are not searched.
std::vector<Node*> Template::Objects(std::string_view className) const {
    std::vector<Node*> out;
    for (Node* page : Pages())
        for (Node* band : Bands(*page))
            for (const auto& o : band->children())
                if (o->className()[0] != '#' && (className.empty() || o->className() == className))
                    out.push_back(o.get());
    return out;
}

// The search runs in file order, page first, then its bands and their objects, so the first match
// wins; a page outruns a later band of the same name.
Node* Template::Find(std::string_view name) const {
    for (Node* page : Pages()) {
        if (SameName(page->name(), name)) return page;
        for (Node* band : Bands(*page)) {
            if (SameName(band->name(), name)) return band;
            for (const auto& o : band->children())
                if (o->className()[0] != '#' && SameName(o->name(), name)) return o.get();
        }
    }
    return nullptr;
}

Template Template::LoadFile(const std::filesystem::path& path) {
    std::string text;
    // The path goes to Parse as the origin, so parse errors name the file.
    if (!os::ReadWholeFile(path.string(), text)) throw Error("cannot read report template " + path.string());
    return Parse(text, path.string());
}

void Template::SaveFile(const std::filesystem::path& path) const {
    // The XML is built before the file is touched, and any failure while writing is rethrown as
    // report::Error.
    const std::string xml = ToXml();
    try {
        os::WriteFileAtomically(path.string(), xml);
    } catch (const std::exception& e) {
        throw Error(std::string("cannot save report template: ") + e.what());
    }
}

// English falls back to the plain file when "_e.xml" is missing; other languages never look for
// it. The error always names the plain path.
std::filesystem::path TemplateFile(const std::filesystem::path& folder, std::string_view name, bool english) {
    if (english) {
        const auto e = folder / (std::string(name) + "_e.xml");
        if (std::filesystem::is_regular_file(e)) return e;
    }
    const auto plain = folder / (std::string(name) + ".xml");
    if (!std::filesystem::is_regular_file(plain)) throw Error("report template not found: " + plain.string());
    return plain;
}

}  // namespace report
