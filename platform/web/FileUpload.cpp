/*
 * Checks and stores uploaded files for FileUpload controls. HoldUpload keeps a posted file in a
 * process-wide map under a random key, bounded in total size and age. The control's "upload" event
 * takes the file out only for the matching session and control id, and passes it to Receive.
 * Receive checks size, completeness and filter, writes the bytes to a randomly named temporary
 * file and calls OnCompleted, removing the file afterwards.
 */
#include "platform/web/FileUpload.h"

#include <algorithm>
#include <chrono>
#include <fstream>
#include <map>
#include <mutex>
#include <optional>
#include <span>

#include "platform/picture/Format.h"
#include "platform/web/Form.h"
#include "platform/web/Session.h"
#include "platform/web/SessionManager.h"

namespace web {
namespace {

std::string Lower(std::string s) {
    std::transform(s.begin(), s.end(), s.begin(), [](unsigned char c) { return std::tolower(c); });
    return s;
}

std::string Trim(const std::string& s) {
    size_t b = s.find_first_not_of(" \t"), e = s.find_last_not_of(" \t");
    return b == std::string::npos ? std::string() : s.substr(b, e - b + 1);
}

// Does one filter entry name this picture format?
bool EntryMatches(const std::string& entry, picture::Format f) {
    if (f == picture::Format::Unknown) return false;
    if (entry == "image/*") return true;
    // The extension includes its dot, so substr(1) below gives the MIME subtype.
    std::string ext(picture::FormatExtension(f));  // ".png"
    if (entry == ext || (f == picture::Format::Jpeg && entry == ".jpeg")) return true;
    std::string mime = "image/" + ext.substr(1);
    if (f == picture::Format::Jpeg) mime = "image/jpeg";
    // JPEG and ICO have extra spellings; other formats match only their extension or "image/" plus
    // it.
    if (f == picture::Format::Ico && entry == "image/x-icon") return true;
    return entry == mime;
}

std::string SizeText(std::uint64_t bytes) {
    // Only whole megabytes or kilobytes get a unit: 10485760 gives "10 MB", and 1536 gives "1536
    // bytes".
    if (bytes >= 1024 * 1024 && bytes % (1024 * 1024) == 0) return std::to_string(bytes / (1024 * 1024)) + " MB";
    if (bytes >= 1024 && bytes % 1024 == 0) return std::to_string(bytes / 1024) + " KB";
    return std::to_string(bytes) + " bytes";
}

// The original name's extension when it is a plain one (letters and digits), else none.
std::string SafeExtension(const std::string& name) {
    std::string ext = Lower(std::filesystem::path(name).extension().string());
    // Limits the length, dot included, to two through eight characters.
    if (ext.size() < 2 || ext.size() > 8) return {};
    for (size_t i = 1; i < ext.size(); ++i)
        if (!std::isalnum(static_cast<unsigned char>(ext[i]))) return {};
    return ext;
}

}  // namespace

bool FileUpload::Accepts(const std::string& filter, const std::string& bytes) {
    // A blank filter admits any bytes, recognised or not.
    if (Trim(filter).empty()) return true;
    auto f = picture::FormatFromBytes(std::span(reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size()));
    std::string all = Lower(filter);
    size_t pos = 0;
    // Splits the lowercased filter at commas. The <= lets the last entry be tested, including the
    // empty one after a trailing comma.
    while (pos <= all.size()) {
        size_t end = all.find(',', pos);
        if (end == std::string::npos) end = all.size();
        if (EntryMatches(Trim(all.substr(pos, end - pos)), f)) return true;
        pos = end + 1;
    }
    return false;
}

void FileUpload::Execute() {
    // Bumping the counter marks the props changed, so the browser opens the dialog once per
    // Execute.
    ++request_;
    Changed();
}

void FileUpload::WriteProps(json& p) const {
    p["title"] = title_.Pick(RightToLeft());
    p["filter"] = filter_;
    p["maxSize"] = maxSize_;
    p["request"] = request_;
}

void FileUpload::Receive(const std::string& originalName, const std::string& bytes, std::uint64_t declaredSize) {
    Session* s = OwnerForm() ? OwnerForm()->GetSession() : nullptr;
    bool rtl = RightToLeft();
    // The larger of the declared and received sizes is checked, so a declared oversized file with
    // an empty body is refused as too large.
    std::uint64_t size = std::max<std::uint64_t>(declaredSize, bytes.size());
    auto refuse = [&](const std::string& en, const std::string& ar) {
        if (s) s->ShowMessage(rtl ? ar : en, MessageKind::Error);
    };
    // Each refusal only shows a message, in the control's language, and returns before anything is
    // written.
    if (size == 0) return refuse("The file is empty.", "الملف فارغ.");
    if (maxSize_ > 0 && size > maxSize_)
        return refuse("The file is too large. The largest allowed is " + SizeText(maxSize_) + ".",
                      "حجم الملف أكبر من المسموح به (" + SizeText(maxSize_) + ").");
    // Reached when the body is shorter than declared but within the limit.
    if (bytes.size() != size) return refuse("The file did not arrive whole.", "لم يصل الملف كاملا.");
    if (!Accepts(filter_, bytes)) return refuse("This type of file is not allowed.", "نوع الملف غير مسموح به.");

    // An explicit temp folder wins; otherwise the uploads subfolder of the session's cache folder
    // is used.
    std::filesystem::path folder = tempFolder_.empty() && s ? s->CacheFolder() / "uploads" : tempFolder_;
    std::filesystem::create_directories(folder);
    // A random name, with only a plain extension taken from the original, keeps the user's file
    // name out of the path.
    std::filesystem::path file = folder / (RandomHex(16) + SafeExtension(originalName));
    // Its destructor removes the file when Receive leaves, by return or by exception, so after
    // OnCompleted has run.
    struct Remove {
        std::filesystem::path p;
        ~Remove() {
            std::error_code ec;
            std::filesystem::remove(p, ec);
        }
    } cleanup{file};
    {
        std::ofstream out(file, std::ios::binary);
        out.write(bytes.data(), std::streamsize(bytes.size()));
        // The block closes the stream before the handler opens the file.
        if (!out) throw std::runtime_error("The uploaded file could not be stored.");
    }
    // Only the original name's final path component reaches the handler.
    if (OnCompleted) OnCompleted(*this, file, std::filesystem::path(originalName).filename().string());
}

namespace {

struct HeldFile {
    std::string session;
    uint64_t control;
    std::string name;
    std::uint64_t declared;
    std::string bytes;
    std::chrono::steady_clock::time_point at;
};

constexpr std::uint64_t kHeldLimit = 256ull * 1024 * 1024;
constexpr auto kHeldFor = std::chrono::minutes(5);

std::mutex g_heldMu;
std::map<std::string, HeldFile> g_held;

}  // namespace

std::string HoldUpload(const std::string& sessionHandle, uint64_t control, std::string name, std::uint64_t declaredSize,
                       std::string bytes) {
    std::lock_guard<std::mutex> lock(g_heldMu);
    auto now = std::chrono::steady_clock::now();
    std::uint64_t total = bytes.size();
    // Expired entries are dropped while the rest are summed, so old uploads never count toward the
    // limit.
    for (auto it = g_held.begin(); it != g_held.end();) {
        if (now - it->second.at > kHeldFor) {
            it = g_held.erase(it);
        } else {
            total += it->second.bytes.size();
            ++it;
        }
    }
    // The new file is counted too. It is refused, and not stored, when all held bytes would exceed
    // 256 MB.
    if (total > kHeldLimit) return {};
    std::string key = RandomHex(16);
    g_held[key] = HeldFile{sessionHandle, control, std::move(name), declaredSize, std::move(bytes), now};
    return key;
}

bool FileUpload::Dispatch(const std::string& type, const json& args) {
    if (type != "upload") return Control::Dispatch(type, args);
    Session* s = OwnerForm() ? OwnerForm()->GetSession() : nullptr;
    std::optional<HeldFile> file;
    {
        std::lock_guard<std::mutex> lock(g_heldMu);
        // A missing or unknown key, or a mismatch, takes nothing, yet the event still counts as
        // handled.
        auto it = g_held.find(args.value("upload", std::string()));
        // Only the session and the control the file was sent for may take it.
        if (it != g_held.end() && s && it->second.session == s->Handle() && it->second.control == Id()) {
            // The file is moved out and erased under the lock, so it reaches only one Receive.
            file = std::move(it->second);
            g_held.erase(it);
        }
    }
    // Receive runs outside the lock, since its handler may take long.
    if (file) Receive(file->name, file->bytes, file->declared);
    return true;
}

}  // namespace web
