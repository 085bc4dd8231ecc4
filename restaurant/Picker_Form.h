#pragma once
// What the modal pickers (general search, item picker) share: the OK and Cancel buttons at the
// bottom, Enter (no modifier) for OK, Escape for Cancel, a double click on the list for OK, and
// the common creation step (closed when nobody is logged in).
#include <functional>

#include "platform/web/Form.h"

namespace web {
class Control;
class SpeedButton;
}  // namespace web

struct TPickerButtons {
    web::SpeedButton* Ok;
    web::SpeedButton* Cancel;
};

TPickerButtons SetupPickerForm(web::Form& Form, web::Control& List, web::BiText OkCaption,
                               const std::function<void()>& Choose);
