#pragma once
// How every printable screen prints: LoadReport loads the template of the session's language,
// names the printer and sets the variables all templates share; the screen binds its data and
// prepares the report; PrintReceipt chooses the printer by the settings and shows the PDF.
#include <string>

#include "core/Report_Variables.h"

namespace report {
class Report;
struct PreparedReport;
}  // namespace report

// Loads DataFolder + "Reports/" + Name (+ "_e" in English when present) + ".xml". A template
// that cannot be loaded shows "Can't load report file." with the path tried and gives false.
// PrinterIndex -1 keeps the report's printer; any other names the server printer at that index
// (the first printer when there is none). Spare is not used.
bool LoadReport(report::Report& Report, const std::string& Name, int PrinterIndex, int Spare = -1);
// Sets the shared variables, then the extra name/value pairs, as plain values.
void SetReportVariables(report::Report& Report, const std::string& Name, const ReportVariableList& Extra = {});
// How PrintReceipt outputs a report.
struct TPrintOptions {
    // On the receipt printer (and again on the second receipt printer when the settings use
    // two), else on the default printer.
    bool ReceiptMode = false;
    // Leaves out the default output and the second receipt.
    bool SkipOutput = false;
};
// Outputs a prepared report as Options say.
void PrintReceipt(report::PreparedReport& Report, const TPrintOptions& Options = {});

// The name of the server printer at Index; throws std::out_of_range when there is none.
std::string ServerPrinterName(int Index);
