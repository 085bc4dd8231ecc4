/*
 * Reads, judges and writes the per-user recalculation stamps. ChooseRecalc works on a TRecalcLock
 * alone: a start never made, dated in the future or at least two days old forces a recalculation.
 * A finished one is reused unless the 23:00 rule applies, and an unfinished one is waited for
 * until its time-out. MarkRecalcStart and MarkRecalcEnd update the session's settings and the
 * Settings rows. ReadRecalcLock and WaitForRecalc read those rows back, so one session sees
 * another's end stamp.
 */
#include "restaurant/Recalc_Lock.h"

#include <chrono>
#include <thread>

#include "complib/T11_Dates.h"
#include "core/SettingsStore.h"
#include "platform/db/DbError.h"

namespace {

// The Settings ids of the lock; the time-out row is only read here, never written.
constexpr int kStartDateRow = 110, kStartTimeRow = 111, kEndDateRow = 112, kEndTimeRow = 113, kTimeOutRow = 114;

// hhmm to minutes since midnight: 1345 gives 13*60+45 = 825.
int Minutes(int hhmm) { return hhmm / 100 * 60 + hhmm % 100; }

// The stored user of a per-user row: the store keeps user 0 as -1.
int RowUser(int user) { return user == 0 ? -1 : user; }

// The stamps only coordinate the plan loads of one user: one not written makes the next load
// recalculate or wait no longer than the time-out, so a failure goes to the trace log and the
// load goes on. Each row is written on its own: a plan load begins no transaction.
void WriteLockRows(const TTableDb& Db, std::initializer_list<std::pair<int, int>> rows) {
    TSettingsTable table(Db.Conn, Db.Log);
    for (auto [id, value] : rows) {
        const TSettingRow* row = FindSettingRow(id);
        try {
            // The row's name comes from the known settings and is "" for an unknown id.
            table.WriteSetting(id, row ? row->Setting_name : "", std::to_string(value), Db.UserId, 0);
        } catch (const db::DbError& e) {
            if (Db.Log) Db.Log("CopyStreamToFile1:" + std::string(e.what()));
        }
    }
}

}  // namespace

TRecalcLock TRecalcLock::FromSettings(const TAppSetupDataRec& s) {
    return {s.Recalc_StartDate, s.Recalc_StartTime, s.Recalc_EndDate, s.Recalc_EndTime, s.Recalc_TimeOut};
}

void TRecalcLock::ToSettings(TAppSetupDataRec& s) const {
    s.Recalc_StartDate = StartDate;
    s.Recalc_StartTime = StartTime;
    s.Recalc_EndDate = EndDate;
    s.Recalc_EndTime = EndTime;
    s.Recalc_TimeOut = TimeOut;
}

int WholeDaysBetween(int FromDate, int ToDate) {
    db::DateTime from = IntToDate(FromDate), to = IntToDate(ToDate);
    // The difference of the two day counts.
    return static_cast<int>(to.days - from.days);
}

int RecalcElapsedMinutes(const TRecalcLock& Lock, TDateTimeInts Now) {
    if (Lock.StartDate == Now.Date) return Minutes(Now.Time) - Minutes(Lock.StartTime);
    // Across midnight: a start at 2350 and now at 0010 give 1440 - 1430 + 10 = 20.
    return 1440 - Minutes(Lock.StartTime) + Minutes(Now.Time);
}

// Times are hhmm numbers, so 2300 is 23:00.
bool RecalcEndedLate(const TRecalcLock& Lock, TDateTimeInts Now) { return Lock.EndTime < 2300 && Now.Time > 2300; }

TRecalcDecision ChooseRecalc(const TRecalcLock& Lock, TDateTimeInts Now) {
    if (Lock.StartDate == 0) return {TRecalcChoice::Recalc, false};
    // A start after now means the clock went back; the stamps cannot be trusted, so the plan
    // recalculates.
    if (Lock.StartDate > Now.Date || (Lock.StartDate == Now.Date && Lock.StartTime > Now.Time))
        return {TRecalcChoice::Recalc, true};
    // A start two or more days back is stale whatever its end.
    if (WholeDaysBetween(Lock.StartDate, Now.Date) >= 2) return {TRecalcChoice::Recalc, false};
    // A finished recalculation is reused, unless it ended before 23:00 and now is later than that.
    if (Lock.EndDate != 0) return {RecalcEndedLate(Lock, Now) ? TRecalcChoice::Recalc : TRecalcChoice::Cached, false};
    // Unfinished and still inside the time-out: a start at 1200, now 1203 and time-out 5 give 3 <
    // 5, so the plan waits.
    if (RecalcElapsedMinutes(Lock, Now) < Lock.TimeOut) return {TRecalcChoice::Wait, false};
    return {TRecalcChoice::Recalc, false};
}

void MarkRecalcStart(const TTableDb& Db, TAppSetupDataRec& Settings) {
    TDateTimeInts now = NowAsDateTimeInts();
    Settings.Recalc_StartDate = now.Date;
    Settings.Recalc_StartTime = now.Time;
    // Clearing the end stamps marks the recalculation as running for the user's other sessions.
    Settings.Recalc_EndDate = 0;
    Settings.Recalc_EndTime = 0;
    WriteLockRows(Db, {{kStartDateRow, now.Date}, {kStartTimeRow, now.Time}, {kEndDateRow, 0}, {kEndTimeRow, 0}});
}

void MarkRecalcEnd(const TTableDb& Db, TAppSetupDataRec& Settings) {
    TDateTimeInts now = NowAsDateTimeInts();
    Settings.Recalc_EndDate = now.Date;
    Settings.Recalc_EndTime = now.Time;
    WriteLockRows(Db, {{kEndDateRow, now.Date}, {kEndTimeRow, now.Time}});
}

TRecalcLock ReadRecalcLock(const TTableDb& Db) {
    db::Recordset rs =
        Db.Query("Select Setting_id, Setting_value From Settings Where Setting_id >= " + std::to_string(kStartDateRow) +
                 " and Setting_id <= " + std::to_string(kTimeOutRow) +
                 " and Dept_ID = 0 and User_ID = " + std::to_string(RowUser(Db.UserId)));
    TRecalcLock lock;
    for (auto& row : rs.rows) {
        db::Variant value = row[1];
        int number = 0;
        try {
            // A null or empty value becomes -1 and, like any negative number, keeps the field's
            // default.
            number = value.isNull() || value.toString().empty() ? -1 : value.toInt();
        } catch (const std::exception&) {
            continue;  // a value that is not a number keeps the default, as the settings load does
        }
        if (number < 0) continue;
        switch (row[0].toInt()) {
            case kStartDateRow: lock.StartDate = number; break;
            case kStartTimeRow: lock.StartTime = number; break;
            case kEndDateRow: lock.EndDate = number; break;
            case kEndTimeRow: lock.EndTime = number; break;
            case kTimeOutRow: lock.TimeOut = number; break;
        }
    }
    return lock;
}

TRecalcWait WaitForRecalc(const TTableDb& Db, TRecalcLock& Lock, const std::function<void()>& Pause,
                          const std::function<void()>& Tick) {
    TRecalcWait result;
    while (true) {
        if (Tick) Tick();
        // The time-out is judged from the Lock's own start and ends the wait only once it is
        // strictly exceeded.
        if (RecalcElapsedMinutes(Lock, NowAsDateTimeInts()) > Lock.TimeOut) {
            result.TimedOut = true;
            return result;
        }
        TRecalcLock stored = ReadRecalcLock(Db);
        if (stored.EndDate != 0) {
            // The Lock takes all of the stored stamps, not just the end.
            Lock = stored;
            result.Ended = true;
            return result;
        }
        if (Pause) Pause();
        else std::this_thread::sleep_for(std::chrono::milliseconds(250));
    }
}
