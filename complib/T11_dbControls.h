#pragma once
// Dataset fields that present the system's integer dates (yyyymmdd) and integer times
// (hhmm) in data-bound edits: Tx11DateField shows 5 March 2019 as "5-3-2019" and reads
// "5/3/2019", "5.3.2019" ...; Tx11TimeField shows "09:05" (or "09:05 am") and reads
// "9:05", "9.05". Texts that cannot be stored raise db::DbError with the field message
// and leave the value as it was; an emptied edit shows "Incorrect number." and clears the
// field. A display format set on them is ignored.
#include <string>

#include "platform/db/Field.h"

class Tx11DateField : public db::Field {
public:
    explicit Tx11DateField(std::string name) : db::Field(std::move(name), db::FieldType::Integer) {}

    int Value() const { return asInteger(); }
    void SetValue(int date) { setAsInteger(date); }

    std::string displayText() const override;
    std::string editText() const override;
    void setEditText(const std::string& text) override;
    std::string validChars() const override { return "0123456789-./:\\"; }

protected:
    std::string getAsString() const override;
    db::DateTime getAsDateTime() const override;
    void setString(const std::string& s) override;
    void setDateTime(db::DateTime d) override;
};

class Tx11TimeField : public db::Field {
public:
    explicit Tx11TimeField(std::string name) : db::Field(std::move(name), db::FieldType::Smallint) {}

    bool Format24 = true;

    int Value() const { return asInteger(); }
    void SetValue(int time) { setAsInteger(time); }
    // Minutes since midnight.
    int AsMinIndex() const;
    void SetAsMinIndex(int minutes);

    std::string displayText() const override;
    std::string editText() const override;
    void setEditText(const std::string& text) override;
    std::string validChars() const override;

protected:
    std::string getAsString() const override;
    db::DateTime getAsDateTime() const override;
    void setString(const std::string& s) override;
    void setDateTime(db::DateTime d) override;
};

// Lets data grids show these fields' stored integers as date and time texts, as bound edits
// do. Called once at start.
void RegisterDateTimeCellText();
