/*
 * Sends a prepared report to the browser through the current web session's cache folder: the PDF
 * path opens a viewer on the file, the CSV path starts a download. Both exporters share the same
 * order: require a session, draw a unique time-stamped name in the cache folder, register that
 * name with the session, write the file, then hand the browser the cache URL. The helpers make the
 * folder and the URL end in '/', so the name can be appended to either.
 */
#include "core/DataFrTools.h"

#include "complib/T11_Text.h"
#include "core/FormUrlView.h"
#include "core/Report_Variables.h"
#include "platform/os/Clock.h"
#include "platform/report/Export.h"
#include "platform/report/Prepared.h"
#include "platform/web/Session.h"

namespace {

// An empty folder becomes "/", so the file would go to the root; a folder already ending in '/' is
// left unchanged.
std::string CacheFolder(web::Session& s) {
    std::string folder = s.CacheFolder().string();
    if (folder.empty() || folder.back() != '/') folder += '/';
    return folder;
}

std::string CacheUrl(const web::Session& s, const std::string& name) {
    std::string url = s.CacheUrl();
    if (url.empty() || url.back() != '/') url += '/';
    return url + name;
}

// Throws before any folder lookup or file creation, so nothing is left behind without a session.
web::Session& RequireSession() {
    web::Session* s = web::CurrentSession();
    if (!s) throw std::logic_error("report output needs a browser session");
    return *s;
}

}  // namespace

// A time of 9:05:07.042 gives "090507.042", the zero-padded widths fixing every stamp at ten
// characters.
std::string ExportTimeStamp() {
    const os::LocalTime t = os::Now();
    return IntToStrZero(2, t.hour) + IntToStrZero(2, t.minute) + IntToStrZero(2, t.second) + "." +
           IntToStrZero(3, t.millisecond);
}

std::string TDataFrTools::MyFrxShow(const report::PreparedReport& frxReport) {
    web::Session& s = RequireSession();
    const std::string folder = CacheFolder(s);
    const std::string name = CreateExportFile(folder, ExportTimeStamp(), ".pdf");
    s.AddServedFile(name);  // a failed export's file too
    report::PdfInfo info;
    info.title = frxReport.name;
    info.author = "Torvane";
    info.subject = info.creator = "Innmoor Web";
    report::ExportPdfFile(frxReport, folder + name, info);
    ShowUrlView(CacheUrl(s, name));
    return name;
}

std::string TDataFrTools::MyFrxShowcsv(const report::PreparedReport& frxReport) {
    web::Session& s = RequireSession();
    const std::string folder = CacheFolder(s);
    const std::string name = CreateExportFile(folder, ExportTimeStamp(), ".csv");
    s.AddServedFile(name);
    report::ExportCsvFile(frxReport, folder + name);
    // CSV gets no viewer; the session sends the file's URL to the browser as a download.
    s.Download(CacheUrl(s, name));
    return name;
}

TDataFrTools& GetDataFrTools() {
    // Holds nothing per session: every export goes to the current session's cache folder.
    static TDataFrTools tools;
    return tools;
}
