#pragma once
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace report {

// One element of a template: its class (the element name: "Report", "Page", a band class,
// an object class), its attributes in file order, its text (a memo's content) and its
// children. Attributes the engine does not know are kept, so a template that is walked,
// changed and saved keeps everything else it held.
class Node {
public:
    explicit Node(std::string className) : className_(std::move(className)) {}

    const std::string& className() const { return className_; }
    std::string name() const { return Get("name"); }

    bool Has(std::string_view attribute) const;
    std::string Get(std::string_view attribute, std::string_view fallback = "") const;
    double GetNumber(std::string_view attribute, double fallback = 0) const;
    bool GetBool(std::string_view attribute, bool fallback = false) const;
    // Sets a value (appended when new, replaced in place when present).
    void Set(std::string_view attribute, std::string value);
    void SetNumber(std::string_view attribute, double value);
    void Remove(std::string_view attribute);
    const std::vector<std::pair<std::string, std::string>>& attributes() const { return attributes_; }

    const std::string& text() const { return text_; }
    void SetText(std::string text) { text_ = std::move(text); }

    // Bounds in pixels at 96 per inch, relative to the band (objects) or page.
    double left() const { return GetNumber("left"); }
    double top() const { return GetNumber("top"); }
    double width() const { return GetNumber("width"); }
    double height() const { return GetNumber("height"); }
    void SetBounds(double left, double top, double width, double height);

    const std::vector<std::unique_ptr<Node>>& children() const { return children_; }
    Node& Add(std::unique_ptr<Node> child);
    Node& Add(std::string className);
    // Removes a direct child; false when it is not one.
    bool RemoveChild(const Node* child);

private:
    std::string className_;
    std::vector<std::pair<std::string, std::string>> attributes_;
    std::string text_;
    std::vector<std::unique_ptr<Node>> children_;
};

// Band classes, in the order a page prints them.
inline constexpr std::string_view kReportTitle = "ReportTitle", kPageHeader = "PageHeader", kHeader = "Header",
                                  kMasterData = "MasterData", kFooter = "Footer", kReportSummary = "ReportSummary",
                                  kPageFooter = "PageFooter";
bool IsBandClass(std::string_view className);

// The template model: a "Report" root holding "Page" children, each holding bands, each
// holding objects. Written in XML of this project's own format (see the sample templates).
class Template {
public:
    Template();
    // Throws report::Error naming `origin` (a file name) and the line for bad XML.
    static Template Parse(std::string_view xml, const std::string& origin = "template");
    static Template LoadFile(const std::filesystem::path& path);
    std::string ToXml() const;
    // Atomic: written to a temporary file that replaces the old one.
    void SaveFile(const std::filesystem::path& path) const;

    Node& root() { return *root_; }
    const Node& root() const { return *root_; }

    std::vector<Node*> Pages() const;
    std::vector<Node*> Bands(const Node& page) const;
    // Every object of every band of every page, in file order; filtered by class when
    // `className` is not empty.
    std::vector<Node*> Objects(std::string_view className = {}) const;
    // A page, band or object by name, without regard to letter case; nullptr when absent.
    Node* Find(std::string_view name) const;

private:
    std::unique_ptr<Node> root_;
};

// The file of template `name` in `folder`: "<name>_e.xml" for English when it exists,
// else "<name>.xml". Throws report::Error "report template not found: <path>" when
// neither exists.
std::filesystem::path TemplateFile(const std::filesystem::path& folder, std::string_view name, bool english);

bool SameName(std::string_view a, std::string_view b);  // ASCII letters without regard to case
std::string LowerAscii(std::string_view s);

}  // namespace report
