#pragma once
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/report/Prepared.h"
#include "platform/report/Value.h"

namespace report {

class Expr;

// What an expression reads. The preparation of a report implements it.
class ExpressionContext {
public:
    virtual ~ExpressionContext() = default;
    // A report variable; Null when it is not defined.
    virtual Value Variable(std::string_view name) const = 0;
    // A field of the current row of a dataset bound under `alias`.
    virtual Value Field(std::string_view alias, std::string_view field) const = 0;
    // Date, Time, Page#, TotalPages#, Line#; Null for another name (then it is a variable).
    virtual Value Builtin(std::string_view name) const = 0;
    // SUM over the rows of the dataset that `inner` reads (the master band's rows).
    virtual Value Sum(const Expr& inner, const std::vector<std::string>& aliases) const = 0;
};

// A parsed expression (the inside of [...] in a memo):
//   <alias."Field">  alias."Field"   a dataset field
//   Name                              a variable, or Date, Time, Page#, TotalPages#, Line#
//   'text'  12  3.5                   constants ('' inside text is one quote)
//   + - * / ( ) and unary -           + joins text when either side is text
//   a = b   a <> b                    text when either side is text (Null is ''), else numbers
//   IIF(condition, a, b)              a when the condition holds, else b
//   SUM(expr[, band])                 the total of expr over the rows of its dataset
// Numbers are exact money values (four places); integer arithmetic stays integer.
class Expr {
public:
    virtual ~Expr() = default;
    virtual Value Evaluate(const ExpressionContext& ctx) const = 0;
    // Aliases of the dataset fields this expression reads, in order of appearance.
    virtual void CollectAliases(std::vector<std::string>& out) const {}
};

// nullptr when the text is not an expression of the grammar above.
std::unique_ptr<Expr> ParseExpression(std::string_view text);

struct ExpandedText {
    std::string text;
    bool allEmpty = true;          // every expression came out blank (or, without any, the text is blank)
    std::vector<TextSpan> values;  // where each expression's value stands in the text
};

// Memo text split into literal pieces and [expressions]. A bracketed piece that is not an
// expression is read as the name of a variable (names may hold blanks).
class TextTemplate {
public:
    explicit TextTemplate(std::string_view text);
    bool HasExpressions() const;
    // The text with every expression's value put in its place, formatted by `format`
    // (see FormatValue).
    ExpandedText Expand(const ExpressionContext& ctx, std::string_view format) const;

private:
    struct Piece {
        std::string literal;
        std::shared_ptr<const Expr> expr;
        std::string source;
    };
    std::vector<Piece> pieces_;
};

}  // namespace report
