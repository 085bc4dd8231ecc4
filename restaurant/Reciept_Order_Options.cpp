/*
 * Opens the delivery-order receipt dialog after checking the order kind's Open right, bringing an
 * open one to the front.
 */
#include "restaurant/Reciept_Order_Options.h"

#include "core/Common_Types.h"
#include "platform/web/Session.h"

void ShowRecieptOrderOptions() {
    if (!CheckPermission(kOrderRecieptKind.ScreenKey, "Open")) return;
    web::Session* s = web::CurrentSession();
    if (!s || s->BringFormToFront(kOrderRecieptKind.FormName)) return;
    s->NewForm<TRecieptOrderOptions>().ShowModal();
}
