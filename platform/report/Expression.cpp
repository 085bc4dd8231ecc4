/*
 * Parses the bracketed parts of memo text into trees of Expr nodes and evaluates them against an
 * ExpressionContext, which supplies fields, built-in names, variables and sums. Parser is a
 * recursive descent whose levels, from loosest to tightest, are one comparison, + and -, * and /,
 * unary minus and a primary, and it returns null on any error. TextTemplate splits a text once
 * into literal pieces and expression pieces; Expand evaluates each expression, formats it with
 * FormatValue and records where its output lies in the result. SumOf gathers at construction the
 * aliases its inner expression reads, so the context knows which rows to add up.
 */
#include "platform/report/Expression.h"

#include <cctype>

#include "platform/report/DisplayFormat.h"
#include "platform/report/Error.h"
#include "platform/report/Template.h"

namespace report {

namespace {

class Constant : public Expr {
public:
    explicit Constant(Value v) : value_(std::move(v)) {}
    Value Evaluate(const ExpressionContext&) const override { return value_; }

private:
    Value value_;
};

class FieldRef : public Expr {
public:
    FieldRef(std::string alias, std::string field) : alias_(std::move(alias)), field_(std::move(field)) {}
    Value Evaluate(const ExpressionContext& ctx) const override { return ctx.Field(alias_, field_); }
    // A field reference contributes its alias; composite nodes pass CollectAliases on to their
    // children.
    void CollectAliases(std::vector<std::string>& out) const override { out.push_back(alias_); }

private:
    std::string alias_, field_;
};

class Name : public Expr {
public:
    explicit Name(std::string name) : name_(std::move(name)) {}
    Value Evaluate(const ExpressionContext& ctx) const override {
        // A built-in name wins; the variable of that name is read only when the built-in is Null.
        Value v = ctx.Builtin(name_);
        return v.IsNull() ? ctx.Variable(name_) : v;
    }

private:
    std::string name_;
};

class Negate : public Expr {
public:
    explicit Negate(std::unique_ptr<Expr> e) : e_(std::move(e)) {}
    Value Evaluate(const ExpressionContext& ctx) const override {
        const Value v = e_->Evaluate(ctx);
        // An integer stays an integer when negated; anything else becomes a Money-based number.
        if (v.kind() == Value::Kind::Integer) return Value::Integer(-v.AsInteger());
        return Value::Num(-v.AsNumber());
    }
    void CollectAliases(std::vector<std::string>& out) const override { e_->CollectAliases(out); }

private:
    std::unique_ptr<Expr> e_;
};

class Binary : public Expr {
public:
    Binary(char op, std::unique_ptr<Expr> a, std::unique_ptr<Expr> b) : op_(op), a_(std::move(a)), b_(std::move(b)) {}
    Value Evaluate(const ExpressionContext& ctx) const override {
        const Value a = a_->Evaluate(ctx), b = b_->Evaluate(ctx);
        // With text on either side, + joins the text of both values rather than adding them.
        if (op_ == '+' && (a.kind() == Value::Kind::Text || b.kind() == Value::Kind::Text))
            return Value::Text(a.AsText() + b.AsText());
        // Null counts as an integer here, so Null + 3 stays an integer. The sum, difference or
        // product of two integers is computed as Money and cut back to whole units.
        const bool integers = IsInteger(a) && IsInteger(b);
        const db::Money x = a.AsNumber(), y = b.AsNumber();
        db::Money r;
        switch (op_) {
            case '+': r = x + y; break;
            case '-': r = x - y; break;
            case '*': r = x * y; break;
            // Division always yields a number, even for two integers, so 7 / 2 is not cut to 3.
            default: return Value::Num(x / y);
        }
        return integers ? Value::Integer(r.scaled() / db::Money::kScale) : Value::Num(r);
    }
    void CollectAliases(std::vector<std::string>& out) const override {
        a_->CollectAliases(out);
        b_->CollectAliases(out);
    }

private:
    static bool IsInteger(const Value& v) { return v.kind() == Value::Kind::Integer || v.IsNull(); }
    char op_;
    std::unique_ptr<Expr> a_, b_;
};

// a = b, a <> b: text when either side is text (Null is ''), else numbers.
class Compare : public Expr {
public:
    Compare(bool equal, std::unique_ptr<Expr> a, std::unique_ptr<Expr> b)
        : equal_(equal), a_(std::move(a)), b_(std::move(b)) {}
    Value Evaluate(const ExpressionContext& ctx) const override {
        const Value a = a_->Evaluate(ctx), b = b_->Evaluate(ctx);
        const bool text = a.kind() == Value::Kind::Text || b.kind() == Value::Kind::Text;
        // Two non-text sides compare as Money values, so an integer 2 and a number 2.0 are equal.
        const bool same = text ? a.AsText() == b.AsText() : a.AsNumber() == b.AsNumber();
        return Value::Bool(same == equal_);
    }
    void CollectAliases(std::vector<std::string>& out) const override {
        a_->CollectAliases(out);
        b_->CollectAliases(out);
    }

private:
    bool equal_;
    std::unique_ptr<Expr> a_, b_;
};

// IIF(condition, a, b): a when the condition holds (true, a number other than 0, text other
// than blanks), else b; only the one taken is computed.
class IfElse : public Expr {
public:
    IfElse(std::unique_ptr<Expr> condition, std::unique_ptr<Expr> then, std::unique_ptr<Expr> otherwise)
        : condition_(std::move(condition)), then_(std::move(then)), otherwise_(std::move(otherwise)) {}
    Value Evaluate(const ExpressionContext& ctx) const override {
        const Value c = condition_->Evaluate(ctx);
        // A condition of only spaces and tabs is false, and so is Null.
        const bool holds = c.kind() == Value::Kind::Text ? c.text().find_first_not_of(" \t") != std::string::npos
                                                         : !c.IsNull() && c.AsNumber() != db::Money();
        return (holds ? then_ : otherwise_)->Evaluate(ctx);
    }
    void CollectAliases(std::vector<std::string>& out) const override {
        condition_->CollectAliases(out);
        then_->CollectAliases(out);
        otherwise_->CollectAliases(out);
    }

private:
    std::unique_ptr<Expr> condition_, then_, otherwise_;
};

class SumOf : public Expr {
public:
    // Aliases are gathered once here, so every evaluation hands ctx.Sum the same list.
    explicit SumOf(std::unique_ptr<Expr> inner) : inner_(std::move(inner)) { inner_->CollectAliases(aliases_); }
    Value Evaluate(const ExpressionContext& ctx) const override { return ctx.Sum(*inner_, aliases_); }

private:
    std::unique_ptr<Expr> inner_;
    std::vector<std::string> aliases_;
};

// Recursive descent over the expression text; any stray character fails the parse.
class Parser {
public:
    explicit Parser(std::string_view s) : s_(s) {}

    std::unique_ptr<Expr> ParseAll() {
        auto e = Comparison();
        Blank();
        // The parse succeeds only if the whole input is used; "a b" fails because b is left over.
        return e && i_ == s_.size() ? std::move(e) : nullptr;
    }

private:
    void Blank() {
        while (i_ < s_.size() && std::isspace(static_cast<unsigned char>(s_[i_]))) ++i_;
    }
    bool Eat(char c) {
        Blank();
        if (i_ < s_.size() && s_[i_] == c) return ++i_, true;
        return false;
    }
    static bool IdentStart(char c) { return std::isalpha(static_cast<unsigned char>(c)) || c == '_'; }
    static bool IdentChar(char c) { return std::isalnum(static_cast<unsigned char>(c)) || c == '_'; }

    std::string Identifier() {
        Blank();
        const std::size_t start = i_;
        if (i_ < s_.size() && IdentStart(s_[i_]))
            while (i_ < s_.size() && IdentChar(s_[i_])) ++i_;
        // Returns an empty string when no identifier starts here, and callers treat that as a
        // failure.
        return std::string(s_.substr(start, i_ - start));
    }

    // "Field" or Field after the dot of a field reference.
    bool FieldName(std::string& out) {
        Blank();
        if (i_ < s_.size() && s_[i_] == '"') {
            const std::size_t close = s_.find('"', i_ + 1);
            if (close == std::string_view::npos) return false;
            out = std::string(s_.substr(i_ + 1, close - i_ - 1));
            i_ = close + 1;
            // A quoted name may hold spaces or dots but may not be empty or unclosed.
            return !out.empty();
        }
        out = Identifier();
        return !out.empty();
    }

    // A sum, or two sums compared by = or <>.
    std::unique_ptr<Expr> Comparison() {
        auto left = Sum();
        if (!left) return nullptr;
        Blank();
        bool equal = true;
        // Only one comparison is allowed: in a = b = c the second = is left unparsed, and ParseAll
        // rejects the text.
        if (i_ < s_.size() && s_[i_] == '=') {
            ++i_;
        } else if (s_.substr(i_, 2) == "<>") {
            i_ += 2;
            equal = false;
        } else {
            return left;
        }
        auto right = Sum();
        return right ? std::make_unique<Compare>(equal, std::move(left), std::move(right)) : nullptr;
    }
    std::unique_ptr<Expr> Sum() { return Chain(&Parser::Product, '+', '-'); }
    std::unique_ptr<Expr> Product() { return Chain(&Parser::Unary, '*', '/'); }

    // Operands of one precedence level joined from left to right by either operator.
    std::unique_ptr<Expr> Chain(std::unique_ptr<Expr> (Parser::*operand)(), char op1, char op2) {
        // Operators join from the left, so 10 - 3 - 2 builds (10 - 3) - 2 and gives 5.
        auto left = (this->*operand)();
        while (left) {
            Blank();
            if (i_ >= s_.size() || (s_[i_] != op1 && s_[i_] != op2)) break;
            const char op = s_[i_++];
            auto right = (this->*operand)();
            if (!right) return nullptr;
            left = std::make_unique<Binary>(op, std::move(left), std::move(right));
        }
        return left;
    }

    std::unique_ptr<Expr> Unary() {
        if (Eat('-')) {
            // The recursion allows repeated signs, so --5 is 5.
            auto e = Unary();
            return e ? std::make_unique<Negate>(std::move(e)) : nullptr;
        }
        return Primary();
    }

    std::unique_ptr<Expr> Primary() {
        Blank();
        if (i_ >= s_.size()) return nullptr;
        const char c = s_[i_];
        if (c == '(') {
            ++i_;
            auto e = Comparison();
            return e && Eat(')') ? std::move(e) : nullptr;
        }
        if (c == '\'') return Text();
        if (std::isdigit(static_cast<unsigned char>(c))) return NumberConstant();
        // At the start of an operand, '<' opens the <alias.field> form; elsewhere it can only
        // begin <>.
        if (c == '<') {
            ++i_;
            auto e = FieldReference(Identifier());
            return e && Eat('>') ? std::move(e) : nullptr;
        }
        std::string name = Identifier();
        if (name.empty()) return nullptr;
        // A single trailing '#' is kept as part of the name.
        if (i_ < s_.size() && s_[i_] == '#') name += s_[i_++];
        // Blanks are allowed before the dot or the parenthesis that follows the name.
        Blank();
        if (i_ < s_.size() && s_[i_] == '.') return FieldReference(name);
        if (i_ < s_.size() && s_[i_] == '(') return Call(name);
        return std::make_unique<Name>(name);
    }

    std::unique_ptr<Expr> FieldReference(const std::string& alias) {
        std::string field;
        if (alias.empty() || !Eat('.') || !FieldName(field)) return nullptr;
        return std::make_unique<FieldRef>(alias, field);
    }

    std::unique_ptr<Expr> Call(const std::string& name) {
        if (SameName(name, "IIF")) {
            if (!Eat('(')) return nullptr;
            auto condition = Comparison();
            if (!condition || !Eat(',')) return nullptr;
            auto then = Comparison();
            if (!then || !Eat(',')) return nullptr;
            auto otherwise = Comparison();
            if (!otherwise || !Eat(')')) return nullptr;
            return std::make_unique<IfElse>(std::move(condition), std::move(then), std::move(otherwise));
        }
        // Besides IIF, SUM is the one function; any other call fails the parse.
        if (!SameName(name, "SUM") || !Eat('(')) return nullptr;
        // The argument is parsed as a Sum, so a comparison inside SUM needs its own parentheses.
        auto inner = Sum();
        if (!inner) return nullptr;
        // An optional second argument names the band; the rows are those of the dataset.
        if (Eat(',')) {
            // The band name must be an identifier, but it is then dropped.
            if (Identifier().empty()) return nullptr;
        }
        if (!Eat(')')) return nullptr;
        return std::make_unique<SumOf>(std::move(inner));
    }

    std::unique_ptr<Expr> Text() {
        std::string out;
        for (++i_; i_ < s_.size(); ++i_) {
            if (s_[i_] == '\'') {
                // Two quotes in a row stand for one, so 'it''s' gives it's.
                if (i_ + 1 < s_.size() && s_[i_ + 1] == '\'') {
                    out += '\'';
                    ++i_;
                    continue;
                }
                ++i_;
                return std::make_unique<Constant>(Value::Text(out));
            }
            out += s_[i_];
        }
        // Text without a closing quote fails the parse.
        return nullptr;
    }

    std::unique_ptr<Expr> NumberConstant() {
        const std::size_t start = i_;
        while (i_ < s_.size() && (std::isdigit(static_cast<unsigned char>(s_[i_])) || s_[i_] == '.')) ++i_;
        const std::string_view digits = s_.substr(start, i_ - start);
        const auto n = db::Money::parse(digits);
        if (!n) return nullptr;
        // Without a point the constant is an integer: 12 is Integer(12), while 12.5 is a
        // Money-based number.
        if (digits.find('.') == std::string_view::npos)
            return std::make_unique<Constant>(Value::Integer(n->scaled() / db::Money::kScale));
        return std::make_unique<Constant>(Value::Num(*n));
    }

    std::string_view s_;
    std::size_t i_ = 0;
};

// The index of the ']' that closes the '[' at `open`, skipping quoted text and nested
// brackets; npos when there is none.
std::size_t ClosingBracket(std::string_view text, std::size_t open) {
    // depth starts at 0, and the '[' at open raises it to 1. Brackets inside quotes are ignored,
    // so in [IIF(a = 1, ']', b)] the quoted ] does not close it.
    int depth = 0;
    char quote = 0;
    for (std::size_t i = open; i < text.size(); ++i) {
        const char c = text[i];
        if (quote) {
            if (c == quote) quote = 0;
        } else if (c == '\'' || c == '"') {
            quote = c;
        } else if (c == '[') {
            ++depth;
        } else if (c == ']' && --depth == 0) {
            return i;
        }
    }
    return std::string_view::npos;
}

std::string Trim(std::string_view s) {
    while (!s.empty() && std::isspace(static_cast<unsigned char>(s.front()))) s.remove_prefix(1);
    while (!s.empty() && std::isspace(static_cast<unsigned char>(s.back()))) s.remove_suffix(1);
    return std::string(s);
}

}  // namespace

std::unique_ptr<Expr> ParseExpression(std::string_view text) { return Parser(text).ParseAll(); }

TextTemplate::TextTemplate(std::string_view text) {
    std::string literal;
    for (std::size_t i = 0; i < text.size();) {
        const std::size_t open = text.find('[', i);
        // A '[' with no matching ']' ends the scan, and everything from i on stays literal text.
        const std::size_t close = open == std::string_view::npos ? open : ClosingBracket(text, open);
        if (close == std::string_view::npos) {
            literal += text.substr(i);
            break;
        }
        literal += text.substr(i, open - i);
        // Pieces are stored in the order found; a literal is stored only when it is not empty.
        if (!literal.empty()) pieces_.push_back({std::move(literal), nullptr, {}});
        literal.clear();
        const std::string_view inside = text.substr(open + 1, close - open - 1);
        std::shared_ptr<const Expr> expr = ParseExpression(inside);
        // Bracket text that does not parse becomes a name lookup on the trimmed text, so [ Total
        // Sum ] asks for the name Total Sum.
        if (!expr) expr = std::make_shared<Name>(Trim(inside));
        // The source text is kept only to name the expression in error messages.
        pieces_.push_back({{}, std::move(expr), std::string(inside)});
        i = close + 1;
    }
    if (!literal.empty()) pieces_.push_back({std::move(literal), nullptr, {}});
}

bool TextTemplate::HasExpressions() const {
    for (const auto& p : pieces_)
        if (p.expr) return true;
    return false;
}

ExpandedText TextTemplate::Expand(const ExpressionContext& ctx, std::string_view format) const {
    ExpandedText out;
    bool anyExpression = false;
    for (const auto& p : pieces_) {
        if (!p.expr) {
            out.text += p.literal;
            continue;
        }
        anyExpression = true;
        try {
            const std::string value = FormatValue(p.expr->Evaluate(ctx), format);
            // allEmpty is and-ed with each expression's blankness, so one non-blank output clears
            // it; literal text does not count.
            out.allEmpty &= Trim(value).empty();
            // Each entry is the [start, end) byte range of one expression's output within text.
            out.values.push_back({out.text.size(), out.text.size() + value.size()});
            out.text += value;
        } catch (const std::exception& e) {  // division by zero, a value out of range
            throw Error("expression [" + p.source + "]: " + e.what());
        }
    }
    // With no expressions at all, the literal text alone decides allEmpty.
    if (!anyExpression) out.allEmpty = Trim(out.text).empty();
    return out;
}

}  // namespace report
