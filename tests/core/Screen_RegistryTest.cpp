/*
 * Tests the screen and procedure registries. System screens register in a fixed order, with their
 * names kept exactly, blanks included, and registering them again adds nothing. Screen name
 * lookups match the key's case exactly, while procedure lookups ignore case and keep the first
 * registration of a key.
 */
#include "core/Screen_Registry.h"

#include <gtest/gtest.h>

namespace {

TEST(ScreenRegistry, SystemScreensInModuleOrder) {
    TScreenRegistry reg;
    RegisterSystemScreens(reg);
    const auto& e = reg.Entries();
    ASSERT_EQ(e.size(), 39u);
    EXPECT_EQ(e.front().Key, "Items_Types");
    EXPECT_EQ(e[7].Key, "Setup_list_Form");
    EXPECT_EQ(e[7].ScreenNameE, "Items List");
    EXPECT_EQ(e[13].Key, "Settings_Acc_Integration");
    EXPECT_EQ(e[26].ScreenNameE, "  New Cash Transfer");  // leading blanks kept
    EXPECT_EQ(e[26].ScreenNameA, "  سند تحويل مالية ");
    EXPECT_EQ(e.back().Key, "Reciept_Order_Options");
    EXPECT_EQ(e.back().ScreenNameA, "خيارات  الايصالات للطلب");
}

TEST(ScreenRegistry, FirstEntryOfAKeyWinsAndCaseCounts) {
    // The global registry is shared by every test in the process, so the count of 39 relies on
    // repeat registration adding nothing.
    RegisterSystemScreens();
    RegisterSystemScreens();  // a second call registers nothing more
    EXPECT_EQ(ScreenRegistry().Entries().size(), 39u);
    // Here the false form yields the key itself and the true form the Arabic name. A key in
    // another case, or one never registered, yields "".
    EXPECT_EQ(GetScreenName("Setup_list_Form", false), "Setup_list_Form");
    EXPECT_EQ(GetScreenName("Setup_list_Form", true), "اعداد قوائم البرنامج ");
    EXPECT_EQ(GetScreenName("setup_list_form", false), "");
    EXPECT_EQ(GetScreenName("User_Log", true), "");
}

TEST(ProcRegistry, LooksUpIgnoringCaseFirstEntryWins) {
    TProcRegistry reg;
    std::string ran;
    reg.Register("RecieptSetupOptions", [&] { ran += "bill"; });
    reg.Register("RECIEPTSETUPOPTIONS", [&] { ran += "second"; });
    reg.Register("RecieptOrderSetupOptions", [&] { ran += "order"; });
    const ProcListItemRec* p = reg.Find("recieptsetupoptions");
    ASSERT_NE(p, nullptr);
    // Calling the found procedure shows which of the two same-named registrations was kept.
    p->Proc_Ptr();
    EXPECT_EQ(ran, "bill");
    EXPECT_EQ(reg.Find("BarcodeSetupOptions"), nullptr);
}

}  // namespace
