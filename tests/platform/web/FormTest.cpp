// Forms and controls driven through the harness: what the browser is told, what it may
// change, and the window rules.
#include <gtest/gtest.h>

#include "platform/os/Abort.h"
#include "platform/web/Buttons.h"
#include "platform/web/Frame.h"
#include "platform/web/Harness.h"
#include "platform/web/StdControls.h"

using namespace web;

namespace {

class EditForm : public Form {
public:
    EditForm() : Form("EditForm") {
        SetCaption({"Customer", "العميل"});
        box->SetBounds(0, 0, 300, 200);
        name->SetMaxLength(5);
        phone->SetCharFilter("0123456789");
        // The OK button is the default, so Enter in an edit clicks it, and the Cancel button
        // answers Escape, as EnterAndEscapeFollowDefaultAndCancelButtons checks.
        ok->SetCaption({"OK", "موافق"});
        ok->SetDefault(true);
        // The two texts are joined with a slash, so a saved "/" means both edits were empty when
        // OK ran.
        ok->OnClick = [this](Control&) { saved = name->Text() + "/" + phone->Text(); };
        cancel->SetCancel(true);
        cancel->OnClick = [this](Control&) { ++cancels; };
        notes->SetText("x");
    }
    Panel* box = new Panel(this, "box");
    Edit* name = new Edit(box, "edName");
    Edit* phone = new Edit(box, "edPhone");
    Memo* notes = new Memo(box, "mmNotes");
    Button* ok = new Button(box, "btnOk");
    Button* cancel = new Button(box, "btnCancel");
    std::string saved;
    int cancels = 0;
};

TEST(WebForm, ShowsWholeTreeThenOnlyChanges) {
    Harness h;
    auto& f = h.Open<EditForm>();
    auto forms = h.CommandsOf("form");
    ASSERT_EQ(forms.size(), 1u);
    json node = forms[0]["form"];
    EXPECT_EQ(node["props"]["caption"], "Customer");
    EXPECT_EQ(node["children"][0]["name"], "box");
    // Five children: the two edits, the memo and the two buttons, in the order they were made.
    EXPECT_EQ(node["children"][0]["children"].size(), 5u);

    h.Run([&] {
        f.ok->SetCaption("Save");
        // Both changes fall in one Run, so the reply has a single update for the button, carrying
        // only the last caption.
        f.ok->SetCaption("Save!");   // two changes, one update
        // The label is made while the form is shown, so it goes out as its own create command
        // under the panel at index 5, after the five children already there.
        new Label(f.box, "lblNew");  // created while shown
    });
    auto updates = h.CommandsOf("update");
    ASSERT_EQ(updates.size(), 1u);
    EXPECT_EQ(updates[0]["id"], f.ok->Id());
    EXPECT_EQ(updates[0]["props"]["caption"], "Save!");
    auto creates = h.CommandsOf("create");
    ASSERT_EQ(creates.size(), 1u);
    EXPECT_EQ(creates[0]["parent"], f.box->Id());
    EXPECT_EQ(creates[0]["index"], 5);

    uint64_t boxId = f.box->Id();
    h.Run([&] { delete f.box; });
    auto destroys = h.CommandsOf("destroy");
    // The panel's children are not destroyed one by one; the browser drops them along with the
    // panel.
    ASSERT_EQ(destroys.size(), 1u);  // one command for the panel and everything in it
    EXPECT_EQ(destroys[0]["id"], boxId);
}

TEST(WebForm, ArabicSessionPicksArabicCaptions) {
    Harness h({.rightToLeft = true});
    h.Open<EditForm>();
    json node = h.CommandsOf("form")[0]["form"];
    EXPECT_EQ(node["props"]["caption"], "العميل");
    EXPECT_EQ(node["props"]["rtl"], true);
}

TEST(WebForm, BrowserValuesAreCheckedAndApplied) {
    Harness h;
    auto& f = h.Open<EditForm>();
    h.Type(*f.name, "Abdullah");    // longer than allowed
    h.Type(*f.phone, "05-12 x34");  // characters outside the filter
    h.Click(*f.ok);
    // "Abdullah" is cut to the five allowed characters, "Abdul", and "05-12 x34" keeps only its
    // digits, "051234".
    EXPECT_EQ(f.saved, "Abdul/051234");
    EXPECT_TRUE(h.CommandsOf("update").empty());  // the browser already shows what it sent
    h.Type(*f.phone, "٠٥-۱۲ ٣٤");                 // an Arabic keyboard's digits are digits
    h.Click(*f.ok);
    // The saved text is unchanged, so "٠٥-۱۲ ٣٤" became "051234" and its dash and space were
    // dropped as before.
    EXPECT_EQ(f.saved, "Abdul/051234");

    // Once the name is read-only, the typed "Other" is ignored and the saved text keeps "Abdul".
    f.name->SetReadOnly(true);
    h.Type(*f.name, "Other");
    h.Click(*f.ok);
    EXPECT_EQ(f.saved, "Abdul/051234");
}

TEST(WebForm, DisabledOrHiddenControlsTakeNoEvents) {
    Harness h;
    auto& f = h.Open<EditForm>();
    h.Run([&] { f.box->SetEnabled(false); });  // the panel disables what is inside it
    h.Type(*f.name, "Zed");
    h.Click(*f.ok);
    EXPECT_EQ(f.saved, "");
    // The typed text is not stored at all while the panel is disabled, so the edit keeps its empty
    // text.
    EXPECT_EQ(f.name->Text(), "");
    h.Run([&] {
        f.box->SetEnabled(true);
        f.ok->Hide();
    });
    // A click on a hidden button is dropped, so OK's handler does not run.
    h.Click(*f.ok);
    EXPECT_EQ(f.saved, "");
}

TEST(WebForm, EnterAndEscapeFollowDefaultAndCancelButtons) {
    Harness h;
    auto& f = h.Open<EditForm>();
    // The form command tells the browser that this form takes keys.
    EXPECT_TRUE(h.LastReply()["commands"][0]["form"]["props"]["keys"].get<bool>());
    h.Key(*f.name, "Enter");
    EXPECT_EQ(f.saved, "/");
    f.saved.clear();
    h.Key(*f.notes, "Enter");  // a memo keeps its Enter
    EXPECT_EQ(f.saved, "");
    h.Key(*f.name, "Escape");
    EXPECT_EQ(f.cancels, 1);
    // Ctrl+Enter does not press the default button; saved stays empty after the clear above.
    h.Key(*f.name, "Enter", {.ctrl = true});
    EXPECT_EQ(f.saved, "");
}

// Key preview sends each key to the form's OnKeyDown before the control's own handler, and a key
// marked handled there goes no further. Escape closes the form because of SetCloseOnEscape.
class PreviewForm : public Form {
public:
    PreviewForm() : Form("PreviewForm") {
        SetKeyPreview(true);
        SetCloseOnEscape(true);
        OnKeyDown = [this](Control&, KeyEvent& k) {
            keys.push_back((k.ctrl ? "Ctrl+" : "") + k.key);
            if (k.Is("F12")) k.handled = true;
        };
        edit->OnKeyDown = [this](Control&, KeyEvent& k) { keys.push_back("edit:" + k.key); };
    }
    Edit* edit = new Edit(this, "ed");
    std::vector<std::string> keys;
};

TEST(WebForm, KeyPreviewSeesKeysFirst) {
    Harness h;
    auto& f = h.Open<PreviewForm>();
    h.Key(*f.edit, "F12");
    h.Key(*f.edit, "x", {.ctrl = true});
    // F12 was handled by the form and never reached the edit; Ctrl+x went to the form first and
    // then to the edit.
    EXPECT_EQ(f.keys, (std::vector<std::string>{"F12", "Ctrl+x", "edit:x"}));
    h.Key(f, "Escape");
    // Escape on the form closed it, and the reply carries one close command.
    EXPECT_FALSE(f.Showing());
    EXPECT_EQ(h.CommandsOf("close").size(), 1u);
}

class Dialog : public Form {
public:
    Dialog() : Form("Dialog") {
        // The button's modal result ends the modal dialog and hands mrYes to the callback given to
        // ShowModal.
        yes->SetModalResult(mrYes);
        OnActivate = [this](Form&) { ++activations; };
    }
    Button* yes = new Button(this, "btnYes");
    int activations = 0;
};

class Main : public Form {
public:
    Main() : Form("Main") {
        SetPosition(FormPosition::Page);
        OnActivate = [this](Form&) { ++activations; };
        open->OnClick = [this](Control&) {
            // Each click makes a new Dialog through the session and shows it modally; the callback
            // records the result it is handed.
            auto& d = GetSession()->NewForm<Dialog>();
            d.ShowModal([this](Form&, int r) { results.push_back(r); });
        };
    }
    Button* open = new Button(this, "btnOpen");
    int activations = 0;
    std::vector<int> results;
};

TEST(WebForm, ModalCallbackGetsResultAndWindowBelowIsActivated) {
    Harness h;
    auto& m = h.Open<Main>();
    // Opening the main window activates it once.
    EXPECT_EQ(m.activations, 1);
    h.Click(*m.open);
    ASSERT_EQ(h.GetSession().Windows().size(), 2u);
    auto* d = static_cast<Dialog*>(h.GetSession().Windows().back());
    EXPECT_TRUE(h.CommandsOf("form")[0]["modal"].get<bool>());

    h.Click(*m.open);  // beneath the modal window: refused
    EXPECT_EQ(h.GetSession().Windows().size(), 2u);

    h.Click(*d->yes);
    EXPECT_EQ(m.results, (std::vector<int>{mrYes}));
    // Closing the dialog activates the window below it again, so the count is 2.
    EXPECT_EQ(m.activations, 2);
    EXPECT_EQ(h.GetSession().Windows().size(), 1u);
    EXPECT_EQ(h.GetSession().FindForm("Dialog"), nullptr);  // made anew, freed on close

    h.Click(*m.open);
    d = static_cast<Dialog*>(h.GetSession().Windows().back());
    // Closing by the close box hands mrNone to the callback, and setting a modal result from code
    // closes the dialog with that value. The results therefore read mrYes, mrNone, mrNo.
    h.CloseBox(*d);
    h.Click(*m.open);
    d = static_cast<Dialog*>(h.GetSession().Windows().back());
    h.Run([&] { d->SetModalResult(mrNo); });
    EXPECT_EQ(m.results, (std::vector<int>{mrYes, mrNone, mrNo}));
}

// The closing step runs once OnClose let the window go and before the modal callback; a Close
// it causes (a cancel whose event closes the window) does nothing more.
TEST(WebForm, TheClosingStepRunsOnceTheWindowGoesBeforeItsCallback) {
    Harness h;
    auto& m = h.Open<Main>();
    std::vector<std::string> steps;
    bool keep = true;
    h.Click(*m.open);
    auto* d = static_cast<Dialog*>(h.GetSession().Windows().back());
    d->OnClose = [&](Form&, CloseAction& a) {
        steps.push_back("OnClose");
        // While keep is true, OnClose sets the action to None, so the close box leaves the dialog
        // showing and the closing step never runs.
        if (keep) a = CloseAction::None;
    };
    d->OnClosing = [&](Form& f) {
        steps.push_back(m.results.empty() ? "closing" : "closing after the callback");
        f.Close();
    };
    h.CloseBox(*d);
    EXPECT_EQ(steps, std::vector<std::string>{"OnClose"});
    EXPECT_TRUE(d->Showing());
    keep = false;
    h.Click(*d->yes);
    // OnClose ran again and the closing step ran once. It recorded "closing" rather than the other
    // text because the callback had not yet added mrYes to the results.
    EXPECT_EQ(steps, (std::vector<std::string>{"OnClose", "OnClose", "closing"}));
    EXPECT_EQ(m.results, std::vector<int>{mrYes});
    EXPECT_EQ(h.GetSession().Windows().size(), 1u);
}

// A window opened over others ends the pointer's stay there: a shown control that hides
// when the pointer leaves it (a hint) hides; a hidden one is not told again.
TEST(WebForm, AWindowOpenedOverOthersEndsThePointersStayThere) {
    Harness h;
    auto& m = h.Open<Main>();
    auto* hint = new Panel(&m, "hint");
    auto* other = new Panel(&m, "other");
    int leftOther = 0;
    // The hint hides itself when the pointer leaves. The other panel is hidden at this point, so
    // its leave handler must stay silent when the dialog opens.
    hint->Pointer().OnMouseLeave = [](Control& c) { c.Hide(); };
    other->Pointer().OnMouseLeave = [&](Control&) { ++leftOther; };
    other->Hide();
    h.Click(*m.open);
    ASSERT_EQ(h.GetSession().Windows().size(), 2u);
    EXPECT_FALSE(hint->Visible());
    EXPECT_EQ(leftOther, 0);
}

class Remover : public Form {
public:
    Remover() : Form("Remover") {
        gone->SetModalResult(mrOk);
        gone->OnClick = [this](Control&) {
            // The clicked button has a modal result of mrOk, and its handler frees the panel that
            // holds it. The click must still finish without error, and it sends one destroy
            // command naming the panel.
            delete box;  // frees the button being clicked
            box = nullptr;
        };
    }
    Panel* box = new Panel(this, "box");
    Button* gone = new Button(box, "gone");
};

TEST(WebForm, AHandlerMayFreeItsOwnControl) {
    Harness h;
    auto& f = h.Open<Remover>();
    uint64_t boxId = f.box->Id();
    h.Click(*f.gone);
    EXPECT_EQ(f.box, nullptr);
    ASSERT_EQ(h.CommandsOf("destroy").size(), 1u);
    EXPECT_EQ(h.CommandsOf("destroy")[0]["id"], boxId);
}

TEST(WebForm, TheUserResizesAWindowDownToItsMinimumOnly) {
    Harness h;
    auto& f = h.Open<EditForm>();
    int resized = 0;
    f.OnResize = [&](Form&) { ++resized; };
    h.Run([&] {
        f.SetBounds(0, 0, 400, 300);
        f.SetMinSize(320, 200);
    });
    // The width 500 is taken as sent, but the height 150 is below the minimum 200 and is raised to
    // 200. OnResize runs once.
    h.Fire(f, "size", {{"width", 500}, {"height", 150}});
    EXPECT_EQ(f.Width(), 500);
    EXPECT_EQ(f.Height(), 200);
    EXPECT_EQ(resized, 1);
    EXPECT_TRUE(h.CommandsOf("update").empty());  // the browser shows it already
    // A fixed window ignores size events, so the width stays 500.
    h.Run([&] { f.SetFixed(true); });
    h.Fire(f, "size", {{"width", 900}, {"height", 900}});
    EXPECT_EQ(f.Width(), 500);
}

class SelfClosing : public Form {
public:
    SelfClosing() : Form("SelfClosing") {
        // Closing from OnCreate means the first Open sends no form command and leaves no window
        // open.
        OnCreate = [this](Form&) { Close(); };
    }
};

TEST(WebForm, FormClosingItselfWhileCreatedIsNotShown) {
    Harness h;
    h.Open<SelfClosing>();
    EXPECT_TRUE(h.CommandsOf("form").empty());
    EXPECT_TRUE(h.GetSession().Windows().empty());
    h.Open<SelfClosing>();  // the same instance, shown this time
    EXPECT_EQ(h.CommandsOf("form").size(), 1u);
}

TEST(WebForm, OneInstancePerClassAndFoundByName) {
    Harness h;
    auto& a = h.Open<EditForm>();
    auto& b = h.Open<EditForm>();
    // A second Open of the same class returns the first instance and sends a front command instead
    // of a new form.
    EXPECT_EQ(&a, &b);
    EXPECT_EQ(h.CommandsOf("front").size(), 1u);
    // Forms and components are found by name regardless of case: "editform" and "EDNAME" both
    // match.
    EXPECT_EQ(h.GetSession().FindForm("editform"), &a);
    EXPECT_EQ(a.FindComponentByName("EDNAME"), a.name);
    EXPECT_EQ(a.ComponentsOf<Edit>().size(), 3u);  // the memo is an edit too
}

class Tiles : public Frame {
public:
    explicit Tiles(Control* parent) : Frame(parent, "Tiles") {
        for (int i = 0; i < 3; ++i) new Image(this, "tile" + std::to_string(i));
    }
};

class Host : public Form {
public:
    Host() : Form("Host") {}
    ScrollBox* scroll = new ScrollBox(this, "scroll");
};

TEST(WebForm, FramesAreMadeByClassNameAndRemadeAsAWhole) {
    // The frame class is registered under "TTiles". CreateFrame finds it at 958 as "ttiles", so
    // class names match regardless of case.
    RegisterFrameClass("TTiles", [](Control* p) { return new Tiles(p); });
    Harness h;
    auto& host = h.Open<Host>();
    Frame* fr = nullptr;
    h.Run([&] { fr = CreateFrame("ttiles", host.scroll); });
    ASSERT_NE(fr, nullptr);
    EXPECT_EQ(fr->Components().size(), 3u);
    EXPECT_EQ(host.scroll->Children().front(), fr);
    auto creates = h.CommandsOf("create");
    ASSERT_EQ(creates.size(), 1u);
    // The frame goes out as one create command, with its three images nested as children.
    EXPECT_EQ(creates[0]["node"]["children"].size(), 3u);
    h.Run([&] {
        delete fr;
        fr = CreateFrame("TTiles", host.scroll);
    });
    // Deleting the frame and remaking it in one Run gives one destroy and one create.
    EXPECT_EQ(h.CommandsOf("destroy").size(), 1u);
    EXPECT_EQ(h.CommandsOf("create").size(), 1u);
    // A class name that was never registered gives no frame.
    EXPECT_EQ(CreateFrame("TMissing", host.scroll), nullptr);
    EXPECT_EQ(h.Window<Host>(), &host);
    EXPECT_EQ(h.Find("Host", "tile2"), fr->Components()[2]);
    EXPECT_EQ(h.Find("Host", "nothing"), nullptr);
}

}  // namespace

// An amount edit that refuses a text that is no number, a Save that counts, a Cancel that
// shows the record again, and Ctrl+Z as a key that discards the typing.
class AmountForm : public Form {
public:
    AmountForm() : Form("AmountForm") {
        SetKeyPreview(true);
        amount->OnChange = [this](Control&) {
            // Empty text and text with any character other than the digits 0 to 9 are refused: the
            // edit is marked refused, a message is shown, and EAbort stops the change. For
            // example, "1x" is refused and "13" is kept.
            if (amount->Text().find_first_not_of("0123456789") != std::string::npos || amount->Text().empty()) {
                RefuseInput(*amount, "Not a number.");
                ShowRefusal();
                throw os::EAbort();
            }
            kept = amount->Text();
        };
        save->OnClick = [this](Control&) { saved.push_back(kept); };
        cancel->OnClick = [this](Control&) { amount->SetText(kept); };
        // Cancel is allowed to run while the amount is refused; the test shows it putting the kept
        // value back.
        WorksOverRefusal(cancel);
        // Ctrl+Z in either case counts as the discarding key, so it also works over a refused
        // text.
        DiscardKey = [](const KeyEvent& k) { return k.IsAnyCase("z", true); };
        // F12 saves the kept text, Ctrl+Z restores it into the edit, and any other key returns
        // without being marked handled.
        OnKeyDown = [this](Control&, KeyEvent& k) {
            if (k.Is("F12")) saved.push_back(kept);
            else if (k.IsAnyCase("z", true)) amount->SetText(kept);
            else return;
            k.handled = true;
        };
    }
    void ShowRefusal() { GetSession()->ShowMessage("Not a number.", MessageKind::Error); }
    Edit* amount = new Edit(this, "edAmount");
    Button* save = new Button(this, "btnSave");
    Button* cancel = new Button(this, "btnCancel");
    // The kept value starts at "10" and changes only when a text of digits is accepted.
    std::string kept = "10";
    std::vector<std::string> saved;
};

TEST(WebForm, ARefusedTextHoldsTheWindowsActionsUntilTypedAgainOrDiscarded) {
    Harness h;
    auto& f = h.Open<AmountForm>();
    const std::vector<std::string> told{"Not a number."};
    // Typed and saved at once, by click and by key: the save does not run, one box in all.
    for (bool byKey : {false, true}) {
        SCOPED_TRACE(byKey ? "F12" : "click");
        auto save = [&] { byKey ? h.Key(f, "F12") : h.Click(*f.save); };
        h.Type(*f.amount, "12");
        // AtOnce sends the typing and the save together. The refused "1x" stops the save, and the
        // user sees a single message.
        EXPECT_EQ(h.AtOnce([&] { h.Type(*f.amount, "1x"); }, save), told);
        EXPECT_TRUE(f.saved.empty());
        EXPECT_EQ(f.amount->Text(), "1x");
        EXPECT_TRUE(f.amount->Props()["refused"].get<bool>());
        EXPECT_TRUE(f.InputRefused(*f.amount));
        // Pressed after the refusal was shown: still refused, and told again.
        save();
        EXPECT_EQ(h.Messages(), told);
        // While the refusal stands, the reply carries refused as true; once the text is typed
        // again, the flag is gone (1034).
        EXPECT_TRUE(h.LastReply().value("refused", false));
        EXPECT_TRUE(f.saved.empty());
        // The text typed again ends the refusal.
        h.Type(*f.amount, "13");
        EXPECT_FALSE(f.amount->Props()["refused"].get<bool>());
        EXPECT_FALSE(h.LastReply().contains("refused"));
        save();
        EXPECT_EQ(f.saved, std::vector<std::string>{"13"});
        f.saved.clear();
    }
    // Cancel, Escape and the discarding key work over a refused text; cancel shows the kept value.
    h.Type(*f.amount, "x");
    EXPECT_TRUE(h.LastReply().value("refused", false));
    h.Click(*f.cancel);
    EXPECT_EQ(f.amount->Text(), "13");
    EXPECT_FALSE(f.InputRefused(*f.amount));
    // An empty text is refused too. Ctrl+Z then discards it and puts "13" back.
    h.Type(*f.amount, "");
    h.Key(f, "z", {.ctrl = true});
    EXPECT_EQ(f.amount->Text(), "13");
    h.Click(*f.save);
    EXPECT_EQ(f.saved, std::vector<std::string>{"13"});
}

TEST(WebForm, EventsTellTheReplyTheUserHadSeen) {
    // The after value is read as an integer when it is present and defaults to -1 when it is
    // missing. When it is given as a string, FromJson throws invalid_argument.
    EXPECT_EQ(EventRequest::FromJson({{"seq", 5}, {"after", 3}, {"type", "click"}}).after, 3);
    EXPECT_EQ(EventRequest::FromJson({{"seq", 5}, {"type", "click"}}).after, -1);
    EXPECT_THROW(EventRequest::FromJson({{"seq", 5}, {"after", "3"}, {"type", "click"}}), std::invalid_argument);
}
