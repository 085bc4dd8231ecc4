// The library's own texts and boxes speak the language of the session whose event runs, as
// the rest of the program does: one server serves English and Arabic sessions at once, and
// outside a session (start-up, background work) they are English and left to right.
#include <gtest/gtest.h>

#include <functional>
#include <memory>

#include "complib/T11_AdoDB.h"
#include "complib/T11_BiStrings.h"
#include "complib/T11_DateNames.h"
#include "complib/T11_Dates.h"
#include "complib/T11_Msg.h"
#include "complib/T11_dbControls.h"
#include "complib/T60_Classes.h"
#include "platform/db/Connection.h"
#include "platform/os/Abort.h"
#include "platform/web/Harness.h"
#include "tests/complib/PromptRecorder.h"

namespace {

constexpr MsgDef kTable[] = {{3, "ثلاثة", "Three"}};

// A text of the library; a case that returns nothing raises a box, whose text is the one shown.
struct Case {
    const char* what;
    std::function<std::string()> text;
    std::string english, arabic;
};

std::string Refusal(const char* date) {
    int value = 0;
    std::string error;
    TryParseDateText(date, value, error);
    return error;
}

const std::vector<Case>& Cases() {
    static TxBiStrings* strings = [] {
        auto* s = new TxBiStrings;
        s->Add(1, "واحد", "One", RaNothing);
        return s;
    }();
    static Tx60MsgHolder* table = new Tx60MsgHolder("Sample", "Fx", kTable);  // no web flags set
    static Tx11TimeField* time = [] {
        auto* t = new Tx11TimeField("Bill_time");
        t->Format24 = false;
        return t;
    }();
    static Tx11AdoConnection* ado = [] {
        auto* x = new Tx11AdoConnection;
        x->Adopt(db::Connection::openSqlite(":memory:"));
        x->Connection()->execute("CREATE TABLE Codes (Code TEXT PRIMARY KEY, Name_a TEXT)");
        return x;
    }();
    static const std::vector<Case> cases = {
        {"BiText", [] { return BiText("نعم", "Yes"); }, "Yes", "نعم"},
        {"number refusal", [] { return IncorrectNumberMessage(); }, "Incorrect number.", "الرقم غير صحيح."},
        {"date refusal", [] { return Refusal("30-2-2019"); }, "Invalid date value.", "قيمة التاريخ غير صحيحة."},
        {"Hijri date refusal", [] { return Refusal("31-1-1440"); }, "Invalid Hijri date.",
         "قيمة التاريخ الهجري غير صحيحة."},
        {"time refusal", [] { return InvalidTimeMessage(); }, "Invalid Time value.", "قيمة الوقت غير صحيحة."},
        {"bilingual list item", [] { return strings->GetItem(1); }, "One", "واحد"},
        {"message table item", [] { return table->GetItem(3); }, "Three", "ثلاثة"},
        {"long date", [] { return DateIntToLongText(20191210); }, "Tue. 10 December, 2019", "الثلاثاء 10 ديسمبر، 2019"},
        {"long Hijri date", [] { return DateIntToLongText(14410413); }, "Tue. 13 Rabei 2nd, 1441",
         "الثلاثاء 13 ربيع ثان، 1441"},
        {"12-hour time", [] { return TimeIntToFieldText(1300, false) + " " + TimeIntToFieldText(905, false); },
         "01:00 pm 09:05 am", "01:00 م 09:05 ص"},
        {"time edit's letters", [] { return time->validChars(); }, ".0123456789:AMPamp", ".0123456789:صم"},
        {"missing name field",
         [] {
             ado->NameLookup("Codes", "", false, "Name_a", "Name_e");
             return std::string();
         },
         "Either [Name_a] or [Name_e] field doesn't exist.", "ربما أحد أو كلا الحقلين [Name_a] و [Name_e] غير موجود."},
    };
    return cases;
}

// The case's text as an event of the harness's session shows it.
std::string InSession(web::Harness& h, const Case& c) {
    std::string text;
    h.Run([&] { text = c.text(); });
    if (text.empty() && !h.Messages().empty()) text = h.Messages().back();
    return text;
}

web::HarnessOptions Language(bool arabic) {
    web::HarnessOptions o;
    o.rightToLeft = arabic;
    return o;
}

TEST(SessionLanguage, EveryLibraryTextFollowsTheSessionOfTheEvent) {
    // Both sessions live at once, as in a server serving both languages.
    web::Harness arabic(Language(true)), english(Language(false));
    for (const Case& c : Cases()) {
        EXPECT_EQ(InSession(arabic, c), c.arabic) << c.what;
        EXPECT_EQ(InSession(english, c), c.english) << c.what;
        EXPECT_EQ(InSession(arabic, c), c.arabic) << c.what << ", after an English session's event";
    }
}

TEST(SessionLanguage, OutsideASessionTheTextsAreEnglish) {
    PromptRecorder boxes;
    for (const Case& c : Cases()) {
        std::string text;
        try {
            text = c.text();
        } catch (const os::EAbort&) {
        }
        if (text.empty() && !boxes.notified.empty()) text = boxes.notified.back().text;
        EXPECT_EQ(text, c.english) << c.what;
    }
    ShowError("x");
    Sure("x", true);
    ASSERT_EQ(boxes.notified.size(), 2u);
    EXPECT_EQ(boxes.notified.back().caption, "Error");
    EXPECT_FALSE(boxes.notified.back().rightToLeft);
    ASSERT_EQ(boxes.asked.size(), 1u);
    EXPECT_EQ(boxes.asked[0].caption, "Alert");
    EXPECT_FALSE(boxes.asked[0].rightToLeft);
}

}  // namespace
