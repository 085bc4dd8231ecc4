/*
 * Maps the fields of TAppSetupDataRec onto rows of the Settings table. BuildRows makes one
 * id-sorted list; each row has a name, a default, read and write keys and a function that points
 * at its field. LoadSettingsFrom reads every readable row through a TSettingsTable snapshot,
 * inserting missing rows with their defaults, and records what it saw in SettingsSeen.
 * SaveSettingsTo writes only the rows whose user, text or stored row differ from that record. A
 * per-folder cache of page settings lives ten seconds, and every save clears it.
 */
#include "core/SettingsStore.h"

#include <strings.h>

#include <algorithm>
#include <charconv>
#include <chrono>
#include <map>
#include <mutex>

#include "complib/T11_AdoDB.h"
#include "complib/T11_Globals.h"
#include "core/Common_Types.h"
#include "core/MainModule.h"
#include "platform/db/Connection.h"
#include "platform/db/DbError.h"
#include "platform/db/PostScope.h"
#include "platform/web/ErrorText.h"

namespace {

using K = TSettingKey;

// A cached record together with the time it was read, so SharedPageSettings can tell when it is
// older than kPageSettingsLife.
struct TPageSettings {
    TAppSetupDataRec Rec;
    std::chrono::steady_clock::time_point ReadAt;
};
constexpr std::chrono::seconds kPageSettingsLife{10};
std::mutex g_pageSettingsMutex;
// Shared by every session of the process and guarded by g_pageSettingsMutex.
std::map<std::string, TPageSettings> g_pageSettings;  // by program folder

// SaveSettingsTo calls this first, so a page never gets a cached record older than the last save
// made in this process.
void ForgetPageSettings() {
    std::lock_guard<std::mutex> lock(g_pageSettingsMutex);
    g_pageSettings.clear();
}
using D = TSettingDefault;

// A row whose default is the given text as it stands.
TSettingRow Fixed(int id, std::string name, std::string def, K read, K write,
                  std::function<TSettingRef(TAppSetupDataRec&)> field) {
    return {id, std::move(name), D::Fixed, std::move(def), read, write, std::move(field)};
}
// A row that is only written (nothing reads it back).
TSettingRow WriteOnly(int id, std::string name, std::function<TSettingRef(TAppSetupDataRec&)> field) {
    // ReadKey None makes LoadSettingsFrom skip the read; WriteKey General makes SaveSettingsTo
    // store the row under user -1.
    return {id, std::move(name), D::Fixed, "", K::None, K::General, std::move(field)};
}
TSettingRow Printer(int id, std::string name, std::function<TSettingRef(TAppSetupDataRec&)> field) {
    // The default is the current printer index, and both read and write use the given user, so
    // each user keeps their own printers.
    return {id, std::move(name), D::CurrentPrinter, "", K::GivenUser, K::GivenUser, std::move(field)};
}

std::vector<TSettingRow> BuildRows() {
    // G rows are stored under user -1 for everyone, U rows under the user the caller passes, and L
    // rows under the logged-in user (see KeyUser).
    const K G = K::General, U = K::GivenUser, L = K::LoggedInUser;
    std::vector<TSettingRow> r = {
        Fixed(100, "SetupData.FirmInfo.FirmName", "إسم المنشأة", G, G,
              [](auto& s) { return TSettingRef(&s.FirmInfo.FirmName); }),
        Fixed(101, "SetupData.FirmInfo.Address", "العنوان", G, G,
              [](auto& s) { return TSettingRef(&s.FirmInfo.Address); }),
        Fixed(102, "SetupData.FirmInfo.Phone", "الهاتف", G, G, [](auto& s) { return TSettingRef(&s.FirmInfo.Phone); }),
        Fixed(103, "SetupData.FirmInfo.Fax", "الفاكس", G, G, [](auto& s) { return TSettingRef(&s.FirmInfo.Fax); }),
        Fixed(108, "LockDesktop", "False", U, U, [](auto& s) { return TSettingRef(&s.LockDesktop); }),
        Fixed(109, "Recalc_UserID", "0", U, U, [](auto& s) { return TSettingRef(&s.Recalc_UserID); }),
        Fixed(110, "Recalc_StartDate", "0", U, U, [](auto& s) { return TSettingRef(&s.Recalc_StartDate); }),
        Fixed(111, "Recalc_StartTime", "0", U, U, [](auto& s) { return TSettingRef(&s.Recalc_StartTime); }),
        Fixed(112, "Recalc_EndDate", "0", U, U, [](auto& s) { return TSettingRef(&s.Recalc_EndDate); }),
        Fixed(113, "Recalc_EndTime", "0", U, U, [](auto& s) { return TSettingRef(&s.Recalc_EndTime); }),
        Fixed(114, "Recalc_TimeOut", "5", U, U, [](auto& s) { return TSettingRef(&s.Recalc_TimeOut); }),
        Fixed(135, "AutoPreparing", "True", G, G, [](auto& s) { return TSettingRef(&s.AutoPreparing); }),
        Fixed(136, "DefaultBranchID", "-1", U, G, [](auto& s) { return TSettingRef(&s.DefaultBranchID); }),
        Fixed(137, "AllowSequenceTours", "True", G, G, [](auto& s) { return TSettingRef(&s.AllowSequenceTours); }),
        Fixed(140, "AllowDues", "True", G, G, [](auto& s) { return TSettingRef(&s.AllowDues); }),
        Fixed(141, "AllowInsuranceCashBook", "False", G, G,
              [](auto& s) { return TSettingRef(&s.AllowInsuranceCashBook); }),
        Fixed(142, "AutoValidateRes", "True", G, G, [](auto& s) { return TSettingRef(&s.AutoValidateRes); }),
        Fixed(143, "RestrictCheckInDate", "True", G, G, [](auto& s) { return TSettingRef(&s.RestrictCheckInDate); }),
        Fixed(144, "RunCreditsAdviseAfterRent", "True", G, G,
              [](auto& s) { return TSettingRef(&s.RunCreditsAdviseAfterRent); }),
        {145, "DesktopBackground", D::UnderAppPath, "Graphics\\Background\\Back_01.jpg", L, L,
         [](auto& s) { return TSettingRef(&s.DesktopBackground); }},
        Fixed(148, "StatusFontInfo", "", L, L, [](auto& s) { return TSettingRef(&s.StatusFontInfo); }),
        Fixed(149, "UseActionToolbar", "True", L, L, [](auto& s) { return TSettingRef(&s.UseActionToolbar); }),
        Fixed(150, "UseTransactionToolbar", "True", L, L,
              [](auto& s) { return TSettingRef(&s.UseTransactionToolbar); }),
        Fixed(151, "AutoCheckOut", "False", G, G, [](auto& s) { return TSettingRef(&s.AutoCheckOut); }),
        WriteOnly(152, "LinkToLedgrix", [](auto& s) { return TSettingRef(&s.LinkToLedgrix); }),
        WriteOnly(153, "LedgrixPath", [](auto& s) { return TSettingRef(&s.LedgrixPath); }),
        WriteOnly(155, "LinkToAccounts", [](auto& s) { return TSettingRef(&s.LinkToAccounts); }),
        WriteOnly(156, "AccountsPath", [](auto& s) { return TSettingRef(&s.AccountsPath); }),
        WriteOnly(157, "AccFirm_id", [](auto& s) { return TSettingRef(&s.AccFirm_id); }),
        WriteOnly(158, "AccYear_id", [](auto& s) { return TSettingRef(&s.AccYear_id); }),
        WriteOnly(159, "AccCust", [](auto& s) { return TSettingRef(&s.AccCust); }),
        WriteOnly(160, "AccCash", [](auto& s) { return TSettingRef(&s.AccCash); }),
        WriteOnly(161, "AccBank", [](auto& s) { return TSettingRef(&s.AccBank); }),
        WriteOnly(162, "AccSales", [](auto& s) { return TSettingRef(&s.AccSales); }),
        WriteOnly(163, "AccUser", [](auto& s) { return TSettingRef(&s.AccUser); }),
        Fixed(164, "TimeAM_PM", "False", L, L, [](auto& s) { return TSettingRef(&s.TimeAM_PM); }),
        Fixed(206, "ShowHijriInReport", "False", G, G, [](auto& s) { return TSettingRef(&s.ShowHijriInReport); }),
        Fixed(261, "PreviewReceipt", "True", U, U, [](auto& s) { return TSettingRef(&s.PreviewReceipt); }),
        Printer(262, "BarCodePrinter", [](auto& s) { return TSettingRef(&s.BarCodePrinter); }),
        Printer(263, "ReceiptPrinter", [](auto& s) { return TSettingRef(&s.ReceiptPrinter); }),
        Printer(264, "DefaultPrinter", [](auto& s) { return TSettingRef(&s.DefaultPrinter); }),
        Fixed(265, "UseReceiptinInv", "False", G, G, [](auto& s) { return TSettingRef(&s.UseReceiptinInv); }),
        Fixed(273, "SetupData.LogoPath", "", G, G, [](auto& s) { return TSettingRef(&s.LogoPath); }),
        Fixed(274, "UseReceiptinOrd", "False", G, G, [](auto& s) { return TSettingRef(&s.UseReceiptinOrd); }),
        Printer(282, "ReceiptPrinter2", [](auto& s) { return TSettingRef(&s.ReceiptPrinter2); }),
        Fixed(283, "UsetwoReceiptsprinters", "False", U, U,
              [](auto& s) { return TSettingRef(&s.UsetwoReceiptsprinters); }),
        Fixed(284, "PrintPreview", "True", U, U, [](auto& s) { return TSettingRef(&s.PrintPreview); }),
        Fixed(285, "ShowReceipprinteDialog", "True", U, U,
              [](auto& s) { return TSettingRef(&s.ShowReceipprinteDialog); }),
        Fixed(286, "Taxpercentage", "0", G, G, [](auto& s) { return TSettingRef(&s.Taxpercentage); }),
    };
    // Ids 115 to 118 hold the four currency names; i is captured by value, so each lambda points
    // at its own array element.
    for (int i = 0; i < 4; ++i)
        r.push_back(Fixed(115 + i, "CurrNames[" + std::to_string(i + 1) + "]", DefaultCurrencyNames[i], G, G,
                          [i](auto& s) { return TSettingRef(&s.CurrNames[i]); }));
    // Ids 174 to 176, with each numbering starting at "1".
    for (int i = 0; i < 3; ++i)
        r.push_back(Fixed(174 + i, "Numbering[" + std::to_string(i + 1) + "]", "1", G, G,
                          [i](auto& s) { return TSettingRef(&s.Numbering[i]); }));
    // The ten advice-footer lines: credit footer (i = 1) on 179-183, debit footer (i = 2) on 184-188.
    for (int i = 0; i < 2; ++i)
        for (int j = 0; j < 5; ++j)
            r.push_back(Fixed(179 + i * 5 + j,
                              "AdviseFooter[" + std::to_string(i + 1) + "][" + std::to_string(j + 1) + "]", "", G, G,
                              [i, j](auto& s) { return TSettingRef(&s.AdviseFooter[i][j]); }));
    // Both receipt layouts: width then three headers and three footers.
    struct Layout {
        // The id of the layout's width row; its six text rows take the next six ids.
        int first;
        const char* prefix;
        // A member pointer, so one loop can reach either layout inside the record.
        TRecieptInfo TAppSetupDataRec::*info;
    };
    // The invoice layout takes ids 266 to 272 and the order layout 275 to 281: width at first,
    // then Header1 to Footer3 at first+1 to first+6.
    for (auto [first, prefix, info] : {Layout{266, "SetupData.RecieptInfoinv.", &TAppSetupDataRec::RecieptInfoinv},
                                       Layout{275, "SetupData.RecieptInfoOrd.", &TAppSetupDataRec::RecieptInfoOrd}}) {
        r.push_back(Fixed(first, std::string(prefix) + "rWidth", "8", G, G,
                          [info](auto& s) { return TSettingRef(&(s.*info).rWidth); }));
        // Member pointers to the six lines; each lambda copies its own pointer, so row first+1+k
        // always reaches line k.
        std::string TRecieptInfo::*lines[] = {&TRecieptInfo::Header1, &TRecieptInfo::Header2, &TRecieptInfo::Header3,
                                              &TRecieptInfo::Footer1, &TRecieptInfo::Footer2, &TRecieptInfo::Footer3};
        const char* names[] = {"Header1", "Header2", "Header3", "Footer1", "Footer2", "Footer3"};
        for (int k = 0; k < 6; ++k)
            r.push_back(Fixed(first + 1 + k, std::string(prefix) + names[k], "", G, G,
                              [info, line = lines[k]](auto& s) { return TSettingRef(&((s.*info).*line)); }));
    }
    // Sorted by id, so load and save visit the rows in id order even though the loops append their
    // rows after the list.
    std::sort(r.begin(), r.end(), [](auto& a, auto& b) { return a.Setting_id < b.Setting_id; });
    return r;
}

bool ParseBool(const std::string& t, bool& out) {
    // The words are matched ignoring case, so "TRUE" and "False" both parse.
    if (::strcasecmp(t.c_str(), "true") == 0) return out = true, true;
    if (::strcasecmp(t.c_str(), "false") == 0) return out = false, true;
    long long n = 0;
    // Otherwise only a whole integer counts: "2" gives true and "0" false, while "1x" or "" fail
    // and leave out unchanged.
    auto [p, ec] = std::from_chars(t.data(), t.data() + t.size(), n);
    if (ec != std::errc() || p != t.data() + t.size()) return false;
    out = n != 0;  // a number stands for a Boolean as it does in a variant: non-zero is true
    return true;
}

bool ParseInt(const std::string& t, int& out) {
    int n = 0;
    auto [p, ec] = std::from_chars(t.data(), t.data() + t.size(), n);
    // Leading spaces, a "+" sign, trailing text or a value outside the range of int all fail, and
    // out keeps its old value.
    if (ec != std::errc() || p != t.data() + t.size() || t.empty()) return false;
    out = n;
    return true;
}

}  // namespace

const std::vector<TSettingRow>& SettingRows() {
    // Built once on first use; a function-local static is initialised only once even when sessions
    // call this at the same time.
    static const std::vector<TSettingRow> rows = BuildRows();
    return rows;
}

// A linear search; an id that no row has gives null.
const TSettingRow* FindSettingRow(int id) {
    for (auto& r : SettingRows())
        if (r.Setting_id == id) return &r;
    return nullptr;
}

// Booleans become "True" or "False", ints decimal text and money its toString text, so the result
// parses back through SetSettingValueFromText.
std::string SettingValueText(const TSettingRef& ref) {
    struct {
        std::string operator()(std::string* v) const { return *v; }
        std::string operator()(int* v) const { return std::to_string(*v); }
        std::string operator()(bool* v) const { return *v ? "True" : "False"; }
        std::string operator()(db::Money* v) const { return v->toString(); }
    } text;
    return std::visit(text, ref);
}

// Returns false and leaves the field unchanged when the text does not parse for the field's type;
// a string field takes any text.
bool SetSettingValueFromText(const TSettingRef& ref, const std::string& t) {
    struct {
        const std::string& t;
        bool operator()(std::string* v) const { return *v = t, true; }
        bool operator()(int* v) const { return ParseInt(t, *v); }
        bool operator()(bool* v) const { return ParseBool(t, *v); }
        bool operator()(db::Money* v) const {
            auto m = db::Money::parse(t);
            if (!m) return false;
            *v = *m;
            return true;
        }
    } set{t};
    return std::visit(set, ref);
}

std::string SettingDefaultText(const TSettingRow& row) {
    switch (row.DefaultKind) {
        case TSettingDefault::Fixed: return row.Default;
        // The background row's default thus becomes AppPath followed by
        // "Graphics\Background\Back_01.jpg".
        case TSettingDefault::UnderAppPath: return AppPath + row.Default;
        case TSettingDefault::CurrentPrinter: return std::to_string(kDefaultPrinterIndex);
    }
    // Reached only for a DefaultKind value outside the enumerators.
    return row.Default;
}

namespace {

// The stored user of a row: general rows and user 0 (nobody logged in) use -1.
int KeyUser(TSettingKey key, int given, int loggedIn) {
    // For example, GivenUser with given 7 gives 7, LoggedInUser with a logged-in user of 5 gives
    // 5, and General gives -1 whoever is asking.
    int user = key == TSettingKey::General ? -1 : key == TSettingKey::GivenUser ? given : loggedIn;
    return user == 0 ? -1 : user;
}

// The text a save writes for a field: the currency words are always the fixed Arabic forms.
std::string SavedText(const TSettingRow& row, TAppSetupDataRec& Rec) {
    // Ids 115 to 118 are CurrNames[1] to [4]; id 117 always writes DefaultCurrencyNames[2],
    // whatever the field holds.
    return row.Setting_id >= 115 && row.Setting_id <= 118 ? DefaultCurrencyNames[row.Setting_id - 115]
                                                          : SettingValueText(row.Field(Rec));
}

}  // namespace

TSettingsTable::TSettingsTable(Tx11AdoConnection* Conn, TTraceLog Log)
    : conn_(Conn && Conn->Connected() ? Conn->Connection() : nullptr), log_(std::move(Log)) {
    if (!conn_ || !conn_->isOpen()) return;
    try {
        // The whole table is read once into values_, keyed by (id, user, dept), so each row lookup
        // afterwards needs no query.
        auto rs = conn_->query("SELECT Setting_id, User_ID, Dept_ID, Setting_value FROM Settings");
        for (auto& row : rs.rows) values_[{row[0].toInt(), row[1].toInt(), row[2].toInt()}] = row[3].toString();
        open_ = true;
    } catch (const std::exception& e) {
        // The failure is kept so that RequireOpen can rethrow the original database error; a load
        // only logs it and goes on with defaults.
        readFailure_ = std::current_exception();
        if (log_) log_("Settings: " + std::string(e.what()));
    }
}

void TSettingsTable::RequireOpen() const {
    if (open_) return;
    if (readFailure_) std::rethrow_exception(readFailure_);
    // SQLSTATE 08003 is the standard code for a connection that does not exist.
    throw db::DbError("The settings cannot be written: the database connection is closed", "08003");
}

void TSettingsTable::ReadSettingRow(int Setting_id, const std::string& Setting_name, const std::string& Default,
                                    std::string& Value, int User, int Dept) {
    // The default stands unless the snapshot holds a non-empty value; an empty stored value also
    // reads as the default.
    Value = Default;
    // User 0 becomes -1 here as in KeyUser, so callers passing 0 reach the general row.
    if (User == 0) User = -1;
    // With the table unread, the default is returned and nothing is inserted.
    if (!open_) return;
    auto it = values_.find({Setting_id, User, Dept});
    if (it != values_.end()) {
        if (!it->second.empty()) Value = it->second;
        return;
    }
    try {
        // Two sessions may add the same missing row at the same moment: the second insert
        // is then a no-op rather than a key violation.
        conn_->execute(
            "INSERT INTO Settings (Setting_id, Setting_name, Setting_value, Dept_ID, User_ID) VALUES (?, ?, ?, ?, ?) "
            "ON CONFLICT (Setting_id, Dept_ID, User_ID) DO NOTHING",
            {Setting_id, Setting_name, Default, Dept, User});
        // Cached after the insert, so reading the same key again from this table issues no further
        // statement.
        values_[{Setting_id, User, Dept}] = Default;
    } catch (const std::exception& e) {
        // A failed insert is only logged: Value already holds the default, so the load goes on.
        if (log_) log_("CopyStreamToFile1:" + std::string(e.what()));
    }
}

void TSettingsTable::WriteSetting(int Setting_id, const std::string& Setting_name, const std::string& Value, int User,
                                  int Dept) {
    if (User == 0) User = -1;
    if (!open_) return;
    // The value is always replaced, while the name is filled in only when the stored one is empty
    // or null.
    conn_->execute(
        "INSERT INTO Settings (Setting_id, Setting_name, Setting_value, Dept_ID, User_ID) VALUES (?, ?, ?, ?, ?) "
        "ON CONFLICT (Setting_id, Dept_ID, User_ID) DO UPDATE SET Setting_value = excluded.Setting_value, "
        "Setting_name = COALESCE(NULLIF(Settings.Setting_name, ''), excluded.Setting_name)",
        {Setting_id, Setting_name, Value, Dept, User});
    // Updating the snapshot lets HasRow see the row just written.
    values_[{Setting_id, User, Dept}] = Value;
}

bool TSettingsTable::HasRow(int Setting_id, int User, int Dept) const {
    // As with reads and writes, user 0 is looked up as -1.
    return values_.count({Setting_id, User == 0 ? -1 : User, Dept}) > 0;
}

void LoadSettingsFrom(Tx11AdoConnection* Conn, TAppSetupDataRec& Rec, int Given, int LoggedIn, const TTraceLog& Log) {
    // One snapshot serves every row of the load.
    TSettingsTable table(Conn, Log);
    // SettingsSeen records, for each id, the user and text a save compares against; the record is
    // only kept when the table was actually read.
    for (auto& row : SettingRows()) {
        auto field = row.Field(Rec);
        // Rows with ReadKey None are not read, and their fields keep what Rec held.
        if (row.ReadKey != TSettingKey::None) {
            std::string def = SettingDefaultText(row), value;
            table.ReadSettingRow(row.Setting_id, row.Setting_name, def, value, KeyUser(row.ReadKey, Given, LoggedIn),
                                 0);
            // A stored text that does not parse for the field, such as "yes" for a Boolean, gives
            // way to the default and is logged; the stored row is not changed.
            if (!SetSettingValueFromText(field, value)) {
                SetSettingValueFromText(field, def);
                if (Log)
                    Log("Settings: row " + std::to_string(row.Setting_id) + " (" + row.Setting_name + ") holds \"" +
                        value + "\", which is not a valid value; the default \"" + def + "\" is used");
            }
        }
        // Defaults that stand in for an unread table are not what the table holds.
        if (table.IsOpen() && row.WriteKey != TSettingKey::None)
            Rec.SettingsSeen[row.Setting_id] = {KeyUser(row.WriteKey, Given, LoggedIn), SettingValueText(field)};
        else Rec.SettingsSeen.erase(row.Setting_id);
    }
}

void SaveSettingsTo(Tx11AdoConnection* Conn, TAppSetupDataRec& Rec, int Given, int LoggedIn, const TTraceLog& Log,
                    const TSettingsFilter& Only) {
    // The page cache is cleared before anything else, even when the save later fails or writes
    // nothing.
    ForgetPageSettings();
    TSettingsTable table(Conn, Log);
    // A closed table throws here, with the read error when there was one, before any write is
    // planned.
    table.RequireOpen();
    struct TWrite {
        const TSettingRow* Row;
        int User;
        std::string Text;
    };
    std::vector<TWrite> writes;
    for (auto& row : SettingRows()) {
        if (row.WriteKey == TSettingKey::None) continue;
        // When Only is set, it picks rows by their field, so a window can save just its own
        // settings.
        if (Only && !Only(row.Field(Rec))) continue;
        std::string text = SavedText(row, Rec);
        const int user = KeyUser(row.WriteKey, Given, LoggedIn);
        auto seen = Rec.SettingsSeen.find(row.Setting_id);
        // A row is skipped only when the last load or save saw the same user and text and the row
        // exists. For example, once the logged-in user changes from 3 to 5, an L row now has user
        // 5 and is written even though its text is unchanged.
        if (seen != Rec.SettingsSeen.end() && seen->second.User == user && seen->second.Text == text &&
            table.HasRow(row.Setting_id, user, 0))
            continue;
        writes.push_back({&row, user, std::move(text)});
    }
    // Nothing changed, so no statement is run.
    if (writes.empty()) return;
    // Marks the written texts as seen, so a second save with the same values writes nothing.
    auto written = [&] {
        for (const TWrite& w : writes) Rec.SettingsSeen[w.Row->Setting_id] = {w.User, w.Text};
    };
    try {
        // Every planned write goes through one db::PostScope::whole call on the table's
        // connection.
        db::PostScope::whole(table.Connection(), [&] {
            for (const TWrite& w : writes)
                table.WriteSetting(w.Row->Setting_id, w.Row->Setting_name, w.Text, w.User, 0);
        });
    } catch (const db::DbError& e) {
        // kCommittedNotFlushed means the writes were committed, so SettingsSeen is updated before
        // the error goes on; any other error leaves it untouched, so a retry writes every row
        // again.
        if (e.sqlState() == db::sqlstate::kCommittedNotFlushed) written();
        throw;
    }
    written();
}

void LoadSettings(int User_id, int) {
    // Uses User_id as the given user and the session's user as the logged-in one; without a
    // session module nothing happens.
    if (TUniMainModule* m = GetMainModule())
        LoadSettingsFrom(&m->Conn, m->SetupData, User_id, m->UserInfo.User_id, WriteLog);
}

namespace {

// A settings window keeps what was typed when its save fails: saving again stores it for
// certain, and a setting written twice is stored once.
const web::BiText kSettingsMaybeStored{
    "The connection to the database was lost while the settings were being saved; they may have been saved. This "
    "window keeps what you typed: save it again to be sure.",
    "انقطع الاتصال بقاعدة البيانات أثناء حفظ الإعدادات، وقد تكون حُفظت. ما أدخلته باقٍ في هذه النافذة: احفظه مرة "
    "أخرى للتأكد."};

void SaveSessionSettingsFor(int Given, TAppSetupDataRec& Edited, const TSettingsFilter& Only,
                            const web::BiText& MaybeStored) {
    TUniMainModule* m = GetMainModule();
    // Without a session module nothing is saved and Edited is not copied.
    if (!m) return;
    try {
        SaveSettingsTo(&m->Conn, Edited, Given, m->UserInfo.User_id, WriteLog, Only);
    } catch (const db::DbError& e) {
        const std::string text =
            web::UserErrorText(e, "Settings: ", MaybeStored.en.empty() ? kSettingsMaybeStored : MaybeStored);
        // Any other database error goes to MsgAndAbort with its user text.
        if (e.sqlState() != db::sqlstate::kCommittedNotFlushed) MsgAndAbort(text);
        // Stored, though the disk complained: the session goes on with it, and is warned.
        m->SetupData = Edited;
        ShowMsg(text);
        return;
    }
    // The session takes the edited record, with its updated SettingsSeen, only after the save
    // stored it.
    m->SetupData = Edited;
}

}  // namespace

void SaveSessionSettings(TAppSetupDataRec& Edited, const TSettingsFilter& Only, const web::BiText& MaybeStored) {
    // The session's own user serves as both the given and the logged-in user.
    if (const TUniMainModule* m = GetMainModule())
        SaveSessionSettingsFor(m->UserInfo.User_id, Edited, Only, MaybeStored);
}

void SaveSettings(int User_id, int) {
    TUniMainModule* m = GetMainModule();
    if (!m) return;
    // A copy is saved, so the session's SetupData changes only through SaveSessionSettingsFor's
    // copy after a stored save.
    TAppSetupDataRec edited = m->SetupData;
    // An empty filter saves every writable row, and an empty message makes SaveSessionSettingsFor
    // use kSettingsMaybeStored.
    SaveSessionSettingsFor(User_id, edited, {}, {});
}

bool SharedPageSettings(const std::string& Folder, TAppSetupDataRec& Rec) {
    std::lock_guard<std::mutex> lock(g_pageSettingsMutex);
    auto it = g_pageSettings.find(Folder);
    // A record older than ten seconds counts as absent, and so does one cleared by a save.
    if (it == g_pageSettings.end() || std::chrono::steady_clock::now() - it->second.ReadAt > kPageSettingsLife)
        return false;
    Rec = it->second.Rec;
    return true;
}

void KeepPageSettings(const std::string& Folder, const TAppSetupDataRec& Rec) {
    std::lock_guard<std::mutex> lock(g_pageSettingsMutex);
    // Replaces any record for the folder and restarts its ten seconds.
    g_pageSettings[Folder] = {Rec, std::chrono::steady_clock::now()};
}
