/*
 * Tests what PrepareForm and BindEditsFromHints do to data controls, and the helpers for check
 * columns, date pickers and lookup combos. DataForm's OnCreate runs PrepareForm, then binds an
 * edit that has no field to the field its hint names. A hint that binds no longer serves as a tip.
 * Grids get the common title colours. LookupForm checks that SetupLookupCombo fills the form's
 * list dataset and shows the name column of the session language.
 */
#include <gtest/gtest.h>

#include "complib/T60_Ado.h"
#include "core/Common_Controls.h"
#include "core/Form_Components.h"
#include "core/Form_Prepare.h"
#include "platform/web/Buttons.h"
#include "platform/web/DBControls.h"
#include "platform/web/DBGrid.h"
#include "platform/web/DatePicker.h"
#include "tests/core/Core_TestSession.h"

namespace {

class DataForm : public web::Form, public TFormComponents {
public:
    DataForm() : web::Form("DataForm") {
        db.setName("db");
        db.addField("Name_a", db::FieldType::String, 20);
        db.addField("Name_e", db::FieldType::String, 20);
        db.addField("Phone", db::FieldType::String, 20);
        db.addField("Paid", db::FieldType::Boolean);
        db.createDataSet();
        AddDataSet(db);
        edName = new web::DBEdit(this, "edName");
        edName->SetDataSet(&db);
        edName->SetDataField("Name_a");
        edName->SetHint("Name_e");
        edPhone = new web::DBEdit(this, "edPhone");
        edPhone->SetDataSet(&db);
        edPhone->SetHint("Phone");
        edNote = new web::DBEdit(this, "edNote");
        btnSave = new web::Button(this, "btnSave");
        btnSave->SetHint(web::BiText("Save [F12]", "حفظ [F12]"));
        grid = new web::DBGrid(this, "grid");
        grid->SetDataSet(&db);
        grid->AddColumn("Name_e", "Name");
        grid->AddColumn("Paid", "Paid");
        picker = new web::DateTimePicker(this, "picker");
        OnCreate = [this](web::Form&) {
            PrepareForm(*this);
            BindEditsFromHints(*this);
        };
    }
    Tx60ADODataSet db;
    web::DBEdit* edName;
    web::DBEdit* edPhone;
    web::DBEdit* edNote;
    web::Button* btnSave;
    web::DBGrid* grid;
    web::DateTimePicker* picker;
};

using FormDataControlsTest = coretest::ProgramFolderTest;

TEST_F(FormDataControlsTest, HintsBindOnlyUnboundEditsAndGridsGetTheCommonLook) {
    auto h = StartSession();
    auto& f = h->Open<DataForm>();
    EXPECT_EQ(f.edName->DataField(), "Name_a");  // kept, whatever its hint says
    EXPECT_EQ(f.edPhone->DataField(), "Phone");
    EXPECT_EQ(f.edNote->DataField(), "");
    // A hint that binds is no tip; the others are tips.
    EXPECT_EQ(f.edPhone->Hint().en, "Phone");
    // Props carries the hint shown as a tip: empty for the edit the hint bound, the hint itself
    // for the others, and the English half of the bilingual button hint in this session.
    EXPECT_EQ(f.edPhone->Props()["hint"], "");
    EXPECT_EQ(f.edName->Props()["hint"], "Name_e");
    EXPECT_EQ(f.btnSave->Props()["hint"], "Save [F12]");
    EXPECT_EQ(f.grid->Columns()[0].titleColor, "#faf0c8");
    EXPECT_EQ(f.grid->Columns()[0].titleFontColor, "#800080");

    h->Run([&] {
        // Field names match regardless of case, and a name with no column (Missing) is ignored.
        SetCheckColumns(*f.grid, "paid|Missing");
        SetupDatePicker(*f.picker, false);
    });
    EXPECT_TRUE(f.grid->ColumnByField("Paid")->checkMark);
    EXPECT_FALSE(f.grid->ColumnByField("Name_e")->checkMark);
    // Passing false makes the picker a time picker.
    EXPECT_EQ(f.picker->GetKind(), web::PickerKind::Time);
}

}  // namespace

namespace {

class LookupForm : public web::Form, public TFormComponents {
public:
    LookupForm() : web::Form("LookupForm") {
        db.setName("db");
        db.addField("Type_id", db::FieldType::Integer);
        db.createDataSet();
        AddDataSet(db);
        cbType = new web::DBLookupComboBox(this, "cbType");
        cbType->SetDataSet(&db);
    }
    Tx60ADODataSet db;
    // Empty until SetupLookupCombo creates the list dataset and hands it over.
    std::unique_ptr<Tx60ADODataSet> types;
    web::DBLookupComboBox* cbType;
};

TEST_F(FormDataControlsTest, LookupComboShowsTheListOfTheSessionLanguage) {
    // A right-to-left session over a new SQLite file holding one type, named in Arabic and in
    // English.
    auto h = StartSession([this](TUniMainModule& m) {
        m.SetRTL(true);
        m.Conn.SetTarget({db::Engine::Sqlite, (dir / "l.db").string(), {}});
        m.Conn.Open();
        m.Conn.Exec("Create Table Types (Type_id Integer Primary Key, Name_a Varchar(20), Name_e Varchar(20))");
        m.Conn.Exec("Insert Into Types Values (3, 'صالة', 'Hall')");
    });
    auto& f = h->Open<LookupForm>();
    h->Run([&] {
        // Builds f.types from the query and makes it the combo's list, keyed on Type_id. In this
        // right-to-left session the selected row shows its Arabic name.
        SetupLookupCombo(*f.cbType, f.types, "Select * From Types", "Type_id", "Type_id", "Name_a", "Name_e", true);
        f.db.append();
        f.db["Type_id"].setAsInteger(3);
    });
    ASSERT_TRUE(f.types);
    EXPECT_EQ(f.cbType->ListSource(), f.types.get());
    EXPECT_EQ(f.cbType->KeyField(), "Type_id");
    EXPECT_EQ(f.cbType->SelectedText(), "صالة");
}

}  // namespace
