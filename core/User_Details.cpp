/*
 * Edits one user account and its per-screen rights in a modal form. Load reads the account row
 * into dbUser, inserting a new row when UserId is 0. It gets the group name and the stored rights
 * through the session's security object and copies them into the edits and into the in-memory
 * table dbScrPerm that the grid shows. Rights change only by a double click or the space key on a
 * grid cell, or through the four "all" boxes, each checked against the edit permission.
 * btnSaveClick moves the edits into dbUser, collects the rights from dbScrPerm and posts the row
 * and the rights together through PostWhole. There dbUser's beforePost checks the name, password
 * and administrator rules and hashes a typed password.
 */
#include "core/User_Details.h"

#include <stdexcept>

#include "complib/T11_Dates.h"
#include "core/Common_Query.h"
#include "core/Common_Sql.h"
#include "core/Common_Types.h"
#include "core/Form_Prepare.h"
#include "core/MainModule.h"
#include "core/Screen_Registry.h"
#include "core/UniFormCalendar.h"
#include "core/User_Security.h"
#include "platform/os/PasswordHash.h"
#include "platform/os/Text.h"
#include "platform/web/Buttons.h"
#include "platform/web/DBGrid.h"
#include "platform/web/Inputs.h"
#include "platform/web/Session.h"
#include "platform/web/StdControls.h"

namespace {
// Numbers read with Fx.GetItem in beforePost: 1 for a mismatch, 2 for an empty password, 3 for a
// bad name, 4 for a name already taken.
constexpr MsgDef kFxItems[] = {
    {1, "يوجد اختلاف فى كلمة السر", "Password not the same"},
    {2, "لا يوجد كلمة سر", "Password is empty"},
    {3, "اسم المستخدم غير صحيح", "Invalid user name"},
    {4, "اسم المستخدم موجود مسبقا", "User name already exist"},
};
// Registered during static initialisation; the constructor names kFxRegistered only to keep it
// referenced.
const bool kFxRegistered = RegisterMsgTable("TUserDetails.Fx", kFxItems);

// Field names of the four rights in dbScrPerm, in the order of grid columns 1 to 4 and of the four
// "all" boxes.
constexpr const char* kRightColumns[] = {"CanOperate", "CanAdd", "CanEdit", "CanDelete"};
constexpr int kPasswordMaxLength = 64;  // characters; the edits hold no more (the stored hash has a fixed size)

web::Label* FieldCaption(web::Control* parent, const char* name, web::BiText text, int left, int top) {
    auto* l = new web::Label(parent, name);
    l->SetCaption(std::move(text));
    l->SetBounds(left, top + 4, 110, 22);
    return l;
}

web::Edit* TextEdit(web::Control* parent, const char* name, int left, int top, int width, int maxLength) {
    auto* e = new web::Edit(parent, name);
    e->SetBounds(left, top, width, 26);
    e->SetMaxLength(maxLength);
    return e;
}

std::string DateText(int date) {
    // Zero or a negative value gives an empty text, so an unset expiry shows as an empty edit.
    if (date <= 0) return {};
    char buf[16];
    std::snprintf(buf, sizeof buf, "%04d-%02d-%02d", date / 10000, date / 100 % 100, date % 100);
    return buf;
}

// "yyyy-mm-dd" or "yyyymmdd" of a real Gregorian day; 0 otherwise.
int ParseDate(const std::string& text) {
    std::string digits;
    // Dashes and slashes are skipped and any other character rejects the text, so "yyyy/mm/dd" is
    // accepted too.
    for (char c : os::Trim(text)) {
        if (c >= '0' && c <= '9') digits += c;
        else if (c != '-' && c != '/') return 0;
    }
    // Exactly eight digits are needed, so a single-digit month or day is rejected.
    if (digits.size() != 8) return 0;
    const int date = std::stoi(digits);
    // Besides being a valid yyyymmdd, the date must not be one IsHijriDateInt takes as Hijri, and
    // it must convert to a non-empty DateTime.
    return IsValidDateInt(date) && !IsHijriDateInt(date) && IntToDate(date) != db::DateTime() ? date : 0;
}

int RightsFeatures(const TzSecUsersFormPreviliges& r) {
    // Packs the rights into bits 1, 2, 4 and 8; for example, operate and edit alone give 1 + 4 =
    // 5.
    return (r.CanOperate ? 1 : 0) + (r.CanAdd ? 2 : 0) + (r.CanEdit ? 4 : 0) + (r.CanDel ? 8 : 0);
}
}  // namespace

TUserDetails::TUserDetails() : web::Form("UserDetails"), Fx("UserDetails", "Fx", kFxItems) {
    (void)kFxRegistered;
    AddMsgHolder(Fx);
    AddDataSet(dbUser);
    SetCaption(web::BiText("User  details", "بيانات مستخدم"));
    SetBounds(0, 0, 760, 600);
    SetMinSize(640, 520);
    SetCloseOnEscape(true);

    auto* top = new web::Panel(this, "pUser");
    top->SetAlign(web::Align::Top);
    top->SetHeight(250);
    FieldCaption(top, "lbGroup", web::BiText("Group:", "المجموعة:"), 12, 8);
    lbgroupName = new web::Label(top, "lbgroupName");
    lbgroupName->SetBounds(125, 12, 230, 22);
    FieldCaption(top, "lbUser_name", web::BiText("User name:", "اسم المستخدم:"), 12, 40);
    xUser_name = TextEdit(top, "xUser_name", 125, 40, 230, 50);
    FieldCaption(top, "lbUser_pass", web::BiText("Password :", "كلمة السر :"), 12, 72);
    xUser_pass = TextEdit(top, "xUser_pass", 125, 72, 230, kPasswordMaxLength);
    xUser_pass->SetPasswordChar('*');
    FieldCaption(top, "lbpass", web::BiText("Confirm :", "تأكيد :"), 12, 104);
    xpass = TextEdit(top, "xpass", 125, 104, 230, kPasswordMaxLength);
    xpass->SetPasswordChar('*');
    FieldCaption(top, "lbPhone", web::BiText("Phone :", "الهاتف :"), 12, 136);
    xPhone = TextEdit(top, "xPhone", 125, 136, 230, 15);
    FieldCaption(top, "lbEmail", web::BiText("Email :", "البريد :"), 12, 168);
    xEmail = TextEdit(top, "xEmail", 125, 168, 230, 128);
    xUserExpires = new web::CheckBox(top, "xUserExpires");
    xUserExpires->SetCaption(web::BiText("Account Expire :", "الحساب ينتهي :"));
    xUserExpires->SetBounds(12, 202, 140, 24);
    FieldCaption(top, "lbExpire_date", web::BiText("Expire Date:", "تاريخ الانتهاء:"), 160, 198);
    xExpire_date = TextEdit(top, "xExpire_date", 255, 200, 100, 10);
    xExpire_date->SetEmptyText(web::BiText("yyyy-mm-dd"));
    btnPickDate = new web::Button(top, "btnPickDate");
    btnPickDate->SetCaption("...");
    btnPickDate->SetBounds(360, 200, 30, 26);
    Flags.Create(top, 420, 8);
    Flags.GuardEdits();

    auto* all = new web::Panel(this, "pAll");
    all->SetAlign(web::Align::Top);
    all->SetHeight(34);
    const struct {
        web::CheckBox** box;
        const char* name;
        const char* english;
        const char* arabic;
    } alls[] = {{&xOperateAll, "xOperateAll", "Operate All", "تشغيل الكل"},
                {&xAddAll, "xAddAll", "Add All", "إضافة الكل"},
                {&xEditAll, "xEditAll", "Edit All", "تعديل الكل"},
                {&xDeleteAll, "xDeleteAll", "Delete All", "حذف الكل"}};
    for (int i = 0; i < 4; ++i) {
        auto* b = new web::CheckBox(all, alls[i].name);
        b->SetCaption(web::BiText(alls[i].english, alls[i].arabic));
        b->SetBounds(12 + i * 150, 6, 140, 24);
        const std::string column = kRightColumns[i];
        // The column name is copied into the lambda, so each box keeps its own right.
        b->OnClick = [this, b, column](web::Control&) {
            // Without the permission the box is flipped back before NoPremissionAbort, so it keeps
            // showing the unchanged state.
            if (!SessionUserFlags().CanEditPerm) {
                b->SetChecked(!b->Checked());
                NoPremissionAbort();
            }
            // Sets the right on every row; SetRightOnAll checks the edit permission again.
            SetRightOnAll(column, b->Checked());
        };
        *alls[i].box = b;
    }

    auto* bottom = new web::Panel(this, "pButtons");
    bottom->SetAlign(web::Align::Bottom);
    bottom->SetHeight(44);
    btnSave = new web::Button(bottom, "btnSave");
    btnSave->SetCaption(web::BiText("Save", "حفظ"));
    // A save that may have been stored keeps the user as saved (PostWhole): Save again stores it once.
    SetMaybeStoredText(
        {"The connection to the database was lost while the user was being saved; it may have been saved. Press Save "
         "again to be sure: the user is not saved twice.",
         "انقطع الاتصال بقاعدة البيانات أثناء حفظ المستخدم، وقد يكون حُفظ. اضغط حفظ مرة أخرى للتأكد؛ لن يُحفظ المستخدم "
         "مرتين."});
    btnSave->SetBounds(12, 6, 110, 32);
    btnCancel = new web::Button(bottom, "btnCancel");
    btnCancel->SetCaption(web::BiText("Cancel", "إلغاء"));
    btnCancel->SetBounds(130, 6, 110, 32);

    dbScrPerm.setName("dbScrPerm");
    dbScrPerm.addField("User_id", db::FieldType::Integer);
    dbScrPerm.addField("Perm_group", db::FieldType::Integer);
    dbScrPerm.addField("Sec_name", db::FieldType::String, 50);
    dbScrPerm.addField("Features", db::FieldType::Integer);
    // One Boolean field per right, named as in kRightColumns so FlipRight and SetRightOnAll can
    // reach them by name.
    for (const char* c : kRightColumns) dbScrPerm.addField(c, db::FieldType::Boolean);
    dbScrPerm.addField("FormNameA", db::FieldType::String, 250);
    dbScrPerm.addField("FormNameE", db::FieldType::String, 250);
    dbScrPerm.createDataSet();
    AddDataSet(dbScrPerm);

    G = new web::DBGrid(this, "G");
    G->SetAlign(web::Align::Client);
    // The grid itself is read-only; rights change only through flipSelected and the "all" boxes.
    G->SetReadOnly(true);
    G->SetDataSet(&dbScrPerm);
    // Column 0 is the screen name, which Load switches to the Arabic field in right-to-left
    // sessions.
    G->AddColumn("FormNameE", web::BiText("Screen Name", "اسم الشاشة"), 300).readOnly = true;
    G->AddColumn("CanOperate", web::BiText("Operate", "تشغيل"), 80);
    G->AddColumn("CanAdd", web::BiText("Add", "إضافة"), 80);
    G->AddColumn("CanEdit", web::BiText("Edit", "تعديل"), 80);
    G->AddColumn("CanDelete", web::BiText("Delete", "حذف"), 80);
    // A double click on a right, or the space key on it, flips it.
    auto flipSelected = [this] {
        const int col = G->SelectedIndex();
        // Columns 1 to 4 map to kRightColumns[0..3], so acting on the screen name column changes
        // nothing.
        if (col >= 1 && col <= 4) FlipRight(kRightColumns[col - 1]);
    };
    G->OnDblClick = [flipSelected](web::Control&) { flipSelected(); };
    G->OnKeyDown = [flipSelected](web::Control&, web::KeyEvent& key) {
        if (key.key != " ") return;
        key.handled = true;
        flipSelected();
    };

    dbUser.setName("dbUser");
    // The password edits never show the stored password: left empty they keep it, and a
    // password typed into them replaces it.
    dbUser.beforePost = [this](db::DataSet& ds) {
        // Into the administrators' group (added or moved), or one of its members changed.
        RequireAdministratorFor(ds["Parent_id"].asInteger());
        // For an existing account the check uses the User_id the row had before this edit.
        if (ds.state() != db::DataSetState::Insert) RequireAdministratorForAccount(ds["User_id"].oldValue().toInt());
        const std::string name = ds["User_name"].asString();
        const std::string pass = xUser_pass->Text();
        // A row counts as having a password when User_pass is neither null nor empty, so a new
        // account needs one typed.
        const bool stored = !ds["User_pass"].isNull() && !ds["User_pass"].asString().empty();
        if (os::Trim(name).empty()) MsgAndAbort(Fx.GetItem(3), this);
        if (pass.empty() && !stored) MsgAndAbort(Fx.GetItem(2), this);
        // The confirmation must match even when both edits are empty, which keeps the stored
        // password.
        if (pass != xpass->Text()) MsgAndAbort(Fx.GetItem(1), this);
        TUserSecurity* sec = SessionUserSecurity();
        // Without the session's security object the name cannot be checked and is refused with
        // message 4.
        if (!sec || !sec->IsUserNameValid(ds["User_id"].asInteger(), name)) MsgAndAbort(Fx.GetItem(4), this);
        // The login ignores typed texts holding an SQL word: such an account could never log in.
        if (!IsSafeSQLText(name) || !IsSafeSQLText(pass))
            MsgAndAbort(LangText("اسم المستخدم أو كلمة السر تحتوي على كلمة غير مسموح بها",
                                 "The user name or password holds a word that cannot be used to log in"),
                        this);
        DrawAccountNumber(ds);
        // Hashing comes after every check, so an aborted post never puts a hash into the row.
        if (!pass.empty()) ds["User_pass"].setAsString(os::HashPassword(pass));
    };

    xUserExpires->OnClick = [this](web::Control&) { ShowExpiry(); };
    btnPickDate->OnClick = [this](web::Control&) {
        PickCalendarDate([this](int Date) { xExpire_date->SetText(DateText(Date)); });
    };
    btnSave->OnClick = [this](web::Control&) { btnSaveClick(); };
    btnCancel->OnClick = [this](web::Control&) { btnCancelClick(); };
    // Closing the window in any way drops unsaved edits of dbUser.
    OnClose = [this](web::Form&, web::CloseAction&) {
        if (dbUser.active() && dbUser.inEditMode()) dbUser.cancel();
    };
    OnCreate = [this](web::Form&) {
        PrepareForm(*this);
        const TUniMainModule* m = GetMainModule();
        // A form created without a logged-in user closes itself at once.
        if (!m || m->UserInfo.User_id == 0) Close();
    };
}

void TUserDetails::Load(int UserId, int GroupId, int DefaultFeatures) {
    // The session's form is used again for each opening, so the state of the last account is
    // cleared first.
    EditedUser = {};
    Rights.clear();
    TUserSecurity* sec = SessionUserSecurity();
    // For a new user UserId is 0, and the row is inserted below.
    OpenClientQuery(dbUser, "select * from secUsers  Where User_ID=" + std::to_string(UserId), false);
    std::string userText, rightsText;
    if (sec) sec->GetUserInfo(GroupId, userText, rightsText);
    TzSecUserInfo group;
    TzSecUsersFormPreviligesArray none;
    try {
        // Only the group's name is wanted; its rights go into none and are dropped.
        TextToSecUserInfo(FromTransportText(userText), "", group, none);
    } catch (const std::invalid_argument&) {
        // Text that does not parse counts as no group and leaves the group caption empty.
        group.User_name.clear();  // no such group
    }
    lbgroupName->SetCaption(web::BiText(group.User_name));

    if (UserId != 0 && sec) {
        sec->GetUserInfo(UserId, userText, rightsText);
        const std::string storedRights = FromTransportText(rightsText);
        try {
            TextToSecUserInfo(FromTransportText(userText), storedRights, EditedUser, Rights);
        } catch (const std::invalid_argument&) {
            Rights.clear();
        }
        // An account with no stored rights rows gets the full registry list below rather than an
        // empty grid.
        if (storedRights.empty()) Rights.clear();  // no rows stored: listed below from the registry
    }
    if (UserId == 0 && dbUser.active()) {
        dbUser.insert();
        // The id is drawn now so the rights rows built below carry it.
        dbUser["User_id"].setValue(DbNextID("secUsers", "User_ID", ""));
        dbUser["Parent_id"].setAsInteger(GroupId);
        dbUser["Features"].setAsInteger(DefaultFeatures);
        xUser_name->SetFocus();
    }
    // Rights is also empty after a parse failure, so the grid then falls back to the registry
    // list.
    if (Rights.empty()) FillScreenRights();

    // has is true for an inserted row or an existing one; with no row, every edit is cleared.
    const bool has = dbUser.active() && (dbUser.inEditMode() || !dbUser.isEmpty());
    auto text = [&](const char* field) {
        return has && !dbUser[field].isNull() ? dbUser[field].asString() : std::string();
    };
    xUser_name->SetText(text("User_name"));
    xUser_pass->SetText("");
    xpass->SetText("");
    xPhone->SetText(text("Phone"));
    xEmail->SetText(text("Email"));
    xUserExpires->SetChecked(has && dbUser["Expires"].asInteger() == 1);
    xExpire_date->SetText(has ? DateText(dbUser["Expire_date"].asInteger()) : "");
    ShowExpiry();
    const int features = has ? dbUser["Features"].asInteger() : 0;
    Flags.Show(features);
    // The "all" boxes start unchecked whatever the rights are; they act only when clicked.
    for (auto* b : {xOperateAll, xAddAll, xEditAll, xDeleteAll}) b->SetChecked(false);

    dbScrPerm.close();
    // Closing and recreating empties the in-memory table before the rights are appended.
    dbScrPerm.createDataSet();
    // Controls are detached during the fill so the grid is not redrawn for each appended row.
    dbScrPerm.disableControls();
    for (const auto& r : Rights) {
        dbScrPerm.append();
        dbScrPerm["User_id"].setAsInteger(has ? dbUser["User_id"].asInteger() : 0);
        dbScrPerm["Perm_group"].setAsInteger(features);
        dbScrPerm["Sec_name"].setAsString(r.ScreenKey);
        dbScrPerm["Features"].setAsInteger(RightsFeatures(r));
        dbScrPerm["CanOperate"].setAsBoolean(r.CanOperate);
        dbScrPerm["CanAdd"].setAsBoolean(r.CanAdd);
        dbScrPerm["CanEdit"].setAsBoolean(r.CanEdit);
        dbScrPerm["CanDelete"].setAsBoolean(r.CanDel);
        dbScrPerm["FormNameA"].setAsString(r.ScreenNameA);
        dbScrPerm["FormNameE"].setAsString(r.ScreenNameE);
        dbScrPerm.post();
    }
    dbScrPerm.first();
    dbScrPerm.enableControls();
    // The first grid column shows the screen name in the session's language.
    G->Columns().front().fieldName = IsRightToLeft() ? "FormNameA" : "FormNameE";
    G->Invalidate();
}

// Every registered screen, fully allowed; a key registered twice is listed once (its first
// entry), since only the first right of a key counts.
void TUserDetails::FillScreenRights() {
    // Keys already in Rights are skipped, so a key registered twice keeps its first entry.
    for (const auto& e : ScreenRegistry().Entries()) {
        bool seen = false;
        for (const auto& r : Rights) seen = seen || r.ScreenKey == e.Key;
        if (!seen) Rights.push_back({e.Key, e.ScreenNameA, e.ScreenNameE, true, true, true, true});
    }
}

void TUserDetails::ShowExpiry() {
    xExpire_date->SetEnabled(xUserExpires->Checked());
    btnPickDate->SetEnabled(xUserExpires->Checked());
}

void TUserDetails::FlipRight(const std::string& Column) {
    RequireEditPerm();
    // Does nothing on an empty table. Otherwise the flip applies to the current record, the row
    // selected in the grid.
    if (!dbScrPerm.active() || dbScrPerm.isEmpty()) return;
    dbScrPerm.edit();
    dbScrPerm[Column].setAsBoolean(!dbScrPerm[Column].asBoolean());
    dbScrPerm.post();
}

void TUserDetails::SetRightOnAll(const std::string& Column, bool Value) {
    RequireEditPerm();
    if (!dbScrPerm.active()) return;
    // The current record is remembered and restored after the loop has moved through every row.
    const int current = dbScrPerm.recNo();
    dbScrPerm.disableControls();
    for (dbScrPerm.first(); !dbScrPerm.eof(); dbScrPerm.next()) {
        dbScrPerm.edit();
        dbScrPerm[Column].setAsBoolean(Value);
        dbScrPerm.post();
    }
    if (current > 0) dbScrPerm.setRecNo(current);
    dbScrPerm.enableControls();
}

void TUserDetails::btnSaveClick() {
    RequireEditPerm();
    TUserSecurity* sec = SessionUserSecurity();
    // Nothing is saved when there is neither a stored row nor one being inserted.
    if (!sec || !dbUser.active() || (dbUser.isEmpty() && !dbUser.inEditMode())) return;
    const bool expires = xUserExpires->Checked();
    const int expireDate = expires ? ParseDate(xExpire_date->Text()) : 0;
    // An unchecked box skips the date check and sets only Expires to 0, leaving Expire_date as
    // stored.
    if (expires && expireDate == 0) MsgAndAbort(LangText("تاريخ انتهاء الحساب غير صحيح", "Invalid expire date"), this);
    if (!dbUser.inEditMode()) dbUser.edit();
    dbUser["User_name"].setAsString(os::Trim(xUser_name->Text()));
    // Phone and Email are written only when the text differs from the stored text.
    for (auto [field, edit] : {std::pair{"Phone", xPhone}, std::pair{"Email", xEmail}})
        if (dbUser[field].asString() != edit->Text())
            dbUser[field].setAsString(edit->Text());  // an untouched Null stays
    dbUser["Expires"].setAsInteger(expires ? 1 : 0);
    if (expires) dbUser["Expire_date"].setAsInteger(expireDate);
    dbUser["Features"].setAsInteger(Flags.Features());

    TzSecUsersFormPreviligesArray rights;
    // Rights are read by row number without moving the cursor, so the grid keeps its position.
    for (int r = 0; r < dbScrPerm.recordCount(); ++r) {
        TzSecUsersFormPreviliges p;
        p.ScreenKey = dbScrPerm.valueAt(r, "Sec_name").toString();
        // Screen names come from the registry again rather than from the grid rows.
        p.ScreenNameA = GetScreenName(p.ScreenKey, true);
        p.ScreenNameE = GetScreenName(p.ScreenKey, false);
        p.CanOperate = dbScrPerm.valueAt(r, "CanOperate").toBool();
        p.CanAdd = dbScrPerm.valueAt(r, "CanAdd").toBool();
        p.CanEdit = dbScrPerm.valueAt(r, "CanEdit").toBool();
        p.CanDel = dbScrPerm.valueAt(r, "CanDelete").toBool();
        rights.push_back(std::move(p));
    }
    TzSecUserInfo user;
    // A password typed for a stored account replaces its password: its logged-in pages end.
    const bool newPassword = dbUser.state() != db::DataSetState::Insert && !xUser_pass->Text().empty();
    // The user's row and rights are written together or not at all.
    PostWhole(*this, dbUser, [&] {
        user.User_id = dbUser["User_id"].asInteger();  // a new user's number is drawn by the post
        user.Parent_ID = dbUser["Parent_id"].asInteger();
        user.User_name = dbUser["User_name"].asString();
        FeaturesToPrivileges(Flags.Features(), user);
        std::string userText, rightsText;
        SecUserInfoToText(user, rights, userText, rightsText);
        // A false answer becomes an exception, which is how PostWhole learns this part failed.
        if (!sec->UpdateAccountInfo(user.User_id, ToTransportText(userText), ToTransportText(rightsText)))
            throw std::runtime_error(LangText("تعذرت كتابة الصلاحيات", "the rights could not be written"));
    });
    // The form's copies are updated only when PostWhole returns normally.
    EditedUser = user;
    Rights = std::move(rights);
    if (newPassword) {
        // His own change keeps the page he made it on; any other page of the account ends.
        const TUniMainModule* m = GetMainModule();
        // The third argument tells whether the account is the session's own, so its current page
        // can be kept; the new hash is passed along.
        EndLoginsOfAccount(user.User_id, "got a new password", m && m->UserInfo.User_id == user.User_id,
                           dbUser["User_pass"].asString());
    }
    SetModalResult(web::mrOk);
}

void TUserDetails::btnCancelClick() {
    if (dbUser.active() && dbUser.inEditMode()) dbUser.cancel();
    SetModalResult(web::mrCancel);
}

void ShowUserDetails(int UserId, int GroupId, int DefaultFeatures, std::function<void(bool Ok)> Closed) {
    // Nothing opens without the Open permission on User_Details or without a current session.
    if (!CheckPermission("User_Details", "Open")) return;
    web::Session* s = web::CurrentSession();
    if (!s) return;
    // The session's form is reloaded on each call, so Load has to reset everything it shows.
    auto& f = s->GetForm<TUserDetails>();
    f.Load(UserId, GroupId, DefaultFeatures);
    f.ShowModal([Closed](web::Form&, int result) {
        // Closed gets true only for the mrOk that a completed save sets.
        if (Closed) Closed(result == web::mrOk);
    });
}
