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
}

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

void ShowGeneralSearch(web::ModalCallback Callback, const std::string& BaseSQL, const std::string& KeyField,
                       const std::string& NameField, const std::string& Column0Title, const std::string& Column1Title,
                       int ResultId, const std::string& ResultName, const std::string& SearchFields,
                       bool NothingUntilTyped);
void ShowGeneralSearchSimple(web::ModalCallback Callback, const std::string& BaseSQL, const std::string& KeyField,
                             const std::string& NameField, const std::string& SearchFields, bool NothingUntilTyped);
