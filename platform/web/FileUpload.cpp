#include "platform/web/FileUpload.h"

#include <algorithm>
#include <fstream>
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
    std::string ext(picture::FormatExtension(f));  // ".png"
    if (entry == ext || (f == picture::Format::Jpeg && entry == ".jpeg")) return true;
    std::string mime = "image/" + ext.substr(1);
    if (f == picture::Format::Jpeg) mime = "image/jpeg";
    if (f == picture::Format::Ico && entry == "image/x-icon") return true;
    return entry == mime;
}

std::string SizeText(std::uint64_t bytes) {
    if (bytes >= 1024 * 1024 && bytes % (1024 * 1024) == 0) return std::to_string(bytes / (1024 * 1024)) + " MB";
    if (bytes >= 1024 && bytes % 1024 == 0) return std::to_string(bytes / 1024) + " KB";
    return std::to_string(bytes) + " bytes";
}

// The original name's extension when it is a plain one (letters and digits), else none.
std::string SafeExtension(const std::string& name) {
    std::string ext = Lower(std::filesystem::path(name).extension().string());
    if (ext.size() < 2 || ext.size() > 8) return {};
    for (size_t i = 1; i < ext.size(); ++i)
        if (!std::isalnum(static_cast<unsigned char>(ext[i]))) return {};
    return ext;
}

}  // namespace

bool FileUpload::Accepts(const std::string& filter, const std::string& bytes) {
    if (Trim(filter).empty()) return true;
    auto f = picture::FormatFromBytes(std::span(reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size()));
    std::string all = Lower(filter);
    size_t pos = 0;
    while (pos <= all.size()) {
        size_t end = all.find(',', pos);
        if (end == std::string::npos) end = all.size();
        if (EntryMatches(Trim(all.substr(pos, end - pos)), f)) return true;
        pos = end + 1;
    }
    return false;
}

void FileUpload::Execute() {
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
    std::uint64_t size = std::max<std::uint64_t>(declaredSize, bytes.size());
    auto refuse = [&](const std::string& en, const std::string& ar) {
        if (s) s->ShowMessage(rtl ? ar : en, MessageKind::Error);
    };
    if (size == 0) return refuse("The file is empty.", "الملف فارغ.");
    if (maxSize_ > 0 && size > maxSize_)
        return refuse("The file is too large. The largest allowed is " + SizeText(maxSize_) + ".",
                      "حجم الملف أكبر من المسموح به (" + SizeText(maxSize_) + ").");
    if (bytes.size() != size) return refuse("The file did not arrive whole.", "لم يصل الملف كاملا.");
    if (!Accepts(filter_, bytes)) return refuse("This type of file is not allowed.", "نوع الملف غير مسموح به.");

    std::filesystem::path folder = tempFolder_.empty() && s ? s->CacheFolder() / "uploads" : tempFolder_;
    std::filesystem::create_directories(folder);
    std::filesystem::path file = folder / (RandomHex(16) + SafeExtension(originalName));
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
        if (!out) throw std::runtime_error("The uploaded file could not be stored.");
    }
    if (OnCompleted) OnCompleted(*this, file, std::filesystem::path(originalName).filename().string());
}

json ReceiveUpload(Session& session, const json& meta, const std::string& bytes) {
    uint64_t formId = meta.value("form", uint64_t(0)), controlId = meta.value("control", uint64_t(0));
    std::string name = meta.value("name", std::string());
    std::uint64_t declared = meta.value("size", std::uint64_t(0));
    return session.RunAsEvent([&] {
        for (Form* f : session.Windows()) {
            if (f->Id() != formId) continue;
            if (auto* up = dynamic_cast<FileUpload*>(f->FindById(controlId))) up->Receive(name, bytes, declared);
            return;
        }
    });
}

}  // namespace web
