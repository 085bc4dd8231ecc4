/*
 * Builds and runs the session's search picker form: the session's one instance is fetched,
 * refilled with the caller's query and shown modally. Prepare trims and stores the query, and Open
 * loads the first rows unless the picker waits for typing. Every edit of the search box then
 * reloads the rows through the statement GeneralSearchSql builds. ShowColumns fits the grid's
 * columns to whatever fields that statement returned, and Choose copies the current row's key and
 * name into ResultId and ResultName and closes the picker with OK.
 */
#include "restaurant/General_Search.h"

#include <cmath>

#include "core/Common_Query.h"
#include "core/Common_Types.h"
#include "core/MainModule.h"
#include "platform/web/Buttons.h"
#include "platform/web/DBGrid.h"
#include "platform/web/Inputs.h"
#include "platform/web/Session.h"
#include "platform/web/StdControls.h"
#include "restaurant/General_Search_Sql.h"
#include "restaurant/Picker_Form.h"

namespace {

std::string Trim(const std::string& s) {
    auto b = s.find_first_not_of(" \t\r\n");
    if (b == std::string::npos) return {};
    return s.substr(b, s.find_last_not_of(" \t\r\n") - b + 1);
}

// The form is the session's single instance, so any field the caller does not set here or in the
// Show functions keeps the value from the previous search.
TGeneralSearch& Prepare(const TGeneralSearchQuery& Query) {
    auto& f = web::CurrentSession()->GetForm<TGeneralSearch>();
    f.SearchFields = SplitSearchFields(Query.SearchFields);
    f.BaseSQL = Trim(Query.BaseSQL);
    f.KeyField = Trim(Query.KeyField);
    f.NameField = Trim(Query.NameField);
    f.NothingUntilTyped = Query.NothingUntilTyped;
    return f;
}

void Open(TGeneralSearch& f, web::ModalCallback Callback) {
    // A load failure is only shown: the picker still opens, and the next keystroke tries again.
    if (!f.NothingUntilTyped) {
        try {
            f.LoadList();
        } catch (const std::exception& e) {
            ShowMsg(web::UserErrorText(e), &f);
        }
    }
    f.ShowModal(std::move(Callback));
}

}  // namespace

TGeneralSearch::TGeneralSearch() : web::Form("GeneralSearch") {
    SetCaption(web::BiText("General search", "بحث عام"));
    SetBounds(0, 0, 480, 460);
    FormCap = new web::Panel(this, "FormCap");
    FormCap->SetAlign(web::Align::Top);
    FormCap->SetHeight(28);
    FormCap->SetCaption(web::BiText("General search", "بحث عام"));
    edtSearch = new web::Edit(this, "edtSearch");
    edtSearch->SetAlign(web::Align::Top);
    edtSearch->SetHeight(28);
    GValueList = new web::DBGrid(this, "GValueList");
    GValueList->SetWidth(460);  // the window's inside: the columns share it
    GValueList->SetAlign(web::Align::Client);
    GValueList->SetReadOnly(true);
    GValueList->SetDataSet(&dbgen);
    TPickerButtons buttons = SetupPickerForm(*this, *GValueList, web::BiText("Ok", "موافق"), [this] { Choose(); });
    btnOk = buttons.Ok;
    btnCancel = buttons.Cancel;
    dbgen.setName("General_SearchF");
    dbgen.setReadOnly(true);

    // Each change of the text reruns the query, so the rows follow every keystroke.
    edtSearch->OnChange = [this](web::Control&) { LoadList(); };
}

void TGeneralSearch::LoadList() {
    // NothingUntilTyped is passed on each load, so a box cleared back to blank lists nothing
    // again.
    OpenClientQuery(dbgen, GeneralSearchSql(BaseSQL, SearchFields, edtSearch->Text(), NothingUntilTyped), true);
    ShowColumns();
    edtSearch->SetFocus();
}

// One column a field of the rows, all of one width sharing the grid; the first two carry the
// caller's titles, the others (and an untitled one) their field's name.
void TGeneralSearch::ShowColumns() {
    // A closed data set counts as zero fields, which clears any columns and leaves nothing to
    // size.
    const int count = dbgen.active() ? dbgen.fieldCount() : 0;
    auto& columns = GValueList->Columns();
    // Columns are rebuilt only when the field names differ in number, order or spelling (ignoring
    // case), so reloads of the same statement keep the grid's columns.
    bool same = int(columns.size()) == count;
    for (int i = 0; same && i < count; ++i) same = db::SameText(columns[i].fieldName, dbgen.field(i).name());
    if (!same) {
        GValueList->ClearColumns();
        for (int i = 0; i < count; ++i)
            GValueList->AddColumn(dbgen.field(i).name(), web::BiText(dbgen.field(i).name()));
    }
    const std::string* titles[] = {&Column0Title, &Column1Title};
    for (int i = 0; i < count; ++i) {
        // Every column gets an even share of the grid width, less 5: a 460 wide grid with 2 fields
        // gives round(230) - 5 = 225, with 3 fields round(153.3) - 5 = 148.
        columns[i].width = int(std::lround(double(GValueList->Width()) / count)) - 5;
        // An empty caller title falls back to the field name, and columns past the second always
        // use it.
        const std::string& title = i < 2 && !titles[i]->empty() ? *titles[i] : columns[i].fieldName;
        columns[i].title = web::BiText(title);
    }
    GValueList->Invalidate();
}

void TGeneralSearch::Choose() {
    // Nothing to choose answers Cancel and leaves ResultId and ResultName as they were.
    if (!dbgen.active() || dbgen.isEmpty()) {
        SetModalResult(web::mrCancel);
        return;
    }
    db::Variant key = dbgen[KeyField].value();
    db::Variant name = dbgen[NameField].value();
    ResultId = key.isNull() ? 0 : key.toInt();
    ResultName = name.isNull() ? "0" : name.toString();
    SetModalResult(web::mrOk);
}

void ShowGeneralSearch(web::ModalCallback Callback, const TGeneralSearchOptions& Options) {
    // Without a session nothing opens and the callback is never called.
    if (!web::CurrentSession()) return;
    TGeneralSearch& f = Prepare(Options.Query);
    f.Column0Title = Options.Column0Title;
    f.Column1Title = Options.Column1Title;
    // The starting results stay on the form unless OK replaces them.
    f.ResultId = Options.ResultId;
    f.ResultName = Options.ResultName;
    Open(f, std::move(Callback));
}

void ShowGeneralSearchSimple(web::ModalCallback Callback, const TGeneralSearchQuery& Query) {
    if (!web::CurrentSession()) return;
    TGeneralSearch& f = Prepare(Query);
    // No titles of its own: the columns show their field names, not the last caller's titles.
    f.Column0Title.clear();
    f.Column1Title.clear();
    Open(f, std::move(Callback));
}

void ShowCustomerSearch(bool Arabic, web::ModalCallback Callback) {
    // The name column follows the language, and that same column is both the one handed back as
    // the name and the only one searched.
    const std::string name = Arabic ? "Name_a" : "Name_e";
    ShowGeneralSearch(std::move(Callback),
                      {.Query = {.BaseSQL = "Select Customers.Cust_id , " + name + " From Customers",
                                 .KeyField = "Cust_id",
                                 .NameField = name,
                                 .SearchFields = name},
                       .Column0Title = "#",
                       .Column1Title = Arabic ? "اسم العميل" : " Cust Name"});
}
