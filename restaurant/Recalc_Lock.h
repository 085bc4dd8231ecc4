#pragma once
// The floor plan's recalculation lock: the start and end stamps of the last full
// recalculation, kept per user in table Settings (rows 110 to 113, time-out in row 114). A
// plan takes the cached load when the last recalculation is recent and finished, waits for
// one that is running, and recalculates otherwise. The lock only coordinates the sessions
// of one user; it is advisory.
#include <functional>

#include "core/Top_General.h"
#include "restaurant/Table_Db.h"

struct TRecalcLock {
    int StartDate = 0, StartTime = 0;  // 0: never started
    int EndDate = 0, EndTime = 0;      // 0: not ended
    int TimeOut = 5;                   // minutes after which an unfinished one is abandoned

    static TRecalcLock FromSettings(const TAppSetupDataRec& s);
    void ToSettings(TAppSetupDataRec& s) const;
};

enum class TRecalcChoice {
    Recalc,  // full recalculation
    Cached,  // load the plan from CurrentUnitsInfo
    Wait,    // another recalculation of this user is running: wait for its end
};

struct TRecalcDecision {
    TRecalcChoice Choice = TRecalcChoice::Recalc;
    bool ClockWentBack = false;  // the start stamp lies after now (the choice is then Recalc)
};

// Minutes from the lock's start to now; a start on the day before counts across midnight.
int RecalcElapsedMinutes(const TRecalcLock& Lock, TDateTimeInts Now);
// Whole days from one integer date to another.
int WholeDaysBetween(int FromDate, int ToDate);
// True when the last recalculation ended before 23:00 and now is after 23:00.
bool RecalcEndedLate(const TRecalcLock& Lock, TDateTimeInts Now);
TRecalcDecision ChooseRecalc(const TRecalcLock& Lock, TDateTimeInts Now);

// Stamps the start (and clears the end) or the end of a recalculation in the session's
// copy and in the user's lock rows; nothing else of the settings is written.
void MarkRecalcStart(const TTableDb& Db, TAppSetupDataRec& Settings);
void MarkRecalcEnd(const TTableDb& Db, TAppSetupDataRec& Settings);
// The user's lock rows as stored now (defaults for missing rows).
TRecalcLock ReadRecalcLock(const TTableDb& Db);

struct TRecalcWait {
    bool Ended = false;
    bool TimedOut = false;
};
// Waits for the running recalculation of Lock: between looks it calls Pause (the default
// sleeps a quarter of a second) and re-reads the user's lock rows. Ends as soon as the
// stored end stamp is set (Lock takes the stored stamps) or when the elapsed minutes exceed
// the time-out. Tick is called once per look (the progress bar).
TRecalcWait WaitForRecalc(const TTableDb& Db, TRecalcLock& Lock, const std::function<void()>& Pause = {},
                          const std::function<void()>& Tick = {});
