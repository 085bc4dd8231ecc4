// Reading uses GLib's markup parser (the text stack the program already links); writing is
// done here so that the file keeps a stable layout.
#include "core/DB_Table_Files.h"

#include <glib.h>

#include <charconv>
#include <cstring>
#include <fstream>
#include <sstream>
#include <stdexcept>

#include "complib/T11_Base64.h"
#include "platform/db/DateTime.h"
#include "platform/db/Money.h"
#include "platform/report/XmlText.h"

namespace {

// Pairs each column type with the word written in a Column element's type attribute.
struct TypeName {
    TTableFileType type;
    const char* name;
};
// Both NameOf (writing) and OnStart (reading) use this table, so renaming an entry makes files
// already written unreadable. It lists all seven enum values.
constexpr TypeName kTypeNames[] = {
    {TTableFileType::Integer, "integer"}, {TTableFileType::Float, "float"},     {TTableFileType::Money, "money"},
    {TTableFileType::Text, "text"},       {TTableFileType::Boolean, "boolean"}, {TTableFileType::DateTime, "datetime"},
    {TTableFileType::Binary, "binary"},
};

// The "text" fallback is reached only by a value outside the enum, because every enumerator has an
// entry.
const char* NameOf(TTableFileType type) {
    for (const TypeName& t : kTypeNames)
        if (t.type == type) return t.name;
    return "text";
}

// Gives the text of a value for its column type and is the inverse of ValueOf. Float uses
// std::to_chars' shortest round-trip form, so 0.1 is written as "0.1". Boolean is written as
// "1"/"0" and Binary as Base64.
std::string ValueText(const db::Variant& v, TTableFileType type) {
    switch (type) {
        case TTableFileType::Integer: return std::to_string(v.toInt64());
        case TTableFileType::Float: {
            char buf[32];
            const auto r = std::to_chars(buf, buf + sizeof buf, v.toDouble());
            return std::string(buf, r.ptr);
        }
        case TTableFileType::Money: return v.toMoney().toString();
        case TTableFileType::Boolean: return v.toBool() ? "1" : "0";
        case TTableFileType::DateTime: return v.toString();
        case TTableFileType::Binary: return Base64Encode(v.toString());
        case TTableFileType::Text: return v.toString();
    }
    // Reached only for an enum value outside the listed cases.
    return v.toString();
}

// Parses strictly: the whole text must be consumed, so "12" gives 12 but "12x" or " 12" fails,
// because from_chars skips no blanks. An empty text fails for Integer and Float but is a valid
// empty Text and an empty Binary. Every failure breaks out to the throw below.
db::Variant ValueOf(const std::string& text, TTableFileType type) {
    switch (type) {
        case TTableFileType::Integer: {
            long long n = 0;
            const auto r = std::from_chars(text.data(), text.data() + text.size(), n);
            if (r.ec != std::errc() || r.ptr != text.data() + text.size()) break;
            return db::Variant(n);
        }
        case TTableFileType::Float: {
            double d = 0;
            const auto r = std::from_chars(text.data(), text.data() + text.size(), d);
            if (r.ec != std::errc() || r.ptr != text.data() + text.size()) break;
            return db::Variant(d);
        }
        case TTableFileType::Money:
            if (auto m = db::Money::parse(text)) return db::Variant(*m);
            break;
        case TTableFileType::Boolean:
            if (text == "1" || text == "0") return db::Variant(text == "1");
            break;
        case TTableFileType::DateTime:
            if (auto d = db::DateTime::parseIso(text)) return db::Variant(*d);
            break;
        case TTableFileType::Binary:
            // Only checks the length (a multiple of 4, so 8 passes and 6 fails) and the Base64
            // alphabet before decoding.
            if (text.size() % 4 == 0 && text.find_first_not_of("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz"
                                                               "0123456789+/=") == std::string::npos)
                return db::Variant(Base64Decode(text));
            break;
        case TTableFileType::Text: return db::Variant(text);
    }
    // Quotes at most 40 characters of the text. OnEnd turns this exception into a parse error that
    // names the column.
    throw std::invalid_argument("the value \"" + text.substr(0, 40) + "\" is not of type " + NameOf(type));
}

// The reader: <TableData> holding <Column name type/> elements, then <Row> elements of <V>.
struct ParseState {
    // The table being built, returned by TableFileFromXml once parsing succeeds.
    TTableFile file;
    // Counts open elements: the root is depth 0, Column and Row are depth 1, and V is depth 2.
    int depth = 0;
    // inValue is set only between a V's start and its end. valueNull holds that V's null
    // attribute.
    bool inValue = false, valueNull = false;
    // Collects the text of the current V, which GMarkup may deliver in several pieces.
    std::string value;
    std::string failure;
};

// Searches GMarkup's null-terminated parallel name/value arrays and returns nullptr when the
// attribute is absent.
const char* Attribute(const gchar** names, const gchar** values, const char* name) {
    for (int i = 0; names[i]; ++i)
        if (std::strcmp(names[i], name) == 0) return values[i];
    return nullptr;
}

// Setting the GError from a callback makes GMarkup stop parsing and report this message.
void Fail(GError** error, const std::string& text) {
    g_set_error(error, G_MARKUP_ERROR, G_MARKUP_ERROR_INVALID_CONTENT, "%s", text.c_str());
}

void OnStart(GMarkupParseContext*, const gchar* element, const gchar** names, const gchar** values, gpointer data,
             GError** error) {
    auto* st = static_cast<ParseState*>(data);
    const std::string_view e(element);
    // The depth is taken before the increment, so it is the level of this element.
    const int depth = st->depth++;
    if (depth == 0) {
        if (e != "TableData") Fail(error, "the root element is <" + std::string(e) + ">, not <TableData>");
    } else if (depth == 1 && e == "Column") {
        // All columns must come before the first row, because values are matched to columns by
        // position.
        if (!st->file.Rows.empty()) return Fail(error, "a column after the first row");
        const char* name = Attribute(names, values, "name");
        const char* type = Attribute(names, values, "type");
        if (!name || !*name) return Fail(error, "a column without a name");
        TTableFileColumn c{name, TTableFileType::Text};
        // A missing type attribute means Text. A present one must match a table name exactly, case
        // included.
        bool known = !type;
        for (const TypeName& t : kTypeNames)
            if (type && std::strcmp(type, t.name) == 0) {
                c.Type = t.type;
                known = true;
            }
        if (!known) return Fail(error, std::string("the column type \"") + type + "\" is unknown");
        st->file.Columns.push_back(c);
    } else if (depth == 1 && e == "Row") {
        st->file.Rows.emplace_back();
    } else if (depth == 2 && e == "V" && !st->file.Rows.empty()) {
        // Checked before the value is added. With 2 columns, a third V in a row fails here.
        if (st->file.Rows.back().size() >= st->file.Columns.size())
            return Fail(error, "a row with more values than columns");
        const char* null = Attribute(names, values, "null");
        st->inValue = true;
        // Only the exact text "true" marks a null. Any other value is read as data.
        st->valueNull = null && std::strcmp(null, "true") == 0;
        st->value.clear();
    } else {
        Fail(error, "the element <" + std::string(e) + "> is not expected here");
    }
}

// A V may hold no child element (a depth-3 element fails), so inValue still being set here means
// this is the end of that V.
void OnEnd(GMarkupParseContext*, const gchar*, gpointer data, GError** error) {
    auto* st = static_cast<ParseState*>(data);
    --st->depth;
    if (!st->inValue) return;
    st->inValue = false;
    auto& row = st->file.Rows.back();
    // The value's column is its position in the row. OnStart's length check keeps this index in
    // range.
    const TTableFileColumn& column = st->file.Columns[row.size()];
    try {
        // A null V ignores any text it contained.
        row.push_back(st->valueNull ? db::Variant::null() : ValueOf(st->value, column.Type));
    } catch (const std::exception& ex) {
        Fail(error, "column " + column.Name + ": " + ex.what());
    }
}

void OnText(GMarkupParseContext*, const gchar* text, gsize length, gpointer data, GError**) {
    auto* st = static_cast<ParseState*>(data);
    // Text outside a V, such as whitespace between elements, is dropped. GMarkup passes the text
    // already unescaped.
    if (st->inValue) st->value.append(text, length);
}

}  // namespace

int TTableFile::ColumnIndex(std::string_view Name) const {
    for (std::size_t i = 0; i < Columns.size(); ++i)
        if (g_ascii_strcasecmp(Columns[i].Name.c_str(), std::string(Name).c_str()) == 0) return int(i);
    return -1;
}

std::string TableFileToXml(const TTableFile& File) {
    std::string out = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<TableData version=\"1\">\n";
    for (const TTableFileColumn& c : File.Columns) {
        out += "  <Column name=\"";
        report::AppendXmlText(out, c.Name, true);
        out += std::string("\" type=\"") + NameOf(c.Type) + "\"/>\n";
    }
    for (const auto& row : File.Rows) {
        out += "  <Row>";
        // Values beyond the column count are not written. A short row stays short and is padded by
        // the reader.
        for (std::size_t i = 0; i < row.size() && i < File.Columns.size(); ++i) {
            // A Null value and a value reported empty are both written as null="true", which reads
            // back as Null.
            if (row[i].isNull() || row[i].isEmpty()) {
                out += "<V null=\"true\"/>";
                continue;
            }
            out += "<V>";
            report::AppendXmlText(out, ValueText(row[i], File.Columns[i].Type), true);
            out += "</V>";
        }
        out += "</Row>\n";
    }
    return out + "</TableData>\n";
}

TTableFile TableFileFromXml(std::string_view Xml, const std::string& Origin) {
    // Only the start, end and text callbacks are set. Passthrough and error callbacks are left
    // null.
    static const GMarkupParser parser = {OnStart, OnEnd, OnText, nullptr, nullptr};
    ParseState state;
    GMarkupParseContext* ctx = g_markup_parse_context_new(&parser, GMarkupParseFlags(0), &state, nullptr);
    GError* error = nullptr;
    // end_parse is needed as well as parse, because unclosed elements are reported only when input
    // ends.
    const bool ok = g_markup_parse_context_parse(ctx, Xml.data(), gssize(Xml.size()), &error) &&
                    g_markup_parse_context_end_parse(ctx, &error);
    g_markup_parse_context_free(ctx);
    if (!ok) {
        // The message is copied before the GError is freed.
        const std::string why = error ? error->message : "unknown error";
        if (error) g_error_free(error);
        throw std::runtime_error("the table file " + Origin + " is not valid: " + why);
    }
    // Pads short rows with Null so that every row holds exactly one value per column.
    for (auto& row : state.file.Rows) row.resize(state.file.Columns.size(), db::Variant::null());
    return std::move(state.file);
}

void SaveTableFile(const TTableFile& File, const std::filesystem::path& Path) {
    std::ofstream out(Path, std::ios::binary | std::ios::trunc);
    out << TableFileToXml(File);
    // The stream state is checked after close, so a failed final flush also throws.
    out.close();
    if (!out) throw std::runtime_error("the table file " + Path.string() + " cannot be written");
}

TTableFile LoadTableFile(const std::filesystem::path& Path) {
    std::ifstream in(Path, std::ios::binary);
    if (!in) throw std::runtime_error("the table file " + Path.string() + " cannot be read");
    std::ostringstream text;
    // Reads the whole file into memory. The path becomes the Origin named in parse errors.
    text << in.rdbuf();
    return TableFileFromXml(text.str(), Path.string());
}
