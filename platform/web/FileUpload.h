#pragma once
// File upload: Execute opens the browser's upload dialog (title, type filter); the file is
// posted to /api/upload, which holds it for the session, and the browser then sends the
// control's "upload" event naming it (an ordinary event: questions, values and order as for
// any other). The file is checked here by its bytes, not by its name: its size against the
// limit and, for a filter of picture types, its format. A refused file gets a message and is
// never written anywhere. An accepted one is written to a temporary file whose path and the
// file's original name go to OnCompleted; the temporary file is removed when the handler
// returns (a handler that keeps the file copies it).
#include <cstdint>
#include <filesystem>
#include <functional>

#include "platform/web/Control.h"

namespace web {

class FileUpload;
using UploadEvent =
    std::function<void(FileUpload& sender, const std::filesystem::path& tempFile, const std::string& originalName)>;

class FileUpload : public Control {
public:
    using Control::Control;
    const char* Kind() const override { return "fileupload"; }

    void SetTitle(BiText t) { Set(title_, std::move(t)); }
    // What the dialog offers and the server accepts: "image/*", "image/png", ".png,.jpg"
    // (comma-separated; empty = any file). Only picture types can be checked by their bytes;
    // other entries accept nothing.
    void SetFilter(std::string f) { Set(filter_, std::move(f)); }
    const std::string& Filter() const { return filter_; }
    void SetMaxAllowedSize(std::uint64_t bytes) { Set(maxSize_, bytes); }
    std::uint64_t MaxAllowedSize() const { return maxSize_; }
    // Where temporary files go (default: the session's cache folder).
    void SetTempFolder(std::filesystem::path p) { tempFolder_ = std::move(p); }

    // Opens the upload dialog in the browser.
    void Execute();

    UploadEvent OnCompleted;

    // A file arrived for this control. declaredSize is what the browser said (the body is
    // empty when the browser already knew the file was too large).
    void Receive(const std::string& originalName, const std::string& bytes, std::uint64_t declaredSize = 0);
    bool Dispatch(const std::string& type, const json& args) override;

    // Whether bytes of a file are allowed by a filter (empty filter: anything).
    static bool Accepts(const std::string& filter, const std::string& bytes);

protected:
    void WriteProps(json& p) const override;

private:
    BiText title_{"Upload", "تحميل"};
    std::string filter_;
    std::uint64_t maxSize_ = 10 * 1024 * 1024;
    std::filesystem::path tempFolder_;
    int request_ = 0;  // each Execute opens the dialog once
};

// The upload endpoint's work: holds a file for a control of a session until the control's
// "upload" event takes it (or a few minutes pass). Returns the key the event names, or ""
// when the server holds too much already.
std::string HoldUpload(const std::string& sessionHandle, uint64_t control, std::string name, std::uint64_t declaredSize,
                       std::string bytes);

}  // namespace web
