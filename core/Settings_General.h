#pragma once
// TSettingsGeneral: the dialog of the general settings of the session (firm data and logo,
// printers, receipt options, voucher footers, serial starts, the VAT percentage). Loading
// fills the controls from the session's settings record; OK writes them back and saves every
// setting; Cancel leaves the record as it was. Its tabs follow the user's screen rights.
#include <string>
#include <vector>

#include "complib/T60_Classes.h"
#include "core/Form_Components.h"
#include "core/List_Image.h"
#include "platform/web/Form.h"

namespace web {
class Button;
class CheckBox;
class ComboBox;
class Edit;
class FileUpload;
class Image;
class PageControl;
class Panel;
class TabSheet;
}  // namespace web
struct TAppSetupDataRec;

class TSettingsGeneral : public web::Form, public TFormComponents {
public:
    TSettingsGeneral();

    web::PageControl* Pgcnr;
    web::TabSheet *Pg_Vouches, *Pg_Desktop, *x1tbshtPage_8, *Pg__General;
    web::Edit *FirmName, *Address, *Phone, *Fax;
    web::Image* img;
    web::Button *btnAdd, *btnDel;
    web::FileUpload* UniFileUpload1;
    web::ComboBox *cbDefaultPrinter, *cbBarCodePrinter, *cbReceiptPrinter, *cbReceiptPrinter2;
    web::CheckBox *chUsetwoReceiptsprinters, *cbPrintPreview, *cbUseReceiptinInv, *cbUseReceiptinOrder;
    web::CheckBox *AutomatecPayment, *chShowReceipprinteDialog, *ActionToolbar, *TransActionToolbar;
    web::Panel *pnlinv, *pnlorder;
    web::Button *btnRecieptOption, *btnRecieptOrderSetupOptions, *btnBarcodeOption;
    web::Edit* txtTaxpercentage;
    web::Edit* CreditsFooter[5];
    web::Edit* DebitsFooter[5];
    web::Edit *Numbering1, *Numbering2, *Numbering3;
    web::Button *DesktopBackground, *UnitFontInfo, *StatusFontInfo;
    web::Button *btnOk, *btnCancel;
    Tx60MsgHolder Fx, Msg;
    TList_Image Images;

    // The logo the dialog shows; it reaches the settings only with OK.
    std::string LogoPath;

    void LoadSettingsControls(const TAppSetupDataRec& Setup);
    // Writes the controls of the tabs the user may see into Setup (the others keep Setup's
    // values); a VAT percentage that is no number from 0 to 100 is refused (message and abort)
    // and leaves Setup untouched.
    void StoreSettingsControls(TAppSetupDataRec& Setup);
    void btnOkClick();
    void LogoUploaded(const std::string& TempFile, const std::string& OriginalName);
    void SyncReceiptControls();

private:
    struct TTabs {
        bool General = false, Vouchers = false;
    };
    // The right-bound tabs the user may edit, asked of the rights again.
    TTabs EditableTabs() const;
    // The fields of Setup the dialog writes for those tabs.
    static std::vector<const void*> EditedFields(TAppSetupDataRec& Setup, TTabs Tabs);
    void ShowLogo();
};

// Brings an open dialog to the front, or makes, loads and shows a new one modally.
void ShowGeneralSettings();
