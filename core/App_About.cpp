/*
 * Builds the fixed-size About form in code: a caption panel, the logo, a column of centred labels
 * and one OK button. The version is filled in when the form is created.
 */
#include "core/App_About.h"

#include "core/Form_Prepare.h"
#include "core/Upgrade_Form.h"

namespace {

constexpr const char* kProductName = "Torvane System";
constexpr const char* kProductNameHint = "ادارة المطعم وتوصيل الطلبات";

// Contact lines are data of each installation; these neutral texts stand until it sets its own.
constexpr const char* kNotice = "This program is licensed to its installation.";
constexpr const char* kOffice1 = "Main office: Tel. 000 000 0000  Fax 000 000 0001";
constexpr const char* kOffice2 = "Branch office: Tel. 000 000 0002  Fax 000 000 0003";
constexpr const char* kSupportPhone = "Technical support: 000 000 0004";
constexpr const char* kSupportMail = "support@example.invalid";

// Auto-size is off, so each label keeps its 400-pixel width inside the 420-pixel form and the
// centred text spans the whole form.
web::Label* Line(web::Control* parent, const char* name, const char* text, int top) {
    auto* l = new web::Label(parent, name);
    l->SetCaption(text);
    l->SetAutoSize(false);
    l->SetAlignment(web::TextAlign::Center);
    l->SetBounds(10, top, 400, 20);
    return l;
}

}  // namespace

TAppAbout::TAppAbout() : web::Form("AppAbout") {
    SetBounds(0, 0, 420, 380);
    SetFixed(true);
    SetKeyPreview(true);
    SetCloseOnEscape(true);
    SetCaption(web::BiText("About", "معلومات"));
    CaptionPanel = new web::Panel(this, "CaptionPanel");
    CaptionPanel->SetAlign(web::Align::Top);
    CaptionPanel->SetHeight(30);
    CaptionPanel->SetCaption(web::BiText("About", "معلومات"));
    ImgLogo = new web::Image(this, "ImgLogo");
    ImgLogo->SetBounds(160, 40, 100, 70);
    ImgLogo->SetProportional(true);
    ImgLogo->SetUrl("imgs/LOGO.GIF");
    // Rows step down by 24 pixels, with a wider gap before the notice line; LVer stays empty until
    // UniFormCreate runs.
    xappName = Line(this, "xappName", kProductName, 116);
    LVer = Line(this, "LVer", "", 140);
    Info1 = Line(this, "Info1", kProductName, 164);
    lbNotice = Line(this, "lbNotice", kNotice, 196);
    lbOffice1 = Line(this, "lbOffice1", kOffice1, 220);
    lbOffice2 = Line(this, "lbOffice2", kOffice2, 244);
    lbSupportPhone = Line(this, "lbSupportPhone", kSupportPhone, 268);
    lbSupportMail = Line(this, "lbSupportMail", kSupportMail, 292);
    btnOk = new web::Button(this, "btnOk");
    btnOk->SetCaption("Ok");
    btnOk->SetHint("موافق");
    btnOk->SetBounds(165, 326, 90, 30);
    btnOk->SetDefault(true);
    // As both the default and the cancel button, OK answers Enter and Escape alike, always with
    // mrOk.
    btnOk->SetCancel(true);
    btnOk->SetModalResult(web::mrOk);
    OnCreate = [this](web::Form&) { UniFormCreate(); };
}

void TAppAbout::UniFormCreate() {
    PrepareForm(*this);
    // The version shown comes from kSchemaVersion, and its Arabic line goes in the hint.
    const std::string version = kSchemaVersion;
    LVer->SetCaption("Ver: " + version);
    LVer->SetHint("الإصدار: " + version);
    // Both name labels are set again here so they also get the Arabic product name as their hint.
    for (web::Label* name : {xappName, Info1}) {
        name->SetCaption(kProductName);
        name->SetHint(kProductNameHint);
    }
}
