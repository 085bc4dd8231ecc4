#pragma once
// The second library unit's data classes:
// - Tx60ADODataSet, the dataset of every form: SQL assembled from select, where and order
//   parts; add, edit and delete permission flags (and an optional security component)
//   checked before the operation starts; optional refusal of a posted record or of a
//   record with related rows; optional delete confirmation. With its defaults it is a
//   plain dataset whose before-insert, before-edit and before-delete steps pass straight
//   to its own events.
// - Tx60AdoQuery, the same SQL parts on a query.
// - Tx60AdoConnection, a connection to one embedded data file whose folder is remembered
//   in the program ini, with per-user options and a small permission scheme, and
//   Tx60AdoSecurity, the permission component bound to it. Every database error of this
//   connection is shown in the error box and turned into false, nil or the default.
#include <memory>
#include <string>
#include <vector>

#include "complib/T60_Security.h"
#include "platform/db/Connection.h"
#include "platform/db/DataSet.h"

class Tx60AdoConnection;

class Tx60AdoSecurity : public Tx60Security {
public:
    using Tx60Security::Tx60Security;
    ~Tx60AdoSecurity() override;
    Tx60AdoConnection* Connection() const { return connection_; }
    void SetConnection(Tx60AdoConnection* c);

private:
    friend class Tx60AdoConnection;
    Tx60AdoConnection* connection_ = nullptr;
};

enum Tx60CheckModeType { cm_None, cm_Delete, cm_Edit, cm_All };

class Tx60ADODataSet : public db::DataSet {
public:
    using db::DataSet::DataSet;
    ~Tx60ADODataSet() override;

    std::string About() const { return "v7.2013-10-25"; }
    Tx60AdoSecurity* _Security() const { return static_cast<Tx60AdoSecurity*>(security_); }
    void Set_Security(Tx60AdoSecurity* s);
    bool _ConfirmDel = false;
    std::string _ConfirmFieldA, _ConfirmFieldE;
    Tx60CheckModeType _CheckMode = cm_None;
    std::string _CheckSQL, _CheckFields, _CheckTable;
    std::string _PostedField, _PostedMsg_a, _PostedMsg_e;
    std::string _SQLSelect, _SQLWhere, _SQLOrder;
    bool _AllowAdd = true, _AllowEdit = true, _AllowDel = true;

    // The owning form: its name (in configuration messages) and its direction (language
    // of the refusals and of the delete question).
    std::string OwnerName;
    bool OwnerRightToLeft = false;

    void BuildSQL();
    // The sum of a field over every record (Null counts as 0), added in fixed point,
    // without moving the cursor; 0 when there is no such field.
    double CalcFieldSum(const std::string& FieldName) const;

protected:
    void doBeforeInsert() override;
    void doBeforeEdit() override;
    void doBeforeDelete() override;

private:
    enum class Check { Passed, NotMade };
    Check CheckRelated();
    void CheckPosted();
    Tx60Security* security_ = nullptr;
};

class Tx60AdoQuery : public db::DataSet {
public:
    using db::DataSet::DataSet;
    std::string About() const { return "v7.2013-10-25"; }
    std::string _SQLSelect, _SQLWhere, _SQLOrder;
    // The SQL text as a list of lines: each part is appended to the whole text read back.
    std::string SQLText() const { return commandText(); }
    void BuildSQL();
    double CalcFieldSum(const std::string& FieldName) const;
};

class Tx60AdoConnection {
public:
    Tx60AdoConnection();
    virtual ~Tx60AdoConnection();
    Tx60AdoConnection(const Tx60AdoConnection&) = delete;
    Tx60AdoConnection& operator=(const Tx60AdoConnection&) = delete;

    std::string _DatabaseFile;
    std::string _DataPassword() const;  // decoded
    void Set_DataPassword(const std::string& plain);
    std::string _TableOptions = "Options";
    std::string _TableFunctions = "sec_Functions";
    std::string _TableUsers = "sec_Users";
    std::string _TablePerm = "sec_Perm";
    const std::string& _Identifier() const { return identifier_; }
    void Set_Identifier(const std::string& v) {
        identifier_ = v.find_first_not_of(' ') == std::string::npos ? "Data path" : v;
    }

    std::vector<Tx60AdoSecurity*> SecList;
    std::string DataPath;

    bool Connected() const { return conn_ && conn_->isOpen(); }
    db::Connection* Connection() const { return conn_.get(); }
    bool OpenDatabase();
    bool EnsureConnected() { return Connected() || OpenDatabase(); }
    bool RelocateData();
    void Close();
    // The file chooser of the desktop; the server has none, so by default it cancels.
    std::function<bool(std::string& fileName)> ChooseDataFile;

    db::Variant DLookup(const std::string& TableName, const std::string& FieldName, const std::string& Criteria);
    int DCount(const std::string& TableName, const std::string& FieldName, const std::string& Criteria);
    int DCount(const std::string& TableName, const db::Field& AField);
    db::Variant DMax(const std::string& TableName, const std::string& FieldName, const std::string& Criteria);
    db::Variant DMin(const std::string& TableName, const std::string& FieldName, const std::string& Criteria);
    db::Variant DSum(const std::string& TableName, const std::string& FieldName, const std::string& Criteria);
    db::Variant DFirst(const std::string& TableName, const std::string& FieldName, const std::string& Criteria);
    db::Variant DLast(const std::string& TableName, const std::string& FieldName, const std::string& Criteria);
    bool DExist(const std::string& TableName, const db::Field& F, const std::string& Criteria);
    bool DValid(const std::string& TableName, const std::vector<const db::Field*>& Fields);
    virtual std::string FieldValueAsString(const db::Field& Field);

    bool ExecSql(const std::string& SQL);
    bool Exec(const std::string& SQL, bool RollBack);
    std::unique_ptr<db::DataSet> OpenRecordSet(const std::string& SQL, bool ReadOnly);
    bool TableExists(const std::string& TableName);
    bool FieldExists(const std::string& TableName, const std::string& FieldName);

    void OpenOptionsTable();
    db::Variant ReadOption(const std::string& OptionName, const db::Variant& Default, int User_id);
    void SaveOption(const std::string& OptionName, const db::Variant& OptionData, int User_id);
    void CopyUserOptions(int SourceUserID, int DestUserID);
    void CopyUserPerm(int SourceUserID, int DestUserID);
    void ReadPermissions(int User_id);

private:
    friend class Tx60AdoSecurity;
    bool LocateDataFile(std::string& folder);
    void RegisterFunctions();
    db::Variant Lookup(const std::string& sql);
    void ShowDbError(const std::exception& e, const std::string& sql);

    std::unique_ptr<db::Connection> conn_;
    std::unique_ptr<db::DataSet> options_;
    std::string password_;  // Base64
    std::string identifier_ = "Data path";
};
