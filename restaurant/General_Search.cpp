#include "restaurant/General_Search.h"

#include "core/Common_Query.h"
#include "core/Common_Types.h"
#include "core/MainModule.h"
#include "platform/web/Buttons.h"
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

TGeneralSearch& Prepare(const std::string& BaseSQL, const std::string& KeyField, const std::string& NameField,
                        const std::string& SearchFields, bool NothingUntilTyped) {
    auto& f = web::CurrentSession()->GetForm<TGeneralSearch>();
    f.SearchFields = SplitSearchFields(SearchFields);
    f.BaseSQL = Trim(BaseSQL);
    f.KeyField = Trim(KeyField);
    f.NameField = Trim(NameField);
    f.NothingUntilTyped = NothingUntilTyped;
    return f;
}

void Open(TGeneralSearch& f, web::ModalCallback Callback) {
    if (!f.NothingUntilTyped) {
        try {
            f.LoadList();
        } catch (const std::exception& e) {
            ShowMsg(std::string("Exception: ") + e.what(), &f);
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
    GValueList = new web::RadioGroup(this, "GValueList");
    GValueList->SetAlign(web::Align::Client);
    TPickerButtons buttons = SetupPickerForm(*this, *GValueList, web::BiText("Ok", "موافق"), [this] { Choose(); });
    btnOk = buttons.Ok;
    btnCancel = buttons.Cancel;
    dbgen.setName("General_SearchF");
    dbgen.setReadOnly(true);

    edtSearch->OnChange = [this](web::Control&) { LoadList(); };
}

void TGeneralSearch::LoadList() {
    OpenClientQuery(dbgen, GeneralSearchSql(BaseSQL, SearchFields, edtSearch->Text(), NothingUntilTyped), true);
    std::vector<web::BiText> rows;
    if (dbgen.active()) {
        // The first two columns, as the grid's first two columns show them.
        int shown = std::min(2, dbgen.fieldCount());
        for (int r = 0; r < dbgen.recordCount(); ++r) {
            std::string line;
            for (int c = 0; c < shown; ++c) line += (c ? "  " : "") + dbgen.textAt(r, dbgen.field(c));
            rows.emplace_back(line);
        }
    }
    GValueList->SetItems(std::move(rows));
    GValueList->SetItemIndex(dbgen.active() && dbgen.recordCount() > 0 ? 0 : -1);
    GValueList->SetHint(web::BiText(Column0Title + " | " + Column1Title));
    edtSearch->SetFocus();
}

void TGeneralSearch::Choose() {
    int row = GValueList->ItemIndex();
    if (!dbgen.active() || dbgen.recordCount() == 0 || row < 0) {
        SetModalResult(web::mrCancel);
        return;
    }
    db::Variant key = dbgen.valueAt(row, KeyField);
    db::Variant name = dbgen.valueAt(row, NameField);
    ResultId = key.isNull() ? 0 : key.toInt();
    ResultName = name.isNull() ? "0" : name.toString();
    SetModalResult(web::mrOk);
}

void ShowGeneralSearch(web::ModalCallback Callback, const std::string& BaseSQL, const std::string& KeyField,
                       const std::string& NameField, const std::string& Column0Title, const std::string& Column1Title,
                       int ResultId, const std::string& ResultName, const std::string& SearchFields,
                       bool NothingUntilTyped) {
    if (!web::CurrentSession()) return;
    TGeneralSearch& f = Prepare(BaseSQL, KeyField, NameField, SearchFields, NothingUntilTyped);
    f.Column0Title = Column0Title;
    f.Column1Title = Column1Title;
    f.ResultId = ResultId;
    f.ResultName = ResultName;
    Open(f, std::move(Callback));
}

void ShowGeneralSearchSimple(web::ModalCallback Callback, const std::string& BaseSQL, const std::string& KeyField,
                             const std::string& NameField, const std::string& SearchFields, bool NothingUntilTyped) {
    if (!web::CurrentSession()) return;
    Open(Prepare(BaseSQL, KeyField, NameField, SearchFields, NothingUntilTyped), std::move(Callback));
}
