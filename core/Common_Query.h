#pragma once
// The query helpers every form uses over the session connection: open a dataset on a
// statement, read one value, refresh and find a record again, read an option row. They never
// raise: a statement that cannot be opened is shown with the engine's message and the text.
#include <memory>
#include <string>

#include "platform/db/Variant.h"

namespace db {
class DataSet;
}
class Tx11AdoConnection;
class Tx60ADODataSet;

// A new dataset of Connection opened on SQL, or nullptr (with the box "OpenRecordset: " +
// message + CRLF + SQL) when it cannot be opened or the connection is closed.
std::unique_ptr<db::DataSet> OpenRecordset(Tx11AdoConnection& Connection, const std::string& SQL, bool ReadOnly);

// Closes DataSet and opens it again on SQL over the session connection (updatable unless
// ReadOnly). Nothing happens while the connection is closed; an open failure shows the
// engine's message and the statement and leaves the dataset closed. True when open.
bool OpenClientQuery(db::DataSet& DataSet, const std::string& SQL, bool ReadOnly);
// The same, making the dataset when there is none yet.
bool OpenClientQuery(std::unique_ptr<Tx60ADODataSet>& DataSet, const std::string& SQL, bool ReadOnly);
// As OpenClientQuery, but a dataset that cannot be opened is dropped (DataSet becomes null).
bool OpenServerQuery(std::unique_ptr<Tx60ADODataSet>& DataSet, const std::string& SQL, bool ReadOnly);

// The open dataset (made when there is none), or nullptr when the connection is closed or
// the statement cannot be opened (the dataset is then dropped).
Tx60ADODataSet* OpenClientDataSet(std::unique_ptr<Tx60ADODataSet>& DataSet, const std::string& SQL, bool ReadOnly);

// The whole content of a file (opened for reading while others may write it); throws
// std::runtime_error naming the file when it cannot be read.
std::string FileToStream(const std::string& FileName);

// Value := the first column of the first row of "Select " + Expression + " From " + TableName
// (+ " Where (" + Criteria + ")"); 0 when there is none, it is Null or anything fails.
void SelectValue(Tx11AdoConnection& Connection, const std::string& TableName, const std::string& Expression,
                 db::Variant& Value, const std::string& Criteria);
// SelectValue of "Max (" + FieldName + ") As The_Max_Value" on the session connection.
void SelectMax(const std::string& TableName, const std::string& FieldName, const std::string& Criteria,
               db::Variant& Value);

// Re-reads the dataset and moves to the record with KeyValue in KeyFields; failures are ignored.
void RefreshAndLocate(db::DataSet& DataSet, const std::string& KeyFields, const db::Variant& KeyValue);
// The hook the bill, order and voucher forms call after a post or delete; nothing to do.
bool AfterDataChange(db::DataSet& DataSet, const std::string& Key, bool Flag);

// Adds a field named FieldName to a dataset that is not open, of the class the server engine
// uses (AltClass, or FieldClass when none is given): "TStringField" / "TWideStringField"
// (Size characters), "TMemoField", "TWideMemoField", "TWordField", "TSmallintField",
// "TBooleanField", "TIntegerField". Another class adds nothing. NamePrefix is kept for callers
// that name the field's component; fields are found by their field name.
bool AddPersistentField(db::DataSet& DataSet, const std::string& NamePrefix, const std::string& FieldName, int Size,
                        const std::string& AltClass, const std::string& FieldClass);

// The text of option OptionName of a user in table Options; a missing row is added with the
// default. The default when the table cannot be read.
std::string ReadOption(Tx11AdoConnection& Connection, const std::string& OptionName, const std::string& Default,
                       int UserId);
