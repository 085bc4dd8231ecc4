/*
 * Builds the name/value pairs that every report template receives from the firm and receipt
 * settings. Also creates uniquely named empty export files without overwriting existing ones.
 */
#include "core/Report_Variables.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <system_error>

#include "complib/T11_Text.h"

std::string ContactLine(std::string_view Phone, std::string_view Fax, bool Arabic) {
    std::string line;
    // Blank parts are left out. Phone blank with Fax "123" gives "Fax: 123"; both blank give the
    // empty text.
    if (!IsBlank(Phone)) line = std::string(Arabic ? "هاتف: " : "Phone: ") + std::string(Phone);
    if (!IsBlank(Fax)) {
        if (!line.empty()) line += "  ";
        line += std::string(Arabic ? "فاكس:" : "Fax:") + " " + std::string(Fax);
    }
    return line;
}

ReportVariableList SharedReportVariables(const TAppSetupDataRec& Setup, std::string_view AppName) {
    const TFirmInfo& firm = Setup.FirmInfo;
    ReportVariableList vars;
    // Each firm value is stored under three spellings: the plain name, and the name with a leading
    // or a trailing underscore.
    auto three = [&](std::initializer_list<const char*> names, const std::string& value) {
        for (const char* n : names) vars.emplace_back(n, value);
    };
    three({"FirmName", "FirmName_", "_FirmName"}, firm.FirmName);
    three({"Address", "_Address", "Address_"}, firm.Address);
    three({"FirmNamee", "FirmNamee_", "_FirmNamee"}, firm.FirmNameE);
    three({"Addresse", "_Addresse", "Addresse_"}, firm.AddressE);
    three({"Phone", "_Phone", "Phone_"}, ContactLine(firm.Phone, firm.Fax, true));
    three({"Phonee", "_Phonee", "Phonee_"}, ContactLine(firm.Phone, firm.Fax, false));
    three({"AppName", "_AppName", "AppName_"}, std::string(AppName));
    const TRecieptInfo& inv = Setup.RecieptInfoinv;
    const TRecieptInfo& ord = Setup.RecieptInfoOrd;
    // These nine receipt lines follow the 21 firm entries. With the ten footers below, the list
    // ends with 40 entries.
    vars.insert(vars.end(), {{"Header1", inv.Header1},
                             {"Header2", inv.Header2},
                             {"Header3", inv.Header3},
                             {"HeaderO1", ord.Header1},
                             {"HeaderO2", ord.Header2},
                             {"HeaderO3", ord.Header3},
                             {"FooterO1", ord.Footer1},
                             {"FooterO2", ord.Footer2},
                             {"FooterO3", ord.Footer3}});
    const TCreditFooter& cr = firm.CRFooter;
    const TDebitsFooter& deb = firm.DebFoorer;
    vars.insert(vars.end(), {{"CRFooter1", cr.Footer1},
                             {"CRFooter2", cr.Footer2},
                             {"CRFooter3", cr.Footer3},
                             {"CRFooter4", cr.Footer4},
                             {"CRFooter5", cr.Footer5}});
    vars.insert(vars.end(), {{"DebFooter1", deb.Footer1},
                             {"DebFooter2", deb.Footer2},
                             {"DebFooter3", deb.Footer3},
                             {"DebFooter4", deb.Footer4},
                             {"DebFooter5", deb.Footer5}});
    return vars;
}

std::string CreateExportFile(const std::string& Folder, std::string_view Stamp, std::string_view Ext) {
    for (int n = 0;; ++n) {
        std::string name = "R-" + std::string(Stamp) + (n ? "-" + std::to_string(n) : std::string()) + std::string(Ext);
        // O_EXCL makes the call fail when the name already exists, so two callers with the same
        // stamp cannot both get one file. The file is only created and closed, with read and write
        // for its owner alone.
        int fd = ::open((Folder + name).c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
        if (fd >= 0) {
            ::close(fd);
            return name;
        }
        // Only EEXIST moves on to the next suffix; for example, if "R-101530.250.pdf" is taken,
        // "R-101530.250-1.pdf" is tried next. Any other error throws, naming the path.
        if (errno != EEXIST) throw std::system_error(errno, std::generic_category(), "cannot create " + Folder + name);
    }
}
