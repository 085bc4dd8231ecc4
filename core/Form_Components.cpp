/*
 * Scans the datasets in the order AddDataSet registered them, so among equal names the earliest
 * wins.
 */
#include "core/Form_Components.h"

#include "core/Form_Prepare.h"
#include "platform/db/DataSet.h"

db::DataSet* TFormComponents::FindDataSet(std::string_view Name) const {
    for (db::DataSet* ds : dataSets_)
        if (SameName(ds->name(), Name)) return ds;
    return nullptr;
}
