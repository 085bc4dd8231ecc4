// The item picker over a large menu: one session (harness, no HTTP) opens the picker, types a
// name into the filter a key at a time, chooses a category, sorts by name, asks for a page of
// rows further down (as the grid does when scrolled) and chooses with Enter. Each step is timed
// as a whole event and the size of its reply (the commands the browser would receive) is
// counted. SQLite always; PostgreSQL when TORVANE_TEST_PG is set.
//
//   build/bench/bench_picker [items] [rounds]     (default 10000 and 20)
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "bench/support/BothEngines.h"
#include "platform/web/DBGrid.h"
#include "platform/web/Harness.h"
#include "restaurant/Select_Item.h"

namespace {

using Clock = std::chrono::steady_clock;
using benchsupport::Opener;

void Seed(db::Connection& c, int items) {
    benchsupport::CreateSchema(c);
    c.begin();
    if (c.queryValue("SELECT COUNT(*) FROM Items_Cat").toInt() == 0)
        for (int k = 1; k <= 6; ++k)
            c.execute("INSERT INTO Items_Cat (Item_id, Name_a, Name_e) VALUES (?, ?, ?)",
                      {k, "نوع " + std::to_string(k), "Kind " + std::to_string(k)});
    for (int i = 1; i <= items; ++i)
        c.execute("INSERT INTO Items (Item_id, Name_a, Name_e, Cat_id, Price) VALUES (?, ?, ?, ?, 12.5)",
                  {i, "صنف " + std::to_string(i), "Item " + std::to_string(i), 1 + i % 6});
    c.commit();
}

struct Step {
    std::vector<double> ms;
    std::size_t bytes = 0;  // of the last reply
};

void Run(const char* engine, const Opener& open, int items, int rounds) {
    Seed(*open(), items);
    web::Harness harness;
    benchsupport::LogInWaiter(harness, open());
    std::vector<std::string> order;
    std::map<std::string, Step> steps;
    auto lap = [&](const std::string& name, const std::function<void()>& f) {
        if (!steps.count(name)) order.push_back(name);
        auto a = Clock::now();
        f();
        Step& s = steps[name];
        s.ms.push_back(std::chrono::duration<double, std::milli>(Clock::now() - a).count());
        s.bytes = harness.LastReply().dump().size();
    };
    int chosen = 0;
    for (int r = 0; r < rounds; ++r) {
        lap("open (all items)", [&] { harness.Run([&] { ShowSelectItem([&](web::Form&, int) { ++chosen; }); }); });
        auto* p = harness.Window<TUniFormSelectItem>();
        std::string typed;
        for (char ch : std::string("Item 12")) {
            typed += ch;
            lap(typed.size() == 1  ? "filter, 1st key (all match)"
                : typed.size() < 7 ? "filter, keys 2-6"
                                   : "filter, 7th key (111 match)",
                [&] { harness.Type(*p->xItemName, typed); });
        }
        lap("category (1/6 of the items)", [&] { harness.Choose(*p->cmbCat, 4); });
        lap("sort by name", [&] { harness.Menu(*p->mName); });
        lap("page of 100 rows at 1000", [&] { harness.Fire(*p->G, "rows", {{"from", 1000}, {"count", 100}}); });
        lap("arrow to row 500", [&] { harness.Choose(*p->G, 500); });
        lap("Enter (choose, close)", [&] { harness.Key(*p->G, "Enter"); });
        harness.Run([&] { p->xItemName->SetText(""); });
    }
    std::printf("%s, %d items, %d rounds (%d chosen)\n", engine, items, rounds, chosen);
    for (const auto& name : order) {
        auto& ms = steps[name].ms;
        std::sort(ms.begin(), ms.end());
        std::printf("  %-30s p50 %7.2f ms  max %7.2f ms  reply %8zu bytes\n", name.c_str(), ms[ms.size() / 2],
                    ms.back(), steps[name].bytes);
    }
}

}  // namespace

int main(int argc, char** argv) {
    int items = argc > 1 ? std::atoi(argv[1]) : 10000;
    int rounds = argc > 2 ? std::atoi(argv[2]) : 20;
    return benchsupport::RunOnBothEngines(
        "picker", [&](const char* engine, const Opener& open) { Run(engine, open, items, rounds); });
}
