// The browser only proposes: a value, click, key or pointer event counts only for a control the
// user can reach (visible with its containers and its tab, enabled with its containers, in a
// window no modal window covers). Anything else is dropped and the control keeps what it had;
// the log gets the client's first such refusal of a minute, and a count of the rest.
#include <gtest/gtest.h>

#include <functional>
#include <map>

#include "platform/web/Buttons.h"
#include "platform/web/ErrorLog.h"
#include "platform/web/Harness.h"
#include "platform/web/Menus.h"
#include "platform/web/PageControl.h"
#include "platform/web/StdControls.h"

using namespace web;

namespace {

class Reachable : public Form {
public:
    Reachable() : Form("Reachable") {
        hiddenPanel->Hide();
        disabledPanel->SetEnabled(false);
        hiddenItself->Hide();
        disabledItself->SetEnabled(false);
        hiddenTab->SetTabVisible(false);
        for (Edit* e : {plain, hiddenItself, disabledItself, inHiddenPanel, inDisabledPanel, onOtherTab, onHiddenTab}) {
            e->SetText("kept");
            e->OnClick = [this](Control& c) { ++events[c.Name() + ".click"]; };
            e->OnKeyDown = [this](Control& c, KeyEvent&) { ++events[c.Name() + ".key"]; };
            e->Pointer().OnMouseDown = [this](Control& c, const MouseEvent&) { ++events[c.Name() + ".mousedown"]; };
        }
    }
    Panel* hiddenPanel = new Panel(this, "hiddenPanel");
    Panel* disabledPanel = new Panel(this, "disabledPanel");
    PageControl* pages = new PageControl(this, "pages");
    TabSheet* activeTab = new TabSheet(pages, "activeTab");
    TabSheet* otherTab = new TabSheet(pages, "otherTab");  // shown, not the active one
    TabSheet* hiddenTab = new TabSheet(pages, "hiddenTab");
    Edit* plain = new Edit(this, "plain");
    Edit* hiddenItself = new Edit(this, "hiddenItself");
    Edit* disabledItself = new Edit(this, "disabledItself");
    Edit* inHiddenPanel = new Edit(hiddenPanel, "inHiddenPanel");
    Edit* inDisabledPanel = new Edit(disabledPanel, "inDisabledPanel");
    Edit* onOtherTab = new Edit(otherTab, "onOtherTab");
    Edit* onHiddenTab = new Edit(hiddenTab, "onHiddenTab");
    std::map<std::string, int> events;
};

class Cover : public Form {
public:
    Cover() : Form("Cover") {}
    Edit* edit = new Edit(this, "edit");
};

// Sends a value, a click, a key and a mouse press to the control; what reached it.
struct Outcome {
    std::string text;
    int click, key, mousedown;
};
Outcome Try(Harness& h, Reachable& f, Edit& e) {
    h.SetValue(e, "typed");
    h.Click(e);
    h.Key(e, "a");
    h.Fire(e, "mousedown", {{"button", 0}, {"x", 1}, {"y", 1}});
    return {e.Text(), f.events[e.Name() + ".click"], f.events[e.Name() + ".key"], f.events[e.Name() + ".mousedown"]};
}

class LogCapture {
public:
    LogCapture() {
        SetErrorLogger([this](const std::string& line) { lines.push_back(line); });
    }
    ~LogCapture() { SetErrorLogger(nullptr); }
    int Mentioning(const std::string& name) const {
        int n = 0;
        for (auto& l : lines) n += l.find(name) != std::string::npos;
        return n;
    }
    std::vector<std::string> lines;
};

TEST(InputTrust, OnlyReachableControlsTakeValuesAndEvents) {
    LogCapture log;
    int unreachable = 0;
    {
        Harness h;
        auto& f = h.Open<Reachable>();
        struct Case {
            Edit* edit;
            bool reachable;
        } cases[] = {
            {f.plain, true},          {f.onOtherTab, true},       {f.hiddenItself, false}, {f.disabledItself, false},
            {f.inHiddenPanel, false}, {f.inDisabledPanel, false}, {f.onHiddenTab, false},
        };
        for (const auto& c : cases) {
            Outcome o = Try(h, f, *c.edit);
            const int n = c.reachable ? 1 : 0;
            EXPECT_EQ(o.text, c.reachable ? "typed" : "kept") << c.edit->Name();
            EXPECT_EQ(o.click, n) << c.edit->Name();
            EXPECT_EQ(o.key, n) << c.edit->Name();
            EXPECT_EQ(o.mousedown, n) << c.edit->Name();
            Try(h, f, *c.edit);
            unreachable += !c.reachable;
        }
        // The client's first refusal of the minute is written in full, the rest only counted.
        EXPECT_EQ(log.Mentioning("Reachable."), 1);
        EXPECT_EQ(
            log.Mentioning("Refused value for Reachable.hiddenItself: the control is hidden, disabled or covered"), 1);
    }
    // The count is written when its minute is over (here: as the server ends), a control of a
    // page counting once however often it is tried.
    EXPECT_EQ(log.Mentioning("Refused input for " + std::to_string(unreachable) +
                             " controls of 127.0.0.1 in the last minute"),
              1);
    EXPECT_EQ(log.lines.size(), 2u);
}

// A popup menu's items are reachable only while what pops the menu up is: a menu button on a
// hidden toolbar leaves its menu unreachable, shortcuts and forged events included. A menu
// shown at a point is reachable until an item is chosen.
class MenuForm : public Form {
public:
    MenuForm() : Form("MenuForm") {
        toolbar->Hide();
        menu->SetPopupControl(*button);
        for (MenuItem* i : {item, subItem, looseItem}) i->OnClick = [this](Control& c) { chosen.push_back(c.Name()); };
    }
    Panel* toolbar = new Panel(this, "toolbar");
    Button* button = new Button(toolbar, "button");
    Edit* beside = new Edit(this, "beside");
    PopupMenu* menu = new PopupMenu(this, "menu");
    MenuItem* item = new MenuItem(menu, "item", {"Item"});
    MenuItem* sub = new MenuItem(menu, "sub", {"More"});
    MenuItem* subItem = new MenuItem(sub, "subItem", {"Inner"});
    PopupMenu* loose = new PopupMenu(this, "loose");  // nothing pops it up yet
    MenuItem* looseItem = new MenuItem(loose, "looseItem", {"Loose"});
    std::vector<std::string> chosen;
};

TEST(InputTrust, APopupMenuIsReachableOnlyWithWhatPopsItUp) {
    Harness h;
    auto& f = h.Open<MenuForm>();
    using Names = std::vector<std::string>;
    const Names both{"item", "subItem"}, none;
    struct Step {
        const char* state;
        std::function<void()> change;
        Names chosen;
    } steps[] = {
        {"button on a hidden toolbar", [] {}, none},
        {"toolbar shown", [&] { f.toolbar->Show(); }, both},
        {"button disabled", [&] { f.button->SetEnabled(false); }, none},
        {"shown at a point", [&] { f.menu->Popup(5, 5); }, {"item"}},  // the first choice closes it
        {"popped up beside an edit", [&] { f.menu->PopupAt(*f.beside); }, both},
        {"that edit hidden", [&] { f.beside->Hide(); }, none},
    };
    for (auto& s : steps) {
        h.Run(s.change);
        f.chosen.clear();
        h.Menu(*f.item);
        h.Menu(*f.subItem);
        EXPECT_EQ(f.chosen, s.chosen) << s.state;
    }
    f.chosen.clear();
    h.Menu(*f.looseItem);
    h.Run([&] { f.loose->PopupAt(*f.toolbar); });  // from now on it goes with the toolbar
    h.Run([&] { f.toolbar->Hide(); });
    h.Menu(*f.looseItem);
    EXPECT_EQ(f.chosen, std::vector<std::string>{"looseItem"});
}

// A modal window covers every window beneath it; a modeless one covers nothing.
TEST(InputTrust, AModalWindowCoversEverythingBeneathIt) {
    Harness h;
    auto& f = h.Open<Reachable>();
    Cover& cover0 = h.Open<Cover>();
    EXPECT_EQ(Try(h, f, *f.plain).click, 1);
    EXPECT_EQ(f.plain->Text(), "typed");
    Cover* cover = &cover0;
    h.Run([&] {
        f.plain->SetText("kept");
        cover->Close();
        cover->ShowModal();
    });
    Outcome beneath = Try(h, f, *f.plain);
    EXPECT_EQ(beneath.text, "kept");
    EXPECT_EQ(beneath.click, 1);  // only the one from before the modal window came
    EXPECT_EQ(beneath.key, 1);
    EXPECT_EQ(beneath.mousedown, 1);
    // A value for the covered window that rides along with the modal window's own is dropped too.
    h.SetValue(*f.plain, "along");
    h.Type(*cover->edit, "on top");
    h.Click(*cover->edit);
    EXPECT_EQ(cover->edit->Text(), "on top");
    EXPECT_EQ(f.plain->Text(), "kept");

    h.Run([&] { cover->Close(); });
    Outcome uncovered = Try(h, f, *f.plain);
    EXPECT_EQ(uncovered.text, "typed");
    EXPECT_EQ(uncovered.click, 2);
}

// A refused value sends the control's own state back, so the browser shows what the form kept.
TEST(InputTrust, ARefusedValueIsSentBackAsTheFormHasIt) {
    Harness h;
    auto& f = h.Open<Reachable>();
    h.SetValue(*f.disabledItself, "typed");
    h.Click(*f.plain);
    bool sentBack = false;
    for (const auto& u : h.CommandsOf("update"))
        if (u["id"] == f.disabledItself->Id() && u["props"].value("text", "") == "kept") sentBack = true;
    EXPECT_TRUE(sentBack) << h.Commands().dump();
}

}  // namespace
