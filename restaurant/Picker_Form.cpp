/*
 * Wires a modal picker. It adds a bottom panel with OK and Cancel, sends OK, Enter and a double
 * click on List to Choose, and sends Cancel and Escape to a cancel modal result. It also closes
 * the form on creation when no user is logged in. The buttons are returned so the caller can
 * adjust them.
 */
#include "restaurant/Picker_Form.h"

#include "core/Form_Prepare.h"
#include "core/MainModule.h"
#include "platform/web/Buttons.h"
#include "platform/web/StdControls.h"

TPickerButtons SetupPickerForm(web::Form& Form, web::Control& List, web::BiText OkCaption,
                               const std::function<void()>& Choose) {
    // Key preview lets the form's OnKeyDown see Enter and Escape before the focused control does.
    Form.SetKeyPreview(true);
    auto* bottom = new web::Panel(&Form, "pBottom");
    bottom->SetAlign(web::Align::Bottom);
    bottom->SetHeight(40);
    TPickerButtons b;
    b.Ok = new web::SpeedButton(bottom, "btnOk");
    b.Ok->SetBounds(8, 6, 100, 28);
    b.Ok->SetCaption(std::move(OkCaption));
    b.Cancel = new web::SpeedButton(bottom, "btnCancel");
    b.Cancel->SetBounds(116, 6, 100, 28);
    b.Cancel->SetCaption(web::BiText("Cancel", "إلغاء"));
    web::Form* f = &Form;
    // Each handler keeps its own copy of Choose, so the caller's function need not outlive this
    // call.
    b.Ok->OnClick = [Choose](web::Control&) { Choose(); };
    List.OnDblClick = [Choose](web::Control&) { Choose(); };
    b.Cancel->OnClick = [f](web::Control&) { f->SetModalResult(web::mrCancel); };
    Form.OnKeyDown = [f, Choose](web::Control&, web::KeyEvent& k) {
        if (k.Is("Enter")) {
            // The key is marked handled, so the picker acts on it only once.
            k.handled = true;
            Choose();
        } else if (k.Is("Escape")) {
            k.handled = true;
            f->SetModalResult(web::mrCancel);
        }
    };
    // This replaces any OnCreate the form had before.
    Form.OnCreate = [f](web::Form&) {
        PrepareForm(*f);
        const TUniMainModule* m = GetMainModule();
        if (!m || m->UserInfo.User_id == 0) f->Close();
    };
    return b;
}
