/*
 * Reads and edits ini files line by line, keeping comments, order, line ends and the kBom mark as
 * found. Reads go through Loaded, which parses a file once and shares the parsed lines as const
 * while its stat stamp holds. Every write takes g_iniMutex, copies the cached lines, edits the
 * copy, replaces the file through WriteFileAtomically, then drops the cache entry with Forget so
 * the next read parses the new file. Section and key names match case-insensitively, and only the
 * first matching section and key count.
 */
#include "platform/os/IniFile.h"

#include <sys/stat.h>

#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <shared_mutex>
#include <stdexcept>

#include "platform/os/Files.h"
#include "platform/os/Text.h"

namespace os {

namespace {

// Readers do not take it: they use the shared parsed copy, and this process replaces the file only
// by rename.
std::mutex g_iniMutex;  // one lock for every ini file of the process

const std::string kBom = "\xEF\xBB\xBF";

struct IniText {
    bool bom = false;
    bool crlf = false;
    std::vector<std::string> lines;  // without line ends

    static IniText Load(const std::string& file) {
        IniText t;
        std::string content;
        // A missing or unreadable file parses as empty, so the first write creates it.
        if (!ReadWholeFile(file, content)) return t;
        if (content.compare(0, kBom.size(), kBom) == 0) {
            t.bom = true;
            content.erase(0, kBom.size());
        }
        size_t start = 0;
        while (start < content.size()) {
            size_t nl = content.find('\n', start);
            size_t end = nl == std::string::npos ? content.size() : nl;
            std::string line = content.substr(start, end - start);
            if (!line.empty() && line.back() == '\r') {
                line.pop_back();
                // Only the first line's ending decides; every line is written back with that
                // ending, while a trailing carriage return is stripped from any line.
                if (t.lines.empty()) t.crlf = true;
            }
            t.lines.push_back(std::move(line));
            // A last line without a newline is kept, but Render ends every line: "a\nb" comes back
            // as "a\nb\n".
            start = nl == std::string::npos ? content.size() : nl + 1;
        }
        return t;
    }

    std::string Render() const {
        std::string out = bom ? kBom : std::string();
        const char* eol = crlf ? "\r\n" : "\n";
        for (const auto& line : lines) out += line + eol;
        return out;
    }

    // The name of a section header line, or nothing.
    static std::optional<std::string> SectionName(const std::string& line) {
        std::string_view t = TrimView(line);
        if (t.empty() || t[0] != '[') return std::nullopt;
        size_t close = t.find(']');
        if (close == std::string_view::npos) return std::nullopt;
        // Text after the closing bracket is ignored: "[ Main ] x" names Main.
        return Trim(t.substr(1, close - 1));
    }

    // Key and value of a "key=value" line, or nothing (comments and other lines).
    static bool KeyValue(const std::string& line, std::string& key, std::string& value) {
        std::string_view t = TrimView(line);
        if (t.empty() || t[0] == ';' || t[0] == '[') return false;
        size_t eq = t.find('=');
        if (eq == std::string_view::npos) return false;
        key = Trim(t.substr(0, eq));
        // Only the first '=' splits, so the value may hold more: "a = b=c" gives key a and value
        // "b=c".
        value = Trim(t.substr(eq + 1));
        return !key.empty();
    }

    // [first line after the header, end) of the first section of that name.
    bool FindSection(const std::string& section, size_t& begin, size_t& end) const {
        for (size_t i = 0; i < lines.size(); ++i) {
            auto name = SectionName(lines[i]);
            if (!name || !EqualsIgnoreCase(*name, section)) continue;
            begin = i + 1;
            // The section runs to the next header line, so blank lines and comments before that
            // header belong to it.
            end = begin;
            while (end < lines.size() && !SectionName(lines[end])) ++end;
            return true;
        }
        return false;
    }

    std::optional<size_t> FindKey(size_t begin, size_t end, const std::string& key, std::string* value) const {
        std::string k, v;
        for (size_t i = begin; i < end; ++i) {
            if (KeyValue(lines[i], k, v) && EqualsIgnoreCase(k, key)) {
                if (value) *value = v;
                return i;
            }
        }
        return std::nullopt;
    }
};

// Files read before, parsed, by path: every read used to open and parse its file under the
// one lock, and a crowd logging in (about 36 reads each) queued there with processors idle.
// An entry stands while the file's identity, size and modification time are what they were
// when it was read, so edits by other programs are seen at the next read.
struct FileStamp {
    bool exists = false;
    dev_t dev = 0;
    ino_t ino = 0;
    off_t size = 0;
    timespec mtime{};
    bool operator==(const FileStamp& o) const {
        // Identity counts as well as size and time: a file replaced by rename has a new inode even
        // when size and modification time match.
        return exists == o.exists && dev == o.dev && ino == o.ino && size == o.size && mtime.tv_sec == o.mtime.tv_sec &&
               mtime.tv_nsec == o.mtime.tv_nsec;
    }
};

FileStamp StampOf(const std::string& file) {
    struct stat st {};
    FileStamp f;
    // A file that cannot be stat-ed gets the empty stamp, so its empty parse stays cached until
    // the file appears.
    if (::stat(file.c_str(), &st) != 0) return f;
    f.exists = true;
    f.dev = st.st_dev;
    f.ino = st.st_ino;
    f.size = st.st_size;
    f.mtime = st.st_mtim;
    return f;
}

struct CachedIni {
    FileStamp stamp;
    std::shared_ptr<const IniText> text;
};
std::shared_mutex g_cacheMutex;
std::map<std::string, CachedIni> g_cache;

std::shared_ptr<const IniText> Loaded(const std::string& file) {
    const FileStamp stamp = StampOf(file);  // before the read: a change during it shows next time
    {
        std::shared_lock<std::shared_mutex> lock(g_cacheMutex);
        auto it = g_cache.find(file);
        // The shared lock lets many readers hit the cache at once; only a miss takes the exclusive
        // lock below.
        if (it != g_cache.end() && it->second.stamp == stamp) return it->second.text;
    }
    // Parsed outside any lock: two threads that miss together both parse and both store, the later
    // entry replacing an equal one.
    auto text = std::make_shared<const IniText>(IniText::Load(file));
    std::unique_lock<std::shared_mutex> lock(g_cacheMutex);
    g_cache[file] = {stamp, text};
    // Callers hold the text through the shared pointer, so an entry replaced or erased meanwhile
    // stays valid for them.
    return text;
}

// After this process wrote the file (under g_iniMutex).
void Forget(const std::string& file) {
    std::unique_lock<std::shared_mutex> lock(g_cacheMutex);
    // Erased rather than restamped: the next Loaded stats and parses the file as written.
    g_cache.erase(file);
}

void CheckName(const std::string& name, const char* what, const char* forbidden) {
    if (TrimView(name).empty()) throw std::invalid_argument(std::string("empty ini ") + what + " name");
    // The forbidden characters would change how the line parses back: ']' would end a section name
    // early, '=' would split a key, a leading '[' or ';' would turn a key line into a header or
    // comment, and a line break would split the line.
    if (name.find_first_of(forbidden) != std::string::npos)
        throw std::invalid_argument(std::string("ini ") + what + " name \"" + name +
                                    "\" holds a character it cannot hold");
}

void CheckEntry(const std::string& section, const std::string& key, const std::string& value) {
    CheckName(section, "section", "]\r\n");
    CheckName(key, "key", "=[;\r\n");
    if (value.find_first_of("\r\n") != std::string::npos)
        throw std::invalid_argument("ini value for \"" + key + "\" holds a line break");
}

// [begin, end) of the section's lines, the section added at the file's end when missing.
void SectionOf(IniText& t, const std::string& section, size_t& begin, size_t& end) {
    if (t.FindSection(section, begin, end)) return;
    // A blank line goes before the new header unless the file already ends with one; the new
    // section starts empty at the end.
    if (!t.lines.empty() && !TrimView(t.lines.back()).empty()) t.lines.push_back("");
    t.lines.push_back("[" + Trim(section) + "]");
    begin = end = t.lines.size();
}

// Adds a line to the section [begin, end): after its last non-blank line.
void AppendToSection(IniText& t, size_t begin, size_t& end, std::string line) {
    // Inserting before trailing blank lines keeps the gap before the next header: for "[A]",
    // "a=1", "", "[B]" a new line lands right after "a=1".
    size_t insertAt = end;
    while (insertAt > begin && TrimView(t.lines[insertAt - 1]).empty()) --insertAt;
    t.lines.insert(t.lines.begin() + insertAt, std::move(line));
    ++end;
}

std::optional<std::string> ReadRaw(const std::string& file, const std::string& section, const std::string& key) {
    const auto t = Loaded(file);
    size_t begin, end;
    std::string value;
    // A present key with an empty value yields an empty string, not the default.
    if (!t->FindSection(section, begin, end) || !t->FindKey(begin, end, key, &value)) return std::nullopt;
    return value;
}

}  // namespace

std::string IniReadString(const std::string& file, const std::string& section, const std::string& key,
                          const std::string& defaultValue) {
    return ReadRaw(file, section, key).value_or(defaultValue);
}

long long IniReadInteger(const std::string& file, const std::string& section, const std::string& key,
                         long long defaultValue) {
    auto raw = ReadRaw(file, section, key);
    long long value;
    // A value that does not parse falls back to the default, as a missing one does.
    return raw && ParseInteger(*raw, value) ? value : defaultValue;
}

bool IniReadBool(const std::string& file, const std::string& section, const std::string& key, bool defaultValue) {
    // Any nonzero integer reads as true.
    return IniReadInteger(file, section, key, defaultValue ? 1 : 0) != 0;
}

void IniWriteString(const std::string& file, const std::string& section, const std::string& key,
                    const std::string& value, IniWriteOptions options) {
    // Checked before taking the lock, so a bad name throws with nothing written.
    CheckEntry(section, key, value);
    std::lock_guard<std::mutex> lock(g_iniMutex);
    // A copy: the cached text is const and may be in readers' hands.
    IniText t = *Loaded(file);
    size_t begin, end;
    SectionOf(t, section, begin, end);
    if (auto at = t.FindKey(begin, end, key, nullptr)) {
        std::string existing, old;
        // Re-parsing the found line gives the key as the file spells it and its old value; a
        // rewritten line loses any spaces around '='.
        IniText::KeyValue(t.lines[*at], existing, old);
        // The same value again (every connection states its data source) rewrites nothing.
        if (old == value) return;
        t.lines[*at] = existing + "=" + value;  // keeps the key as the file spells it
    } else {
        AppendToSection(t, begin, end, Trim(key) + "=" + value);
    }
    WriteFileAtomically(file, t.Render(), options.ownerOnly);
    // Only reached after the rename succeeded; when WriteFileAtomically throws, the cached text
    // still matches the unchanged file.
    Forget(file);
}

void IniWriteKeepingNewest(const std::string& file, const std::string& section, const std::string& key,
                           const std::string& value, const std::string& prefix, size_t most) {
    CheckEntry(section, key, value);
    std::lock_guard<std::mutex> lock(g_iniMutex);
    const auto stored = Loaded(file);
    IniText t = *stored;
    size_t begin, end;
    SectionOf(t, section, begin, end);
    std::string spelled = Trim(key);
    // An existing entry is removed and appended again, so within the section the keys stand in the
    // order they were last written.
    if (auto at = t.FindKey(begin, end, key, nullptr)) {
        std::string old;
        IniText::KeyValue(t.lines[*at], spelled, old);  // keeps the key as the file spells it
        t.lines.erase(t.lines.begin() + *at);
        --end;
    }
    AppendToSection(t, begin, end, spelled + "=" + value);
    // The oldest of the record go, first in the section first.
    const auto recorded = [&](const std::string& line) {
        std::string k, v;
        return IniText::KeyValue(line, k, v) && k.size() >= prefix.size() &&
               EqualsIgnoreCase(std::string_view(k).substr(0, prefix.size()), prefix);
    };
    // Example with prefix "File" and most 3: File1 to File3 present and File4 written make four,
    // and the loop below erases File1, the first in the section. The new key counts too when it
    // matches, so most 0 removes it as well.
    size_t kept = 0;
    for (size_t i = begin; i < end; ++i)
        if (recorded(t.lines[i])) ++kept;
    for (size_t i = begin; i < end && kept > most;) {
        if (recorded(t.lines[i])) {
            t.lines.erase(t.lines.begin() + i);
            --end;
            --kept;
        } else {
            ++i;
        }
    }
    // The newest key written again with its value (a button pressed twice) rewrites nothing.
    if (t.lines == stored->lines) return;
    WriteFileAtomically(file, t.Render());
    Forget(file);
}

void IniWriteInteger(const std::string& file, const std::string& section, const std::string& key, long long value,
                     IniWriteOptions options) {
    IniWriteString(file, section, key, std::to_string(value), options);
}

void IniWriteBool(const std::string& file, const std::string& section, const std::string& key, bool value,
                  IniWriteOptions options) {
    // Booleans are stored as 1 and 0, which IniReadBool reads back through the integer parse.
    IniWriteString(file, section, key, value ? "1" : "0", options);
}

std::vector<std::string> IniReadSections(const std::string& file) {
    const auto t = Loaded(file);
    std::vector<std::string> out;
    for (const auto& line : t->lines)
        if (auto name = IniText::SectionName(line)) out.push_back(*name);
    return out;
}

std::vector<std::string> IniReadKeys(const std::string& file, const std::string& section) {
    const auto t = Loaded(file);
    std::vector<std::string> out;
    size_t begin, end;
    std::string k, v;
    // Keys as the file spells them, in order, duplicates included; comments and other lines are
    // skipped.
    if (t->FindSection(section, begin, end))
        for (size_t i = begin; i < end; ++i)
            if (IniText::KeyValue(t->lines[i], k, v)) out.push_back(k);
    return out;
}

bool IniSectionExists(const std::string& file, const std::string& section) {
    size_t begin, end;
    return Loaded(file)->FindSection(section, begin, end);
}

void IniDeleteKey(const std::string& file, const std::string& section, const std::string& key) {
    std::lock_guard<std::mutex> lock(g_iniMutex);
    IniText t = *Loaded(file);
    size_t begin, end;
    if (!t.FindSection(section, begin, end)) return;
    auto at = t.FindKey(begin, end, key, nullptr);
    if (!at) return;
    // Only the first matching line goes; a repeated key further down stays.
    t.lines.erase(t.lines.begin() + *at);
    WriteFileAtomically(file, t.Render());
    Forget(file);
}

void IniEraseSection(const std::string& file, const std::string& section) {
    std::lock_guard<std::mutex> lock(g_iniMutex);
    IniText t = *Loaded(file);
    size_t begin, end;
    if (!t.FindSection(section, begin, end)) return;
    // begin - 1 is the header line; everything up to the next header goes with it, blank lines
    // included.
    t.lines.erase(t.lines.begin() + (begin - 1), t.lines.begin() + end);
    WriteFileAtomically(file, t.Render());
    Forget(file);
}

}  // namespace os
