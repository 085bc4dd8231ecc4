/*
 * Dataset fields that store dates and times as integers but read and write them as text. Each
 * getAsString formats the stored integer with the T11 date or time helpers, and display and edit
 * text reuse it. setString parses text back and throws db::ValueRefused on bad input, so the
 * stored integer is left as it was. setEditText sits in front of setString and handles emptied or
 * unreadable edits itself. RegisterDateTimeCellText gives grid cells the same formatting.
 */
#include "complib/T11_dbControls.h"

#include "complib/T11_Dates.h"
#include "complib/T11_Msg.h"
#include "complib/T11_Text.h"
#include "platform/web/DBGrid.h"
#include "platform/web/Session.h"

namespace {

// Every point becomes a colon, so "9.05" reaches the time parsers as "9:05".
std::string PointsToColons(std::string text) {
    for (auto& c : text)
        if (c == '.') c = ':';
    return text;
}

}  // namespace

// ------------------------------------------------------------------ Tx11DateField

std::string Tx11DateField::getAsString() const { return isNull() ? std::string() : DateIntToFieldText(asInteger()); }
std::string Tx11DateField::displayText() const { return getAsString(); }
std::string Tx11DateField::editText() const { return getAsString(); }
db::DateTime Tx11DateField::getAsDateTime() const { return isNull() ? db::DateTime{} : IntToDate(asInteger()); }
void Tx11DateField::setDateTime(db::DateTime d) { setInteger(DateToInt(d)); }

void Tx11DateField::setString(const std::string& s) {
    // Empty text makes the field Null instead of storing 0.
    if (s.empty()) {
        clear();
        return;
    }
    int date = 0;
    std::string error;
    if (!TryParseDateText(s, date, error)) throw db::ValueRefused(error);
    setInteger(date);
}

void Tx11DateField::setEditText(const std::string& text) {
    // Only an empty edit is reported and cleared here; any other text goes to setString, which
    // throws when it cannot parse it.
    if (text.empty()) {
        ShowError(IncorrectNumberMessage());
        clear();
        return;
    }
    setString(text);
}

// ------------------------------------------------------------------ Tx11TimeField

std::string Tx11TimeField::getAsString() const {
    return isNull() ? std::string() : TimeIntToFieldText(asInteger(), Format24);
}
std::string Tx11TimeField::displayText() const { return getAsString(); }
std::string Tx11TimeField::editText() const { return getAsString(); }
db::DateTime Tx11TimeField::getAsDateTime() const { return isNull() ? db::DateTime{} : IntToTime(asInteger()); }
void Tx11TimeField::setDateTime(db::DateTime d) { setInteger(TimeToInt(d)); }

int Tx11TimeField::AsMinIndex() const {
    // The stored hhmm integer becomes minutes: 930 gives 9 * 60 + 30 = 570.
    int t = asInteger();
    return t / 100 * 60 + t % 100;
}

// The inverse of AsMinIndex: 570 gives 9 * 100 + 30 = 930.
void Tx11TimeField::SetAsMinIndex(int minutes) { setInteger(minutes / 60 * 100 + minutes % 60); }

void Tx11TimeField::setString(const std::string& s) {
    if (s.empty()) {
        clear();
        return;
    }
    int time = 0;
    std::string error;
    // 24-hour mode has its own parser. Otherwise the general parser's result is range-checked
    // (hours 0 to 23, minutes 0 to 59) and stored as hours * 100 + minutes, so 14:05 becomes 1405.
    if (Format24) {
        if (!TryParseTime24Text(s, time, error)) throw db::ValueRefused(error);
    } else {
        int hours = 0, minutes = 0;
        if (!TryStrToTime(PointsToColons(s), hours, minutes)) throw db::ValueRefused("'" + s + "' is not a valid time");
        if (hours > 23 || minutes >= 60) throw db::ValueRefused(InvalidTimeMessage());
        time = hours * 100 + minutes;
    }
    setInteger(time);
}

void Tx11TimeField::setEditText(const std::string& text) {
    // The converted text is also the one passed to setString, so setString sees colons as well.
    std::string t = PointsToColons(text);
    int hours, minutes;
    if (!TryStrToTime(t, hours, minutes)) {
        ShowError(IncorrectNumberMessage());
        clear();
        return;
    }
    setString(t);
}

std::string Tx11TimeField::validChars() const {
    std::string chars = ".0123456789:";
    // A 24-hour edit accepts only digits, points and colons; a 12-hour edit also accepts marker
    // letters, with a different pair in a right-to-left session.
    if (Format24) return chars;
    return chars + (web::SessionRightToLeft() ? "صم" : "AMPamp");
}

void RegisterDateTimeCellText() {
    web::RegisterCellText([](const db::Field& field, const db::Variant& value, std::string& text) {
        // Time fields are tested first. Any other field type leaves text untouched and returns
        // false.
        if (auto* time = dynamic_cast<const Tx11TimeField*>(&field)) {
            text = TimeIntToFieldText(static_cast<int>(value.toInt()), time->Format24);
            return true;
        }
        if (dynamic_cast<const Tx11DateField*>(&field)) {
            text = DateIntToFieldText(static_cast<int>(value.toInt()));
            return true;
        }
        return false;
    });
}
