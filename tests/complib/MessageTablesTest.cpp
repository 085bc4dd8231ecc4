/*
 * Tests the bilingual text tables: Tx60MsgHolder loaded from MsgDef arrays, files or Base64
 * definitions, the registry walked by CheckMsgTable and CheckRegisteredMsgTables, TxBiStrings and
 * Tx11Strings. Each MsgDef row holds an id, an Arabic and an English text, and a null text reads
 * back as empty. A holder picks its language from its web flags or else from the running session,
 * and reports bad ids or indexes through an error box followed by EAbort, which PromptRecorder
 * captures.
 */
#include <gtest/gtest.h>

#include <fstream>

#include "complib/MsgTables.h"
#include "complib/T11_Base64.h"
#include "complib/T11_BiStrings.h"
#include "complib/T60_Classes.h"
#include "platform/os/Abort.h"
#include "platform/os/Files.h"
#include "platform/web/Harness.h"
#include "tests/complib/PromptRecorder.h"
#include "tests/support/TempDir.h"

namespace {
// The ids are unsorted, which lets the first test see loading sort them; id 9 has a null Arabic
// text, read back as empty.
constexpr MsgDef kSample[] = {
    {5, "خمسة", "Five"},
    {1, "واحد", "One"},
    {3, "ثلاثة", "Three"},
    {9, nullptr, "Select * From Items"},
};
// Registering during static initialisation puts the table in the registry before any test runs;
// the bool lets the registry test check that the call succeeded.
const bool kSampleRegistered = RegisterMsgTable("TSample.Fx", kSample);
}  // namespace

TEST(MsgHolder, LoadsADefinitionSortedById) {
    Tx60MsgHolder fx("Sample", "Fx", kSample);
    ASSERT_EQ(fx.Count(), 4);
    EXPECT_EQ(fx.GetItemRec(0).Item_id, 1);
    EXPECT_EQ(fx.GetItemRec(1).Item_id, 3);
    EXPECT_EQ(fx.GetItemRec(2).Item_id, 5);
    EXPECT_EQ(fx.GetIndex(5), 2);
    EXPECT_EQ(fx.GetIndex(4), -1);
    EXPECT_EQ(fx.GetStrE(9), "Select * From Items");
    EXPECT_EQ(fx.GetStrA(9), "");
    EXPECT_EQ(fx.About(), "v7.2013-10-25");
}

TEST(MsgHolder, AnswersInTheLanguageOfTheWebFlagsElseOfTheSession) {
    Tx60MsgHolder fx("Sample", "Fx", kSample);
    EXPECT_EQ(fx.GetItem(3), "Three");
    // With ISintraweb set, IsArabic alone picks the language, even inside an Arabic session below.
    fx.ISintraweb = true;
    fx.IsArabic = true;
    EXPECT_EQ(fx.GetItem(3), "ثلاثة");
    fx.IsArabic = false;
    web::HarnessOptions arabic;
    arabic.rightToLeft = true;
    web::Harness h(arabic);
    std::string text;
    h.Run([&] { text = fx.GetItem(3); });
    EXPECT_EQ(text, "Three") << "the web flags win over the session's language";
    // Once ISintraweb is cleared, the direction of the running session decides.
    fx.ISintraweb = false;
    h.Run([&] { text = fx.GetItem(3); });
    EXPECT_EQ(text, "ثلاثة");
}

TEST(MsgHolder, MissingItemsNameTheTableAndAbort) {
    PromptRecorder host;
    Tx60MsgHolder fx("RestInvoice", "Fx", kSample);
    bool after = false;
    // The comma expression sets after only if GetItem returns, so after staying false proves the
    // throw comes before any value.
    EXPECT_THROW((fx.GetItem(42), after = true), os::EAbort);
    EXPECT_FALSE(after);
    EXPECT_THROW(fx.GetStrA(42), os::EAbort);
    EXPECT_THROW(fx.GetItemRec(4), os::EAbort);
    EXPECT_THROW(fx.Replace(-1, {}), os::EAbort);
    ASSERT_EQ(host.notified.size(), 4u);
    EXPECT_EQ(host.notified[0].text, "Fx.GetItem\r\nItem ID (42) not found.");
    // Only some methods put the holder's owner name first: GetStrA adds RestInvoice, GetItem and
    // GetItemRec do not.
    EXPECT_EQ(host.notified[1].text, "RestInvoice.Fx.GetStrA\r\nItem ID (42) not found.");
    EXPECT_EQ(host.notified[2].text, "Fx.GetItemRec\r\nIndex (4) out of range.");
    EXPECT_EQ(host.notified[3].text, "Fx.Replace\r\nIndex (-1) out of range.");
    EXPECT_EQ(host.notified[0].caption, " Error ");
}

TEST(MsgHolder, AddingAnExistingIdAsksBeforeReplacing) {
    PromptRecorder host;
    Tx60MsgHolder fx("Sample", "Fx", kSample);
    host.answer = os::kAnswerNo;
    // Answering No to the replace question leaves the old text in place.
    fx.Add(3, "ج", "New");
    EXPECT_EQ(fx.GetStrE(3), "Three");
    ASSERT_EQ(host.asked.size(), 1u);
    EXPECT_EQ(host.asked[0].text, "Item number 3 already exists. Do you want to replace ?");
    EXPECT_EQ(host.asked[0].defaultButton, 2);
    host.answer = os::kAnswerYes;
    fx.Add(3, "ج", "New");
    EXPECT_EQ(fx.GetStrE(3), "New");
    EXPECT_EQ(fx.GetIndex(3), 1);  // replaced in place
    fx.Add(2, "اثنان", "Two");     // a new id is appended, not sorted
    // Appended after the four loaded rows, id 2 sits at index 4 behind ids 3 and 5, so the list is
    // no longer in id order.
    EXPECT_EQ(fx.GetIndex(2), 4);
}

TEST(MsgHolder, DeleteAssignAndClear) {
    Tx60MsgHolder fx("Sample", "Fx", kSample), copy("Other", "Msg");
    // Delete takes an id and DeleteAt an index; an unknown id or index is ignored and does not
    // throw.
    fx.Delete(3);
    fx.Delete(77);  // nothing
    fx.DeleteAt(0);
    fx.DeleteAt(10);  // nothing
    EXPECT_EQ(fx.Count(), 2);
    // Removing id 3 and then index 0, which holds id 1, leaves ids 5 and 9.
    EXPECT_EQ(fx.GetItemRec(0).Item_id, 5);
    copy.Assign(&fx);
    EXPECT_EQ(copy.Count(), 2);
    EXPECT_EQ(copy.GetStrE(9), "Select * From Items");
    // Assigning from null leaves the copy unchanged.
    copy.Assign(nullptr);
    EXPECT_EQ(copy.Count(), 2);
    copy.Clear();
    EXPECT_EQ(copy.Count(), 0);
}

TEST(MsgHolder, EncryptedDefinitionsHoldBase64) {
    static const std::string a = Base64Encode("نص"), e = Base64Encode("Text");
    const MsgDef encrypted[] = {{1, a.c_str(), e.c_str()}};
    Tx60MsgHolder fx("Sample", "Fx");
    // Encrypt is set before LoadDefinition, which then decodes each text from Base64 as it loads.
    fx.Encrypt = true;
    fx.LoadDefinition(encrypted);
    EXPECT_EQ(fx.GetStrA(1), "نص");
    EXPECT_EQ(fx.GetStrE(1), "Text");
}

TEST(MsgHolder, FileFormRoundTripsMultiLineTexts) {
    testsupport::TempDir dir;
    auto file = (dir / "fx.txt").string();
    Tx60MsgHolder fx("Sample", "Fx", kSample), back("Sample", "Fx2");
    // Texts with embedded newlines check that the file form keeps each text whole rather than
    // splitting it into lines.
    fx.Add(12, "سطر\nثان", "line one\nline two");
    fx.SaveToFile(file);
    back.LoadFromFile(file);
    ASSERT_EQ(back.Count(), 5);
    EXPECT_EQ(back.GetStrE(12), "line one\nline two");
    EXPECT_EQ(back.GetStrA(12), "سطر\nثان");
    EXPECT_EQ(back.GetStrA(9), "");

    Tx60MsgHolder empty("Sample", "Empty");
    // Saving an empty holder writes an empty file, and loading that file empties the target.
    empty.SaveToFile(file);
    std::string content;
    os::ReadWholeFile(file, content);
    EXPECT_EQ(content, "");
    back.LoadFromFile(file);
    EXPECT_EQ(back.Count(), 0);

    // With Encrypt set on both holders, the saved file still loads back to the original Arabic
    // text.
    fx.Encrypt = back.Encrypt = true;
    fx.SaveToFile(file);
    back.LoadFromFile(file);
    EXPECT_EQ(back.GetStrA(5), "خمسة");
}

TEST(MsgHolder, FileErrorsAreReported) {
    PromptRecorder host;
    testsupport::TempDir dir;
    Tx60MsgHolder fx("Sample", "Fx");
    EXPECT_THROW(fx.LoadFromFile((dir / "none.txt").string()), os::EAbort);
    EXPECT_EQ(host.notified.back().text, "Fx.LoadFromFile\r\nFile not found.");

    auto broken = (dir / "broken.txt").string();
    // After the first complete item, whose texts each end with the {$END$} line, the remaining
    // line does not form a second item.
    std::ofstream(broken) << "2\n1\nواحد\n{$END$}\nOne\n{$END$}\nx\n";
    fx.LoadFromFile(broken);  // the first item stays, the error is shown without abort
    EXPECT_EQ(fx.Count(), 1);
    // A malformed file shows only a generic text that points to the server's log, not the detail.
    EXPECT_EQ(host.notified.back().text, "The action could not be completed. The details are in the server's log.");
}

TEST(MsgTables, CheckFindsRepeatedIdsAndMissingTexts) {
    // An empty Arabic text counts as missing, as does an English text of a single space; each
    // faulty row gives exactly one fault, four in all.
    const MsgDef bad[] = {{1, "أ", "A"}, {1, "ب", "B"}, {2, "", "C"}, {3, "د", nullptr}, {4, nullptr, " "}};
    auto faults = CheckMsgTable("TBad.Fx", bad);
    ASSERT_EQ(faults.size(), 4u);
    EXPECT_EQ(faults[0], "TBad.Fx item 1: id used twice");
    EXPECT_EQ(faults[1], "TBad.Fx item 2: Arabic text missing");
    EXPECT_EQ(faults[2], "TBad.Fx item 3: English text missing");
    EXPECT_EQ(faults[3], "TBad.Fx item 4: English text missing");
}

// Every table linked into this program; the same check runs over the whole program in the
// application's tests.
TEST(MsgTables, EveryRegisteredTableIsSound) {
    ASSERT_TRUE(kSampleRegistered);
    EXPECT_GE(RegisteredMsgTables().size(), 1u);
    // Each fault becomes its own failure, so every bad table is listed rather than only the first.
    auto faults = CheckRegisteredMsgTables();
    for (const auto& fault : faults) ADD_FAILURE() << fault;
}

TEST(BiStrings, AddKeepsTheListSortedAndFollowsTheAction) {
    PromptRecorder host;
    TxBiStrings list;
    // Add inserts by id and keeps the list ordered, unlike Tx60MsgHolder::Add.
    list.Add(5, "خ", "Five", RaNothing);
    list.Add(1, "و", "One", RaNothing);
    list.Add(3, "ث", "Three", RaNothing);
    EXPECT_EQ(list.GetBilingualItem(0).ID, 1);
    EXPECT_EQ(list.GetBilingualItem(2).ID, 5);

    // The last argument decides what happens to an existing id: RaAbort keeps the old item without
    // throwing, RaNothing overwrites, RaError shows a box and throws, RaConfirm asks with No as
    // the default.
    list.Add(3, "x", "Kept?", RaAbort);
    EXPECT_EQ(list.GetItem(3), "Three");
    list.Add(3, "x", "Overwritten", RaNothing);
    EXPECT_EQ(list.GetItem(3), "Overwritten");
    EXPECT_THROW(list.Add(3, "x", "y", RaError), os::EAbort);
    EXPECT_EQ(host.notified.back().text, "TxBiStrings.Add\r\nItem ID already exists.");

    host.answer = os::kAnswerNo;
    list.Add(3, "x", "Declined", RaConfirm);
    EXPECT_EQ(list.GetItem(3), "Overwritten");
    EXPECT_EQ(host.asked.back().defaultButton, 2);
    host.answer = os::kAnswerYes;
    list.Add(3, "x", "Confirmed", RaConfirm);
    EXPECT_EQ(list.GetItem(3), "Confirmed");

    // With ids 1, 3 and 5 present, RaNewID stores the text under id 6, one past the largest.
    list.Add(1, "ج", "New id", RaNewID);  // the old item 1 stays
    EXPECT_EQ(list.Count(), 4);
    EXPECT_EQ(list.GetItem(1), "One");
    EXPECT_EQ(list.GetItem(6), "New id");
}

TEST(BiStrings, ErrorsAbort) {
    PromptRecorder host;
    TxBiStrings list, other;
    list.Add(1, "و", "One", RaNothing);
    EXPECT_THROW(list.Delete(2), os::EAbort);
    // Delete and GetItem word their missing-item texts differently.
    EXPECT_EQ(host.notified.back().text, "Item (2) does not exist.");
    EXPECT_THROW(list.GetItem(2), os::EAbort);
    EXPECT_EQ(host.notified.back().text, "The item (2) does not exist.");
    EXPECT_THROW(list.GetBilingualItem(1), os::EAbort);
    // Unlike Tx60MsgHolder::Assign, a null source here aborts.
    EXPECT_THROW(other.Assign(nullptr), os::EAbort);
    other.Assign(&list);
    EXPECT_EQ(other.GetItem(1), "One");
    list.Delete(1);
    EXPECT_EQ(list.Count(), 0);
}

TEST(Tx11Strings, LinesByIndex) {
    PromptRecorder host;
    // GetString counts lines from 0, and Text ends every line with a newline.
    Tx11Strings sql("SQL1", {"Select *", "From Customers"});
    EXPECT_EQ(sql.GetString(1), "From Customers");
    EXPECT_EQ(sql.Text(), "Select *\nFrom Customers\n");
    EXPECT_THROW(sql.GetString(2), os::EAbort);
    EXPECT_EQ(host.notified.back().text, "SQL1.GetString: Index out of range.");
}
