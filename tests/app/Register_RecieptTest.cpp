/*
 * Registers the setup procedures, calls two of them by name through the harness, and checks that
 * each one opens its receipt dialog without any message box appearing.
 */
#include <gtest/gtest.h>

#include "app/Register_Setup.h"
#include "core/Common_Types.h"
#include "platform/web/Buttons.h"
#include "restaurant/Reciept_Order_Options.h"
#include "tests/restaurant/SessionFixture.h"

namespace {

using RecieptProcedures = floortest::SessionFormTest;

// The general settings dialog reaches both receipt dialogs by their procedure names.
TEST_P(RecieptProcedures, NamedProceduresOpenTheReceiptDialogs) {
    RegisterSetup();
    UseProgramFiles();
    harness.Run([] { CallRegisteredProc("RecieptSetupOptions"); });
    auto* bill = harness.Window<TRecieptOptions>();
    ASSERT_NE(bill, nullptr);
    EXPECT_EQ(bill->Name(), "RecieptOptions");
    harness.Click(*bill->btnCancel);
    harness.Run([] { CallRegisteredProc("RecieptOrderSetupOptions"); });
    EXPECT_NE(harness.Window<TRecieptOrderOptions>(), nullptr);
    // An empty list means neither procedure call raised a message box.
    EXPECT_EQ(harness.Messages(), std::vector<std::string>{});
}

TORVANE_BOTH_ENGINES(RecieptProcedures);

}  // namespace
