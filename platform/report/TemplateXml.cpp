// Reading and writing the XML form of templates. Reading uses GLib's markup parser
// (part of the text stack the engine already links); writing is done here so the file
// keeps attribute order and a stable layout.
#include <glib.h>

#include <cstring>

#include "platform/report/Error.h"
#include "platform/report/Template.h"
#include "platform/report/XmlText.h"

namespace report {

namespace {

// open holds non-owning pointers to the elements not yet closed; root owns the tree, and each node
// below it is owned by its parent.
struct ParseState {
    std::vector<Node*> open;  // the element stack
    std::unique_ptr<Node> root;
};

bool IsBlank(std::string_view s) { return s.find_first_not_of(" \t\r\n") == std::string_view::npos; }

void OnStart(GMarkupParseContext*, const gchar* element, const gchar** names, const gchar** values, gpointer data,
             GError** error) {
    auto* st = static_cast<ParseState*>(data);
    auto node = std::make_unique<Node>(element);
    // GLib passes null-terminated parallel arrays of names and values; Set keeps them in file
    // order.
    for (int i = 0; names[i]; ++i) node->Set(names[i], values[i]);
    if (st->open.empty()) {
        // Setting the error makes GLib stop parsing and report it, so a second top-level element
        // or a root other than Report fails the whole parse.
        if (st->root) {
            g_set_error(error, G_MARKUP_ERROR, G_MARKUP_ERROR_INVALID_CONTENT, "more than one root element");
            return;
        }
        if (std::strcmp(element, "Report") != 0) {
            g_set_error(error, G_MARKUP_ERROR, G_MARKUP_ERROR_INVALID_CONTENT, "the root element is <%s>, not <Report>",
                        element);
            return;
        }
        st->root = std::move(node);
        st->open.push_back(st->root.get());
        return;
    }
    // Add returns the node held by its parent's unique_ptr, so the pointer pushed here stays
    // valid.
    st->open.push_back(&st->open.back()->Add(std::move(node)));
}

void OnEnd(GMarkupParseContext*, const gchar*, gpointer data, GError**) {
    auto* st = static_cast<ParseState*>(data);
    Node* node = st->open.back();
    st->open.pop_back();
    // Layout whitespace around child elements is not content.
    if (!node->children().empty() && IsBlank(node->text())) node->SetText("");
}

// Text can come in several pieces, so each is appended; text outside the root is ignored. Text
// between children is also joined into the parent's one text.
void OnText(GMarkupParseContext*, const gchar* text, gsize length, gpointer data, GError**) {
    auto* st = static_cast<ParseState*>(data);
    if (st->open.empty()) return;
    Node* node = st->open.back();
    node->SetText(node->text() + std::string(text, length));
}

void OnPassthrough(GMarkupParseContext*, const gchar* text, gsize length, gpointer data, GError**) {
    auto* st = static_cast<ParseState*>(data);
    const std::string_view raw(text, length);
    // Comments become "#comment" children holding their raw text so saving writes them back; other
    // passthrough content and comments outside the root are dropped.
    if (st->open.empty() || raw.substr(0, 4) != "<!--") return;  // the XML declaration and the like
    st->open.back()->Add("#comment").SetText(std::string(raw));
}

// Two spaces per level of depth; a comment is written verbatim on its own line.
void Write(std::string& out, const Node& node, int depth) {
    out.append(std::size_t(depth) * 2, ' ');
    if (node.className() == "#comment") {
        out += node.text();
        out += '\n';
        return;
    }
    out += '<';
    out += node.className();
    for (const auto& [key, value] : node.attributes()) {
        out += ' ';
        out += key;
        out += "=\"";
        AppendXmlText(out, value, true);
        out += '"';
    }
    // An element with neither children nor text is written self-closed.
    if (node.children().empty() && node.text().empty()) {
        out += "/>\n";
        return;
    }
    out += '>';
    // Text follows '>' with no indentation so a memo's content is saved exactly; when an element
    // has both, its text comes before its children.
    AppendXmlText(out, node.text(), false);
    if (!node.children().empty()) {
        out += '\n';
        for (const auto& child : node.children()) Write(out, *child, depth + 1);
        out.append(std::size_t(depth) * 2, ' ');
    }
    out += "</";
    out += node.className();
    out += ">\n";
}

}  // namespace

Template Template::Parse(std::string_view xml, const std::string& origin) {
    // The final null is the error callback, which is not used.
    static const GMarkupParser parser = {OnStart, OnEnd, OnText, OnPassthrough, nullptr};
    ParseState state;
    GMarkupParseContext* ctx = g_markup_parse_context_new(&parser, GMarkupParseFlags(0), &state, nullptr);
    GError* error = nullptr;
    // end_parse runs only after a successful parse and reports input that ends inside an open
    // element.
    const bool ok = g_markup_parse_context_parse(ctx, xml.data(), gssize(xml.size()), &error) &&
                    g_markup_parse_context_end_parse(ctx, &error);
    g_markup_parse_context_free(ctx);
    if (!ok) {
        // The message is copied before the GError is freed.
        const std::string why = error ? error->message : "unknown error";
        if (error) g_error_free(error);
        throw Error("report template " + origin + " is not valid: " + why);
    }
    // Covers a parse that succeeded without producing a Report root.
    if (!state.root) throw Error("report template " + origin + " is empty");
    Template t;
    // The default root made by Template() is replaced by the parsed tree.
    t.root_ = std::move(state.root);
    return t;
}

std::string Template::ToXml() const {
    // The declaration is always written here; the one read from a file is dropped as passthrough,
    // so it never appears twice.
    std::string out = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n";
    Write(out, *root_, 0);
    return out;
}

}  // namespace report
