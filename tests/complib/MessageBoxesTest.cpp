/*
 * Exercises the message and question boxes of T11_Msg and T60_Msg. Most tests install a
 * PromptRecorder, which records each notified box and answers each question with its answer field.
 * One test runs two web::Harness sessions at once to check that caption, text and direction follow
 * the session, and one runs with no host at all. The T60 tests also check ContainsArabic, which
 * decides the language of a box from its text, and the last test checks appending to the library
 * log file.
 */
#include <gtest/gtest.h>

#include "complib/T11_Globals.h"
#include "complib/T11_Msg.h"
#include "complib/T60_Msg.h"
#include "platform/os/Abort.h"
#include "platform/os/Files.h"
#include "platform/web/Harness.h"
#include "tests/complib/PromptRecorder.h"
#include "tests/support/TempDir.h"

TEST(T11Boxes, ShowErrorQueuesAnErrorBoxAndThenFocuses) {
    PromptRecorder host;
    int focused = 0;
    ShowError("Name is required", [&] { ++focused; });
    ASSERT_EQ(host.notified.size(), 1u);
    const auto& box = host.notified[0];
    EXPECT_EQ(box.caption, "Error");
    EXPECT_EQ(box.text, "Name is required");
    EXPECT_EQ(box.icon, os::BoxIcon::Error);
    EXPECT_EQ(box.buttons, os::BoxButtons::Ok);
    EXPECT_FALSE(box.rightToLeft);
    EXPECT_EQ(focused, 1);
    // Passes only if ShowError catches the exception thrown by the focus callback; an escaping
    // throw would fail the test.
    ShowError("x", [] { throw std::runtime_error("control gone"); });  // focus errors are ignored
}

TEST(T11Boxes, OperationAbortedShowsNothing) {
    PromptRecorder host;
    int focused = 0;
    // Each spelling differs in case, so the match on the aborted text ignores case.
    for (const char* text : {"Operation aborted", "OPERATION ABORTED", "operation Aborted"})
        ShowError(text, [&] { ++focused; });
    EXPECT_TRUE(host.notified.empty());
    EXPECT_EQ(focused, 0);
}

TEST(T11Boxes, ShowErrorAndAbortEndsTheAction) {
    PromptRecorder host;
    // The box is still recorded even though the call ends by throwing EAbort.
    EXPECT_THROW(ShowErrorAndAbort("bad"), os::EAbort);
    EXPECT_EQ(host.notified.size(), 1u);
}

TEST(T11Boxes, QuestionsAnswerTrueOnlyForYes) {
    PromptRecorder host;
    host.answer = os::kAnswerNo;
    // The second argument picks the default button: false gives button 2 here, true gives button 1
    // below.
    EXPECT_FALSE(Sure("Delete the bill?", false));
    ASSERT_EQ(host.asked.size(), 1u);
    EXPECT_EQ(host.asked[0].text, "Delete the bill? Are you sure?");
    EXPECT_EQ(host.asked[0].caption, "Alert");
    EXPECT_EQ(host.asked[0].buttons, os::BoxButtons::YesNo);
    EXPECT_EQ(host.asked[0].icon, os::BoxIcon::Question);
    EXPECT_EQ(host.asked[0].defaultButton, 2);
    host.answer = os::kAnswerYes;
    EXPECT_TRUE(SelectYes("Replace?", true));
    EXPECT_EQ(host.asked[1].text, "Replace?");
    EXPECT_EQ(host.asked[1].defaultButton, 1);
    // Any answer other than Yes, even OK, makes SelectYes return false.
    host.answer = os::kAnswerOk;
    EXPECT_FALSE(SelectYes("Replace?", true));
}

// An error box and a question take the caption and direction of the session they are raised in;
// both sessions live at once, as in a server serving both languages.
TEST(T11Boxes, BoxesTakeTheLanguageOfTheirSession) {
    web::HarnessOptions ar;
    ar.rightToLeft = true;
    // english uses default options, so only the Arabic harness is right to left.
    web::Harness arabic(ar), english;
    struct {
        web::Harness& h;
        bool rtl;
        const char* error;
        const char* alert;
        const char* question;
    } sessions[] = {
        {arabic, true, "خطأ", "تنبيه", "حذف؟ هل أنت متأكد؟"},
        {english, false, "Error", "Alert", "حذف؟ Are you sure?"},
    };
    for (auto& s : sessions) {
        SCOPED_TRACE(s.error);
        // The EAbort ends the event inside Run rather than the test; the box shows up as a message
        // command of that session.
        s.h.Run([] { ShowErrorAndAbort("x"); });
        auto shown = s.h.CommandsOf("message");
        ASSERT_EQ(shown.size(), 1u);
        EXPECT_EQ(shown[0]["title"], s.error);
        EXPECT_EQ(shown[0]["rtl"], s.rtl);

        // Starting at true lets the later false prove that Sure returned the No given through
        // Answer.
        bool answer = true;
        s.h.Run([&] { answer = Sure("حذف؟", true); });
        auto prompt = s.h.PendingPrompt();
        ASSERT_TRUE(prompt);
        EXPECT_EQ((*prompt)["title"], s.alert);
        // The question text is kept as given; only the appended Are you sure part follows the
        // session's language.
        EXPECT_EQ((*prompt)["text"], s.question);
        EXPECT_EQ((*prompt)["rtl"], s.rtl);
        s.h.Answer(os::kAnswerNo);
        EXPECT_FALSE(answer);
    }
}

TEST(T11Boxes, WithoutAHostQuestionsAnswerNo) {
    // With no prompt host installed, questions answer No whatever the default button.
    EXPECT_FALSE(Sure("x", true));
    EXPECT_FALSE(ConfirmBox("x", true));
    EXPECT_NO_THROW(ShowError("shown on standard error"));
}

TEST(T60Boxes, ContainsArabicLooksForArabicLetters) {
    // Accented Latin letters must not count as Arabic.
    EXPECT_FALSE(ContainsArabic("Café crème, naïve"));
    EXPECT_FALSE(ContainsArabic(""));
    EXPECT_FALSE(ContainsArabic("١٢٣"));  // Arabic-Indic digits are not letters of the block
    EXPECT_TRUE(ContainsArabic("x ء"));   // hamza, the first letter
    EXPECT_TRUE(ContainsArabic("ي"));     // yeh, the last
    EXPECT_TRUE(ContainsArabic("Bill رقم 5"));
    EXPECT_TRUE(ContainsArabic("2 × 3"));  // the block also holds the multiplication sign
}

TEST(T60Boxes, ErrorBoxFollowsTheTextsLanguage) {
    PromptRecorder host;
    // An English and an Arabic text pick different captions, flags, language codes and directions,
    // checked as the box receives them.
    ShowErrorBox("Item ID (5) not found.");
    ShowErrorBox("خطأ في البيانات");
    ASSERT_EQ(host.notified.size(), 2u);
    EXPECT_EQ(host.notified[0].caption, " Error ");
    EXPECT_EQ(host.notified[0].flags, 0x12010u);
    EXPECT_EQ(host.notified[0].language, 9);
    EXPECT_EQ(host.notified[0].beep, 16);
    EXPECT_FALSE(host.notified[0].rightToLeft);
    EXPECT_EQ(host.notified[1].caption, " خطأ ");
    EXPECT_EQ(host.notified[1].flags, 0x192010u);
    EXPECT_EQ(host.notified[1].language, 1);
    EXPECT_TRUE(host.notified[1].rightToLeft);
    EXPECT_THROW(ShowErrorBoxAndAbort("x"), os::EAbort);
    // Given an Arabic and an English text with false, the box shows the English one.
    EXPECT_THROW(ShowBiErrorAndAbort("عربي", "English", false), os::EAbort);
    EXPECT_EQ(host.notified.back().text, "English");
}

TEST(T60Boxes, QuestionBoxesCarryTheirFlags) {
    PromptRecorder host;
    host.answer = os::kAnswerYes;
    EXPECT_TRUE(SureBox("Cancel the voucher?", true));
    EXPECT_TRUE(ConfirmBox("إلغاء السند", false));
    host.answer = os::kAnswerNo;
    EXPECT_FALSE(ConfirmBox("Replace?", false));
    ASSERT_EQ(host.asked.size(), 3u);
    EXPECT_EQ(host.asked[0].text, "Cancel the voucher?\r\nAre you sure ?");
    EXPECT_EQ(host.asked[0].caption, " Alert ");
    EXPECT_EQ(host.asked[0].flags, 0x12024u);
    EXPECT_EQ(host.asked[0].beep, 32);
    EXPECT_EQ(host.asked[1].text, "إلغاء السند");
    EXPECT_EQ(host.asked[1].caption, " تنبيه ");
    EXPECT_EQ(host.asked[1].flags, 0x12124u | 0x180000u);
    EXPECT_EQ(host.asked[1].language, 1);
    EXPECT_EQ(host.asked[1].defaultButton, 2);
    EXPECT_EQ(host.asked[2].caption, " Alert ");
    EXPECT_EQ(host.asked[2].language, 9);
}

TEST(TraceLogs, AppendLinesToTheLibraryLogs) {
    testsupport::TempDir dir;
    InitLibraryPaths(dir.str());
    TraceLog("Settings: cannot open");
    AppendLogLine("second family");
    std::string content;
    // TraceLog and AppendLogLine both write to AppLogFile, each adding a newline.
    ASSERT_TRUE(os::ReadWholeFile(AppLogFile, content));
    EXPECT_EQ(content, "Settings: cannot open\nsecond family\n");
    // With the paths pointed at a directory that does not exist, writing the log throws
    // std::system_error.
    InitLibraryPaths((dir / "missing").string());
    EXPECT_THROW(TraceLog("x"), std::system_error);
}
