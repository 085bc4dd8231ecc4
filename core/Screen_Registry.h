#pragma once
// The process-wide registries filled once at start, before the first session, and only read
// afterwards: screen keys with their English and Arabic names, and named procedures through
// which one module calls another without depending on it.
#include <functional>
#include <string>
#include <string_view>
#include <vector>

struct TScreen_List {
    std::string Key;
    std::string ScreenNameE;
    std::string ScreenNameA;
};

struct ProcListItemRec {
    std::string Proc_Name;
    std::function<void()> Proc_Ptr;
};

// Keys are not unique: every look-up takes the first entry of the key.
class TScreenRegistry {
public:
    void Register(std::string Key, std::string EnglishName, std::string ArabicName);
    const TScreen_List* Find(std::string_view Key) const;  // exact key, letter case counts
    const std::vector<TScreen_List>& Entries() const { return entries_; }

private:
    std::vector<TScreen_List> entries_;
};

class TProcRegistry {
public:
    void Register(std::string Name, std::function<void()> Proc);
    const ProcListItemRec* Find(std::string_view Name) const;  // first entry, letter case ignored
    const std::vector<ProcListItemRec>& Entries() const { return entries_; }

private:
    std::vector<ProcListItemRec> entries_;
};

// The process's registries.
const TScreenRegistry& ScreenRegistry();
const TProcRegistry& ProcRegistry();

// Called only while the program starts (app/), before the server accepts a request.
void RegisterScreen(std::string Key, std::string EnglishName, std::string ArabicName);
void RegisterProc(std::string Name, std::function<void()> Proc);

// Registers every screen of the system, in the order their modules register them: into the
// given registry, or (once, whatever the number of calls) into the process's registry.
void RegisterSystemScreens(TScreenRegistry& Registry);
void RegisterSystemScreens();

// The name of the first entry of Key in the given language; empty when there is none.
std::string GetScreenName(std::string_view Key, bool Arabic);
