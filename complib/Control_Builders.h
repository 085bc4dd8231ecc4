#pragma once
// The small builders of hand-laid forms: each makes one control on its parent at the bounds
// given, with its caption where it has one.
#include "platform/web/BiText.h"

namespace web {
class Button;
class Control;
class Edit;
class Label;
class SpeedButton;
}  // namespace web

// Where a control sits in its parent, in pixels (the order SetBounds takes).
struct TBounds {
    int Left, Top, Width, Height;
};

web::Label* NewLabelAt(web::Control* Parent, const char* Name, web::BiText Caption, TBounds Bounds);
web::Edit* NewEditAt(web::Control* Parent, const char* Name, TBounds Bounds);
web::Button* NewButtonAt(web::Control* Parent, const char* Name, web::BiText Caption, TBounds Bounds);
web::SpeedButton* NewSpeedButtonAt(web::Control* Parent, const char* Name, web::BiText Caption, TBounds Bounds);
