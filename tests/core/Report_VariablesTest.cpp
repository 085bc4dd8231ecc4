/*
 * Checks the report variable helpers: the phone and fax contact line in both languages, the full
 * shared variable list built from setup data and the application name, and CreateExportFile's
 * naming of export files.
 */
#include "core/Report_Variables.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "tests/support/TempDir.h"

namespace {

TEST(ReportVariables, ContactLines) {
    EXPECT_EQ(ContactLine("0551", "", false), "Phone: 0551");
    EXPECT_EQ(ContactLine("0551", "0552", false), "Phone: 0551  Fax: 0552");
    // A blank phone is left out together with its label.
    EXPECT_EQ(ContactLine(" ", "0552", false), "Fax: 0552");
    // Parts are joined by two spaces, and true gives the Arabic labels.
    EXPECT_EQ(ContactLine("0551", "0552", true), "هاتف: 0551  فاكس: 0552");
    EXPECT_EQ(ContactLine("", "", true), "");
}

TEST(ReportVariables, SharedVariablesCarryValuesAsTheyAre) {
    TAppSetupDataRec s;
    s.FirmInfo.FirmName = "Joe's Grill";
    s.FirmInfo.Phone = "1";
    s.FirmInfo.Fax = "";
    s.RecieptInfoOrd.Footer1 = "f1";
    s.RecieptInfoOrd.Footer2 = "f2";
    s.RecieptInfoOrd.Footer3 = "f3";
    s.FirmInfo.DebFoorer.Footer5 = "d5";
    ReportVariableList v = SharedReportVariables(s, "/srv/app/TorvaneWeb");
    auto value = [&](const std::string& name) {
        for (auto& [n, val] : v)
            if (n == name) return val;
        ADD_FAILURE() << "no variable " << name;
        return std::string();
    };
    // 40 variables in all; the sum follows the groups the list is built from.
    EXPECT_EQ(v.size(), 21u + 9u + 10u);
    EXPECT_EQ(value("_FirmName"), "Joe's Grill");
    EXPECT_EQ(value("Phonee_"), "Phone: 1");
    // Phonee_ carries the English contact line and Phone the Arabic one.
    EXPECT_EQ(value("Phone"), "هاتف: 1");
    EXPECT_EQ(value("AppName"), "/srv/app/TorvaneWeb");
    EXPECT_EQ(value("FooterO1"), "f1");
    EXPECT_EQ(value("FooterO2"), "f2");
    EXPECT_EQ(value("FooterO3"), "f3");
    EXPECT_EQ(value("DebFooter5"), "d5");
}

TEST(ReportVariables, ExportNamesGetACounterWhenTaken) {
    testsupport::TempDir dir;
    const std::string folder = dir.str() + "/";
    EXPECT_EQ(CreateExportFile(folder, "093005.120", ".pdf"), "R-093005.120.pdf");
    // The name starts with R-, and a taken name gets -1, -2 and so on before the extension; the
    // file is created, which marks the name as taken.
    EXPECT_EQ(CreateExportFile(folder, "093005.120", ".pdf"), "R-093005.120-1.pdf");
    EXPECT_EQ(CreateExportFile(folder, "093005.120", ".pdf"), "R-093005.120-2.pdf");
    EXPECT_TRUE(std::filesystem::exists(folder + "R-093005.120-1.pdf"));
    // A folder that does not exist throws std::system_error.
    EXPECT_THROW(CreateExportFile(folder + "missing/", "1", ".pdf"), std::system_error);
}

}  // namespace
