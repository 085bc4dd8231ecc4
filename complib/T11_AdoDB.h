#pragma once
// Tx11AdoConnection: the session's database connection with its one-value operations
// (look-up, count, sum, maximum, minimum, next key), a script executor, a recordset
// opener and the reader and writer of rows of table Settings. Its operations never raise
// for a failed statement: they keep the error text in ErrorMessage and return an empty,
// zero or false result; called while the connection is closed they do nothing.
//
// Tx11AdoDataSet: the library's older dataset, with delete and insert flags, a lock field
// and a delete confirmation whose texts come from the owning form's bilingual strings.
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/db/Connection.h"
#include "platform/db/DataSet.h"

// Where a connection goes when it is opened: an SQLite file or a PostgreSQL server.
struct Tx11ConnectionTarget {
    db::Engine Engine = db::Engine::Sqlite;
    std::string DatabaseFile;           // SQLite
    db::ConnectionParams ServerParams;  // PostgreSQL keyword/value pairs
};

class Tx11AdoConnection {
public:
    Tx11AdoConnection();
    virtual ~Tx11AdoConnection();
    Tx11AdoConnection(const Tx11AdoConnection&) = delete;
    Tx11AdoConnection& operator=(const Tx11AdoConnection&) = delete;

    // --- connection state ---
    void SetTarget(Tx11ConnectionTarget target) { target_ = std::move(target); }
    const Tx11ConnectionTarget& Target() const { return target_; }
    // Takes an opened engine connection as this connection's own (counts as a connect).
    void Adopt(std::unique_ptr<db::Connection> connection);
    // Opens the target; raises db::DbError when the engine refuses (as the platform's open does).
    void Open();
    void Open(const std::string& userID, const std::string& password);
    void Close();
    bool Connected() const;
    void SetConnected(bool value);
    int TotalUsers() const { return totalUsers_; }
    db::Engine Engine() const { return target_.Engine; }
    // The engine connection (nullptr while closed); datasets are bound to it.
    db::Connection* Connection() const { return conn_.get(); }

    // The last failure: the engine's text (for the log), and what a user is told of it.
    std::string ErrorMessage;
    std::string ErrorUserText;
    void ClearError();
    // What a user is told of a failure since ClearError: ErrorUserText, or, when the failure left
    // none (a closed connection, a failure outside the engine), the project's text for that.
    std::string FailureUserText() const;

    // --- one-value operations ---
    db::Variant DLookup(const std::string& TableName, const std::string& FieldName, const std::string& Criteria);
    int DCount(const std::string& TableName, const std::string& Criteria);
    db::Variant DSum(const std::string& TableName, const std::string& FieldName, const std::string& Criteria);
    db::Variant DMax(const std::string& TableName, const std::string& FieldName, const std::string& Criteria);
    db::Variant DMin(const std::string& TableName, const std::string& FieldName, const std::string& Criteria);
    // The fields of the first row of a statement, one per element of pData.
    bool DLookup(const std::string& pSqlSelect, std::vector<db::Variant>& pData);
    std::string NameLookup(const std::string& TableName, const std::string& Criteria, bool rightToLeft,
                           const std::string& ArabicField, const std::string& EnglishField);
    db::Variant GetNextID(const std::string& TableName, const std::string& FieldName, const std::string& Criteria);

    // --- statements ---
    bool Exec(const std::string& SQL);
    std::unique_ptr<db::DataSet> OpenRecordSet(const std::string& SQL, bool Readonly);
    bool TableExists(const std::string& TableName);
    bool FieldExists(const std::string& TableName, const std::string& FieldName);

    // --- table Settings ---
    void OpenSettingsTable();
    db::Variant ReadSetting(int Setting_id, const db::Variant& PDefault);
    void SaveSetting(int Setting_id, const std::string& SettingName, const db::Variant& Value);
    db::DataSet* _Settings() const { return dbOpt_.get(); }

    // Re-reads every dataset bound to the connection that is in browse state; an error of
    // one dataset is ignored and the walk goes on.
    void Refresh();

    std::string Name = "Tx11AdoConnection";

protected:
    virtual void DoConnect();
    virtual void DoDisconnect();

private:
    db::ValueKind NumberingKind(const std::string& TableName, const std::string& FieldName);
    void Connect();
    db::Variant Aggregate(const std::string& TableName, const std::string& expression, const std::string& Criteria);

    Tx11ConnectionTarget target_;
    std::unique_ptr<db::Connection> conn_;
    std::unique_ptr<db::DataSet> dbOpt_;
    int totalUsers_ = 0;
};

// The next text key after M: the trailing run of digits counts up with carry
// (A -> A1, A7 -> A8, 9 -> 10, A19 -> A20, 99 -> 100).
std::string IncrementTextKey(const std::string& M);

class Tx11AdoDataSet : public db::DataSet {
public:
    using db::DataSet::DataSet;

    bool _ConfirmDel = false;
    int _ConfirmMsgID = 0;
    std::string _LockedField;
    int _LockedMsgID = 0;
    bool _AllowDelete = true;
    bool _AllowInsert = true;

    // The owning form's bilingual strings by number; unset, every text is the
    // "no controller" message.
    std::function<std::string(int)> FormText;

    // Sets a field to one value in every record (from the first), returning to the record
    // that was current; the first error is shown and stops the walk.
    void ApplyValue(const std::string& pFieldName, const db::Variant& pValue);
    // The sum of a field over every record, without moving the cursor.
    double Sum(const std::string& pFieldName) const;

protected:
    void doBeforeDelete() override;
    void doBeforeEdit() override;
    void doBeforeInsert() override;

private:
    std::string Text(int id) const;
    void CheckLocked();
};
