/*
 * Creates web controls on a given parent and places them in one step. Each public builder
 * constructs the control with its parent and name. Where the control has a caption, it sets it
 * through Captioned. It then applies the bounds through Placed and returns the typed pointer, so
 * the caller can keep setting the control up.
 */
#include "complib/Control_Builders.h"

#include <utility>

#include "platform/web/Buttons.h"
#include "platform/web/Inputs.h"
#include "platform/web/StdControls.h"

namespace {

// Passes the four TBounds values in SetBounds order and returns the same typed pointer, so a
// builder can return it directly.
template <class T>
T* Placed(T* Control, TBounds Bounds) {
    Control->SetBounds(Bounds.Left, Bounds.Top, Bounds.Width, Bounds.Height);
    return Control;
}

// The caption is moved in before the control is placed, so no copy of the BiText is kept here.
template <class T>
T* Captioned(T* Control, web::BiText Caption, TBounds Bounds) {
    Control->SetCaption(std::move(Caption));
    return Placed(Control, Bounds);
}

}  // namespace

web::Label* NewLabelAt(web::Control* Parent, const char* Name, web::BiText Caption, TBounds Bounds) {
    return Captioned(new web::Label(Parent, Name), std::move(Caption), Bounds);
}

web::Edit* NewEditAt(web::Control* Parent, const char* Name, TBounds Bounds) {
    return Placed(new web::Edit(Parent, Name), Bounds);
}

web::Button* NewButtonAt(web::Control* Parent, const char* Name, web::BiText Caption, TBounds Bounds) {
    return Captioned(new web::Button(Parent, Name), std::move(Caption), Bounds);
}

web::SpeedButton* NewSpeedButtonAt(web::Control* Parent, const char* Name, web::BiText Caption, TBounds Bounds) {
    return Captioned(new web::SpeedButton(Parent, Name), std::move(Caption), Bounds);
}
