#pragma once
// The static definition of message-table items and the registry of every table of the
// program, so that one test can check them all (ids unique, both texts present).
#include <span>
#include <string>
#include <vector>

struct MsgDef {
    int id;
    const char* arabic;  // nullptr only for a script kept in the English slot
    const char* english;
};

struct MsgTableEntry {
    std::string name;
    std::span<const MsgDef> items;
};

// Registers a table under a name ("TRestInvoice.Fx"); returns true so it can initialise a
// static constant. Tables register when their unit is linked into the program.
bool RegisterMsgTable(const char* name, std::span<const MsgDef> items);
std::vector<MsgTableEntry> RegisteredMsgTables();

// The faults of one table: repeated ids, a missing English text, a missing Arabic text
// (nullptr is allowed; an empty text is not). One line per fault, naming table and id.
std::vector<std::string> CheckMsgTable(const std::string& name, std::span<const MsgDef> items);
// The faults of every registered table, including two tables registered under one name.
std::vector<std::string> CheckRegisteredMsgTables();
