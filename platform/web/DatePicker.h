#pragma once
// Date and time pickers. The value travels as "yyyy-mm-dd" (date) or "hh:mm" (time); the
// system's integer dates (yyyymmdd) and times (hh × 100 + mm) are read and set directly.
#include "platform/db/DateTime.h"
#include "platform/web/Control.h"

namespace web {

enum class PickerKind { Date, Time };

class DateTimePicker : public Control {
public:
    using Control::Control;
    const char* Kind() const override { return "datetimepicker"; }

    PickerKind GetKind() const { return kind_; }
    void SetKind(PickerKind k) { Set(kind_, k); }
    bool ReadOnly() const { return readOnly_; }
    void SetReadOnly(bool v) { Set(readOnly_, v); }

    // Integer date yyyymmdd (0 = none) and integer time hhmm.
    int DateInt() const { return date_; }
    void SetDateInt(int yyyymmdd);
    int TimeInt() const { return time_; }
    void SetTimeInt(int hhmm);
    // The date with the time of day (0 when no date is set).
    db::DateTime Value() const;
    void SetValue(db::DateTime v);

    NotifyEvent OnChange;

    void ApplyValue(const json& value) override;
    bool Dispatch(const std::string& type, const json& args) override;

protected:
    void WriteProps(json& p) const override;
    void WriteEvents(json& events) const override;
    // The value as the browser sends it, checked; false when it is not a valid one.
    bool Parse(const json& value, int& date, int& time) const;
    virtual bool EffectiveReadOnly() const { return readOnly_; }

    PickerKind kind_ = PickerKind::Date;
    bool readOnly_ = false;
    int date_ = 0;
    int time_ = 0;
};

// "yyyy-mm-dd" of an integer date ("" for 0 or an invalid date) and back (0 when invalid).
std::string DateIntToIso(int yyyymmdd);
int IsoToDateInt(const std::string& iso);

}  // namespace web
