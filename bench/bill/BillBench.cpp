// Add-line-and-save round trip of the table bill form with concurrent waiters: each waiter
// has its own session (session module, connection, bill form on its own table) and sends the
// events a browser sends for one line: F7 (the picker opens), the picker's row and OK, F12.
// Next to it, in the same run and with as many threads, the bare SQL of one line: in one
// transaction, insert the line, read the bill's lines, write the header's totals.
// SQLite always; PostgreSQL when TORVANE_TEST_PG is set (a database of its own is made).
//
//   build/bench/bench_bill [waiters] [lines per waiter]     (default 20 and 60)
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "bench/support/BothEngines.h"
#include "platform/db/PostScope.h"
#include "platform/web/Buttons.h"
#include "platform/web/Harness.h"
#include "restaurant/Rest_Invoice.h"
#include "restaurant/Select_Item.h"

namespace {

using Clock = std::chrono::steady_clock;
using benchsupport::Opener;

struct Stats {
    double p50 = 0, p99 = 0, max = 0;
};

Stats Summary(std::vector<double> ms) {
    std::sort(ms.begin(), ms.end());
    if (ms.empty()) return {};
    auto at = [&](double q) { return ms[std::min(ms.size() - 1, static_cast<std::size_t>(q * ms.size()))]; };
    return {at(0.5), at(0.99), ms.back()};
}

void Seed(db::Connection& c, int waiters, int items) {
    benchsupport::CreateSchema(c);
    c.begin();
    c.execute(
        "INSERT INTO UnitTypes (Unit_type, Name_a, Name_e, Seat_Count, Image_id) VALUES (1, 'طاولة', 'Table', 4, 1)");
    for (int u = 1; u <= 2 * waiters; ++u)
        c.execute("INSERT INTO Units (Unit_id, Unit_type, Status_id, Bill_id) VALUES (?, 1, 0, 0)",
                  {std::to_string(u)});
    for (int i = 1; i <= items; ++i)
        c.execute("INSERT INTO Items (Item_id, Name_a, Name_e, Cat_id, Price) VALUES (?, ?, ?, 4, 12.5)",
                  {i, "صنف " + std::to_string(i), "Item " + std::to_string(i)});
    c.commit();
}

// Runs body(w) on one thread per waiter, all started together; returns every lap in ms.
std::vector<double> Parallel(int waiters, const std::function<void(int, std::vector<double>&)>& body) {
    std::vector<std::vector<double>> laps(static_cast<std::size_t>(waiters));
    std::vector<std::thread> threads;
    for (int w = 0; w < waiters; ++w) threads.emplace_back([&, w] { body(w, laps[static_cast<std::size_t>(w)]); });
    for (auto& t : threads) t.join();
    std::vector<double> all;
    for (auto& l : laps) all.insert(all.end(), l.begin(), l.end());
    return all;
}

double Lap(const std::function<void()>& f) {
    auto a = Clock::now();
    f();
    return std::chrono::duration<double, std::milli>(Clock::now() - a).count();
}

std::vector<double> ThroughForm(const Opener& open, int waiters, int lines) {
    return Parallel(waiters, [&](int w, std::vector<double>& laps) {
        web::Harness harness;
        benchsupport::LogInWaiter(harness, open()).SetupData.Taxpercentage = db::Money::fromInt(15);
        harness.Run([&] { ShowRestInvoice(w + 1); });
        TRestInvoice* form = harness.Window<TRestInvoice>();
        for (int i = 0; i < lines; ++i) {
            laps.push_back(Lap([&] {
                harness.Key(*form, "F7");
                auto* picker = harness.Window<TUniFormSelectItem>();
                harness.Choose(*picker->G, i);
                harness.Click(*picker->btnOk);
                harness.Key(*form, "F12");
            }));
        }
    });
}

std::vector<double> BareSql(const Opener& open, int waiters, int lines) {
    return Parallel(waiters, [&](int w, std::vector<double>& laps) {
        auto c = open();
        int bill = 100000 + w;
        c->execute("INSERT INTO Bill (Bill_id, Table_id, Deleted) VALUES (?, ?, 0)", {bill, waiters + w + 1});
        for (int i = 0; i < lines; ++i)
            laps.push_back(Lap([&] {
                db::PostScope::run(*c, [&] {
                    c->execute(
                        "INSERT INTO Bill_items (Bill_id, Item_id, Rate, Qty, Added_Tax_amount, Added_Tax_Perc) "
                        "VALUES (?, ?, 12.5, 1, 1.875, 15)",
                        {bill, i + 1});
                    c->query("SELECT Rate, Qty, Added_Tax_amount FROM Bill_items WHERE Bill_id = " +
                             std::to_string(bill));
                    c->execute("UPDATE Bill SET Total_cost = ?, Added_Tax_amount = ?, Dues = ? WHERE Bill_id = ?",
                               {db::Money::fromInt(i + 1), db::Money::fromInt(i), db::Money::fromInt(i + 1), bill});
                });
            }));
    });
}

void Run(const char* engine, const Opener& open, int waiters, int lines) {
    Seed(*open(), waiters, lines);
    auto bare = Summary(BareSql(open, waiters, lines));
    auto form = Summary(ThroughForm(open, waiters, lines));
    std::printf(
        "%-8s %2d waiters x %3d lines  form p50 %6.1f ms p99 %6.1f ms max %6.1f  |  bare p50 %6.1f ms p99 %6.1f "
        "ms max %6.1f  |  p99 ratio %.2f\n",
        engine, waiters, lines, form.p50, form.p99, form.max, bare.p50, bare.p99, bare.max,
        bare.p99 > 0 ? form.p99 / bare.p99 : 0.0);
}

}  // namespace

int main(int argc, char** argv) {
    int waiters = argc > 1 ? std::atoi(argv[1]) : 20;
    int lines = argc > 2 ? std::atoi(argv[2]) : 60;
    return benchsupport::RunOnBothEngines(
        "bill", [&](const char* engine, const Opener& open) { Run(engine, open, waiters, lines); });
}
