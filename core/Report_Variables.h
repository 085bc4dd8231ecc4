#pragma once
// The pure parts of report output: the variables every template shares and the name of an
// export file.
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "core/Top_General.h"

// "هاتف: " + Phone and "فاكس: " + Fax (two blanks between them when both are given); the
// English line with "Phone: " and "Fax: ".
std::string ContactLine(std::string_view Phone, std::string_view Fax, bool Arabic);

using ReportVariableList = std::vector<std::pair<std::string, std::string>>;

// Every variable the templates share, in the order they are set, with its value.
ReportVariableList SharedReportVariables(const TAppSetupDataRec& Setup, std::string_view AppName);

// Creates a new empty file Folder + "R-" + Stamp + Ext, or with "-1", "-2"... after the stamp
// when that name is taken, and returns its name (without the folder). Stamp is "hhmmss.zzz".
// Throws std::system_error when the folder cannot hold it.
std::string CreateExportFile(const std::string& Folder, std::string_view Stamp, std::string_view Ext);
