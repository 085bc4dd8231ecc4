#pragma once
// The common creation step of every form (and of the floor-plan frame), the record buttons
// named "btn" + action + "_" + dataset and their shared click handler, and the binding of
// data-aware edits to the field named in their hint.
#include <string>
#include <string_view>

#include "platform/web/Form.h"
#include "platform/web/Frame.h"

namespace web {
class SpeedButton;
}

// Puts the form into the session's direction and prepares its components: button glyphs by
// name, caption panels, message tables (not outside a session). When the form closes, what its
// own datasets (those it added to its components) hold in edit or insert state is cancelled,
// after its OnClose let it close and before its modal callback runs.
void PrepareForm(web::Form& Form, web::FormPosition Position = web::FormPosition::Center);
void PrepareFrame(web::Frame& Frame);

// Enables every record button of the form (a speed button named "btn" + action + "_" +
// dataset, holding "_db") by the state of its dataset; a button whose dataset the form does
// not have is disabled. Forms call it after every event of their datasets.
void UpdateActionButtons(web::Form& Form);
// The click handler shared by the record buttons: edit, insert, cancel, post, navigation, and
// delete after a Yes to the confirmation.
void Button_BDClick_(web::Form& Form, web::Control& Sender);

// Binds every data-aware edit whose data field is empty to the field named in its hint. A hint
// that names the edit's field binds it and is not shown as a tip.
void BindEditsFromHints(web::Form& Form);

// Loads the glyph of a speed button from the program folder's imgs/ by the button's name.
void LoadButtonGlyph(web::SpeedButton& Button, bool RightToLeft, const std::string& AppFolder);

// The first component owned by Owner whose name equals Name, trimmed and ignoring case.
web::Control* FindComponentByName(const web::ComponentOwner& Owner, std::string_view Name);
bool SameName(std::string_view A, std::string_view B);
