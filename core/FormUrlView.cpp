/*
 * Builds the report viewer in code: a top panel holding a close button, which is also the Escape
 * and cancel button, above a URL frame filling the rest. At creation the form closes itself when
 * there is no main module or the user id is zero. When shown, it shrinks to the browser viewport.
 * ShowUrlView makes a new viewer in the current session, sets its URL and shows it.
 */
#include "core/FormUrlView.h"

#include "core/Form_Prepare.h"
#include "core/MainModule.h"
#include "platform/web/Buttons.h"
#include "platform/web/Session.h"
#include "platform/web/StdControls.h"

TFormUrlView::TFormUrlView() : web::Form("FormUrlView") {
    SetCaption("Report");
    SetMinSize(800, 426);
    SetBounds(0, 0, 1000, 700);
    SetCloseOnEscape(true);
    PanelBotton = new web::Panel(this, "PanelBotton");
    PanelBotton->SetAlign(web::Align::Top);
    PanelBotton->SetHeight(34);
    btnClose = new web::SpeedButton(PanelBotton, "btnClose");
    btnClose->SetBounds(4, 3, 80, 28);
    btnClose->SetCaption(web::BiText("Close", "خروج"));
    btnClose->SetHint("خروج [ESC]");
    btnClose->SetCancel(true);
    btnClose->OnClick = [this](web::Control&) { Close(); };
    URLFrame = new web::UrlFrame(this, "URLFrame");
    URLFrame->SetAlign(web::Align::Client);
    OnCreate = [this](web::Form&) { FormCreate(); };
    OnShow = [this](web::Form&) { FormShow(); };
}

void TFormUrlView::FormCreate() {
    PrepareForm(*this);
    const TUniMainModule* m = GetMainModule();
    if (!m || m->UserInfo.User_id == 0) Close();
}

void TFormUrlView::FormShow() {
    // Never larger than the page the main form fills.
    const web::Session* s = GetSession();
    if (!s) return;
    // Each side is clamped on its own: a 1000x700 window in a 1280x600 viewport gets height 600
    // and top 0, with its width and left unchanged.
    if (Height() > s->ViewportHeight()) {
        SetHeight(s->ViewportHeight());
        SetTop(0);
    }
    if (Width() > s->ViewportWidth()) {
        SetWidth(s->ViewportWidth());
        SetLeft(0);
    }
}

TFormUrlView& ShowUrlView(const std::string& Url) {
    // Dereferences the current session without a check, so callers must run inside a session;
    // MyFrxShow ensures one through RequireSession first.
    TFormUrlView& view = web::CurrentSession()->NewForm<TFormUrlView>();
    view.URLFrame->SetUrl(Url);
    view.Show();
    return view;
}
