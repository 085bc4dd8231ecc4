#pragma once
// The accounts fixture with what the cash forms need besides: report templates and a cache
// folder for printing, a group (1) with two users, cashier 7 (the session's user) and manager 8,
// the refusal of rights, and the text of the report last printed.
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "tests/accounts/LedgerFixture.h"

namespace accountstest {

class CashFormTest : public LedgerFormTest {
protected:
    void SetUp() override {
        LedgerFormTest::SetUp();
        if (IsSkipped()) return;
        conn->execute("INSERT INTO secUsers (User_id, Parent_id, User_name) VALUES (1, 0, 'Staff')");
        conn->execute("INSERT INTO secUsers (User_id, Parent_id, User_name) VALUES (7, 1, 'cashier')");
        conn->execute("INSERT INTO secUsers (User_id, Parent_id, User_name) VALUES (8, 1, 'manager')");
    }
    // The session's rights on the screen key from now on.
    void Rights(const char* key, bool open, bool add, bool edit, bool del) {
        TzSecUsersFormPreviliges r;
        r.ScreenKey = key;
        r.CanOperate = open;
        r.CanAdd = add;
        r.CanEdit = edit;
        r.CanDel = del;
        M().UserRightsArray.push_back(r);
    }
    // The text of the PDF the session printed last (removed afterwards), kept as KeepAs in
    // $TORVANE_KEEP_PDF when that is set; empty when nothing was printed.
    std::string PrintedText(const std::string& KeepAs) {
        namespace fs = std::filesystem;
        const std::vector<fs::path> pdfs = CachePdfs();
        if (pdfs.empty()) return {};
        const fs::path& pdf = pdfs.back();
        if (const char* keep = std::getenv("TORVANE_KEEP_PDF"))
            fs::copy_file(pdf, fs::path(keep) / KeepAs, fs::copy_options::overwrite_existing);
        std::string text = PdfText(pdf);
        fs::remove(pdf);
        return text;
    }
};

}  // namespace accountstest
