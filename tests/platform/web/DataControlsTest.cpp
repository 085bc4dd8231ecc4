// Data-aware controls through the harness: text through the field, refused edits and
// refused values, the lookup combo's language, check boxes, pickers and the form caption.
#include <gtest/gtest.h>

#include "platform/db/DataSet.h"
#include "platform/os/Abort.h"
#include "platform/web/Buttons.h"
#include "platform/web/DBControls.h"
#include "platform/web/Harness.h"
#include "platform/web/ShownName.h"

using namespace web;

namespace {

class CardForm : public Form {
public:
    CardForm() : Form("CardForm") {
        ds.addField("Id", db::FieldType::Integer);
        ds.addField("Name", db::FieldType::String, 10);
        ds.addField("Balance", db::FieldType::Currency).setDisplayFormat("#,##0.00");
        ds.addField("Vip", db::FieldType::Boolean);
        ds.addField("Notes_id", db::FieldType::Integer);
        ds.addField("Day", db::FieldType::Integer);
        ds.addField("Address", db::FieldType::String, 20);
        ds.createDataSet();
        ds.append();
        ds["Id"].setAsInteger(1);
        ds["Name"].setAsString("Ali");
        ds["Balance"].setAsString("1234.5");
        ds["Vip"].setAsBoolean(false);
        ds["Notes_id"].setAsInteger(2);
        ds["Day"].setAsInteger(20240305);
        ds.post();

        notes.addField("Item_id", db::FieldType::Integer);
        notes.addField("Name_a", db::FieldType::String);
        notes.addField("Name_e", db::FieldType::String);
        notes.createDataSet();
        for (auto [id, ar, en] :
             {std::tuple{1, "بدون بصل", "No onion"}, {2, "حار", "Spicy"}, {3, "سفري", "Take away"}}) {
            notes.append();
            notes["Item_id"].setAsInteger(id);
            notes["Name_a"].setAsString(ar);
            notes["Name_e"].setAsString(en);
            notes.post();
        }
        name->SetDataSet(&ds);
        name->SetDataField("Name");
        balance->SetDataSet(&ds);
        balance->SetDataField("Balance");
        vip->SetDataSet(&ds);
        vip->SetDataField("Vip");
        note->SetDataSet(&ds);
        note->SetDataField("Notes_id");
        note->SetListSource(&notes);
        note->SetKeyField("Item_id");
        note->SetListFields("Name_a", "Name_e");
        day->SetDataSet(&ds);
        day->SetDataField("Day");
        address->SetDataSet(&ds);
        address->SetDataField("Address");
        label->SetDataSet(&ds);
        label->SetDataField("Balance");
        caption->SetDataSet(&ds);
        caption->SetDataField("Name");
        caption->SetPrefix({"Customer: ", "العميل: "});
        save->OnClick = [this](Control&) { ds.post(); };
    }
    db::DataSet ds, notes;
    DBEdit* name = new DBEdit(this, "xName");
    DBCurrencyEdit* balance = new DBCurrencyEdit(this, "xBalance");
    DBCheckBox* vip = new DBCheckBox(this, "xVip");
    DBLookupComboBox* note = new DBLookupComboBox(this, "dlNotes");
    DBDateTimePicker* day = new DBDateTimePicker(this, "xDay");
    DBMemo* address = new DBMemo(this, "xAddress");
    DBText* label = new DBText(this, "lbBalance");
    DBFormCaption* caption = new DBFormCaption(this, "capName");
    Button* save = new Button(this, "btnSave");
};

TEST(DataControls, ShowTheFieldAndWriteWhatIsTyped) {
    Harness h;
    auto& f = h.Open<CardForm>();
    json p = f.balance->Props();
    EXPECT_EQ(p["text"], "1234.5");           // edit text
    EXPECT_EQ(p["displayText"], "1,234.50");  // display text with the field's format
    EXPECT_EQ(p["alignment"], "right");
    EXPECT_EQ(f.label->Caption().en, "1,234.50");
    EXPECT_EQ(f.Caption().en, "Customer: Ali");
    EXPECT_EQ(f.day->Props()["value"], "2024-03-05");

    h.Type(*f.name, "Omar");
    h.Click(*f.save);  // the value goes with the click, before its handler posts
    EXPECT_EQ(f.ds.state(), db::DataSetState::Browse);
    EXPECT_EQ(f.ds["Name"].asString(), "Omar");
    EXPECT_EQ(f.Caption().en, "Customer: Omar");

    h.Check(*f.vip, true);
    h.SetValue(*f.day, "2025-01-31");
    h.Click(*f.save);
    EXPECT_TRUE(f.ds["Vip"].asBoolean());
    EXPECT_EQ(f.ds["Day"].asInteger(), 20250131);
}

TEST(DataControls, RefusedValueStaysAndRefusesThePost) {
    Harness h;
    auto& f = h.Open<CardForm>();
    h.Type(*f.name, "A name far too long");
    h.Click(*f.save);
    ASSERT_EQ(h.Messages().size(), 1u);
    EXPECT_NE(h.Messages()[0].find("too long"), std::string::npos);
    EXPECT_EQ(f.name->Text(), "A name far too long") << "what was typed is kept";
    EXPECT_TRUE(f.name->Pending());
    EXPECT_EQ(f.ds["Name"].asString(), "Ali");

    // The post runs again through the control's pending text and is refused again.
    h.Run([&] { f.ds.post(); });
    EXPECT_EQ(h.Messages().size(), 1u);
    EXPECT_EQ(f.ds.state(), db::DataSetState::Edit);
    h.Type(*f.name, "Sami");
    h.Click(*f.save);
    EXPECT_EQ(f.ds["Name"].asString(), "Sami");
    EXPECT_FALSE(f.name->Pending());
}

// A box names a field by what its window shows beside the control (a label on its row before
// it, else one just above it, without its colon), or by no name: never by the column.
TEST(DataControls, ARefusedFieldIsNamedAsItsWindowShowsIt) {
    Harness h;
    auto& f = h.Open<CardForm>();
    auto label = [&](BiText caption, int left, int top, int width = 100) {
        auto* l = new Label(&f, "l" + std::to_string(left) + "_" + std::to_string(top));
        l->SetBounds(left, top, width, 22);
        l->SetCaption(std::move(caption));
        return l;
    };
    auto at = [&](Control& c, int left, int top) { c.SetBounds(left, top, 200, 26); };
    label({"Customer name :", "اسم العميل :"}, 8, 12);  // beside the name's edit
    at(*f.name, 120, 8);
    label({"Balance", "الرصيد"}, 300, 60);  // above the balance's edit
    at(*f.balance, 300, 84);
    label({"Far away", "بعيد"}, 8, 300);  // neither beside nor above the day
    label({"After", "بعد"}, 340, 200);    // on the day's row, after it
    at(*f.day, 120, 196);
    (new DBText(&f, "xValue"))->SetBounds(8, 140, 100, 22);  // a value, which names nothing
    at(*f.note, 120, 136);
    f.vip->SetCaption({"Regular guest", "ضيف دائم"});
    // A memo taller than a line: its label stands at its first line, and the label of the row
    // above, which names the edit beside it, stands just over the memo.
    label({"Credit limit", "حد الائتمان"}, 340, 364);
    (new Edit(&f, "xCredit"))->SetBounds(444, 360, 160, 26);
    Label* address = label({"Address", "العنوان"}, 8, 396);
    f.address->SetBounds(120, 392, 480, 52);
    const struct {
        Control* control;
        BiText name;
        bool addressLabel = true;  // the address's label shown
    } cases[] = {{f.name, {"Customer name", "اسم العميل"}},
                 {f.balance, {"Balance", "الرصيد"}},
                 {f.vip, {"Regular guest", "ضيف دائم"}},
                 {f.day, {"", ""}},
                 {f.note, {"", ""}},
                 {f.address, {"Address", "العنوان"}},
                 {f.address, {"", ""}, false}};
    for (const auto& c : cases) {
        address->SetVisible(c.addressLabel);
        EXPECT_EQ(ShownName(*c.control), c.name) << c.control->Name() << (c.addressLabel ? "" : " unlabelled");
    }
    address->SetVisible(true);

    const struct {
        Edit* edit;
        std::string typed;
        const char *en, *ar;
    } refusals[] = {{f.name, "A name far too long",
                     "The text for field 'Customer name' is too long: 19 characters, at most 10 allowed.",
                     "النص فى الحقل 'اسم العميل' طويل جداً: 19 حرفاً، والمسموح 10 على الأكثر."},
                    {f.address, "An address far too long",
                     "The text for field 'Address' is too long: 23 characters, at most 20 allowed.",
                     "النص فى الحقل 'العنوان' طويل جداً: 23 حرفاً، والمسموح 20 على الأكثر."}};
    for (bool arabic : {false, true}) {
        h.GetSession().SetRightToLeft(arabic);
        for (const auto& r : refusals) {
            h.Type(*r.edit, r.typed);
            h.Click(*f.save);
            EXPECT_EQ(h.Messages(), std::vector<std::string>{arabic ? r.ar : r.en});
            h.Run([&] { f.ds.cancel(); });
        }
    }
    // A value a program sets is refused without a name.
    std::string told;
    h.Run([&] {
        f.ds.edit();
        try {
            f.ds["Name"].setAsString("Another far too long name");
        } catch (const db::ValueRefused& e) {
            told = e.text(false);
        }
        f.ds.cancel();
    });
    EXPECT_EQ(told, "The text is too long: 25 characters, at most 10 allowed.");
}

TEST(DataControls, RefusedEditPutsTheControlBack) {
    Harness h;
    auto& f = h.Open<CardForm>();
    f.ds.beforeEdit = [](db::DataSet&) { throw os::EAbort(); };
    h.Type(*f.name, "Hacker");
    h.Click(*f.save);
    EXPECT_EQ(f.ds.state(), db::DataSetState::Browse);
    EXPECT_EQ(f.name->Text(), "Ali");
    bool resent = false;
    for (const auto& c : h.CommandsOf("update")) resent |= c["id"] == f.name->Id() && c["props"]["text"] == "Ali";
    EXPECT_TRUE(resent) << "the browser is told the field's value again";
    h.Check(*f.vip, true);
    h.Click(*f.save);
    EXPECT_FALSE(f.ds["Vip"].asBoolean());
    EXPECT_FALSE(f.vip->Checked());
}

// The first key typed into a bound edit of a browsed record sends `edit`: the record enters
// edit state at once and the text follows whole with the next event. A bound box, picker or
// lookup asks for its value to be sent at once. A refused edit tells its box once: the control
// turns read-only (the browser takes the field's value) until the record is shown anew.
TEST(DataControls, TheFirstKeyEditsTheRecord) {
    Harness h;
    auto& f = h.Open<CardForm>();
    auto has = [](const json& events, const char* type) {
        return std::find(events.begin(), events.end(), type) != events.end();
    };
    for (Control* c : std::initializer_list<Control*>{f.vip, f.day, f.note})
        EXPECT_TRUE(has(c->Props()["events"], "change")) << c->Name();
    EXPECT_TRUE(f.balance->Props()["startsEdit"]);
    h.Fire(*f.balance, "edit");
    EXPECT_EQ(f.ds.state(), db::DataSetState::Edit);
    EXPECT_FALSE(f.balance->Props()["startsEdit"]);
    h.Type(*f.balance, "-7");
    h.Click(*f.save);
    EXPECT_EQ(f.ds["Balance"].asString(), "-7");
    EXPECT_TRUE(f.balance->Props()["startsEdit"]);

    f.ds.beforeEdit = [](db::DataSet&) { throw std::runtime_error("You do not have permission to do this task"); };
    h.Fire(*f.name, "edit");
    EXPECT_EQ(h.Messages().size(), 1u);
    EXPECT_EQ(f.ds.state(), db::DataSetState::Browse);
    json p = f.name->Props();
    EXPECT_TRUE(p["readOnly"]);
    EXPECT_FALSE(p["startsEdit"]);
    h.Type(*f.name, "Omar");
    h.Click(*f.save);
    EXPECT_TRUE(h.Messages().empty()) << "the refusal is told once";
    EXPECT_EQ(f.ds["Name"].asString(), "Ali");
    h.Run([&] { f.ds.refresh(); });
    EXPECT_FALSE(f.name->Props()["readOnly"]) << "the record shown anew takes typing again";
}

TEST(DataControls, ReadOnlyFollowsTheDataSetAndTheField) {
    Harness h;
    auto& f = h.Open<CardForm>();
    EXPECT_FALSE(f.name->Props()["readOnly"]);
    f.ds["Name"].setReadOnly(true);
    h.Run([&] { f.ds.refresh(); });
    EXPECT_TRUE(f.name->Props()["readOnly"]);
    h.Type(*f.name, "Ignored");
    h.Click(*f.save);
    EXPECT_EQ(f.ds["Name"].asString(), "Ali");
    h.Run([&] { f.ds.close(); });
    EXPECT_EQ(f.balance->Text(), "");
    EXPECT_TRUE(f.balance->Props()["readOnly"]);
    EXPECT_FALSE(f.note->Props()["enabled"]);
}

struct LanguageCase {
    bool arabic;
    const char* shown;
    const char* firstItem;
};

class LookupLanguage : public ::testing::TestWithParam<LanguageCase> {};

TEST_P(LookupLanguage, ShowsTheListFieldOfTheSessionLanguage) {
    HarnessOptions o;
    o.rightToLeft = GetParam().arabic;
    Harness h(o);
    auto& f = h.Open<CardForm>();
    json p = f.note->Props();
    EXPECT_EQ(p["items"][0], GetParam().firstItem);
    EXPECT_EQ(p["text"], GetParam().shown);
    EXPECT_EQ(f.note->KeyValue().toInt(), 2);

    h.Choose(*f.note, 2);
    h.Click(*f.save);
    EXPECT_EQ(f.ds["Notes_id"].asInteger(), 3);
    // A move of the main dataset re-selects; an unknown key shows nothing.
    h.Run([&] {
        f.ds.edit();
        f.ds["Notes_id"].setAsInteger(99);
    });
    EXPECT_EQ(f.note->ItemIndex(), -1);
}

INSTANTIATE_TEST_SUITE_P(Languages, LookupLanguage,
                         ::testing::Values(LanguageCase{false, "Spicy", "No onion"},
                                           LanguageCase{true, "حار", "بدون بصل"}),
                         [](const auto& info) { return info.param.arabic ? "Arabic" : "English"; });

TEST(DataControls, KeyItemsAreKeyColonName) {
    HarnessOptions o;
    o.rightToLeft = true;
    Harness h(o);
    auto& f = h.Open<CardForm>();
    ComboBox* combo = nullptr;
    h.Run([&] {
        combo = new ComboBox(&f, "cbNotes");
        FillKeyItems(*combo, f.notes, "Item_id", "Name_a", "Name_e", true);
    });
    json items = combo->Props()["items"];
    ASSERT_EQ(items.size(), 4u);
    EXPECT_EQ(items[0], "0:0");
    EXPECT_EQ(items[2], "2: حار");
}

}  // namespace
