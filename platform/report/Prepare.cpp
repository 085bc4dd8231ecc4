// Lays a template out over its data: bands are placed down the page, master data bands
// once per row, with page breaks, repeated headers and page footers; a roll page grows
// to the height of its content.
#include <algorithm>
#include <set>
#include <unordered_map>

#include "platform/picture/Decode.h"
#include "platform/report/Error.h"
#include "platform/report/Expression.h"
#include "platform/report/ObjectKinds.h"
#include "platform/report/Report.h"
#include "platform/report/TextLayout.h"

namespace report {

namespace {
// Stands for the page count until the last page is known.
const std::string kTotalPagesMark = "\x01TotalPages\x01";

// Replaces every `from` in an item's text, moving the value spans behind each change.
void ReplaceAll(PreparedItem& item, const std::string& from, const std::string& to) {
    std::string& text = item.text;
    // The search resumes after the inserted text, so a replacement containing `from` is not
    // rescanned.
    for (std::size_t at = text.find(from); at != std::string::npos; at = text.find(from, at + to.size())) {
        text.replace(at, from.size(), to);
        const std::ptrdiff_t delta = std::ptrdiff_t(to.size()) - std::ptrdiff_t(from.size());
        for (TextSpan& span : item.values) {
            // Only spans that start or end strictly after the match move; a span starting exactly
            // at the match keeps its start and so still covers the new text.
            if (span.begin > at) span.begin = std::size_t(std::ptrdiff_t(span.begin) + delta);
            if (span.end > at) span.end = std::size_t(std::ptrdiff_t(span.end) + delta);
        }
    }
}
}  // namespace

class Preparer : public ExpressionContext, public ObjectContext {
public:
    Preparer(const Report& report, const PrepareOptions& options)
        : report_(report), options_(options), now_(options.now.value_or(Timestamp::Now())) {}

    PreparedReport Run() {
        out_.name = report_.layout().root().Get("name");
        out_.printer = report_.printer();
        out_.created = now_;
        for (const Node* page : report_.layout().Pages()) RunPage(*page);
        // The real page count is known only here, after every page is laid out, so the marker left
        // by TotalPages# is swapped in Text items now.
        const std::string total = std::to_string(out_.pages.size());
        for (auto& page : out_.pages)
            for (auto& item : page.items)
                if (item.kind == PreparedItem::Kind::Text) ReplaceAll(item, kTotalPagesMark, total);
        return std::move(out_);
    }

    // ExpressionContext
    Value Variable(std::string_view name) const override { return report_.Variable(name); }

    Value Field(std::string_view alias, std::string_view field) const override {
        const Data* d = FindData(alias);
        // An unbound alias, or a row past the end of the dataset, reads as Null; so does an
        // unknown field.
        if (!d || d->row >= d->table->RowCount()) return {};
        const int i = d->table->FieldIndex(field);
        return i < 0 ? Value() : d->table->Row(d->row)[std::size_t(i)];
    }

    Value Builtin(std::string_view name) const override {
        if (SameName(name, "Date")) return Value::Date(now_.year * 10000 + now_.month * 100 + now_.day);
        if (SameName(name, "Time")) return Value::Time(now_.hour * 100 + now_.minute);
        // StartPage pushes the page before anything is placed on it, so the count is the number of
        // the page being filled.
        if (SameName(name, "Page#")) return Value::Integer(std::int64_t(out_.pages.size()));
        if (SameName(name, "TotalPages#")) return Value::Text(kTotalPagesMark);
        if (SameName(name, "Line#")) return Value::Integer(line_);
        return {};
    }

    Value Sum(const Expr& inner, const std::vector<std::string>& aliases) const override {
        // Cached by the address of the SUM node, so each SUM is computed once per preparation over
        // all rows of its dataset, whatever row or page is current.
        if (const auto it = sums_.find(&inner); it != sums_.end()) return it->second;
        Data* d = FindData(aliases.empty() ? masterAlias_ : aliases.front());
        db::Money total;
        bool integers = true;
        if (d) {
            const std::size_t saved = d->row;
            for (d->row = 0; d->row < d->table->RowCount(); ++d->row) {
                const Value v = inner.Evaluate(*this);
                // The total stays an Integer only if every value was Integer or Null: 2 and 3 give
                // Integer 5, while adding 1.5 makes the result a Num.
                integers &= v.kind() == Value::Kind::Integer || v.IsNull();
                total += v.AsNumber();
            }
            // The row is restored, so the band being printed keeps reading its own row after the
            // sum.
            d->row = saved;
        }
        const Value result = integers ? Value::Integer(total.scaled() / db::Money::kScale) : Value::Num(total);
        sums_[&inner] = result;
        return result;
    }

    // ObjectContext
    const ExpressionContext& Expressions() const override { return *this; }

    ExpandedText Expand(const Node& object, const std::string& text) override {
        auto it = parsed_.find(text);
        if (it == parsed_.end()) it = parsed_.emplace(text, TextTemplate(text)).first;
        try {
            // Templates are parsed once per distinct text; errors are re-raised with the object's
            // name in front.
            return it->second.Expand(*this, object.Get("format"));
        } catch (const Error& e) {
            throw Error("report object " + object.name() + ": " + e.what());
        }
    }

    TextEngine& Text() override { return text_; }

    std::shared_ptr<const picture::Image> Picture(const std::string& file) override {
        std::string name = file;
        for (char& c : name)
            if (c == '\\') c = '/';
        std::filesystem::path path(name);
        if (path.is_relative() && !options_.pictureFolder.empty()) path = options_.pictureFolder / path;
        const std::string key = path.string();
        if (const auto it = pictures_.find(key); it != pictures_.end()) return it->second;
        std::shared_ptr<const picture::Image> image;
        try {
            image = std::make_shared<picture::Image>(picture::LoadFile(path));
        } catch (const picture::Error& e) {
            Warn(std::string("picture not printed: ") + e.what());
        }
        // Failures are cached too, as nullptr, so a bad file is tried and warned about only once.
        return pictures_[key] = image;
    }

    void Warn(std::string message) override {
        // Identical warnings are kept once.
        if (warned_.insert(message).second) out_.warnings.push_back(std::move(message));
    }

private:
    struct Data {
        std::shared_ptr<const MemoryTable> table;
        std::size_t row = 0;
    };

    Data* FindData(std::string_view alias) const {
        // The cache key is lower-cased, so aliases differing only in case share one snapshot; each
        // alias is snapshotted once per preparation and starts at the source's current row.
        const std::string key = LowerAscii(alias);
        if (const auto it = data_.find(key); it != data_.end()) return &it->second;
        const auto source = report_.Dataset(alias);
        if (!source) return nullptr;
        auto table = Snapshot(*source);
        const std::size_t current = table->CurrentRow();
        return &(data_[key] = Data{std::move(table), current});
    }

    void RunPage(const Node& page) {
        roll_ = page.GetBool("roll");
        // Paper size and margins are given in millimetres, defaulting to 210 × 297 with 10 mm
        // margins, and converted to pixels.
        widthPx_ = page.GetNumber("paperWidth", 210) * kPxPerMm;
        heightPx_ = page.GetNumber("paperHeight", 297) * kPxPerMm;
        leftPx_ = page.GetNumber("leftMargin", 10) * kPxPerMm;
        topPx_ = page.GetNumber("topMargin", 10) * kPxPerMm;
        bottomPx_ = page.GetNumber("bottomMargin", 10) * kPxPerMm;
        pageHeader_ = pageFooter_ = repeatHeader_ = nullptr;
        const Node *title = nullptr, *summary = nullptr;
        std::vector<const Node*> body;
        for (const Node* band : report_.layout().Bands(page)) {
            if (!band->GetBool("visible", true)) continue;
            const std::string& c = band->className();
            if (c == kPageHeader) pageHeader_ = band;
            else if (c == kPageFooter) pageFooter_ = band;
            else if (c == kReportTitle) title = band;
            else if (c == kReportSummary) summary = band;
            else body.push_back(band);
        }
        StartPage();
        if (title) Print(*title);
        for (const Node* band : body) {
            if (band->className() == kHeader) {
                // The last visible Header before a master data band is placed again at the top of
                // every page that band breaks onto; the master data band clears it when it ends.
                if (band->GetBool("repeatOnEveryPage", true)) repeatHeader_ = band;
                Print(*band);
            } else if (band->className() == kMasterData) {
                PrintRows(*band);
                repeatHeader_ = nullptr;
            } else {
                Print(*band);
            }
        }
        if (summary) Print(*summary);
        EndPage();
    }

    void PrintRows(const Node& band) {
        const std::string alias = band.Get("dataset");
        if (alias.empty()) {
            line_ = 1;
            Print(band);
            return;
        }
        Data* d = FindData(alias);
        if (!d) {
            Warn("dataset " + alias + " is not bound; band " + band.name() + " not printed");
            return;
        }
        masterAlias_ = alias;
        // Line# is 1-based; after the loop the row returns to the snapshot's current row.
        for (d->row = 0; d->row < d->table->RowCount(); ++d->row) {
            line_ = std::int64_t(d->row) + 1;
            Print(band);
        }
        // Fields read after the band (footers, summary) see the current row, as before it.
        d->row = d->table->CurrentRow();
    }

    void StartPage() {
        out_.pages.push_back({widthPx_, heightPx_, {}});
        y_ = topPx_;
        if (pageHeader_) Place(*pageHeader_, Measure(*pageHeader_));
        if (repeatHeader_) Place(*repeatHeader_, Measure(*repeatHeader_));
        // bodyStart_ lies below the page and repeated headers, so Print never breaks a page that
        // has no body yet; without it, a band taller than the page would break forever.
        bodyStart_ = y_;
    }

    void EndPage() {
        if (pageFooter_) {
            const Measured m = Measure(*pageFooter_);
            // On a sheet page the footer is pinned above the bottom margin; on a roll it follows
            // the content, and the page height becomes content plus bottom margin.
            if (!roll_) y_ = heightPx_ - bottomPx_ - m.height;
            Place(*pageFooter_, m);
        }
        if (roll_) out_.pages.back().heightPx = y_ + bottomPx_;
    }

    void Print(const Node& band) {
        const Measured m = Measure(band);
        // Roll pages never break; a sheet page breaks when the band would pass Limit and something
        // is already in the body.
        if (!roll_ && y_ + m.height > Limit() && y_ > bodyStart_) {
            EndPage();
            StartPage();
        }
        Place(band, m);
    }

    double Limit() const {
        // Uses the footer's nominal height attribute, not its measured height.
        const double footer = pageFooter_ ? pageFooter_->GetNumber("height") : 0;
        return heightPx_ - bottomPx_ - footer;
    }

    struct Measured {
        double height = 0;
        std::vector<Box> boxes;  // one per child of the band: its place, relative to the band
    };

    // The band's height for the current row and the place of each object. An object that
    // needs more height than its own grows (a long name wrapped onto more lines); whatever
    // stands below a grown object moves down with it, so no line is printed over another;
    // the band grows to hold them; and objects that reach the band's bottom edge reach the
    // grown one too, so the cells of a row stay one row (their frames a grid) and its texts
    // stay level with the first line of the grown one.
    Measured Measure(const Node& band) {
        Measured m;
        const double own = band.GetNumber("height");
        const auto& children = band.children();
        std::vector<double> growth(children.size(), 0);
        m.boxes.reserve(children.size());
        for (std::size_t i = 0; i < children.size(); ++i) {
            const Node& object = *children[i];
            Box b{object.left(), object.top(), object.width(), object.height()};
            // Objects whose class starts with '#', invisible objects and unknown classes keep
            // their own box and never grow. Others take their needed height even when it is
            // smaller, but only a positive difference counts as growth.
            if (object.className()[0] != '#' && object.GetBool("visible", true))
                if (const auto kind = FindObjectKind(object.className())) {
                    const double needed = kind->NeededHeight(object, *this);
                    growth[i] = std::max(0.0, needed - b.h);
                    b.h = needed;
                }
            m.boxes.push_back(b);
        }
        // Moved down by the most that any object above (wholly above, as placed so far) grew.
        std::vector<std::size_t> byTop(children.size());
        for (std::size_t i = 0; i < byTop.size(); ++i) byTop[i] = i;
        std::stable_sort(byTop.begin(), byTop.end(),
                         [&](std::size_t a, std::size_t b) { return children[a]->top() < children[b]->top(); });
        std::vector<double> shift(children.size(), 0);
        // Visiting in top order means shift[i] is final before it is used. Example: A at top 0,
        // height 20, grows by 15; B at top 20 lies wholly below A and moves down 15. The early
        // break works because the order is sorted.
        for (std::size_t j : byTop)
            for (std::size_t i : byTop) {
                if (children[i]->top() >= children[j]->top()) break;
                if (children[i]->top() + children[i]->height() <= children[j]->top())
                    shift[j] = std::max(shift[j], shift[i] + growth[i]);
            }
        m.height = own;
        for (std::size_t i = 0; i < children.size(); ++i) {
            m.boxes[i].y += shift[i];
            // Only grown or moved objects can make the band taller than its own height.
            if (growth[i] > 0 || shift[i] > 0) m.height = std::max(m.height, m.boxes[i].y + m.boxes[i].h);
        }
        for (std::size_t i = 0; i < children.size(); ++i) {
            const Node& object = *children[i];
            // An object of positive height that reaches the band's own bottom is stretched to the
            // new bottom. Example: band 30 grows to 45, and a cell at top 10 with height 20
            // becomes 35 high.
            if (object.height() > 0 && object.top() + object.height() >= own)
                m.boxes[i].h = std::max(m.boxes[i].h, m.height - m.boxes[i].y);
        }
        return m;
    }

    void Place(const Node& band, const Measured& m) {
        auto& items = out_.pages.back().items;
        std::size_t i = 0;
        for (const auto& child : band.children()) {
            const Node& object = *child;
            // The index advances before any skip, keeping boxes aligned with children.
            const Box& at = m.boxes[i++];
            if (object.className()[0] == '#' || !object.GetBool("visible", true)) continue;
            const auto kind = FindObjectKind(object.className());
            if (!kind) {
                Warn("unknown object class " + object.className() + " of " + object.name() + " not printed");
                continue;
            }
            // Boxes are band-relative; the left margin and the running y_ place them on the page.
            const Box box{leftPx_ + at.x, y_ + at.y, at.w, at.h};
            kind->Prepare(object, box, *this, items);
        }
        y_ += m.height;
    }

    const Report& report_;
    const PrepareOptions& options_;
    const Timestamp now_;
    PreparedReport out_;
    TextEngine text_;

    // Mutable because the const ExpressionContext methods fill these caches.
    mutable std::unordered_map<std::string, Data> data_;
    mutable std::unordered_map<const Expr*, Value> sums_;
    std::unordered_map<std::string, TextTemplate> parsed_;
    std::unordered_map<std::string, std::shared_ptr<const picture::Image>> pictures_;
    std::set<std::string> warned_;
    std::string masterAlias_;
    std::int64_t line_ = 0;

    bool roll_ = false;
    double widthPx_ = 0, heightPx_ = 0, leftPx_ = 0, topPx_ = 0, bottomPx_ = 0;
    const Node *pageHeader_ = nullptr, *pageFooter_ = nullptr, *repeatHeader_ = nullptr;
    double y_ = 0, bodyStart_ = 0;
};

// A fresh Preparer per call, so no cache, snapshot or warning carries over between preparations.
PreparedReport Report::Prepare(const PrepareOptions& options) const { return Preparer(*this, options).Run(); }

}  // namespace report
