/*
 * Checks the common helpers inside live harness sessions. Each test starts sessions through the
 * fixture and sets language or setup data on the session module in the start hook. It then runs
 * code inside one session, so the helpers read that session's state. Messages raised by an abort
 * are collected per session and read back after Run returns. A helper called outside any session
 * gets the left-to-right text.
 */
#include "core/Common_Types.h"

#include <gtest/gtest.h>

#include "complib/T11_Globals.h"
#include "core/MainModule.h"
#include "core/Screen_Registry.h"
#include "platform/os/Abort.h"
#include "platform/web/Harness.h"
#include "tests/core/Core_TestSession.h"

namespace {

class CommonTypesTest : public coretest::ProgramFolderTest {
protected:
    // Each call makes a new, independent session. The flag is set on its module during the start
    // event, before any test code runs there.
    std::unique_ptr<web::Harness> Start(bool arabic) {
        return StartSession([arabic](TUniMainModule& m) { m.SetRTL(arabic); });
    }
};

TEST_F(CommonTypesTest, LanguageAndMessages) {
    auto en = Start(false);
    auto ar = Start(true);
    en->Run([] { EXPECT_EQ(LangText("نعم", "Yes"), "Yes"); });
    ar->Run([] { EXPECT_EQ(LangText("نعم", "Yes"), "نعم"); });
    // Outside any Run there is no current session, so the second text is returned.
    EXPECT_EQ(LangText("نعم", "Yes"), "Yes");  // no session

    bool after = false;
    en->Run([&] {
        MsgAndAbort("Stop here");
        after = true;
    });
    // MsgAndAbort leaves the running lambda, so the assignment after it never runs.
    EXPECT_FALSE(after);
    EXPECT_EQ(en->Messages(), std::vector<std::string>{"Stop here"});

    ar->Run([] { TranslatedMsgAndAbort("Select directory"); });
    EXPECT_EQ(ar->Messages(), std::vector<std::string>{"اختيار مجلد"});
    // A text missing from the translation list is shown unchanged, even in a right-to-left
    // session.
    ar->Run([] { TranslatedMsgAndAbort("Unlisted text"); });
    EXPECT_EQ(ar->Messages(), std::vector<std::string>{"Unlisted text"});
    en->Run([] { TranslatedMsgAndAbort("Select directory"); });
    EXPECT_EQ(en->Messages(), std::vector<std::string>{"Select directory"});
}

TEST_F(CommonTypesTest, EachSessionChecksItsOwnUsersRights) {
    auto a = Start(false);
    auto b = Start(false);
    // Session a grants only the first flag of the row, while session b grants all four.
    a->GetSession().State<TUniMainModule>()->UserRightsArray = {{"Bills_List", "", "", true, false, false, false}};
    b->GetSession().State<TUniMainModule>()->UserRightsArray = {{"Bills_List", "", "", true, true, true, true}};
    a->Run([] {
        EXPECT_TRUE(CheckPermission("Bills_List", "Open"));
        EXPECT_FALSE(CheckPermission("Bills_List", "delete"));
        // This screen name, written in another case, finds no row and is allowed.
        EXPECT_TRUE(CheckPermission("bills_list", "Delete"));
    });
    b->Run([] { EXPECT_TRUE(CheckPermission("Bills_List", "Delete")); });
    // Running a again after b shows that b's rights did not reach a.
    a->Run([] { EXPECT_FALSE(CheckPermission("Bills_List", "Delete")); });
}

TEST_F(CommonTypesTest, ScreenNamesAndNamedProcedures) {
    // Registers the screens before the session starts, so that name lookups inside it can find
    // them.
    RegisterSystemScreens();
    auto ar = Start(true);
    ar->Run([] { EXPECT_EQ(GetScreenName("Cash_Book"), "يومية الصندوق"); });
    // No procedure of this name is registered, so the call reports it as a session message instead
    // of running anything.
    ar->Run([] { CallRegisteredProc("BarcodeSetupOptions"); });
    EXPECT_EQ(ar->Messages(),
              std::vector<std::string>{"The specified procedure [BarcodeSetupOptions] not registered."});
}

}  // namespace

namespace {

TEST_F(CommonTypesTest, DateAndTimeTextsFollowTheSession) {
    auto ar = Start(true);
    // A second session with the twelve-hour clock on; it keeps the default language.
    auto en = StartSession([](TUniMainModule& m) { m.SetupData.TimeAM_PM = true; });
    std::string t;
    ar->Run([&] {
        // Dates are yyyymmdd integers: 20240305 gives year first here and day first in the other
        // session.
        IntDateToText(20240305, t);
        EXPECT_EQ(t, "2024-03-05");
        IntTimeToText(1305, t);
        EXPECT_EQ(t, "13:05");
    });
    en->Run([&] {
        IntDateToText(20240305, t);
        EXPECT_EQ(t, "05-03-2024");
        IntTimeToText(1305, t);
        // With TimeAM_PM set, the hhmm value 1305 becomes 1:05 PM.
        EXPECT_EQ(t, "1:05 PM");
    });
    // Hours, minutes and seconds are packed as hhmmss, so 9:07:30 gives 90730.
    EXPECT_EQ(TimeToIntHMS(*db::DateTime::fromParts({2024, 3, 5, 9, 7, 30})), 90730);
    EXPECT_EQ(DayOfDate(20240305), 5);
}

}  // namespace
