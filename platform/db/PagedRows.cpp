#include "platform/db/PagedRows.h"

#include <algorithm>

#include "platform/db/Dialect.h"
#include "platform/db/SqlText.h"

namespace db {
namespace {

// True when no key occurs twice (keys hold width values per row).
bool KeysUnique(const std::vector<std::int64_t>& keys, std::size_t width) {
    std::size_t n = width ? keys.size() / width : 0;
    if (width == 1) {
        bool rising = true, falling = true;
        for (std::size_t i = 1; i < n && (rising || falling); ++i) {
            rising = rising && keys[i] > keys[i - 1];
            falling = falling && keys[i] < keys[i - 1];
        }
        if (rising || falling) return true;
    }
    std::vector<std::size_t> order(n);
    for (std::size_t i = 0; i < n; ++i) order[i] = i;
    auto less = [&](std::size_t a, std::size_t b) {
        return std::lexicographical_compare(keys.begin() + a * width, keys.begin() + (a + 1) * width,
                                            keys.begin() + b * width, keys.begin() + (b + 1) * width);
    };
    std::sort(order.begin(), order.end(), less);
    for (std::size_t i = 1; i < n; ++i)
        if (!less(order[i - 1], order[i])) return false;
    return true;
}

}  // namespace

std::unique_ptr<PagedRows> PagedRows::Open(Connection& connection, const Catalog& catalog, Options options, Owner owner,
                                           std::vector<ColumnInfo>& cols, const KnownTotals* known) {
    std::unique_ptr<PagedRows> p(new PagedRows(connection, std::move(options), std::move(owner)));
    p->options_.pageRows = std::max(1, p->options_.pageRows);
    p->body_ = SubqueryBody(p->options_.statement);
    if (p->body_.empty()) return nullptr;
    try {
        cols = connection.describe(p->body_);
    } catch (const DbError&) {
        return nullptr;  // reading it the usual way tells what is wrong
    }
    auto unique = [&](const std::string& name) {
        auto same = [&](const ColumnInfo& c) { return SameText(c.name, name); };
        return std::count_if(cols.begin(), cols.end(), same) == 1;
    };
    // The rows are told apart by the key of the table the first column comes from (the
    // uniqueness of the keys read is checked when they are read).
    std::string table = p->options_.keyTable;
    for (std::size_t i = 0; i < cols.size() && table.empty(); ++i) table = cols[i].baseTable;
    if (table.empty()) return nullptr;
    const CatalogTable* t = catalog.table(table);
    std::vector<std::string> keyNames = t ? t->keyColumns() : connection.primaryKey(table);
    for (const auto& key : keyNames) {
        int found = -1;
        for (std::size_t i = 0; i < cols.size() && found < 0; ++i)
            if (SameText(cols[i].baseTable, table) && SameText(cols[i].baseColumn, key) &&
                cols[i].kind == ValueKind::Int && unique(cols[i].name))
                found = static_cast<int>(i);
        if (found < 0) return nullptr;
        p->keyColumns_.push_back(found);
    }
    if (p->keyColumns_.empty()) return nullptr;
    for (int k : p->keyColumns_) p->keySelect_ += (p->keySelect_.empty() ? "q." : ", q.") + quotedName(cols[k].name);
    // The number of rows and the exact sums of the money columns, each value taken to four
    // decimals as a row read shows it, from the engine in one pass.
    std::string select = "count(*)";
    for (std::size_t i = 0; i < cols.size(); ++i)
        if (cols[i].kind == ValueKind::Currency && unique(cols[i].name)) {
            p->sums_.emplace_back(static_cast<int>(i), Money());
            std::string v = "q." + quotedName(cols[i].name);
            select += connection.engine() == Engine::Postgres ? ", sum(round(" + v + ", 4))"
                                                              : ", sum(CAST(round(" + v + " * 10000) AS INTEGER))";
        }
    if (known) {
        // The caller keeps these: no pass over every row of the result.
        bool all = true;
        for (auto& [column, total] : p->sums_) {
            auto it = std::find_if(known->sums.begin(), known->sums.end(), [&](const auto& s) {
                return SameText(s.first, cols[static_cast<std::size_t>(column)].name);
            });
            if (it == known->sums.end()) all = false;
            else total = it->second;
        }
        if (all) {
            p->count_ = known->count;
            if (p->count_ <= p->options_.residentRows) return nullptr;
            p->columns_ = cols;
            return p;
        }
        for (auto& sum : p->sums_) sum.second = Money();
    }
    ResultTable totals;
    try {
        totals = connection.queryTable("SELECT " + select + " FROM (" + WithoutOrder(p->body_) + ") AS q");
    } catch (const DbError&) {
        return nullptr;  // a statement that does not stand inside another: read the usual way
    }
    if (totals.rows.size() != 1) return nullptr;
    const Variant* t0 = totals.rows.row(0);
    p->count_ = t0[0].toInt();
    if (p->count_ <= p->options_.residentRows) return nullptr;
    for (std::size_t s = 0; s < p->sums_.size(); ++s) {
        const Variant& v = t0[s + 1];
        if (v.isNull()) continue;
        p->sums_[s].second = connection.engine() == Engine::Postgres ? v.toMoney() : Money::fromScaled(v.toInt64());
    }
    p->columns_ = cols;
    return p;
}

int PagedRows::heldKeys() const {
    return static_cast<int>(byRange_ ? pageFirstKeys_.size() : keys_.size() / std::max<std::size_t>(1, width()));
}

int PagedRows::held() const {
    int n = 0;
    for (const auto& page : pages_) n += page.rows.size();
    return n;
}

const Money* PagedRows::sum(int column) const {
    for (const auto& [c, total] : sums_)
        if (c == column) return &total;
    return nullptr;
}

Variant* PagedRows::row(int r) {
    for (auto& page : pages_)
        if (r >= page.first && r < page.first + page.rows.size()) {
            page.used = ++clock_;
            return page.rows.row(r - page.first);
        }
    readPage(r - r % options_.pageRows);
    Page& page = pages_.back();
    if (r >= page.first + page.rows.size()) {  // fewer rows than at the open
        gone_.assign(static_cast<std::size_t>(owner_.width()), Variant::null());
        return gone_.data();
    }
    return page.rows.row(r - page.first);
}

Connection& PagedRows::connection() const {
    if (!connection_)
        throw DbError((options_.name.empty() ? std::string("Dataset") : options_.name) + ": Missing Connection");
    return *connection_;
}

// Reads the rows of one page by their keys, in the order the keys were read; a row that no
// longer answers the statement reads as Null. The page read last is the last of pages_.
void PagedRows::readPage(int first) {
    if (first > 0) readKeys();
    int n = std::min(options_.pageRows, count_ - first);
    std::string where;
    std::size_t w = width();
    if (n <= 0) {  // the rows ended before this page since the open
        ResultTable none;
        none.columns = columns_;
        store(first, 0, none, false);
        return;
    }
    if (keysRead_ && byRange_) {
        // The rows whose keys lie between this page's first key and the next page's.
        const std::size_t page = static_cast<std::size_t>(first / options_.pageRows);
        const std::string key = "q." + quotedName(columns_[keyColumns_[0]].name);
        std::string range = key + " >= " + std::to_string(pageFirstKeys_[std::min(page, pageFirstKeys_.size() - 1)]);
        range += page + 1 < pageFirstKeys_.size() ? " AND " + key + " < " + std::to_string(pageFirstKeys_[page + 1])
                                                  : " AND " + key + " <= " + std::to_string(lastKey_);
        ResultTable rs = connection().queryTable("SELECT * FROM (" + body_ + ") AS q WHERE " + range + " ORDER BY " +
                                                 key + " LIMIT " + std::to_string(n));
        store(first, n, rs, false);
        return;
    }
    if (!keysRead_ || byPosition_) {
        // The first page, or a result whose keys repeat: the rows at their places.
        ResultTable rs = connection().queryTable("SELECT * FROM (" + body_ + ") AS q LIMIT " + std::to_string(n) +
                                                 (first > 0 ? " OFFSET " + std::to_string(first) : std::string()));
        store(first, n, rs, false);
        return;
    } else if (w == 1) {
        where = "q." + quotedName(columns_[keyColumns_[0]].name) + " IN (";
        for (int i = 0; i < n; ++i) where += (i ? "," : "") + std::to_string(key(first + i)[0]);
        where += ")";
    } else {
        for (int i = 0; i < n; ++i) {
            where += i ? " OR (" : "(";
            for (std::size_t k = 0; k < w; ++k)
                where += (k ? " AND q." : "q.") + quotedName(columns_[keyColumns_[k]].name) + " = " +
                         std::to_string(key(first + i)[k]);
            where += ")";
        }
    }
    ResultTable rs = connection().queryTable("SELECT * FROM (" + body_ + ") AS q WHERE " + where);
    store(first, n, rs, true);
}

// Makes the rows read for a page its n rows from first (by their keys, or in the order read),
// calculated, and keeps it in place of the page used longest ago.
void PagedRows::store(int first, int n, ResultTable& rs, bool byKey) {
    std::size_t w = width();
    if (rs.columns.size() != columns_.size()) throw DbError("The rows of " + options_.name + " changed their columns");
    Page page;
    page.first = first;
    page.rows.reset(static_cast<std::size_t>(owner_.width()));
    for (int i = 0; i < n; ++i) page.rows.appendRow();
    int hint = 0;
    for (int r = 0; r < rs.rows.size(); ++r) {
        Variant* cells = rs.rows.row(r);
        int at = byKey ? -1 : (r < n ? r : -2);
        for (int t = 0; t < n && at == -1; ++t) {
            int i = (hint + t) % n;
            bool match = true;
            for (std::size_t k = 0; k < w && match; ++k) {
                const Variant& v = cells[keyColumns_[k]];
                match = v.type() == VariantType::Int && v.rawInt() == key(first + i)[k];
            }
            if (match) at = i;
        }
        if (at < 0) continue;  // (a key no longer there, or more rows than were counted)
        hint = at + 1;
        Variant* to = page.rows.row(at);
        for (std::size_t c = 0; c < columns_.size(); ++c) to[c] = std::move(cells[c]);
    }
    for (int i = 0; i < n; ++i) owner_.calculate(page.rows.row(i));
    page.used = ++clock_;
    if (pages_.size() >= kPagesKept) {
        // The least recently used page goes, never the one the cursor stands on.
        const int current = owner_.current();
        auto victim = pages_.end();
        for (auto it = pages_.begin(); it != pages_.end(); ++it) {
            bool holdsCurrent = current >= it->first && current < it->first + it->rows.size();
            if (!holdsCurrent && (victim == pages_.end() || it->used < victim->used)) victim = it;
        }
        if (victim != pages_.end()) pages_.erase(victim);
    }
    pages_.push_back(std::move(page));
}

// Reads the keys of every row (once, when a row past the first page is wanted). Pages read
// before are dropped, so that every page comes by the same keys in the same order.
void PagedRows::readKeys() {
    if (keysRead_) return;
    std::size_t w = width();
    const std::string select = "SELECT " + keySelect_ + " FROM (" + body_ + ") AS q";
    if (w == 1 && readRisingKeys(select)) return;
    bool keyed = true;
    std::vector<std::int64_t> keys;
    connection().eachRow(select, [&](const std::vector<Variant>& cells) {
        for (std::size_t k = 0; k < w; ++k) {
            if (cells[k].type() != VariantType::Int) return keyed = false;
            keys.push_back(cells[k].rawInt());
        }
        return true;
    });
    keysRead_ = true;
    byPosition_ = !keyed || !KeysUnique(keys, w);
    if (!byPosition_) {
        keys.shrink_to_fit();
        keys_ = std::move(keys);
        count_ = static_cast<int>(keys_.size() / w);  // rows come and go between the two reads
    }
    pages_.clear();
}

// A result in rising key order (a list ordered by its key) keeps a key a page: memory that
// does not grow by a row's key with every row listed. False when the keys do not rise.
bool PagedRows::readRisingKeys(const std::string& select) {
    const std::size_t step = static_cast<std::size_t>(options_.pageRows);
    bool rising = true;
    std::size_t rows = 0;
    std::int64_t last = 0;
    std::vector<std::int64_t> firsts;
    connection().eachRow(select, [&](const std::vector<Variant>& cells) {
        if (cells[0].type() != VariantType::Int || (rows > 0 && cells[0].rawInt() <= last)) return rising = false;
        last = cells[0].rawInt();
        if (rows % step == 0) firsts.push_back(last);
        ++rows;
        return true;
    });
    if (!rising) return false;
    keysRead_ = true;
    byRange_ = true;
    pageFirstKeys_ = std::move(firsts);
    lastKey_ = last;
    count_ = static_cast<int>(rows);  // rows come and go between the two reads
    pages_.clear();
    return true;
}

int PagedRows::keyRow(const std::vector<int>& slots, const std::vector<Variant>& values) {
    if (slots.size() != width() || values.size() != slots.size()) return -2;
    for (std::size_t k = 0; k < slots.size(); ++k)
        if (std::find(keyColumns_.begin(), keyColumns_.end(), slots[k]) == keyColumns_.end() || !values[k].isNumeric())
            return -2;
    if (!keysRead_) {
        // A row of the first page is found there, without reading every key.
        row(0);
        for (const auto& page : pages_)
            for (int i = 0; i < page.rows.size(); ++i) {
                bool match = true;
                for (std::size_t k = 0; k < slots.size() && match; ++k) {
                    const Variant& c = page.rows.row(i)[slots[k]];
                    match = !c.isNull() && Variant::compare(c, values[k]) == 0;
                }
                if (match) return page.first + i;
            }
    }
    readKeys();
    if (byPosition_) return -2;
    if (byRange_) {
        // The page whose range holds the key, then the row in it.
        const Variant& v = values[0];
        if (v.toDouble() != static_cast<double>(v.toInt64())) return -1;
        const std::int64_t wanted = v.toInt64();
        if (pageFirstKeys_.empty() || wanted < pageFirstKeys_.front() || wanted > lastKey_) return -1;
        const int first = static_cast<int>(std::upper_bound(pageFirstKeys_.begin(), pageFirstKeys_.end(), wanted) -
                                           pageFirstKeys_.begin() - 1) *
                          options_.pageRows;
        for (int r = first; r < std::min(first + options_.pageRows, count_); ++r) {
            const Variant& c = row(r)[slots[0]];
            if (c.type() == VariantType::Int && c.rawInt() == wanted) return r;
        }
        return -1;
    }
    std::vector<std::int64_t> wanted(slots.size());
    for (std::size_t k = 0; k < slots.size(); ++k) {
        auto at = std::find(keyColumns_.begin(), keyColumns_.end(), slots[k]);
        double d = values[k].toDouble();
        if (d != static_cast<double>(values[k].toInt64())) return -1;  // no key has a fraction
        wanted[static_cast<std::size_t>(at - keyColumns_.begin())] = values[k].toInt64();
    }
    for (int r = 0; r < count_; ++r)
        if (std::equal(wanted.begin(), wanted.end(), key(r))) return r;
    return -1;
}

}  // namespace db
