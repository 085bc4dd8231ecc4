#pragma once
// TTablesTypes: the table types (rows of UnitTypes): names, seat count and icon. A type needs
// a name in at least one language (the other takes the same text); a type that tables use
// is not deleted.
#include "complib/T60_Ado.h"
#include "complib/T60_Classes.h"
#include "core/Form_Components.h"
#include "platform/web/Form.h"

namespace web {
class DBEdit;
class DBGrid;
class Image;
class SpeedButton;
}  // namespace web

class TTablesTypes : public web::Form, public TFormComponents {
public:
    TTablesTypes();

    web::DBGrid* G;
    web::DBEdit *xUnit_type, *xName_a, *xName_e, *xSeat_Count;
    web::Image* img1;
    web::SpeedButton *btnAdd_DB, *btnDel_DB, *btnSave_DB, *btnCancel_DB, *btnPrint, *btnImage, *btnExit;
    Tx60ADODataSet DB;
    Tx60MsgHolder Fx;

    void LoadTypes();
    void ShowIcon();
    void PickIcon();
    // After the question: deletes the current type unless tables use it.
    void DeleteCurrent();
};

// The session's types list when the user may open Tables_Types; Mode is not used.
void ShowTablesTypes(int Mode);
