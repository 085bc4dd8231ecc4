/*
 * Tests PrepareForm and the record buttons of a form whose speed buttons name a dataset through a
 * _db suffix. PrepareForm, run on create, gives buttons glyphs from the imgs folder and styles the
 * caption panel. It also clears the hint panel's placeholder text and sets the message holder's
 * flags and the form's direction from the session. UpdateActionButtons enables each button
 * according to the state of the dataset its name points to. Every click goes through
 * Button_BDClick_, which moves, edits, cancels or deletes, and asks before a delete.
 */
#include "core/Form_Prepare.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "complib/T11_Globals.h"
#include "complib/T60_Ado.h"
#include "complib/T60_Classes.h"
#include "core/Form_Components.h"
#include "core/MainModule.h"
#include "platform/db/DataSet.h"
#include "platform/web/Buttons.h"
#include "platform/web/Harness.h"
#include "platform/web/StdControls.h"
#include "tests/core/Core_TestSession.h"

namespace {

// Buttons ending in _db act on the dataset named db, and btn_Add_dbMissing names a dataset the
// form lacks. The last two name no dataset and stay enabled in every state tested.
const char* kButtons[] = {"btn_Add_db",  "btnEdit_db", "btnSave_db",        "btn_Cancel_db", "btn_Del_db",
                          "btnFirst_db", "btnNext_db", "btn_Add_dbMissing", "btnPrintAll",   "btnFirst"};

class RecordForm : public web::Form, public TFormComponents {
public:
    RecordForm() : web::Form("RecordForm"), Fx("RecordForm", "Fx") {
        FormCap = new web::Panel(this, "FormCap");
        Hint = new web::Panel(this, "pnlHint");
        Hint->SetCaption("Type the caption here");
        for (const char* name : kButtons) {
            auto* b = new web::SpeedButton(this, name);
            // All buttons share one handler, which acts according to the sender's name.
            b->OnClick = [this](web::Control& sender) { Button_BDClick_(*this, sender); };
        }
        db.setName("db");
        db.addField("Id", db::FieldType::Integer);
        db.createDataSet();
        AddDataSet(db);
        AddMsgHolder(Fx);
        OnCreate = [this](web::Form&) { PrepareForm(*this); };
    }
    web::SpeedButton& Button(const std::string& name) {
        // The cast holds for names in kButtons, since all of them are speed buttons.
        return *static_cast<web::SpeedButton*>(::FindComponentByName(*this, name));
    }
    void AddRows(int n) {
        for (int i = 1; i <= n; ++i) {
            db.append();
            db["Id"].setAsInteger(i);
            db.post();
        }
        db.first();
    }
    // Names of the enabled buttons in kButtons order, joined by single spaces.
    std::string Enabled() {
        std::string s;
        for (const char* name : kButtons)
            if (Button(name).Enabled()) (s += s.empty() ? "" : " ") += name;
        return s;
    }
    web::Panel* FormCap;
    web::Panel* Hint;
    Tx60ADODataSet db;
    Tx60MsgHolder Fx;
};

class FormPrepareTest : public coretest::ProgramFolderTest {
protected:
    void SetUp() override {
        ProgramFolderTest::SetUp();
        std::filesystem::create_directories(dir / "imgs");
        // Only these four glyph files exist; a button gets a glyph only when its file is found
        // here.
        for (const char* f : {"Print.bmp", "Last.bmp", "First.bmp", "add.bmp"}) std::ofstream(dir / "imgs" / f) << "BM";
    }
    std::unique_ptr<web::Harness> Start(bool rtl) {
        return StartSession([rtl](TUniMainModule& m) { m.SetRTL(rtl); });
    }
};

TEST_F(FormPrepareTest, GlyphsCaptionsAndMessageTables) {
    auto h = Start(false);
    auto& f = h->Open<RecordForm>();
    // Glyph paths start at the site root; in a right-to-left session btnFirst takes Last.bmp
    // instead.
    EXPECT_EQ(f.Button("btnPrintAll").Glyph(), "/imgs/Print.bmp");
    EXPECT_EQ(f.Button("btnFirst").Glyph(), "/imgs/First.bmp");
    EXPECT_EQ(f.Button("btn_Add_db").Glyph(), "/imgs/add.bmp");
    EXPECT_EQ(f.Button("btnSave_db").Glyph(), "");  // save.bmp is missing here
    // The placeholder caption is cleared.
    EXPECT_EQ(f.Hint->Caption().en, "");
    EXPECT_EQ(f.FormCap->GetFont().size, 16);
    EXPECT_TRUE(f.FormCap->GetFont().bold);
    // The message holder is told it runs on the web and that this session is not Arabic.
    EXPECT_TRUE(f.Fx.ISintraweb);
    EXPECT_FALSE(f.Fx.IsArabic);
    EXPECT_FALSE(f.IsRightToLeft());

    auto ar = Start(true);
    auto& fa = ar->Open<RecordForm>();
    EXPECT_TRUE(fa.IsRightToLeft());
    EXPECT_TRUE(fa.Fx.IsArabic);
    EXPECT_EQ(fa.Button("btnFirst").Glyph(), "/imgs/Last.bmp");
}

TEST_F(FormPrepareTest, RecordButtonsFollowTheDataSetState) {
    auto h = Start(false);
    auto& f = h->Open<RecordForm>();
    h->Run([&] {
        f.AddRows(2);
        UpdateActionButtons(f);
    });
    // With rows in browse state, save and cancel are off, and btn_Add_dbMissing stays off because
    // its dataset does not exist.
    EXPECT_EQ(f.Enabled(), "btn_Add_db btnEdit_db btn_Del_db btnFirst_db btnNext_db btnPrintAll btnFirst");
    h->Run([&] {
        f.db.insert();
        UpdateActionButtons(f);
    });
    // While inserting, only save and cancel act on db.
    EXPECT_EQ(f.Enabled(), "btnSave_db btn_Cancel_db btnPrintAll btnFirst");
    h->Run([&] {
        f.db.cancel();
        while (!f.db.isEmpty()) f.db.deleteRecord();
        UpdateActionButtons(f);
    });
    // On an empty dataset, deleting and moving are off.
    EXPECT_EQ(f.Enabled(), "btn_Add_db btnEdit_db btnPrintAll btnFirst");
}

TEST_F(FormPrepareTest, ClickActsOnTheDataSetAndDeleteAsksFirst) {
    auto h = Start(false);
    auto& f = h->Open<RecordForm>();
    h->Run([&] { f.AddRows(3); });
    h->Click(f.Button("btnNext_db"));
    // Next moves from the first row (Id 1) to the second.
    EXPECT_EQ(f.db["Id"].asInteger(), 2);
    h->Click(f.Button("btnEdit_db"));
    EXPECT_EQ(f.db.state(), db::DataSetState::Edit);
    h->Click(f.Button("btn_Cancel_db"));
    EXPECT_EQ(f.db.state(), db::DataSetState::Browse);

    h->Click(f.Button("btn_Del_db"));
    ASSERT_EQ(h->PendingDialogs().size(), 1u);
    // Delete only asks; the record goes only after a Yes answer.
    EXPECT_EQ(h->PendingDialogs()[0]["text"], "This record will be deleted ");
    h->AnswerDialog(web::mrNo);
    EXPECT_EQ(f.db.recordCount(), 3);
    h->Click(f.Button("btn_Del_db"));
    h->AnswerDialog(web::mrYes);
    EXPECT_EQ(f.db.recordCount(), 2);

    h->Click(f.Button("btn_Add_dbMissing"));  // no such dataset: nothing happens
    EXPECT_EQ(f.db.state(), db::DataSetState::Browse);
    EXPECT_TRUE(h->Messages().empty());
}

}  // namespace
