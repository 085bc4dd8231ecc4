/*
 * Tests the session's history line format, the check for floor-plan state statements, and
 * appending lines to a log file in the data folder.
 */
#include "core/Session_Log.h"

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

#include "tests/support/TempDir.h"

namespace {

TEST(SessionLog, HistoryLineFormat) {
    // The fields are joined as "a:b:c|" followed by the text exactly as given, so its leading
    // space is kept.
    EXPECT_EQ(HistoryLine(0, 20240305, 907, " Exec:Success| Update Units Set Status_id=2"),
              "0:20240305:907| Exec:Success| Update Units Set Status_id=2");
    EXPECT_EQ(HistoryLine(12, 20241231, 5, "x"), "12:20241231:5|x");
}

TEST(SessionLog, FloorPlanStateTablesAreRecognisedInAnyCase) {
    // The floor-plan state tables are matched regardless of case; a plain Units statement does not
    // count.
    EXPECT_TRUE(IsFloorPlanStateStatement("update currentunitsinfo set x=1"));
    EXPECT_TRUE(IsFloorPlanStateStatement("Delete From UserUnitsInfo"));
    EXPECT_TRUE(IsFloorPlanStateStatement("insert into CURRENTUNITSRENTINFO values (1)"));
    EXPECT_FALSE(IsFloorPlanStateStatement("Update Units Set Status_id=0"));
}

TEST(SessionLog, AppendsWholeLinesAndSurvivesAnUnwritableFolder) {
    testsupport::TempDir dir;
    const std::string folder = dir.str() + "/";
    // Each call appends one line ending in "\n".
    EXPECT_TRUE(AppendDataLog(folder, kTraceLogName, "first"));
    EXPECT_TRUE(AppendDataLog(folder, kTraceLogName, "second"));
    std::ifstream in(folder + kTraceLogName);
    std::stringstream s;
    s << in.rdbuf();
    EXPECT_EQ(s.str(), "first\nsecond\n");
    // A missing folder is not created; the call returns false instead of throwing.
    EXPECT_FALSE(AppendDataLog(folder + "missing/", kTraceLogName, "lost"));
}

}  // namespace
