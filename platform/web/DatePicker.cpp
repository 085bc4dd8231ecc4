/*
 * Converts between the integer dates (yyyymmdd) and times (hhmm) the picker stores and the
 * "yyyy-mm-dd" and "hh:mm" strings the browser exchanges, checking both ways through db::DateTime.
 * Browser values enter through ApplyValue, which runs Parse against the current date and time.
 * WriteProps sends the state back as text chosen by the picker kind.
 */
#include "platform/web/DatePicker.h"

#include <cstdio>

namespace web {

std::string DateIntToIso(int d) {
    int y = d / 10000, m = d / 100 % 100, day = d % 100;
    // The parts are split by division first. A nonpositive value, or one fromDate rejects, gives
    // the empty string, which SetDateInt reads as no date.
    if (d <= 0 || !db::DateTime::fromDate(y, m, day)) return {};
    char buf[16];
    std::snprintf(buf, sizeof buf, "%04d-%02d-%02d", y, m, day);
    return buf;
}

int IsoToDateInt(const std::string& iso) {
    int y = 0, m = 0, d = 0;
    char tail = 0;
    // A trailing character after the day lands in tail and makes the count 4, so the input is
    // refused rather than partly read.
    if (std::sscanf(iso.c_str(), "%4d-%2d-%2d%c", &y, &m, &d, &tail) != 3) return 0;
    return db::DateTime::fromDate(y, m, d) ? y * 10000 + m * 100 + d : 0;
}

void DateTimePicker::SetDateInt(int d) { Set(date_, DateIntToIso(d).empty() ? 0 : d); }

void DateTimePicker::SetTimeInt(int t) {
    // hhmm is checked as hours below 24 and minutes below 60: 1430 passes, while 2400 and 1260 are
    // stored as 0.
    bool ok = t >= 0 && t / 100 < 24 && t % 100 < 60;
    Set(time_, ok ? t : 0);
}

db::DateTime DateTimePicker::Value() const {
    auto d = db::DateTime::fromParts({date_ / 10000, date_ / 100 % 100, date_ % 100, time_ / 100, time_ % 100});
    if (d) return *d;
    // With no valid date, the time is kept on the fixed base day named here. If even that fails, a
    // default DateTime comes back.
    auto t = db::DateTime::fromParts({1899, 12, 30, time_ / 100, time_ % 100});
    return t ? *t : db::DateTime{};
}

void DateTimePicker::SetValue(db::DateTime v) {
    auto p = v.parts();
    // days == 0 counts as no date, so only the time survives.
    SetDateInt(v.days == 0 ? 0 : p.year * 10000 + p.month * 100 + p.day);
    SetTimeInt(p.hour * 100 + p.minute);
}

bool DateTimePicker::Parse(const json& value, int& date, int& time) const {
    if (!value.is_string()) return false;
    const std::string s = value.get<std::string>();
    // Starting from the current values keeps the half that this picker kind does not edit.
    date = date_;
    time = time_;
    if (kind_ == PickerKind::Date) {
        // An empty string clears the date and is valid; anything else must be a real date.
        date = s.empty() ? 0 : IsoToDateInt(s);
        return s.empty() || date != 0;
    }
    int h = 0, m = 0;
    char tail = 0;
    if (std::sscanf(s.c_str(), "%2d:%2d%c", &h, &m, &tail) != 2 || h < 0 || h > 23 || m < 0 || m > 59) return false;
    time = h * 100 + m;
    return true;
}

void DateTimePicker::ApplyValue(const json& value) {
    int d, t;
    // A read-only picker ignores the browser's value, as does one that fails Parse; the old date
    // and time remain.
    if (EffectiveReadOnly() || !Parse(value, d, t)) return;
    date_ = d;
    time_ = t;
}

bool DateTimePicker::Dispatch(const std::string& type, const json& args) {
    return type == "change" ? Fire(OnChange) : Control::Dispatch(type, args);
}

void DateTimePicker::WriteEvents(json& events) const {
    // The browser is asked for change events only when a handler exists.
    if (OnChange) events.push_back("change");
}

void DateTimePicker::WriteProps(json& p) const {
    p["pickerKind"] = kind_ == PickerKind::Date ? "date" : "time";
    if (kind_ == PickerKind::Date) {
        p["value"] = DateIntToIso(date_);
    } else {
        char buf[16];
        // The time is sent zero-padded: 905 becomes "09:05".
        std::snprintf(buf, sizeof buf, "%02d:%02d", time_ / 100, time_ % 100);
        p["value"] = buf;
    }
    p["readOnly"] = EffectiveReadOnly();
}

}  // namespace web
