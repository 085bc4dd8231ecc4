// What a session costs before anyone logs in: pages nobody logged into go after a short idle
// time, each client address and the server have caps on new sessions (the refused page is told
// why, the log gets a line per address and minute; an IPv6 client counts as its /64), a full
// server makes room in place of a page of the client holding most, the one a person left alone
// longest, logins hold at most their share of the places, and a page closed for good
// ends its session with a beacon that only that page's own cookie and token can send.
#include <gtest/gtest.h>
#include <httplib.h>

#include <atomic>
#include <functional>
#include <future>
#include <map>
#include <mutex>
#include <set>
#include <thread>

#include "platform/db/DbError.h"
#include "platform/db/DbMessages.h"
#include "platform/web/Buttons.h"
#include "platform/web/ErrorLog.h"
#include "platform/web/Server.h"
#include "tests/platform/web/RunningServer.h"
#include "tests/support/TempDir.h"

using namespace web;
using namespace std::chrono_literals;

namespace {

// Caps on pages nobody logged into, with no sweep of its own: the tests sweep when they mean to.
SessionOptions PageCaps(int perAddress, int sessions) {
    SessionOptions o;
    o.sweepInterval = 0ms;
    o.maxAnonymousPerAddress = perAddress;
    o.maxSessions = sessions;
    return o;
}

// The page a browser loads: its window with the login button, and two buttons it cannot reach.
class Door : public Form {
public:
    Door() : Form("Door") {
        hidden->Hide();
        disabled->SetEnabled(false);
    }
    Button* login = new Button(this, "btnLogin");
    Button* hidden = new Button(this, "hidden");
    Button* disabled = new Button(this, "disabled");
};

// A manager whose pages show the door when they start.
struct DoorPages : SessionManager {
    explicit DoorPages(SessionOptions o) : SessionManager(std::move(o)) {
        SetStartHook([](Session& s) { s.GetForm<Door>().Show(); });
    }
};

Door& DoorOf(Session& s) { return static_cast<Door&>(*s.FindForm("Door")); }

// An event the page sends; a control of 0 is the window itself.
void Post(Session& s, uint64_t form, uint64_t control, const std::string& type) {
    static std::atomic<int64_t> seq{0};
    EventRequest e;
    e.seq = ++seq;
    e.form = form;
    e.control = control;
    e.type = type;
    s.PostEvent(e);
}

// A person presses the login button: the login window opens.
void Act(Session& s) {
    Door& door = DoorOf(s);
    Post(s, door.Id(), door.login->Id(), "click");
}

TEST(SessionPolicy, CapsCountAnonymousPagesPerAddressAndAllSessions) {
    SessionManager m(PageCaps(2, 4));
    SessionManager::Refusal why;
    auto a1 = m.Create("10.0.0.1", why), a2 = m.Create("10.0.0.1", why);
    ASSERT_TRUE(a1 && a2);
    EXPECT_EQ(m.Create("10.0.0.1", why), nullptr);
    EXPECT_EQ(why, SessionManager::Refusal::AddressFull);
    a1->SetSignedIn(true);  // logged-in sessions do not count against their address
    auto a3 = m.Create("10.0.0.1", why);
    std::this_thread::sleep_for(5ms);
    auto b1 = m.Create("10.0.0.2", why);
    ASSERT_TRUE(a3 && b1);
    EXPECT_EQ(m.Count(), 4u);
    // The total reached: a newcomer takes the place of the page nobody logged into that has
    // been idle longest, never of a logged-in one.
    std::this_thread::sleep_for(5ms);
    a3->Start(800, 600);  // a2 idle longest now
    b1->Start(800, 600);
    auto c1 = m.Create("10.0.0.3", why);
    ASSERT_NE(c1, nullptr);
    EXPECT_TRUE(a2->Ended());
    EXPECT_FALSE(a1->Ended());
    EXPECT_EQ(m.Count(), 4u);
    // Only when every session is logged in is the newcomer refused.
    for (auto& s : {a3, b1, c1}) s->SetSignedIn(true);
    EXPECT_EQ(m.Create("10.0.0.4", why), nullptr);
    EXPECT_EQ(why, SessionManager::Refusal::ServerFull);
    // An IPv6 client is its /64, whichever of its addresses each page comes from: for its pages
    // and for its logins.
    SessionOptions o = PageCaps(2, 10);
    o.maxSignedInPerAddress = 1;
    SessionManager v6(o);
    auto p1 = v6.Create("2001:db8:1:2::1"), p2 = v6.Create("[2001:db8:1:2:aaaa::2]:443");
    ASSERT_TRUE(p1 && p2);
    EXPECT_EQ(p2->ClientAddress(), "2001:db8:1:2::/64");
    EXPECT_EQ(v6.Create("2001:db8:1:2:ffff:ffff:ffff:ffff", why), nullptr);
    EXPECT_EQ(why, SessionManager::Refusal::AddressFull);
    EXPECT_NE(v6.Create("2001:db8:1:3::1"), nullptr);
    ASSERT_TRUE(v6.SignIn(*p1, "waiter", why));
    EXPECT_FALSE(v6.SignIn(*p2, "cashier", why));
    EXPECT_EQ(why, SessionManager::Refusal::AddressLoginsFull);
    for (auto r : {SessionManager::Refusal::AddressFull, SessionManager::Refusal::ServerFull,
                   SessionManager::Refusal::UserFull, SessionManager::Refusal::AddressLoginsFull,
                   SessionManager::Refusal::LoginsFull, SessionManager::Refusal::LoginPlacesFull}) {
        json text = SessionManager::RefusalText(r);
        EXPECT_FALSE(text.value("en", "").empty());
        EXPECT_FALSE(text.value("ar", "").empty());
    }
}

// Pages nobody logged into hold at most about four fifths of the places. Once they do, or the
// server is full, a newcomer takes the place of a page of the client holding most; of clients
// holding one each, of the page a person left alone longest: a guest's pages from many addresses,
// each clicked once and then only polled, make room for the staff's pages, and logged-in pages
// never give way.
TEST(SessionPolicy, OfPagesFromAClientEachThePageLeftAloneLongestGivesWay) {
    static_assert(AnonymousPlaces(10) == 8 && AnonymousPlaces(1000) == 800 && AnonymousPlaces(1) == 1);
    DoorPages m(PageCaps(100, 10));
    auto waiter = m.Create("10.0.1.1");
    waiter->SetSignedIn(true, "waiter");
    std::vector<std::shared_ptr<Session>> guest;
    for (int i = 0; i < 8; ++i) {  // one page on each address, clicked once
        guest.push_back(m.Create("10.0.2." + std::to_string(i)));
        guest.back()->Start(800, 600);
        Act(*guest.back());
        std::this_thread::sleep_for(2ms);  // each left alone longer than the next
    }
    // Polls and a timer's ticks keep no page young.
    for (auto& g : guest) {
        g->WaitPending(0ms);
        Post(*g, DoorOf(*g).Id(), DoorOf(*g).login->Id(), "timer");
    }
    ASSERT_EQ(m.Count(), 9u);  // a place is free, but pages nobody logged into hold their share
    auto staff = m.Create("10.0.3.1");
    ASSERT_NE(staff, nullptr);
    EXPECT_TRUE(guest[0]->Ended());
    EXPECT_EQ(m.Count(), 9u);
    // The page clicked after the others is the last of the guest's to go.
    Act(*guest[1]);
    std::vector<std::shared_ptr<Session>> more;
    for (int i = 0; i < 6; ++i) more.push_back(m.Create("10.0.4." + std::to_string(i)));
    for (int i = 2; i < 8; ++i) EXPECT_TRUE(guest[i]->Ended()) << i;
    EXPECT_FALSE(guest[1]->Ended());
    EXPECT_FALSE(staff->Ended());
    EXPECT_FALSE(waiter->Ended());

    // Only logged-in pages: a newcomer is refused, nobody is ended.
    DoorPages full(PageCaps(10, 2));
    auto a = full.Create("10.0.5.1"), b = full.Create("10.0.5.2");
    a->SetSignedIn(true, "cashier");
    b->SetSignedIn(true, "waiter");
    SessionManager::Refusal why;
    EXPECT_EQ(full.Create("10.0.5.3", why), nullptr);
    EXPECT_EQ(why, SessionManager::Refusal::ServerFull);
    EXPECT_FALSE(a->Ended());
    EXPECT_FALSE(b->Ended());
}

// The places of a server whose pages nobody logged into hold `pages` when full.
size_t ServerFullAt(size_t pages) {
    size_t sessions = pages;
    while (AnonymousPlaces(sessions) < pages) ++sessions;
    return sessions;
}

// The page that gives way is of the client holding most pages nobody logged into, the newcomer
// counted with its own; of that client's (or of clients holding equally many), the page a person
// left alone longest.
TEST(SessionPolicy, ThePageOfTheClientHoldingMostGivesWay) {
    struct Case {
        const char* what;
        std::vector<std::string> pages;  // their clients, left alone longest first
        std::string newcomer;
        size_t goes;  // the page that gives way
    };
    const Case cases[] = {
        {"a client's flood turns over its own pages", {"w", "a", "a", "a"}, "a", 1},
        {"another client's newcomer takes a page of the client holding most", {"w", "a", "a", "a"}, "b", 1},
        {"clicked pages of many clients go before a waiter's one", {"w", "a", "a", "b", "b", "c", "c"}, "d", 1},
        {"the newcomer counts with its own client", {"b", "a", "a", "b"}, "a", 1},
        {"of clients holding equally many, the page left alone longest", {"a", "b", "a", "b"}, "c", 0},
        {"of clients holding one each, the page left alone longest", {"w", "a", "b", "c"}, "d", 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        DoorPages m(PageCaps(100, int(ServerFullAt(c.pages.size()))));
        auto address = [](const std::string& client) { return "10.0.7." + std::to_string(client[0]); };
        std::vector<std::shared_ptr<Session>> pages;
        for (const std::string& client : c.pages) {
            pages.push_back(m.Create(address(client)));
            ASSERT_NE(pages.back(), nullptr);
            pages.back()->Start(800, 600);
        }
        for (auto& p : pages) {  // a person acts on each, in turn
            std::this_thread::sleep_for(1ms);
            Act(*p);
        }
        ASSERT_NE(m.Create(address(c.newcomer)), nullptr);
        for (size_t i = 0; i < pages.size(); ++i) EXPECT_EQ(pages[i]->Ended(), i == c.goes) << i;
    }
}

// Waiters pause at the login (looking up a password) while a flood of pages comes from a few
// addresses, many times the server's places and faster than any pause: the flood turns over
// its own pages, at a small server's caps as at the default ones.
TEST(SessionPolicy, WaitersWhoPauseKeepTheirPagesWhileAFewAddressesFlood) {
    struct Case {
        size_t sessions;
        int addresses;
    } cases[] = {{1000, 12}, {1000, 9}, {10, 1}, {10, 3}};
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.sessions) + " places, " + std::to_string(c.addresses) + " addresses");
        DoorPages m(PageCaps(100, int(c.sessions)));
        std::vector<std::shared_ptr<Session>> waiters;
        for (int i = 0; i < 2; ++i) {
            waiters.push_back(m.Create("10.0.6." + std::to_string(i)));
            waiters.back()->Start(800, 600);
            Act(*waiters.back());
        }
        size_t opened = 0;
        for (size_t i = 0; i < 3 * c.sessions; ++i) {
            auto page = m.Create("10.2.0." + std::to_string(i % c.addresses));
            if (!page) continue;
            ++opened;
            page->Start(800, 600);
            Act(*page);  // the flood's pages are the young ones
        }
        EXPECT_GT(opened, AnonymousPlaces(c.sessions));
        for (auto& w : waiters) EXPECT_FALSE(w->Ended());
    }
}

// A waiter types into the login window while a guest opens pages without pause from as many
// addresses as it likes, each clicked once: the waiter's page keeps its place for as long as the
// waiter types, and goes like any other once left alone.
TEST(SessionPolicy, APageSomeoneTypesIntoKeepsItsPlaceWhileManyAddressesOpenPages) {
    DoorPages m(PageCaps(10, 30));
    auto waiter = m.Create("10.0.6.1");
    ASSERT_NE(waiter, nullptr);
    waiter->Start(800, 600);
    Act(*waiter);
    auto open = [&](int i) {
        auto page = m.Create("10.1." + std::to_string(i / 250) + "." + std::to_string(i % 250));
        if (page) {
            page->Start(800, 600);
            Act(*page);
        }
        return page != nullptr;
    };
    size_t opened = 0;
    for (int i = 0; i < 600; ++i) {
        if (i % 10 == 0) Post(*waiter, DoorOf(*waiter).Id(), 0, "key");  // a key now and then
        opened += open(i);
    }
    EXPECT_EQ(opened, 600u);
    EXPECT_LE(m.Count(), size_t(AnonymousPlaces(30)));
    EXPECT_FALSE(waiter->Ended());
    EXPECT_EQ(m.Find(waiter->Handle()), waiter);
    for (int i = 600; i < 600 + int(AnonymousPlaces(30)); ++i) open(i);
    EXPECT_TRUE(waiter->Ended());
}

// Only an event that reaches a control the page shows and lets the user reach counts as a person
// at work, and makes the page young again: a script's click on a control that is not there,
// hidden or disabled does not, nor does a poll.
TEST(SessionPolicy, OnlyAnEventAReachableControlTakesCountsAsActing) {
    DoorPages m(PageCaps(100, 100));
    struct Case {
        const char* what;
        std::function<void(Session&, Door&)> send;
        bool acted;
    };
    const Case cases[] = {
        {"only loaded", [](Session&, Door&) {}, false},
        {"a click on no window", [](Session& s, Door&) { Post(s, 0, 0, "click"); }, false},
        {"a click on no control", [](Session& s, Door& d) { Post(s, d.Id(), 987654321, "click"); }, false},
        {"a click on a hidden button", [](Session& s, Door& d) { Post(s, d.Id(), d.hidden->Id(), "click"); }, false},
        {"a click on a disabled button", [](Session& s, Door& d) { Post(s, d.Id(), d.disabled->Id(), "click"); },
         false},
        {"a resize", [](Session& s, Door&) { Post(s, 0, 0, "resize"); }, false},
        {"a timer's tick", [](Session& s, Door& d) { Post(s, d.Id(), d.login->Id(), "timer"); }, false},
        {"a poll", [](Session& s, Door&) { s.WaitPending(0ms); }, false},
        {"a click on the login button", [](Session& s, Door& d) { Post(s, d.Id(), d.login->Id(), "click"); }, true},
        {"a key in the window", [](Session& s, Door& d) { Post(s, d.Id(), 0, "key"); }, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        auto s = m.Create("10.0.5.1");
        const auto made = std::chrono::steady_clock::now();
        ASSERT_NE(s, nullptr);
        s->Start(800, 600);
        std::this_thread::sleep_for(20ms);
        const auto sent = std::chrono::steady_clock::now();
        c.send(*s, DoorOf(*s));
        EXPECT_EQ(s->Acted(), c.acted);
        // Against the times actually taken: a stall of a busy machine anywhere fails neither.
        const auto asked = std::chrono::steady_clock::now();
        const auto unattended = s->UnattendedFor();
        if (c.acted) {
            EXPECT_LE(unattended, std::chrono::steady_clock::now() - sent);  // since the event
        } else {
            EXPECT_GE(unattended, asked - made);  // since its making
        }
        m.End(s->Handle());
    }
}

// A flood of pages writes a line per address and kind in a minute, not one per page: the first
// at once, in full, the rest as a count when the minute is over (here: when the server ends).
// However many addresses come, a bounded number are counted apart.
TEST(SessionPolicy, RefusedAndEndedPagesAreLoggedOncePerAddressAndMinute) {
    std::vector<std::string> logged;
    std::mutex mu;
    SetErrorLogger([&](const std::string& line) {
        std::lock_guard<std::mutex> lock(mu);
        logged.push_back(line);
    });
    std::map<std::string, int> refused, ended;
    auto lines = [&](const std::string& start) {
        std::lock_guard<std::mutex> lock(mu);
        return std::count_if(logged.begin(), logged.end(),
                             [&](const std::string& l) { return l.rfind(start, 0) == 0; });
    };
    {
        SessionManager m(PageCaps(3, 30));
        std::vector<std::shared_ptr<Session>> pages;
        for (int i = 0; i < 600; ++i) {
            const std::string address = "10.0.8." + std::to_string(i / 5 % 12);  // five at a time
            if (auto s = m.Create(address)) pages.push_back(s);
            else ++refused[address];
        }
        for (const auto& s : pages)
            if (s->Ended()) ++ended[s->ClientAddress()];
        ASSERT_FALSE(refused.empty());  // addresses past their own cap
        ASSERT_FALSE(ended.empty());    // the server full, pages of the addresses holding most gave way
        for (const auto& [address, n] : refused) EXPECT_EQ(lines("Refused a new session for " + address + ":"), 1);
        for (const auto& [address, n] : ended) EXPECT_EQ(lines("Ended a page of " + address + " "), 1);
        EXPECT_LE(logged.size(), 24u);
        logged.clear();
    }
    for (const auto& [address, n] : refused)
        EXPECT_EQ(lines("Refused " + std::to_string(n) + " pages of " + address + " in the last minute"), 1) << address;
    for (const auto& [address, n] : ended)
        if (n > 1) {
            EXPECT_EQ(lines("Ended " + std::to_string(n) + " pages of " + address + " nobody logged into"), 1)
                << address;
        }
    EXPECT_LE(logged.size(), 24u);

    // Thousands of addresses, a page each, refused by a full server.
    logged.clear();
    {
        SessionManager m(PageCaps(5, 1));
        m.Create("10.0.9.1")->SetSignedIn(true, "waiter");
        for (int i = 0; i < 3000; ++i)
            EXPECT_EQ(m.Create("10.1." + std::to_string(i / 250) + "." + std::to_string(i % 250)), nullptr);
        EXPECT_EQ(logged.size(), ClientLog::kMostAddresses + 1);  // the last for the addresses past the bound
    }
    EXPECT_EQ(lines("Refused " + std::to_string(3000 - ClientLog::kMostAddresses) + " pages of other addresses"), 1);
    SetErrorLogger(nullptr);
}

TEST(SessionPolicy, LoginsAreCappedPerUserNamePerAddressAndInAll) {
    SessionOptions o;
    o.sweepInterval = 0ms;
    o.maxSignedInPerUser = 2;
    o.maxSignedInPerAddress = 3;
    o.maxSignedIn = 4;
    SessionManager m(o);
    struct Login {
        const char* address;
        const char* user;
        bool administrator;
        SessionManager::Refusal expected;
    } logins[] = {
        {"10.0.0.1", "waiter", false, SessionManager::Refusal::None},
        {"10.0.0.2", "WAITER", false, SessionManager::Refusal::None},  // names compare ignoring case
        {"10.0.0.3", "waiter", false, SessionManager::Refusal::UserFull},
        {"10.0.0.1", "cashier", false, SessionManager::Refusal::None},
        {"10.0.0.1", "admin", true, SessionManager::Refusal::None},
        {"10.0.0.1", "chef", false, SessionManager::Refusal::AddressLoginsFull},
        {"10.0.0.5", "chef", false, SessionManager::Refusal::LoginsFull},
        // The cap in all never keeps an administrator out; the caps per name and address do.
        {"10.0.0.5", "admin", true, SessionManager::Refusal::None},
        {"10.0.0.6", "ADMIN", true, SessionManager::Refusal::UserFull},
        {"10.0.0.1", "manager", true, SessionManager::Refusal::AddressLoginsFull},
    };
    for (const auto& l : logins) {
        SCOPED_TRACE(std::string(l.address) + " " + l.user);
        auto s = m.Create(l.address);
        ASSERT_NE(s, nullptr);
        SessionManager::Refusal why;
        EXPECT_EQ(m.SignIn(*s, l.user, why, l.administrator), l.expected == SessionManager::Refusal::None);
        EXPECT_EQ(why, l.expected);
        EXPECT_EQ(s->SignedIn(), l.expected == SessionManager::Refusal::None);
        // A refused login leaves the page as it was, and a login again of the same session counts once.
        if (l.expected == SessionManager::Refusal::None) {
            EXPECT_TRUE(m.SignIn(*s, l.user, why, l.administrator));
        }
    }
}

// One user name's logins hold a fifth of the places by default, but at least 2 (a page that died
// without a goodbye locks nobody out), and a cap the program ini sets stands as set; a member of
// the administrators' group is held by that cap only. Logins in all leave a few places for new
// pages: an administrator passes that, but never takes the last place, and a server of 1 place
// has its one page log in. A refused login ends nothing.
TEST(SessionPolicy, LoginsLeaveOthersAndNewPagesTheirPlaces) {
    static_assert(UserLoginPlaces(10) == 2 && UserLoginPlaces(1000) == 200 && UserLoginPlaces(3) == 2);
    static_assert(LoginPlaces(10) == 8 && LoginPlaces(1000) == 950 && LoginPlaces(5) == 3 && LoginPlaces(2) == 1 &&
                  LoginPlaces(1) == 1);
    using R = SessionManager::Refusal;
    struct Login {
        const char* user;
        bool administrator;
        R expected;  // ServerFull: the page itself is refused
    };
    struct Case {
        const char* what;
        size_t sessions, perUser;  // perUser 0: as the program ini leaves it unset
        std::vector<Login> logins;
        bool newPage;  // a new page opens beside them
    };
    const Case cases[] = {
        {"1 place: its one page logs in, and no other opens",
         1,
         0,
         {{"clerk", false, R::None}, {"clerk", false, R::ServerFull}, {"admin", true, R::ServerFull}},
         false},
        {"2 places: one login at a time, the other place a new page's",
         2,
         0,
         {{"clerk", false, R::None}, {"clerk", false, R::LoginPlacesFull}, {"admin", true, R::LoginPlacesFull}},
         true},
        {"5 places: a clerk holds 2",
         5,
         0,
         {{"clerk", false, R::None},
          {"clerk", false, R::None},
          {"CLERK", false, R::UserFull},
          {"waiter", false, R::None},
          {"waiter", false, R::LoginPlacesFull}},
         true},
        {"5 places: the administrators pass the fifth and the places kept, not the last",
         5,
         0,
         {{"admin", true, R::None},
          {"admin", true, R::None},
          {"admin", true, R::None},
          {"clerk", false, R::LoginPlacesFull},
          {"manager", true, R::None},
          {"admin", true, R::LoginPlacesFull}},
         true},
        {"10 places",
         10,
         0,
         {{"clerk", false, R::None},
          {"clerk", false, R::None},
          {"CLERK", false, R::UserFull},
          {"admin", true, R::None},
          {"admin", true, R::None},
          {"admin", true, R::None},
          {"waiter", false, R::None},
          {"waiter", false, R::None},
          {"cashier", false, R::None},
          {"cashier", false, R::LoginPlacesFull},
          {"manager", true, R::None},
          {"manager", true, R::LoginPlacesFull}},
         true},
        {"10 places, 1 login per user name set",
         10,
         1,
         {{"clerk", false, R::None},
          {"clerk", false, R::UserFull},
          {"admin", true, R::None},
          {"admin", true, R::UserFull}},
         true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        SessionOptions o;
        o.sweepInterval = 0ms;
        o.maxSessions = c.sessions;
        o.maxSignedInPerUser = c.perUser;
        SessionManager m(o);
        std::vector<std::shared_ptr<Session>> in;
        for (const auto& l : c.logins) {
            SCOPED_TRACE(std::string(l.user) + " after " + std::to_string(in.size()) + " logged in");
            SessionManager::Refusal why;
            auto s = m.Create("10.0.0." + std::to_string(in.size()), why);
            if (!s) {
                EXPECT_EQ(why, l.expected);
                continue;
            }
            EXPECT_EQ(m.SignIn(*s, l.user, why, l.administrator), l.expected == R::None);
            EXPECT_EQ(why, l.expected);
            if (l.expected == R::None) in.push_back(s);
            else m.End(s->Handle());
        }
        for (auto& s : in) EXPECT_FALSE(s->Ended());
        // The place left is a new page's, to log in with once a place is free.
        EXPECT_EQ(m.Create("10.0.1.1") != nullptr, c.newPage);
    }

    // A cap set above a fifth of the places stands: one user name past 200 of 1,000.
    SessionOptions o;
    o.sweepInterval = 0ms;
    o.maxSignedInPerUser = 1000;
    SessionManager m(o);
    SessionManager::Refusal why;
    for (int i = 0; i < 300; ++i) ASSERT_TRUE(m.SignIn(*m.Create("10.0.2." + std::to_string(i % 40)), "clerk", why)) << i;
}

// An account deleted or given a new password ends its logged-in pages, but the one excepted (its
// user's own, where he gave himself the password): their places are free at once. One whose login
// no longer stands when its event comes (another server changed the account) ends there: nothing
// of the event runs and the page is told to reload.
TEST(SessionPolicy, ALoginThatNoLongerStandsEndsAndItsEventDoesNothing) {
    DoorPages m(PageCaps(100, 100));
    SessionManager::Refusal why;
    auto login = [&](const std::string& user, const std::string& account) {
        auto s = m.Create("10.0.0.1");
        s->Start(800, 600);
        EXPECT_TRUE(m.SignIn(*s, user, why, false, account));
        return s;
    };
    auto clerk1 = login("clerk", "7"), clerk2 = login("clerk", "7"), waiter = login("waiter", "8");
    auto anonymous = m.Create("10.0.0.1");
    EXPECT_EQ(m.EndLoginsOf("7", clerk2.get()), 1u);
    EXPECT_TRUE(clerk1->Ended());
    EXPECT_EQ(m.Find(clerk1->Handle()), nullptr);
    for (auto& s : {clerk2, waiter, anonymous}) EXPECT_FALSE(s->Ended());
    EXPECT_EQ(m.EndLoginsOf("", nullptr), 0u);  // no account: nobody's
    EXPECT_FALSE(anonymous->Ended());

    std::set<std::string> standing{"8"};
    m.SetLoginCheck([&](Session& s) {
        if (s.Account() == "9") throw std::runtime_error("the database is away");
        return standing.count(s.Account()) > 0;
    });
    int clicks = 0;
    for (auto& s : {clerk2, waiter}) DoorOf(*s).login->OnClick = [&](Control&) { ++clicks; };
    auto click = [](Session& s) {
        EventRequest e;
        e.seq = 1;
        e.form = DoorOf(s).Id();
        e.control = DoorOf(s).login->Id();
        e.type = "click";
        return s.PostEvent(e);
    };
    EXPECT_EQ(click(*clerk2), json({{"reload", true}}));
    EXPECT_EQ(clicks, 0);
    EXPECT_TRUE(clerk2->Ended());
    EXPECT_EQ(m.Find(clerk2->Handle()), nullptr);
    EXPECT_FALSE(click(*waiter).contains("reload"));
    EXPECT_EQ(clicks, 1);
    // A check that cannot read lets the event run.
    auto unread = login("cashier", "9");
    DoorOf(*unread).login->OnClick = [&](Control&) { ++clicks; };
    EXPECT_FALSE(click(*unread).contains("reload"));
    EXPECT_EQ(clicks, 2);
    EXPECT_FALSE(unread->Ended());
}

// The count of users logged in (End Program's question) counts people, not pages: a user on
// several pages counts once whatever the letter case of the name typed, and a page that ended
// (until the sweep takes it out) and a page nobody logged into not at all.
TEST(SessionPolicy, TheUsersLoggedInAreCountedOnceEachAndOnlyOnLivePages) {
    SessionOptions o;
    o.sweepInterval = 0ms;
    SessionManager m(o);
    struct Page {
        const char* address;
        const char* user;  // nullptr: nobody logged in
        bool ended;
    } pages[] = {
        {"10.0.0.1", "admin", false},  {"10.0.0.1", "admin", false}, {"10.0.0.2", "ADMIN", false},
        {"10.0.0.3", "waiter", false}, {"10.0.0.4", "waiter", true}, {"10.0.0.4", "cashier", true},
        {"10.0.0.5", "cashier", true}, {"10.0.0.6", nullptr, false},
    };
    std::vector<std::shared_ptr<Session>> kept;
    for (const auto& p : pages) {
        auto s = m.Create(p.address);
        ASSERT_NE(s, nullptr);
        SessionManager::Refusal why;
        if (p.user) {
            ASSERT_TRUE(m.SignIn(*s, p.user, why));
        }
        if (p.ended) s->End();
        kept.push_back(s);
    }
    EXPECT_EQ(m.SignedInCount(), 2u);  // admin and waiter
    m.SweepIdle();
    EXPECT_EQ(m.SignedInCount(), 2u);
}

// Counting logins and sweeping idle sessions ask each session under its own lock, which an
// event holds while it keeps its reply; every request looks its session up meanwhile, and
// must not wait for that session.
TEST(SessionPolicy, ALookUpNeverWaitsForAnotherSessionsLock) {
    SessionOptions o;
    o.sweepInterval = 0ms;
    SessionManager m(o);
    auto busy = m.Create("10.0.0.1"), newcomer = m.Create("10.0.0.2"), other = m.Create("10.0.0.3");
    SessionManager::Refusal why;
    ASSERT_TRUE(m.SignIn(*busy, "waiter", why));
    const std::function<void()> sweeps[] = {
        [&] { m.SignIn(*newcomer, "cashier", why); },
        [&] { m.SweepIdle(); },
    };
    for (const auto& sweep : sweeps) {
        std::promise<void> held;
        // An idle session's poll is answered at once, under the session's lock: held here a while.
        std::thread holder([&] {
            busy->ParkPending([&](json) {
                held.set_value();
                std::this_thread::sleep_for(400ms);
            });
        });
        held.get_future().wait();
        std::thread counting(sweep);
        std::this_thread::sleep_for(50ms);  // it waits on the held session
        auto start = std::chrono::steady_clock::now();
        EXPECT_EQ(m.Find(other->Handle()), other);
        EXPECT_LT(std::chrono::steady_clock::now() - start, 200ms);
        counting.join();
        holder.join();
    }
    EXPECT_TRUE(newcomer->SignedIn());
}

TEST(SessionPolicy, TheIdleHookRunsForLoggedInSessionsBetweenTheirEventsOnly) {
    SessionOptions o;
    o.sweepInterval = 0ms;
    SessionManager m(o);
    auto anonymous = m.Create("10.0.0.1"), waiter = m.Create("10.0.0.1");
    anonymous->Start(800, 600);
    waiter->Start(800, 600);
    waiter->SetSignedIn(true, "waiter");
    int ran = 0;
    m.SetIdleHook([&](Session& s) {
        EXPECT_EQ(CurrentSession(), &s);
        EXPECT_EQ(&s, waiter.get());  // a page nobody logged into holds no connection
        ++ran;
    });
    std::this_thread::sleep_for(30ms);
    m.SweepIdle();
    EXPECT_EQ(ran, 1);
    // It is no activity: the session's idle time goes on counting.
    EXPECT_GE(waiter->IdleFor(), 30ms);
    // Never while an event of the session runs: the sweep finds it busy and goes on.
    waiter->RunAsEvent([&] {
        std::thread sweep([&] { m.SweepIdle(); });
        sweep.join();
    });
    EXPECT_EQ(ran, 1);
    m.SweepIdle();
    EXPECT_EQ(ran, 2);
}

// A failure of the database that reaches the event is shown in the session's language; the
// engine's own text goes to the error log only, as does the text of a failure of another kind.
TEST(SessionPolicy, AnEnginesTextNeverReachesTheUser) {
    SessionOptions o;
    o.sweepInterval = 0ms;
    SessionManager m(o);
    std::vector<std::string> logged;
    SetErrorLogger([&](const std::string& line) { logged.push_back(line); });
    auto shown = [&](Session& s, std::function<void()> work) {
        json r = s.RunAsEvent(std::move(work));
        for (const auto& c : r["commands"])
            if (c.value("cmd", "") == "message") return c.value("text", "");
        return std::string("(nothing)");
    };
    auto s = m.Create("10.0.0.1");
    const std::string raw = "server closed the connection unexpectedly";
    auto lost = [&] { throw db::DbError(raw, db::sqlstate::kConnectionLost); };
    EXPECT_EQ(shown(*s, lost), db::UserMessage(db::DbError(raw, "08006"), false));
    s->SetRightToLeft(true);
    const std::string arabic = shown(*s, lost);
    EXPECT_EQ(arabic, db::UserMessage(db::DbError(raw, "08006"), true));
    EXPECT_EQ(arabic.find(raw), std::string::npos);
    EXPECT_EQ(shown(*s, [] { throw std::runtime_error("Printer not found"); }),
              "تعذر إتمام هذه العملية. التفاصيل في سجل الخادم.");
    SetErrorLogger(nullptr);
    ASSERT_FALSE(logged.empty());
    EXPECT_NE(logged.front().find(raw), std::string::npos);
}

TEST(SessionPolicy, PagesNobodyLoggedIntoGoAfterAShortIdleTime) {
    SessionOptions o;
    o.sweepInterval = 0ms;
    o.anonymousTimeout = 20ms;
    SessionManager m(o);
    auto anonymous = m.Create("10.0.0.1"), signedIn = m.Create("10.0.0.1");
    anonymous->Start(800, 600);
    signedIn->Start(800, 600);
    signedIn->SetSignedIn(true);
    std::this_thread::sleep_for(60ms);
    m.SweepIdle();
    EXPECT_TRUE(anonymous->Ended());
    EXPECT_FALSE(signedIn->Ended());
    EXPECT_EQ(m.Find(signedIn->Handle()), signedIn);
}

class PageServer : public ::testing::Test {
protected:
    void SetUp() override {
        std::filesystem::create_directories(dir.path() / "client");
        ServerOptions o;
        o.appDir = dir.path();
        o.sessions.sweepInterval = 0ms;
        o.sessions.maxAnonymousPerAddress = 2;
        port = running.Start(o);
        ASSERT_GT(port, 0);
    }
    struct Page {
        std::string handle, token, cookie;
    };
    httplib::Result PostStart() {
        return httplib::Client("127.0.0.1", port).Post("/api/start", "{}", "application/json");
    }
    Page Open() {
        auto r = PostStart();
        if (!r || r->status != 200) return {};
        json j = json::parse(r->body);
        std::string set = r->get_header_value("Set-Cookie");
        return {j["session"], j["token"], set.substr(0, set.find(';'))};
    }
    // The beacon as the browser sends it: no headers of its own, the cookie, the body as text.
    int Beacon(const std::string& handle, const std::string& token, const std::string& cookie) {
        httplib::Headers h;
        if (!cookie.empty()) h.emplace("Cookie", cookie);
        auto r =
            httplib::Client("127.0.0.1", port)
                .Post("/api/end", h, json{{"session", handle}, {"token", token}}.dump(), "text/plain;charset=UTF-8");
        return r ? r->status : -1;
    }

    testsupport::TempDir dir;
    webtest::RunningServer running;
    int port = 0;
};

TEST_F(PageServer, TheBeaconEndsOnlyItsOwnSession) {
    Page a = Open(), b = Open();
    ASSERT_FALSE(a.handle.empty());
    ASSERT_FALSE(b.handle.empty());
    EXPECT_EQ(Beacon(a.handle, std::string(32, '0'), a.cookie), 403);  // a wrong token
    EXPECT_EQ(Beacon(a.handle, b.token, a.cookie), 403);               // another page's token
    EXPECT_EQ(Beacon(a.handle, a.token, ""), 403);                     // no cookie
    EXPECT_EQ(Beacon(a.handle, a.token, b.cookie), 403);               // another page's cookie
    EXPECT_EQ(Beacon("", "", ""), 403);
    EXPECT_NE(running.server->Sessions().Find(a.handle), nullptr);
    EXPECT_EQ(Beacon(a.handle, a.token, a.cookie), 200);
    EXPECT_EQ(running.server->Sessions().Find(a.handle), nullptr);
    EXPECT_NE(running.server->Sessions().Find(b.handle), nullptr);
}

TEST_F(PageServer, ARefusedPageIsToldWhyInBothLanguages) {
    ASSERT_FALSE(Open().handle.empty());
    ASSERT_FALSE(Open().handle.empty());
    auto r = PostStart();
    ASSERT_TRUE(r);
    EXPECT_EQ(r->status, 503);
    json j = json::parse(r->body);
    EXPECT_EQ(j["refused"], SessionManager::RefusalText(SessionManager::Refusal::AddressFull));
    EXPECT_TRUE(r->get_header_value("Set-Cookie").empty());
    EXPECT_EQ(running.server->Sessions().Count(), 2u);
}

}  // namespace
