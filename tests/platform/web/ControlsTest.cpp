// Values and events of the input, menu, page and timer controls as the browser sends them.
#include <gtest/gtest.h>

#include "platform/web/Harness.h"
#include "platform/web/StdControls.h"

using namespace web;

namespace {

class Inputs : public Form {
public:
    Inputs() : Form("Inputs") {
        SetPosition(FormPosition::Page);
        OnResize = [this](Form&) { ++resizes; };
        pay->SetItems({{"Cash", "نقدا"}, {"Card", "بطاقة"}});
        city->SetItems({"Riyadh", "Jeddah"});
        city->SetEditable(true);
        city->OnChange = [this](Control&) { log.push_back("city:" + city->Text()); };
        vip->OnClick = [this](Control&) { log.push_back(vip->Checked() ? "vip" : "not vip"); };
        secret->SetTabVisible(false);
        pages->OnChange = [this](Control&) { log.push_back("tab:" + std::to_string(pages->ActivePageIndex())); };
        off->SetEnabled(false);
        open->OnClick = [this](Control&) { log.push_back("open"); };
        off->OnClick = [this](Control&) { log.push_back("off"); };
        inner->OnClick = [this](Control&) { log.push_back("inner"); };
        tick->SetInterval(500);
        tick->OnTimer = [this](Control&) { log.push_back("tick"); };
    }
    CheckBox* vip = new CheckBox(this, "vip");
    RadioGroup* pay = new RadioGroup(this, "pay");
    ComboBox* city = new ComboBox(this, "city");
    PageControl* pages = new PageControl(this, "pages");
    TabSheet* first = new TabSheet(pages, "first");
    TabSheet* second = new TabSheet(pages, "second");
    TabSheet* secret = new TabSheet(pages, "secret");
    PopupMenu* menu = new PopupMenu(this, "menu");
    MenuItem* open = new MenuItem(menu, "mOpen", {"Open", "فتح"});
    MenuItem* off = new MenuItem(menu, "mOff", {"Off", "مغلق"});
    MenuItem* sub = new MenuItem(menu, "mSub", {"More", "المزيد"});
    MenuItem* inner = new MenuItem(sub, "mInner", {"Inner", "داخلي"});
    Timer* tick = new Timer(this, "tick");
    std::vector<std::string> log;
    int resizes = 0;
};

TEST(WebControls, BrowserValuesOfChoiceControls) {
    Harness h;
    auto& f = h.Open<Inputs>();
    h.Choose(*f.pay, 1);  // no change handler: the value goes with the next event
    EXPECT_EQ(f.pay->ItemIndex(), -1);
    h.Check(*f.vip, true);
    EXPECT_EQ(f.pay->ItemIndex(), 1);
    h.Choose(*f.pay, 7);  // not an item
    h.Run([] {});
    EXPECT_EQ(f.pay->ItemIndex(), -1);
    h.Choose(*f.city, 1);
    h.SetValue(*f.city, json{{"index", -1}, {"text", "Mecca"}});
    h.Fire(*f.city, "change");
    h.ChooseTab(*f.pages, *f.second);
    h.ChooseTab(*f.pages, *f.secret);  // a hidden tab cannot be chosen
    EXPECT_EQ(f.pages->ActivePage(), f.second);
    EXPECT_EQ(f.log, (std::vector<std::string>{"vip", "city:Jeddah", "city:Mecca", "tab:1", "tab:1"}));
}

// Typed text loses what typing cannot give and what would reorder a name's neighbours on
// screens and printouts; Arabic, marks and everything else stay as typed.
TEST(WebControls, TypedTextDropsNulAndDirectionControls) {
    struct Case {
        std::string typed, kept;
    } cases[] = {
        {"ph\u202Eenohp\u202C", "phenohp"},
        {"\u202A\u202B\u202D\u2066\u2067\u2068\u2069x", "x"},
        {std::string("ad\0min", 6), "admin"},
        {"مطعم \u200Fالريّان\u200E", "مطعم \u200Fالريّان\u200E"},    // RLM and LRM order nothing but themselves
        {"\u2029\u2065\u206A\u2029", "\u2029\u2065\u206A\u2029"},  // neighbours of the dropped ranges
        {"\xE2\x80", "\xE2\x80"},                                  // a cut sequence is not one of them
    };
    for (const auto& c : cases) EXPECT_EQ(TypedText(c.typed), c.kept) << c.typed;
    Harness h;
    auto& f = h.Open<Inputs>();
    h.SetValue(*f.city, json{{"index", -1}, {"text", "Je\u202Eddah"}});
    h.Fire(*f.city, "change");
    EXPECT_EQ(f.log.back(), "city:Jeddah");  // what is typed into a control goes by the same rule
}

TEST(WebControls, MenuItemsRunUnlessDisabledOrHidden) {
    Harness h;
    auto& f = h.Open<Inputs>();
    h.Menu(*f.open);
    h.Menu(*f.off);
    h.Menu(*f.inner);
    h.Run([&] { f.sub->SetVisible(false); });
    h.Menu(*f.inner);  // inside a hidden sub-menu
    EXPECT_EQ(f.log, (std::vector<std::string>{"open", "inner"}));
    h.Run([&] { f.menu->PopupAt(*f.vip); });
    auto popups = h.CommandsOf("popup");
    ASSERT_EQ(popups.size(), 1u);
    EXPECT_EQ(popups[0]["at"], f.vip->Id());
}

TEST(WebControls, TimerTicksAndViewportResizesPageForms) {
    Harness h;
    auto& f = h.Open<Inputs>();
    h.Tick(*f.tick);
    h.Run([&] { f.tick->SetEnabled(false); });
    h.Tick(*f.tick);  // a stopped timer
    EXPECT_EQ(f.log, std::vector<std::string>{"tick"});
    h.Resize(1024, 640);
    EXPECT_EQ(f.resizes, 1);
    EXPECT_EQ(f.Width(), 1024);
    EXPECT_EQ(f.Height(), 640);
    EXPECT_EQ(h.GetSession().ViewportWidth(), 1024);
}

}  // namespace
