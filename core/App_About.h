#pragma once
// The About box: the product's name, its version and the installation's contact lines. It is
// opened from the main form's menu and asks no right.
#include "platform/web/Buttons.h"
#include "platform/web/Form.h"
#include "platform/web/StdControls.h"

class TAppAbout : public web::Form {
public:
    TAppAbout();

    web::Panel* CaptionPanel;
    web::Image* ImgLogo;
    web::Label* xappName;
    web::Label* LVer;
    web::Label* Info1;
    web::Label* lbNotice;
    web::Label* lbOffice1;
    web::Label* lbOffice2;
    web::Label* lbSupportPhone;
    web::Label* lbSupportMail;
    web::Button* btnOk;

private:
    void UniFormCreate();
};
