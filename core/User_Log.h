#pragma once
// TUserLog: the rows of table secLog for one user, filtered by an optional date range
// (yyyymmdd, both ends included; 0 = not set), printed, and cleared for a date range.
#include <string>

#include "complib/T60_Ado.h"
#include "complib/T60_Classes.h"
#include "core/Form_Components.h"
#include "platform/web/Form.h"

namespace web {
class Button;
class DBGrid;
class DBText;
class Edit;
class Label;
class Panel;
class SpeedButton;
}  // namespace web

inline constexpr const char* kUserLogKey = "User_Log";

// The statement of a search: the user's rows, from DateFrom and up to DateTo when they are set.
std::string UserLogSql(int UserId, int DateFrom, int DateTo);

class TUserLog : public web::Form, public TFormComponents {
public:
    TUserLog();

    web::Panel* CaptionPanel;
    web::DBGrid* G;
    web::Label* lblUserName;
    web::DBText* xUserName;
    web::Label *lblFrom, *lblTo;
    web::Edit *xDateFrom, *xDateTo;
    web::Button *btnDateFrom, *BtnDateTo;
    web::SpeedButton *btnSearch, *btnOk, *btnClearLog, *btnPRint;
    Tx60ADODataSet DB;
    Tx60MsgHolder Fx;

    int UserNo = 0;
    int DateFrom = 0, DateTo = 0;  // yyyymmdd, 0 = not set

    void SetDate(bool From, int Date);
    void btnSearchClick();
    void btnClearLogClick();
    // Deletes the user's rows of the range chosen in the date-range dialog.
    void ClearRange(int RangeStart, int RangeEnd);
    void btnPRintClick();
    // The template of the session's language under the program folder.
    static std::string TemplateFile(bool Arabic);
};

// Opens the session's dialog (modal) on a user's rows when the user may open it.
void ShowUserLog(int UserNo);
