/*
 * Converts the user's administrative flags to and from a six-bit mask, and packs the user and the
 * per-screen rights into "|"-joined texts and back. Unpacking reads the user text with
 * SplitFields, which keeps every field including empty ones, and reads the rights text with
 * FieldReader, five fields per right. Screen names are not stored; they are looked up in the
 * screen registry. CheckPermission scans a rights list from the front.
 */
#include "core/Sec_Types.h"

#include <stdexcept>

#include "complib/T11_Text.h"
#include "core/Screen_Registry.h"
#include "platform/os/Text.h"

namespace {

constexpr char kSep = '|';

const char* BoolText(bool b) { return b ? "TRUE" : "FALSE"; }

// The Boolean texts a stored user text may hold: a number (0 false, any other true) or the
// words true/false. Anything else is a corrupt text.
bool BoolFromStoredText(std::string_view t) {
    // For example, "-1" (written by SecUserInfoToText for a customer) reads true and "0" reads
    // false. "1x" throws because stoll stops before the end, and an empty text throws because
    // stoll fails on it.
    if (os::EqualsIgnoreCase(t, "true")) return true;
    if (os::EqualsIgnoreCase(t, "false")) return false;
    std::string s(t);
    try {
        size_t used = 0;
        long long v = std::stoll(s, &used, 10);
        if (used == s.size()) return v != 0;
    } catch (const std::exception&) {
    }
    throw std::invalid_argument("'" + s + "' is not a valid Boolean value");
}

// Reads "|"-separated fields the way the account store wrote them: one leading separator is
// dropped before each field, so empty fields in the middle stay empty.
class FieldReader {
public:
    explicit FieldReader(std::string_view text) : rest_(text) {}
    // A lone trailing "|" counts as the end, so a rights text ending in a separator yields no
    // extra empty right.
    bool AtEnd() const { return rest_.empty() || rest_ == "|"; }
    std::string_view Next() {
        // Reading "A|TRUE||x" gives "A" (rest "|TRUE||x"), then "TRUE" (rest "||x"), then "" (rest
        // "|x"), then "x". Past the end, Next returns empty fields.
        if (!rest_.empty() && rest_.front() == kSep) rest_.remove_prefix(1);
        size_t p = rest_.find(kSep);
        std::string_view word = rest_.substr(0, p);
        rest_ = p == std::string_view::npos ? std::string_view() : rest_.substr(p);
        return word;
    }

private:
    std::string_view rest_;
};

std::vector<std::string_view> SplitFields(std::string_view text) {
    std::vector<std::string_view> fields;
    if (text.empty()) return fields;
    for (size_t start = 0;;) {
        size_t p = text.find(kSep, start);
        // "a||b" gives "a", "", "b"; "a|" gives "a", ""; an empty text gives no fields at all.
        fields.push_back(text.substr(start, p == std::string_view::npos ? p : p - start));
        if (p == std::string_view::npos) break;
        start = p + 1;
    }
    return fields;
}

}  // namespace

void FeaturesToPrivileges(int Features, TzSecUserInfo& UserInfo) {
    auto& p = UserInfo.secUser;
    // Each mask is tested for non-zero, so Features 37 (32 + 4 + 1) sets CanAddGroup, CanAddUser
    // and CanViewUserLog. Features 100 (64 + 32 + 4) loses its 64.
    p.CanAddGroup = Features & 1;
    p.CanDelGroup = Features & 2;
    p.CanAddUser = Features & 4;
    p.CanDelUser = Features & 8;
    p.CanEditPerm = Features & 16;
    p.CanViewUserLog = Features & 32;
}

void PrivilegesToFeatures(const TzSecUserInfo& UserInfo, int& Features) {
    const auto& p = UserInfo.secUser;
    // The inverse of FeaturesToPrivileges: the flags set from 37 give 37 back, and any input above
    // 63 comes back without its higher bits.
    Features = (p.CanAddGroup ? 1 : 0) | (p.CanDelGroup ? 2 : 0) | (p.CanAddUser ? 4 : 0) | (p.CanDelUser ? 8 : 0) |
               (p.CanEditPerm ? 16 : 0) | (p.CanViewUserLog ? 32 : 0);
}

void SecUserInfoToText(const TzSecUserInfo& UserInfo, const TzSecUsersFormPreviligesArray& Rights,
                       std::string& UserText, std::string& RightsText) {
    const auto& p = UserInfo.secUser;
    // ISCustomer is written as "-1" or "0", which BoolFromStoredText reads back as true or false.
    UserText = std::string(UserInfo.ISCustomer ? "-1" : "0") + kSep + std::to_string(UserInfo.User_id) + kSep +
               UserInfo.User_name + kSep + std::to_string(UserInfo.Parent_ID);
    for (bool flag : {p.CanAddGroup, p.CanDelGroup, p.CanAddUser, p.CanDelUser, p.CanEditPerm, p.CanViewUserLog})
        (UserText += kSep) += BoolText(flag);

    RightsText.clear();
    for (const auto& r : Rights) {
        // Separators go only between rights, so an empty list packs to an empty text, and
        // TextToSecUserInfo unpacks that as full rights on every registered screen.
        if (!RightsText.empty()) RightsText += kSep;
        RightsText += r.ScreenKey;
        for (bool flag : {r.CanOperate, r.CanAdd, r.CanEdit, r.CanDel}) (RightsText += kSep) += BoolText(flag);
    }
}

void TextToSecUserInfo(std::string_view UserText, std::string_view RightsText, TzSecUserInfo& UserInfo,
                       TzSecUsersFormPreviligesArray& Rights) {
    constexpr size_t kUserFields = 10;  // ISCustomer, User_id, User_name, Parent_ID, six flags
    constexpr size_t kAfterName = 7;    // Parent_ID and the six flags
    // Starts from a default user, so any field the text lacks keeps its default.
    UserInfo = TzSecUserInfo{};
    std::vector<std::string_view> f = SplitFields(UserText);
    // A name holding "|" spreads over several fields: it is everything between the second field
    // and the seven fields that always follow it.
    if (f.size() > kUserFields) {
        // With 11 fields, "0|5|a|b|2|…", nameEnd is 4. The name becomes "a|b", f[3] is erased, and
        // ten fields remain.
        size_t nameEnd = f.size() - kAfterName;
        std::string name(f[2]);
        for (size_t i = 3; i < nameEnd; ++i) (name += kSep) += f[i];
        f.erase(f.begin() + 3, f.begin() + nameEnd);
        UserInfo.User_name = name;
    } else if (f.size() > 2) {
        UserInfo.User_name = std::string(f[2]);
    }
    // Pads a short text with empty fields (a longer one is already down to ten), so the indexed
    // reads below stay in range. An empty UserText leaves f[0] empty, and BoolFromStoredText then
    // throws.
    f.resize(kUserFields);
    UserInfo.ISCustomer = BoolFromStoredText(f[0]);
    UserInfo.User_id = StrToIntZero(f[1]);
    UserInfo.Parent_ID = StrToIntZero(f[3]);
    auto& p = UserInfo.secUser;
    bool* flags[] = {&p.CanAddGroup, &p.CanDelGroup, &p.CanAddUser, &p.CanDelUser, &p.CanEditPerm, &p.CanViewUserLog};
    for (size_t i = 0; i < 6; ++i) *flags[i] = TextIsTrue(f[4 + i]);

    Rights.clear();
    if (RightsText.empty()) {
        for (const auto& e : ScreenRegistry().Entries())
            Rights.push_back({e.Key, e.ScreenNameA, e.ScreenNameE, true, true, true, true});
        return;
    }
    FieldReader r(RightsText);
    while (!r.AtEnd()) {
        TzSecUsersFormPreviliges right;
        right.ScreenKey = std::string(r.Next());
        // A key the registry does not know is still kept as a right, with empty screen names.
        if (const TScreen_List* e = ScreenRegistry().Find(right.ScreenKey)) {
            right.ScreenNameA = e->ScreenNameA;
            right.ScreenNameE = e->ScreenNameE;
        }
        right.CanOperate = TextIsTrue(r.Next());
        right.CanAdd = TextIsTrue(r.Next());
        right.CanEdit = TextIsTrue(r.Next());
        right.CanDel = TextIsTrue(r.Next());
        Rights.push_back(std::move(right));
    }
}

bool CheckPermission(const TzSecUsersFormPreviligesArray& Rights, std::string_view ScreenKey, std::string_view Action) {
    for (const auto& r : Rights) {
        if (r.ScreenKey != ScreenKey) continue;
        if (os::EqualsIgnoreCase(Action, "Open")) return r.CanOperate;
        if (os::EqualsIgnoreCase(Action, "Add")) return r.CanAdd;
        if (os::EqualsIgnoreCase(Action, "Edit")) return r.CanEdit;
        if (os::EqualsIgnoreCase(Action, "Delete")) return r.CanDel;
        return false;
    }
    // Hence an empty rights list allows every check.
    return true;
}
