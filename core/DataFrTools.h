#pragma once
// Report output to the browser: a prepared report is exported into the session's cache
// folder and shown in a new viewer (PDF) or sent as a download (CSV). The file is one the
// session serves for a while only (web::Session::AddServedFile).
#include <string>

namespace report {
struct PreparedReport;
}

class TDataFrTools {
public:
    // Exports to "R-hhmmss.zzz.pdf" (a counter added when that name is taken) and opens a new
    // viewer on it once the file is complete. Returns the file name.
    std::string MyFrxShow(const report::PreparedReport& frxReport);
    // Exports to "R-hhmmss.zzz.csv" and sends it to the browser as a download.
    std::string MyFrxShowcsv(const report::PreparedReport& frxReport);
};

// The report tools of the current session.
TDataFrTools& GetDataFrTools();

// "hhmmss.zzz" of the current time, the stamp of export file names.
std::string ExportTimeStamp();
