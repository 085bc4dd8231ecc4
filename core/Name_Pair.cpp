#include "core/Name_Pair.h"

#include <algorithm>

#include "platform/db/DataSet.h"
#include "platform/os/Text.h"

namespace {

// A NUL cannot be typed; one that arrives anyway would cut the name short on the server engine.
std::string CleanName(std::string name) {
    name.erase(std::remove(name.begin(), name.end(), '\0'), name.end());
    return os::Trim(name);
}

}  // namespace

bool FillNamePair(db::DataSet& DataSet) {
    std::string a = CleanName(DataSet["Name_a"].asString()), e = CleanName(DataSet["Name_e"].asString());
    if (a.empty() && e.empty()) return false;
    DataSet["Name_a"].setAsString(a.empty() ? e : a);
    DataSet["Name_e"].setAsString(e.empty() ? a : e);
    return true;
}
