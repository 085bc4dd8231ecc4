#pragma once
// The rows of a large read-only result, read a page at a time when something asks for a row,
// with a few pages kept. Opening asks the engine for the number of rows and the sums of the
// money columns. The first page is read as the statement gives it; a row past it first reads
// the keys of every row (the key of the table the first column comes from), and pages then
// come by key (by position when the keys repeat); a result in rising order of a one-column
// key keeps only the first key of each page and reads a page by its range of keys. Rows read
// later show the row as it is then (a row gone since the open reads as Null).
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "platform/db/Catalog.h"
#include "platform/db/Connection.h"
#include "platform/db/RowStore.h"

namespace db {

class PagedRows {
public:
    struct Options {
        std::string statement;
        std::string keyTable;  // the table whose key tells rows apart; the first column's when empty
        std::string name;      // for messages
        int pageRows = 200;
        int residentRows = 1000;  // a result of no more rows is better kept whole
    };
    // The number of rows and the sums of the money columns (by column name) as the caller
    // keeps them: used in place of the engine's pass over every row when every money column
    // has its sum here.
    struct KnownTotals {
        int count = 0;
        std::vector<std::pair<std::string, Money>> sums;
    };
    // What the pages ask of the rows' owner.
    struct Owner {
        std::function<int()> width;               // values of a row: columns, then calculated ones
        std::function<void(Variant*)> calculate;  // fills the calculated values of a row read
        std::function<int()> current;             // a row whose page stays
    };

    // The statement's result in pages, its columns put in columns; null when it is better
    // read whole (too few rows, no usable key, a statement that cannot stand as a subquery).
    static std::unique_ptr<PagedRows> Open(Connection& connection, const Catalog& catalog, Options options, Owner owner,
                                           std::vector<ColumnInfo>& columns, const KnownTotals* known = nullptr);
    PagedRows(const PagedRows&) = delete;
    PagedRows& operator=(const PagedRows&) = delete;

    int count() const { return count_; }
    // Row r (0 <= r < count()); it stays good until another row is asked for.
    Variant* row(int r);
    // Rows held in memory now.
    int held() const;
    // Keys held to find the pages (every row's, one a page, or none yet).
    int heldKeys() const;
    // The row whose values in slots are values when the slots are the key and the values
    // whole numbers: -1 when no row has it, -2 when the keys cannot tell.
    int keyRow(const std::vector<int>& slots, const std::vector<Variant>& values);
    // Called when the connection goes away: rows not held raise DbError from then on.
    void forgetConnection() { connection_ = nullptr; }
    // The sum of a money column over every row, taken at the open; null for another column.
    const Money* sum(int column) const;

private:
    PagedRows(Connection& connection, Options options, Owner owner)
        : connection_(&connection), options_(std::move(options)), owner_(std::move(owner)) {}

    struct Page {
        int first = 0;
        RowStore rows;
        unsigned used = 0;
    };
    static constexpr std::size_t kPagesKept = 4;

    std::size_t width() const { return keyColumns_.size(); }
    const std::int64_t* key(int row) const { return keys_.data() + static_cast<std::size_t>(row) * width(); }
    Connection& connection() const;
    void readPage(int first);
    void readKeys();
    bool readRisingKeys(const std::string& select);
    void store(int first, int n, ResultTable& rs, bool byKey);

    Connection* connection_;  // null once the connection went away
    Options options_;
    Owner owner_;
    std::string body_;  // the statement, without a closing semicolon
    std::vector<ColumnInfo> columns_;
    std::vector<int> keyColumns_;  // result columns of the key
    std::string keySelect_;        // q."key1", q."key2"
    // Read when a row past the first page is wanted: width() values per row, in the
    // result's order. A result whose keys repeat is read by position instead.
    bool keysRead_ = false, byPosition_ = false;
    std::vector<std::int64_t> keys_;
    // A result in rising order of a one-column key: only the first key of each page and the
    // last key, in place of keys_ (pageRows rows a page).
    bool byRange_ = false;
    std::vector<std::int64_t> pageFirstKeys_;
    std::int64_t lastKey_ = 0;
    std::vector<std::pair<int, Money>> sums_;  // money column, its sum over every row
    int count_ = 0;
    std::vector<Page> pages_;
    unsigned clock_ = 0;
    std::vector<Variant> gone_;  // what a row no longer there reads as
};

}  // namespace db
