/*
 * Tests expression expansion in memo text and the display formats. A fake ExpressionContext
 * supplies variables, a few built-ins and rows of dataset "db". Its SUM steps through the rows by
 * moving the current row, so the inner expression reads each row through Field. The cases cover
 * quoting, arithmetic, IIF choosing only the branch it takes, error on division by zero, the
 * allEmpty flag with value offsets, and money, number, date and time formatting.
 */
#include "platform/report/Expression.h"

#include <gtest/gtest.h>

#include <map>

#include "platform/report/DisplayFormat.h"
#include "platform/report/Error.h"

using namespace report;

namespace {

// Variables and one current row of dataset "db"; SUM walks `rows`.
class FakeContext : public ExpressionContext {
public:
    std::map<std::string, Value> variables;
    std::vector<std::map<std::string, Value>> rows;
    // Index of the row that Field reads; Sum moves it and resets it to 0 when done.
    std::size_t row = 0;

    // An unknown variable gives a null Value, which expands to empty text.
    Value Variable(std::string_view name) const override {
        const auto it = variables.find(std::string(name));
        return it == variables.end() ? Value() : it->second;
    }
    Value Field(std::string_view alias, std::string_view field) const override {
        // Only alias "db" is known. Any other alias, or a row index past the end, gives a null
        // Value.
        if (alias != "db" || row >= rows.size()) return {};
        const auto it = rows[row].find(std::string(field));
        return it == rows[row].end() ? Value() : it->second;
    }
    Value Builtin(std::string_view name) const override {
        if (name == "Page#") return Value::Integer(3);
        if (name == "Date") return Value::Date(20261212);
        return {};
    }
    Value Sum(const Expr& inner, const std::vector<std::string>&) const override {
        // Sum is const but must step the current row so that the inner expression reads each row
        // through Field. The band list is ignored, and the row is reset to 0 so that later
        // evaluations see the first row again.
        auto* self = const_cast<FakeContext*>(this);
        db::Money total;
        for (self->row = 0; self->row < rows.size(); ++self->row) total += inner.Evaluate(*this).AsNumber();
        self->row = 0;
        return Value::Num(total);
    }
};

}  // namespace

TEST(ReportExpression, MemoTextExpands) {
    FakeContext ctx;
    ctx.variables = {{"FirmName", Value::Text("Ali's [best] grill")}, {"Header1", Value::Text("")}};
    ctx.rows = {{{"Qty", Value::Integer(2)}, {"Rate", Value::Text("10.125")}, {"Name", Value::Text("Tea")}},
                {{"Qty", Value::Integer(3)}, {"Rate", Value::Float(0.1)}, {"Name", Value()}}};
    struct Case {
        const char* text;
        const char* format;
        const char* expected;
    } cases[] = {
        // A value prints as it is: quotes and brackets in it are not read again.
        {"[FirmName]", "", "Ali's [best] grill"},
        {"Name: [db.\"Name\"] x[db.\"Qty\"]", "", "Name: Tea x2"},
        {"[<db.\"Qty\"> * <db.\"Rate\">]", "", "20.25"},
        {"[db.\"Qty\" * db.\"Rate\"]", "money", "20.25"},
        {"[SUM(<db.\"Qty\"> * <db.\"Rate\">)]", "", "20.55"},
        {"[SUM(db.\"Qty\", MasterData1)]", "", "5"},
        {"[Undefined] and [Header1]", "", " and "},
        {"[Some variable with blanks]", "", ""},
        {"Page [Page#]", "", "Page 3"},
        {"[Date]", "", "12/12/2026"},
        {"[Date]", "date:yyyy-mm-dd", "2026-12-12"},
        {"['it''s ' + FirmName]", "", "it's Ali's [best] grill"},
        {"[(1 + 2) * -3]", "", "-9"},
        {"[7 / 2]", "", "3.5"},
        {"[1 / 3]", "", "0.3333"},
        {"no expressions [ here", "", "no expressions [ here"},
        {"[IIF(Header1 <> '', Header1, FirmName)]", "", "Ali's [best] grill"},
        {"[IIF(FirmName <> '', FirmName, 'none')]", "", "Ali's [best] grill"},
        {"[IIF(Undefined = '', 'unset', Undefined)]", "", "unset"},
        {"[IIF(Header1, 'set', 'blank')]", "", "blank"},
        {"[IIF(db.\"Qty\" = 2, 'two', 'other')]", "", "two"},
        {"[IIF(<db.\"Qty\"> <> 2, 1 / 0, 'only the branch taken')]", "", "only the branch taken"},
        {"[IIF(1 = 1, 'a')]", "", ""},  // not an expression: an unset variable's name
    };
    // Worked sums: [<Qty> * <Rate>] on row 0 is 2 × 10.125 = 20.25. SUM over both rows adds 3 ×
    // 0.1 for 20.55, and SUM of Qty alone is 2 + 3 = 5.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(TextTemplate(c.text).Expand(ctx, c.format).text, c.expected);
    }
    // Outside an IIF branch that is skipped, division by zero throws Error instead of printing.
    EXPECT_THROW(TextTemplate("[1 / 0]").Expand(ctx, ""), Error);
}

TEST(ReportExpression, AllEmptyTellsHiddenMemos) {
    FakeContext ctx;
    ctx.variables = {{"Header1", Value::Text(" ")}, {"Name", Value::Text("Ali")}};
    // allEmpty is true when every bracketed value expands to blank, even with literal text around
    // it. Without any brackets, only text that is itself blank counts as empty.
    EXPECT_TRUE(TextTemplate("Customer: [Header1]").Expand(ctx, "").allEmpty);
    EXPECT_FALSE(TextTemplate("Customer: [Name]").Expand(ctx, "").allEmpty);
    EXPECT_FALSE(TextTemplate("plain").Expand(ctx, "").allEmpty);
    EXPECT_TRUE(TextTemplate(" ").Expand(ctx, "").allEmpty);

    const ExpandedText e = TextTemplate("Customer: [Name], [Header1]!").Expand(ctx, "");
    // Each value records its begin and end offsets in the expanded text, so the blank Header1 maps
    // to the single space it produced.
    ASSERT_EQ(e.values.size(), 2u);
    EXPECT_EQ(e.text.substr(e.values[0].begin, e.values[0].end - e.values[0].begin), "Ali");
    EXPECT_EQ(e.text.substr(e.values[1].begin, e.values[1].end - e.values[1].begin), " ");
}

TEST(ReportExpression, DisplayFormats) {
    struct Case {
        Value value;
        const char* format;
        const char* expected;
    } cases[] = {
        {Value::Text("1234567.125"), "money", "1,234,567.12"},  // halves to even, as money is
        {Value::Num(db::Money::fromScaled(-12345)), "money", "-1.23"},
        {Value::Num(db::Money::fromScaled(-49)), "money", "0.00"},  // rounds to zero: no sign
        {Value::Text("28.7500"), "", "28.7500"},                    // text stays text without a format
        {Value::Num(*db::Money::parse("28.75")), "", "28.75"},
        {Value::Num(*db::Money::parse("30")), "", "30"},
        {Value::Num(*db::Money::parse("3.5")), "number:0.##", "3.5"},
        {Value::Num(*db::Money::parse("0.5")), "number:#.00", ".50"},
        {Value::Integer(7), "number:000", "007"},
        {Value::Integer(42), "integer", "42"},
        {Value::Integer(20261201), "date", "01/12/2026"},
        {Value::Integer(0), "date", ""},
        {Value::Integer(905), "time", "09:05"},
        {Value::Time(1430), "", "14:30"},
        {Value::Text("n/a"), "money", "n/a"},
        {Value(), "money", ""},
    };
    // Money carries four decimals: fromScaled(-12345) is -1.2345 and prints as -1.23. Text that is
    // not a number, like "n/a", passes through a money format unchanged, and a null value prints
    // as empty.
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.format) + " " + c.value.AsText());
        EXPECT_EQ(FormatValue(c.value, c.format), c.expected);
    }
}
