/*
 * Loads report templates from the session's data folder, sets the variables they share, and sends
 * prepared reports to server printers. Printers are chosen by index from the session's settings.
 * Without a session module, the program's files folder and default settings are used.
 */
#include "core/Report_Print.h"

#include <filesystem>
#include <stdexcept>

#include "complib/T11_Globals.h"
#include "core/Common_Types.h"
#include "core/DataFrTools.h"
#include "core/MainModule.h"
#include "platform/report/Error.h"
#include "platform/report/Report.h"

std::string ServerPrinterName(int Index) {
    const std::vector<std::string> printers = report::PrinterNames();
    // Indexes count from 0 over the printer list as the report library returns it; a negative or
    // too large index throws.
    if (Index < 0 || Index >= static_cast<int>(printers.size()))
        throw std::out_of_range("There is no printer number " + std::to_string(Index) + " on the server.");
    return printers[Index];
}

bool LoadReport(report::Report& Report, const std::string& Name, int PrinterIndex, int) {
    const TUniMainModule* m = GetMainModule();
    const std::filesystem::path folder = std::filesystem::path(m ? m->DataFolder : AppPath + "files/") / "Reports";
    std::filesystem::path file = folder / (Name + ".xml");  // what was tried when no file is there
    try {
        // The flag asks for the English template when the session is not Arabic, and also when
        // there is no session.
        file = report::TemplateFile(folder, Name, !(m && m->RTL()));
        Report = report::Report::LoadFile(file);
    } catch (const std::exception&) {
        ShowMsgOn(nullptr, LangText("لم يمكن تحميل ملف التقرير.", "Can't load report file.") + "\r\n" + file.string());
        return false;
    }
    // An index that names no server printer falls back to printer 0.
    if (PrinterIndex != -1) {
        try {
            Report.SetPrinter(ServerPrinterName(PrinterIndex));
        } catch (const std::out_of_range&) {
            Report.SetPrinter(ServerPrinterName(0));
        }
    }
    SetReportVariables(Report, Name);
    return true;
}

void SetReportVariables(report::Report& Report, const std::string&, const ReportVariableList& Extra) {
    const TUniMainModule* m = GetMainModule();
    const TAppSetupDataRec defaults;
    for (const auto& [name, value] : SharedReportVariables(m ? m->SetupData : defaults, AppName))
        Report.SetVariable(name, value);
    for (const auto& [name, value] : Extra) Report.SetVariable(name, value);
}

void PrintReceipt(report::PreparedReport& Report, const TPrintOptions& Options) {
    const TUniMainModule* m = GetMainModule();
    const TAppSetupDataRec defaults;
    const TAppSetupDataRec& setup = m ? m->SetupData : defaults;
    if (!Options.ReceiptMode) {
        // A setting of -1 means printer 0 for ordinary output.
        Report.printer = ServerPrinterName(setup.DefaultPrinter == -1 ? 0 : setup.DefaultPrinter);
        if (!Options.SkipOutput) GetDataFrTools().MyFrxShow(Report);
        return;
    }
    // Receipts: each output is tried on its own; a failure is reported and the next still runs.
    try {
        if (setup.ReceiptPrinter != -1) Report.printer = ServerPrinterName(setup.ReceiptPrinter);
        GetDataFrTools().MyFrxShow(Report);
    } catch (const std::exception&) {
        ShowMsgOn(nullptr, "unable to connect ReceiptPrinter 1");
    }
    if (!setup.UsetwoReceiptsprinters) return;
    try {
        // When ReceiptPrinter2 is -1, the second receipt keeps whatever printer the first receipt
        // left on the report.
        if (setup.ReceiptPrinter2 != -1) Report.printer = ServerPrinterName(setup.ReceiptPrinter2);
        if (!Options.SkipOutput) GetDataFrTools().MyFrxShow(Report);
    } catch (const std::exception&) {
        ShowMsgOn(nullptr, "unable to connect ReceiptPrinter 2");
    }
}
