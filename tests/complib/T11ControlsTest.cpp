// The library's bilingual controls on the web: the data label's field by language, the
// number edit, the edit widths and the form controller.
#include <gtest/gtest.h>

#include "complib/T11_Controls.h"
#include "platform/web/Harness.h"

namespace {

// A form with one record of name and amount data. The name label shows Name_a or Name_e by
// language, the amount label shows the same field in both languages, and qty is an integer edit.
class CashForm : public web::Form {
public:
    CashForm() : web::Form("CashForm") {
        SetCaption({"Cash book", "دفتر النقدية"});
        ds.addField("Name_a", db::FieldType::String);
        ds.addField("Name_e", db::FieldType::String);
        // The display format is what turns 2500 into "2,500.00" on the label.
        ds.addField("Amount", db::FieldType::Currency).setDisplayFormat("#,##0.00");
        ds.createDataSet();
        ds.append();
        ds["Name_a"].setAsString("نقدية");
        ds["Name_e"].setAsString("Cash");
        ds["Amount"].setAsString("2500");
        ds.post();
        name->SetDataSet(&ds);
        name->Set_DataField_a("Name_a");
        name->Set_DataField_e("Name_e");
        amount->SetDataSet(&ds);
        amount->Set_DataField_a("Amount");
        amount->Set_DataField_e("Amount");
        amount->Set_Rectangle(true);
        // 16777215 is 0xFFFFFF, white in any byte order.
        amount->Set_RectColor(16777215);
        qty->Set_DataEntry(TxDataEntry::DeInteger);
        controller = new Tx11Form(this, "x11Form");  // takes the caption set above
    }
    db::DataSet ds;
    Tx11dbText* name = new Tx11dbText(this, "lbName");
    Tx11dbText* amount = new Tx11dbText(this, "lbAmount");
    Tx11Edit* qty = new Tx11Edit(this, "xQty");
    Tx11Form* controller = nullptr;
};

TEST(T11Controls, DataLabelShowsTheFieldOfTheFormLanguage) {
    for (bool arabic : {false, true}) {
        web::HarnessOptions o;
        o.rightToLeft = arabic;
        web::Harness h(o);
        auto& f = h.Open<CashForm>();
        // Right-to-left picks the _a field and left-to-right picks the _e field.
        EXPECT_EQ(f.name->DataField(), arabic ? "Name_a" : "Name_e");
        // The label's shown value sits in the en slot of its caption whatever the language.
        EXPECT_EQ(f.name->Caption().en, arabic ? "نقدية" : "Cash");
        web::json p = f.amount->Props();
        EXPECT_EQ(p["caption"], "2,500.00");
        EXPECT_EQ(p["rect"], true);
        // Colours are held with red in the low byte, so the number's bytes come out reversed when
        // written as #rrggbb.
        EXPECT_EQ(p["rectColor"], "#ffffff");
        EXPECT_EQ(p["color"], "#faf0c8");  // 13168890: red 250, green 240, blue 200
        EXPECT_EQ(p["width"], 101);
        // Changing the record inside Run lets the label take the new value and show it in the
        // display format, so 10.5 becomes "10.50".
        h.Run([&] {
            f.ds.edit();
            f.ds["Amount"].setAsString("10.5");
        });
        EXPECT_EQ(f.amount->Caption().en, "10.50");
    }
}

TEST(T11Controls, NumberEditRefusesWhatIsNotANumber) {
    web::Harness h;
    auto& f = h.Open<CashForm>();
    h.Type(*f.qty, "12");
    h.Run([] {});
    EXPECT_TRUE(h.Messages().empty());
    EXPECT_EQ(f.qty->AsInteger(), 12);
    // Both characters pass the edit's filter of digits and minus, so the text reaches the number
    // check, which fails.
    h.Type(*f.qty, "1-2");
    h.Run([] {});
    ASSERT_EQ(h.Messages().size(), 1u);
    EXPECT_EQ(h.Messages()[0], "Incorrect number.");
    // The refused text stays in the edit: AsInteger reads 0, but the edit is not empty.
    EXPECT_EQ(f.qty->Text(), "1-2");
    EXPECT_EQ(f.qty->AsInteger(), 0);
    EXPECT_FALSE(f.qty->IsEmpty());
    EXPECT_EQ(f.qty->Props()["charFilter"], "0123456789-");
}

TEST(T11Controls, FixedSizesGiveTheDesignedWidths) {
    // Sizes 1 to 6 step by 104 from 101, and sizes 0 and 7 give 0.
    const int widths[] = {0, 101, 205, 309, 413, 517, 621, 0};
    for (int n = 0; n <= 7; ++n) EXPECT_EQ(FixedEditWidth(n), widths[n]) << n;
}

TEST(T11Controls, ControllerSwitchesTheFormLanguage) {
    web::Harness h;
    auto& f = h.Open<CashForm>();
    EXPECT_EQ(f.controller->Caption_e, "Cash book");
    f.controller->Caption_a = "دفتر النقدية";
    int changes = 0;
    f.controller->OnLangChange = [&](Tx11Form&) { ++changes; };
    // The form is already left-to-right, so no change event fires.
    h.Run([&] { f.controller->SetLanguage(false); });
    EXPECT_EQ(changes, 0) << "the language in force changes nothing";
    h.Run([&] { f.controller->SetLanguage(true); });
    EXPECT_TRUE(f.IsRightToLeft());
    EXPECT_EQ(f.Caption().Pick(true), "دفتر النقدية");
    EXPECT_EQ(changes, 1);
    // CommandsOf("form") lists the commands sent for the form during the switch.
    EXPECT_FALSE(h.CommandsOf("form").empty()) << "the window is sent again in its new direction";
    // LangLocked makes SetLanguage leave the direction as it is.
    f.controller->LangLocked = true;
    h.Run([&] { f.controller->SetLanguage(false); });
    EXPECT_TRUE(f.IsRightToLeft());

    // A second controller on the same form shows the message and is not kept among the form's
    // components.
    h.Run([&] { new Tx11Form(&f, "x11Form2"); });
    ASSERT_EQ(h.Messages().size(), 1u);
    EXPECT_EQ(h.Messages()[0], "Only one TxForm class is allowed for each form.");
    EXPECT_EQ(f.ComponentsOf<Tx11Form>().size(), 1u);
}

}  // namespace
