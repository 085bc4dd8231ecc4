#pragma once
// A benchmark's command line: "--name value" pairs, each handed to the setter of its name.
#include <cstdio>
#include <functional>
#include <string>
#include <vector>

namespace benchsupport {

struct Flag {
    const char* name;  // "--rounds"
    std::function<void(const std::string& value)> set;
};

// Applies every "--name value" of the command line; false, with the usage on standard error,
// at a name that is not among the flags.
inline bool ReadFlags(int argc, char** argv, const std::vector<Flag>& flags, const char* usage) {
    for (int i = 1; i < argc; ++i) {
        const std::string name = argv[i];
        const Flag* found = nullptr;
        for (const Flag& f : flags)
            if (name == f.name) found = &f;
        if (!found) {
            std::fprintf(stderr, "usage: %s\n", usage);
            return false;
        }
        found->set(i + 1 < argc ? std::string(argv[++i]) : std::string());
    }
    return true;
}

}  // namespace benchsupport
