#pragma once
// Tx60MsgHolder: a form's numbered table of Arabic/English messages.
//
// How a form defines its messages (the one format used by every form):
//
//   // Rest_Invoice.cpp
//   namespace {
//   constexpr MsgDef kFxItems[] = {
//       {1, "رقم الفاتورة غير صحيح", "Invalid bill number"},
//       {2, "هل تريد الحفظ؟", "Do you want to save?"},
//       {7, nullptr, "Select * From Items"},   // nullptr: a script kept only in the English slot
//   };
//   const bool kFxRegistered = RegisterMsgTable("TRestInvoice.Fx", kFxItems);
//   }  // namespace
//   ...
//   TRestInvoice::TRestInvoice(...) : Fx("RestInvoice", "Fx", kFxItems) { ... }
//
// The items are one static table per message table, listed by number; the holder sorts
// them by number when it loads them, as a form definition is read. RegisterMsgTable puts
// the table in the registry (MsgTables.h) so one test checks every table of the program.
#include <span>
#include <string>
#include <vector>

#include "complib/MsgTables.h"

struct MsgHolderItemRec {
    int Item_id = 0;
    std::string Name_a;  // Arabic text
    std::string Name_e;  // English text
};

class Tx60MsgHolder {
public:
    Tx60MsgHolder(std::string ownerName, std::string name);
    Tx60MsgHolder(std::string ownerName, std::string name, std::span<const MsgDef> definition);

    const std::string& Name() const { return name_; }
    const std::string& OwnerName() const { return ownerName_; }
    std::string About() const { return "v7.2013-10-25"; }
    int Count() const { return static_cast<int>(items_.size()); }

    // With Encrypt the texts of a definition or a file are Base64.
    bool Encrypt = false;
    // In the web server both flags are set from the session's language when the form is
    // prepared; the table then answers in that language.
    bool ISintraweb = false;
    bool IsArabic = false;

    // Reads a static definition as a form definition is read: clears, adds every item
    // (a repeated id keeps the first) and sorts by id.
    void LoadDefinition(std::span<const MsgDef> definition);

    // The text of the item in the table's language; a missing id shows an error box
    // naming the table and the id, and aborts the current action.
    std::string GetItem(int id) const;
    std::string GetStrA(int id) const;
    std::string GetStrE(int id) const;
    int GetIndex(int id) const;  // position, or -1
    MsgHolderItemRec GetItemRec(int index) const;

    // Appends; for an existing id asks whether to replace it (default No) and overwrites
    // the texts in place on Yes.
    void Add(int id, const std::string& strA, const std::string& strE);
    void Replace(int index, const MsgHolderItemRec& item);
    void Delete(int id);
    void DeleteAt(int index);
    void Clear() { items_.clear(); }
    void Assign(const Tx60MsgHolder* source);

    void LoadFromFile(const std::string& fileName);
    void SaveToFile(const std::string& fileName) const;

    const std::vector<MsgHolderItemRec>& Items() const { return items_; }

private:
    [[noreturn]] void Fail(const std::string& operation, const std::string& detail) const;
    const MsgHolderItemRec& Find(int id, const std::string& operation) const;
    void SortById();

    std::string ownerName_;
    std::string name_;
    std::vector<MsgHolderItemRec> items_;
};
