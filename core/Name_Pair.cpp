#include "core/Name_Pair.h"

#include "platform/db/DataSet.h"
#include "platform/os/Text.h"

bool FillNamePair(db::DataSet& DataSet) {
    std::string a = os::Trim(DataSet["Name_a"].asString()), e = os::Trim(DataSet["Name_e"].asString());
    if (a.empty() && e.empty()) return false;
    DataSet["Name_a"].setAsString(a.empty() ? e : a);
    DataSet["Name_e"].setAsString(e.empty() ? a : e);
    return true;
}
