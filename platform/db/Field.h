#pragma once
// One field of a dataset: a typed view of one slot of the current record. Values are
// converted and checked when they are stored (range of small integers, text length of a
// sized column, money rounded to four decimals), so a refused value never reaches the
// record. Field classes are pluggable: a subclass overrides the typed getters and setters
// and the text conversions (the library's integer-date field does this).
#include <functional>
#include <memory>
#include <string>

#include "platform/db/DbError.h"
#include "platform/db/Variant.h"

namespace db {

class DataSet;

enum class FieldType {
    Integer,
    Smallint,
    Tinyint,
    LargeInt,
    Boolean,
    Currency,
    Float,
    String,
    Memo,
    DateTime,
    Variant
};
enum class FieldKind { Data, Calculated };

const char* FieldTypeName(FieldType t);

class Field {
public:
    Field(std::string name, FieldType type, int size = 0);
    virtual ~Field();
    Field(const Field&) = delete;
    Field& operator=(const Field&) = delete;

    const std::string& name() const { return name_; }
    FieldType type() const { return type_; }
    int size() const { return size_; }  // characters of a String field; 0 = no limit
    void setSize(int n) { size_ = n; }
    FieldKind kind() const { return kind_; }
    bool calculated() const { return kind_ == FieldKind::Calculated; }
    void setCalculated(bool c) { kind_ = c ? FieldKind::Calculated : FieldKind::Data; }
    bool readOnly() const { return readOnly_; }
    void setReadOnly(bool r) { readOnly_ = r; }
    const std::string& displayFormat() const { return displayFormat_; }
    void setDisplayFormat(std::string f) { displayFormat_ = std::move(f); }
    DataSet* dataSet() const { return dataSet_; }
    bool bound() const { return slot_ >= 0; }

    // The value as stored, and the value before the current edit (Null while inserting).
    Variant value() const { return getValue(); }
    void setValue(const Variant& v) { setVariant(v); }
    Variant oldValue() const;
    bool isNull() const;
    void clear() { setVariant(Variant::null()); }

    std::string asString() const { return getAsString(); }
    void setAsString(const std::string& s) { setString(s); }
    int asInteger() const { return getAsInteger(); }
    void setAsInteger(int v) { setInteger(v); }
    std::int64_t asLargeInt() const { return getAsLargeInt(); }
    double asFloat() const { return getAsFloat(); }
    void setAsFloat(double v) { setVariant(Variant(v)); }
    Money asCurrency() const { return getAsCurrency(); }
    void setAsCurrency(Money m) { setVariant(Variant(m)); }
    bool asBoolean() const { return getAsBoolean(); }
    void setAsBoolean(bool b) { setVariant(Variant(b)); }
    DateTime asDateTime() const { return getAsDateTime(); }
    void setAsDateTime(DateTime d) { setDateTime(d); }

    // Texts shown by controls: display text (formatted) and edit text (as typed back).
    virtual std::string displayText() const;
    virtual std::string editText() const;
    // What an edit control writes back when the user changed the text.
    virtual void setEditText(const std::string& text) { setString(text); }
    // Characters a bound edit accepts; empty means any.
    virtual std::string validChars() const { return {}; }

    std::function<void(Field&)> onChange;
    // Runs before a new value is stored; may throw to refuse it.
    std::function<void(Field&, const Variant&)> onValidate;

protected:
    // The typed entry points a field class may override.
    virtual Variant getValue() const;
    virtual std::string getAsString() const;
    virtual int getAsInteger() const;
    virtual std::int64_t getAsLargeInt() const;
    virtual Money getAsCurrency() const;
    virtual bool getAsBoolean() const;
    virtual double getAsFloat() const;
    virtual DateTime getAsDateTime() const;
    virtual void setVariant(const Variant& v);
    virtual void setString(const std::string& s);
    virtual void setInteger(int v) { setVariant(Variant(v)); }
    virtual void setDateTime(DateTime d) { setVariant(Variant(d)); }

    // Converts and checks a value for this field's type; raises DbError when it cannot be stored.
    virtual Variant coerce(const Variant& v) const;
    // Stores an already coerced value (through the dataset: state checks, OnChange, calculations).
    void store(const Variant& v);
    inline const Variant& stored() const;  // defined in DataSet.h

private:
    friend class DataSet;
    std::string name_;
    FieldType type_;
    int size_;
    FieldKind kind_ = FieldKind::Data;
    bool readOnly_ = false;
    std::string displayFormat_;
    DataSet* dataSet_ = nullptr;
    int slot_ = -1;
};

// Formats a number with a display format of the "#,##0.00" kind (grouping when it holds
// ",", as many decimals as "0"/"#" follow the point, "#" decimals trimmed when zero).
std::string FormatNumber(const Variant& v, const std::string& format);

// The field class a dataset makes for a column of this type.
std::unique_ptr<Field> MakeField(const std::string& name, FieldType type, int size);

}  // namespace db
