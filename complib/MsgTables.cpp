/*
 * Collects the message tables that units register during static initialisation, and checks them.
 * RegisterMsgTable appends under a mutex, and RegisteredMsgTables copies the list out under the
 * same lock. CheckRegisteredMsgTables walks that copy, adding a fault for each repeated table name
 * to the item faults from CheckMsgTable.
 */
#include "complib/MsgTables.h"

#include <mutex>
#include <set>

#include "complib/T11_Text.h"

namespace {
// Function-local statics are built on first use, so a registration made from another unit's static
// initialiser never finds them unconstructed.
std::mutex& RegistryMutex() {
    static std::mutex m;
    return m;
}
std::vector<MsgTableEntry>& Registry() {
    static std::vector<MsgTableEntry> tables;
    return tables;
}
}  // namespace

bool RegisterMsgTable(const char* name, std::span<const MsgDef> items) {
    std::lock_guard<std::mutex> lock(RegistryMutex());
    Registry().push_back({name, items});
    return true;
}

// A copy is returned, so callers walk it without holding the lock.
std::vector<MsgTableEntry> RegisteredMsgTables() {
    std::lock_guard<std::mutex> lock(RegistryMutex());
    return Registry();
}

std::vector<std::string> CheckMsgTable(const std::string& name, std::span<const MsgDef> items) {
    std::vector<std::string> faults;
    std::set<int> seen;
    for (const auto& item : items) {
        const std::string where = name + " item " + std::to_string(item.id);
        // For items with ids 1, 1 the second insert fails and one "id used twice" line is added
        // for id 1.
        if (!seen.insert(item.id).second) faults.push_back(where + ": id used twice");
        if (!item.english || IsBlank(item.english)) faults.push_back(where + ": English text missing");
        if (item.arabic && IsBlank(item.arabic)) faults.push_back(where + ": Arabic text missing");
    }
    return faults;
}

std::vector<std::string> CheckRegisteredMsgTables() {
    std::vector<std::string> faults;
    std::set<std::string> names;
    for (const auto& table : RegisteredMsgTables()) {
        if (!names.insert(table.name).second) faults.push_back(table.name + ": table registered twice");
        for (auto& fault : CheckMsgTable(table.name, table.items)) faults.push_back(std::move(fault));
    }
    return faults;
}
