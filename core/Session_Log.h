#pragma once
// The two log files of the data folder: the trace log "Torvane.LOG" (one line per failure the
// helpers caught) and the history log "TorvaneH.LOG" (one line per statement run through the
// session's execute operation). Both are shared by every session; each line is appended whole.
#include <string>
#include <string_view>

#include "platform/web/ClientLog.h"

inline constexpr const char* kTraceLogName = "Torvane.LOG";
inline constexpr const char* kHistoryLogName = "TorvaneH.LOG";

// Statements on the floor-plan state tables are not written to the history.
bool IsFloorPlanStateStatement(std::string_view Text);

// UserNo + ":" + yyyymmdd + ":" + hhmm + "|" + Text, numbers without leading zeros.
std::string HistoryLine(int UserNo, int Date, int Time, std::string_view Text);

// Appends Line to Folder + FileName. A log that cannot be written never stops the caller: the
// failure is reported on standard error and false is returned, with its message in Error.
bool AppendDataLog(const std::string& Folder, const char* FileName, std::string_view Line,
                   std::string* Error = nullptr);

// A trace log line that a client can cause as often as it likes: inside a session's event it is
// tallied per client address (the first of a minute in full, then a count a minute); outside any
// session it is appended to Folder's trace log.
void AppendClientLog(const web::ClientLog::Kind& Kind, const std::string& Folder, const std::string& Line);
