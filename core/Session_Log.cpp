/*
 * Formats and appends the lines of the data folder's logs. A failed append is reported, not
 * thrown, and a client-caused trace line goes to the per-client tally first and falls back to the
 * trace file.
 */
#include "core/Session_Log.h"

#include <cstdio>
#include <exception>

#include "core/Core_Text.h"
#include "platform/os/LogFile.h"
#include "platform/web/Session.h"

bool IsFloorPlanStateStatement(std::string_view Text) {
    // Any statement whose text mentions one of these table names matches, whatever its case and
    // wherever the name appears.
    for (std::string_view table : {"CurrentUnitsInfo", "UserUnitsInfo", "CurrentUnitsRentInfo"})
        if (ContainsTextNoCase(Text, table)) return true;
    return false;
}

std::string HistoryLine(int UserNo, int Date, int Time, std::string_view Text) {
    std::string line = std::to_string(UserNo) + ":" + std::to_string(Date) + ":" + std::to_string(Time) + "|";
    line += Text;
    return line;
}

bool AppendDataLog(const std::string& Folder, const char* FileName, std::string_view Line, std::string* Error) {
    try {
        os::AppendLogLine(Folder + FileName, std::string(Line));
        return true;
    } catch (const std::exception& e) {
        std::fprintf(stderr, "Torvane: log line lost: %s\n", e.what());
        if (Error) *Error = e.what();
        return false;
    }
}

void AppendClientLog(const web::ClientLog::Kind& Kind, const std::string& Folder, const std::string& Line) {
    // A false answer means no session took the line, so it is written to the trace file directly.
    if (!web::LogForCurrentClient(Kind, Line)) AppendDataLog(Folder, kTraceLogName, Line);
}
