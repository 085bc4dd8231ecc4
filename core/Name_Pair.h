#pragma once
// The Arabic/English name pair of a record being saved: both names are trimmed, and an empty
// one takes the text of the other, so lists show a name in either language.
namespace db {
class DataSet;
}

// False (and nothing changed) when both Name_a and Name_e of the current record are blank.
bool FillNamePair(db::DataSet& DataSet);
