#pragma once
// TTablesList: the restaurant's tables (rows of Units) with their type, remarks and the
// picture of their type. Saving a table refreshes or adds its tile on the floor plan. Tables
// are deleted only from the floor plan. A new table is offered the number after the highest
// table number (compared as numbers, though they are kept as text).
#include "complib/T60_Ado.h"
#include "complib/T60_Classes.h"
#include "core/Form_Components.h"
#include "platform/web/Form.h"

namespace web {
class Button;
class DBEdit;
class DBGrid;
class DBMemo;
class Image;
class Label;
class SpeedButton;
}  // namespace web

class TTablesList : public web::Form, public TFormComponents {
public:
    TTablesList();

    web::DBGrid* G;
    web::DBEdit* xUnit_id;
    web::DBMemo* xRemarks;
    web::Button* btnType;
    web::Label* xUnitTypeName;
    web::Image* Img;
    web::SpeedButton *btnAdd_DB, *btnDel_DB, *btnSave_DB, *btnCancel_DB, *btnPrint, *btnExit;
    Tx60ADODataSet DB;
    Tx60MsgHolder Fx;

    void LoadTables();
    void PickType();
    void ShowTypePicture();

private:
    void AfterScroll();
};

// The session's tables list when the user may open Tables_List; on table UnitId when above 0.
void ShowTablesList(int UnitId);
// The number after the highest numeric table number ("1" when there is none).
std::string NextTableNumber();
