#include "core/Form_Prepare.h"

#include "complib/T11_Text.h"
#include "complib/T60_Ado.h"
#include "complib/T60_Classes.h"
#include "core/Button_Rules.h"
#include "core/Core_Text.h"
#include "core/Form_Components.h"
#include "core/MainModule.h"
#include "platform/db/DataSet.h"
#include "platform/os/Paths.h"
#include "platform/os/Text.h"
#include "platform/web/Buttons.h"
#include "platform/web/DBControls.h"
#include "platform/web/DBGrid.h"
#include "platform/web/Dialogs.h"
#include "platform/web/StdControls.h"

namespace {

constexpr const char* kTypeTheCaption = "Type the caption";

void StyleCaptionPanel(web::Panel& p) {
    p.SetColor("#dce1dc");  // red 220, green 225, blue 220
    web::Font f = p.GetFont();
    f.size = 16;
    f.bold = true;
    f.color = "#000080";  // navy
    p.SetFont(f);
}

bool IsCaptionPanel(const web::Control& c, bool frame) {
    return SameName(c.Name(), "FormCap") || (!frame && SameName(c.Name(), "PFCaption"));
}

// Grids show all their rows (they page by themselves) with the common column colours.
void StyleGrid(web::DBGrid& g) {
    for (web::GridColumn& c : g.Columns()) {
        c.titleColor = "#faf0c8";      // red 250, green 240, blue 200
        c.titleFontColor = "#800080";  // purple
        c.color = "#ffffff";
        c.fontColor = "";  // the window text colour of the theme
    }
    g.Invalidate();
}

template <class Edit>
void BindFromHint(Edit& e) {
    if (e.Hint().en.empty()) return;
    if (e.DataField().empty()) e.SetDataField(e.Hint().en);
    if (SameName(e.DataField(), e.Hint().en)) e.SetBindingHint(e.Hint());  // a field name, not a tip
}

void PrepareComponents(const web::ComponentOwner& owner, bool rtl, const std::string& appFolder, bool frame) {
    for (web::Control* c : owner.Components()) {
        if (auto* g = dynamic_cast<web::DBGrid*>(c)) {
            if (!frame) StyleGrid(*g);  // a frame's grids keep their own colours
        } else if (auto* b = dynamic_cast<web::SpeedButton*>(c)) {
            LoadButtonGlyph(*b, rtl, appFolder);
        } else if (auto* p = dynamic_cast<web::Panel*>(c)) {
            const std::string& caption = p->Caption().en;
            const bool placeholder = frame ? (caption == kTypeTheCaption || caption == "أكتب العنوان")
                                           : ContainsTextNoCase(caption, kTypeTheCaption);
            if (placeholder) p->SetCaption(frame ? " " : "");
            if (IsCaptionPanel(*p, frame)) StyleCaptionPanel(*p);
        }
    }
}

void PrepareMsgHolders(const TFormComponents* components, bool rtl) {
    if (!components) return;
    for (Tx60MsgHolder* h : components->MsgHolders()) {
        h->IsArabic = rtl;
        h->ISintraweb = true;
    }
}

// A window left by its Exit, Close or close box drops the edit or new record its own datasets
// hold unsaved: a list window is only hidden, and the next opening would otherwise store it
// when it reads the list again. A window that stores on leaving has posted before it closes.
// A dataset the window only shows (its caller's) is not among its own, and stays as it is.
void DropUnsavedRecords(web::Form& Form) {
    const auto* components = dynamic_cast<TFormComponents*>(&Form);
    if (!components) return;
    for (db::DataSet* ds : components->DataSets())
        if (ds->active() && ds->inEditMode()) ds->cancel();
}

}  // namespace

void LoadButtonGlyph(web::SpeedButton& Button, bool RightToLeft, const std::string& AppFolder) {
    for (const std::string& file : ButtonGlyphFiles(Button.Name(), RightToLeft)) {
        std::optional<std::string> found = os::FindFileIgnoringCase(AppFolder, file);
        if (!found) return;  // a missing image ends the rules for this button
        Button.SetGlyph("/" + found->substr(AppFolder.size()));
    }
}

void PrepareForm(web::Form& Form, web::FormPosition Position) {
    Form.OnClosing = DropUnsavedRecords;
    const TUniMainModule* m = GetMainModule();
    if (!m) return;
    Form.SetRightToLeft(m->RTL());
    Form.SetPosition(Position);
    PrepareComponents(Form, m->RTL(), m->AppFolder, false);
    PrepareMsgHolders(dynamic_cast<TFormComponents*>(&Form), m->RTL());
}

void PrepareFrame(web::Frame& Frame) {
    const TUniMainModule* m = GetMainModule();
    if (!m) return;
    PrepareComponents(Frame, m->RTL(), m->AppFolder, true);
    PrepareMsgHolders(dynamic_cast<TFormComponents*>(&Frame), m->RTL());
}

void UpdateActionButtons(web::Form& Form) {
    const auto* components = dynamic_cast<TFormComponents*>(&Form);
    for (web::SpeedButton* b : Form.ComponentsOf<web::SpeedButton>()) {
        if (!ContainsTextNoCase(NormaliseRecordButtonName(b->Name()), "_db")) continue;
        const RecordButton rb = ParseRecordButton(b->Name(), false);
        if (rb.action == RecordAction::None) continue;
        // Only the forms' own dataset class carries record buttons.
        const auto* ds =
            dynamic_cast<const Tx60ADODataSet*>(components ? components->FindDataSet(rb.dataSetName) : nullptr);
        bool enabled = false;
        if (ds && ds->active()) {
            const DataSetMode mode = ds->state() == db::DataSetState::Edit     ? DataSetMode::Edit
                                     : ds->state() == db::DataSetState::Insert ? DataSetMode::Insert
                                                                               : DataSetMode::Browse;
            enabled = RecordButtonEnabled(rb.action, mode, !ds->isEmpty());
        }
        b->SetEnabled(enabled);
    }
}

void BindEditsFromHints(web::Form& Form) {
    for (web::Control* c : Form.Components()) {
        if (auto* e = dynamic_cast<web::DBEdit*>(c)) BindFromHint(*e);
        else if (auto* m = dynamic_cast<web::DBMemo*>(c)) BindFromHint(*m);
    }
}

void Button_BDClick_(web::Form& Form, web::Control& Sender) {
    if (!dynamic_cast<web::SpeedButton*>(&Sender)) return;
    const RecordButton rb = ParseRecordButton(Sender.Name(), true);
    const auto* components = dynamic_cast<TFormComponents*>(&Form);
    db::DataSet* ds = components ? components->FindDataSet(rb.dataSetName) : nullptr;
    if (!ds) return;
    switch (rb.action) {
        case RecordAction::Edit: ds->edit(); break;
        case RecordAction::Add: ds->insert(); break;
        case RecordAction::Cancel: ds->cancel(); break;
        case RecordAction::Save: ds->post(); break;
        case RecordAction::First: ds->first(); break;
        case RecordAction::Prior: ds->prior(); break;
        case RecordAction::Next: ds->next(); break;
        case RecordAction::Last: ds->last(); break;
        case RecordAction::Delete: {
            const bool arabic = Form.IsRightToLeft();
            web::ConfirmDlg(arabic ? "سيتم حذف هذا السجل " : "This record will be deleted ", [ds](int result) {
                if (result == web::mrYes) ds->deleteRecord();
            });
            break;
        }
        case RecordAction::None: break;
    }
}

web::Control* FindComponentByName(const web::ComponentOwner& Owner, std::string_view Name) {
    for (web::Control* c : Owner.Components())
        if (SameName(c->Name(), Name)) return c;
    return nullptr;
}

bool SameName(std::string_view A, std::string_view B) { return os::EqualsIgnoreCase(os::TrimView(A), os::TrimView(B)); }
