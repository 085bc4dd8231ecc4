#pragma once
// TGeneralSearch: the session's live-search picker. The caller gives a base select, the key
// and name columns, the columns searched and two column titles; every change of the typed
// text reloads the rows whose search columns contain it; OK hands the chosen row's key and
// name back through the form (OK on an empty list answers Cancel).
#include <string>
#include <vector>

#include "complib/T60_Ado.h"
#include "platform/web/Form.h"

namespace web {
class DBGrid;
class Edit;
class Panel;
class SpeedButton;
}  // namespace web

class TGeneralSearch : public web::Form {
public:
    TGeneralSearch();

    web::Panel* FormCap;
    web::Edit* edtSearch;
    web::DBGrid* GValueList;  // the rows (read-only); the chosen row is the current one
    web::SpeedButton* btnOk;
    web::SpeedButton* btnCancel;
    Tx60ADODataSet dbgen;

    std::string BaseSQL, KeyField, NameField;
    int ResultId = 0;
    std::string ResultName;
    std::vector<std::string> SearchFields;
    bool NothingUntilTyped = false;
    std::string Column0Title, Column1Title;  // titles of the grid's first two columns

    void LoadList();
    void Choose();

private:
    void ShowColumns();
};

// What the picker lists: BaseSQL's rows whose SearchFields ("A|B") all contain the typed text,
// KeyField and NameField handed back on OK; with NothingUntilTyped no row shows before typing.
struct TGeneralSearchQuery {
    std::string BaseSQL;
    std::string KeyField;
    std::string NameField;
    std::string SearchFields;
    bool NothingUntilTyped = false;
};

// A search with the titles of its first two columns ("" shows the field's name) and the
// results it starts with.
struct TGeneralSearchOptions {
    TGeneralSearchQuery Query;
    std::string Column0Title = {}, Column1Title = {};
    int ResultId = 0;
    std::string ResultName = {};
};

void ShowGeneralSearch(web::ModalCallback Callback, const TGeneralSearchOptions& Options);
// Neither titles nor results of its own: the columns show their field names.
void ShowGeneralSearchSimple(web::ModalCallback Callback, const TGeneralSearchQuery& Query);

// The general search picker over the customers by their name in the session's language (Arabic),
// its name column titled in that language; the callback reads ResultId and ResultName.
void ShowCustomerSearch(bool Arabic, web::ModalCallback Callback);
