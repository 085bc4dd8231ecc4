/*
 * Runs the web server as a child process in a throwaway copy of the staged program for load runs.
 * Prepare copies the program, reserves an HTTP port, writes the ini and, for the postgres engine,
 * creates a database; PrepareSharing copies the program and reuses another instance's PostgreSQL
 * database. Launch then starts the server and waits until it answers on that port. The Seed
 * methods write tables, items, staff and past bills directly into the database that OpenDatabase
 * opens: the copy's SQLite file or the PostgreSQL database. Stop, also run by the destructor, ends
 * the process, drops a database this instance created, releases the port reservation and deletes
 * the copy.
 */
#include "bench/load/ServerProcess.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <httplib.h>
#include <netinet/in.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdlib>
#include <fstream>
#include <map>
#include <random>
#include <sstream>
#include <thread>

#include "complib/T11_Globals.h"
#include "complib/T11_Ini.h"
#include "complib/T11_LetterCode.h"
#include "core/DBConnectionModule.h"
#include "core/Embedded_Default.h"
#include "platform/db/Connection.h"
#include "platform/db/Dialect.h"
#include "restaurant/Bill_Totals.h"

namespace fs = std::filesystem;

namespace load {
namespace {

// Messages of the provisioning go to the run's error text.
class QuietHost : public TConnectionHost {
public:
    // error is held by reference, so the string must outlive the host; every message and log line
    // is appended to it with a newline.
    QuietHost(std::string folder, std::string& error) : folder_(std::move(folder)), error_(error) {}
    std::string DataFolder() override { return folder_; }
    // The connection handed over is discarded: this host only serves to create or drop a database.
    void SetConnection(std::unique_ptr<db::Connection>) override {}
    void CloseConnection() override {}
    void ShowMsg(const std::string& text) override { error_ += text + "\n"; }
    void AskYesNo(const std::string&, std::function<void(int)>) override {}
    void ShowConnectionWizard() override {}
    void WriteLog(const std::string& line) override { error_ += line + "\n"; }

private:
    std::string folder_;
    std::string& error_;
};

// A key of a "key=value key=value" connection text.
std::string ConnParam(const std::string& conninfo, const std::string& key) {
    // Parts are split on whitespace and the first one starting with key= wins: in "host=db
    // port=5433", the key "port" gives "5433". A missing key gives an empty string.
    std::istringstream in(conninfo);
    std::string part;
    while (in >> part)
        if (part.rfind(key + "=", 0) == 0) return part.substr(key.size() + 1);
    return {};
}

// A port free now on every address (the server binds them all; one free on 127.0.0.1 alone may
// be held on 127.81.0.x by another program), kept bound (not listening, address reuse on) by the
// returned socket: a connection this machine opens meanwhile never takes a port someone bound,
// while the server's own bind with address reuse still succeeds. Without it, under many
// connections to one address (a shared database server) the kernel gave the server's own
// database connection the chosen port just before the server bound it.
int ReservePort(int& reservation) {
    // A new call releases the previous reservation first, so one object holds one port at a time.
    if (reservation >= 0) close(reservation);
    reservation = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (reservation < 0) return 0;
    int one = 1;
    setsockopt(reservation, SOL_SOCKET, SO_REUSEADDR, &one, sizeof(one));
    // The zero port left by value-initialisation asks the kernel to choose a free one.
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_ANY);
    socklen_t len = sizeof(a);
    int port = 0;
    // 0 is returned when the socket, the bind or the lookup fails.
    if (bind(reservation, reinterpret_cast<sockaddr*>(&a), sizeof(a)) == 0 &&
        getsockname(reservation, reinterpret_cast<sockaddr*>(&a), &len) == 0)
        port = ntohs(a.sin_port);
    return port;
}

}  // namespace

ServerProcess::~ServerProcess() { Stop(); }

bool ServerProcess::CopyProgram(const fs::path& stagedApp, std::string& error) {
    std::error_code ec;
    if (!fs::exists(stagedApp / "TorvaneWeb", ec)) {
        error = "no staged program in " + stagedApp.string() + " (run scripts/build.sh)";
        return false;
    }
    // mkdtemp replaces the Xs in place, so pattern then holds the created folder's name.
    char pattern[] = "/tmp/torvane-load.XXXXXX";
    if (!mkdtemp(pattern)) {
        error = "cannot make a temporary folder";
        return false;
    }
    folder_ = pattern;
    fs::copy(stagedApp, folder_, fs::copy_options::recursive, ec);
    if (ec) {
        error = "cannot copy the program folder: " + ec.message();
        return false;
    }
    // Whatever data the staged folder may hold is not this run's.
    for (const char* stale :
         {"TorvaneWeb.ini", "files/Database.ini", "files/Torvane.db", "files/Torvane.db-wal", "files/Torvane.db-shm"})
        fs::remove(folder_ / stale, ec);
    // The reservation stays open until Stop or the next ReservePort. The ini written next tells
    // the server to use that port.
    port_ = ReservePort(reservation_);
    std::ofstream ini(folder_ / "TorvaneWeb.ini");
    ini << "[Port]\nHTTP=" << port_ << "\n";
    return true;
}

// The program ini's direct server entry: every session connects to this database.
void ServerProcess::WriteConnection() const {
    // The copy's folder is given to InitLibraryPaths before the ini writes, as Launch also does
    // before it rewrites the port.
    InitLibraryPaths(folder_.string() + "/");
    WriteIniValue("Connection", "Host", pgServer_);
    WriteIniValue("Connection", "Data source", pgDatabase_);
    WriteIniValue("Connection", "User name", EncodeLetterText(pgUser_));
    WriteIniValue("Connection", "Password", EncodeLetterText(""));
}

bool ServerProcess::Prepare(const fs::path& stagedApp, const std::string& engine, std::string& error) {
    if (!CopyProgram(stagedApp, error)) return false;
    // Any engine but postgres leaves pgDatabase_ empty, so OpenDatabase uses the copy's SQLite
    // file.
    if (engine != "postgres") return true;

    const char* pg = std::getenv("TORVANE_TEST_PG");
    if (!pg || !*pg) {
        error = "--engine postgres needs TORVANE_TEST_PG (scripts/pg-throwaway.sh start)";
        return false;
    }
    std::string host = ConnParam(pg, "host"), port = ConnParam(pg, "port");
    pgServer_ = host.empty() ? "127.0.0.1" : host;
    if (!port.empty()) pgServer_ += ":" + port;
    pgUser_ = pgLogin_.empty() ? ConnParam(pg, "user") : pgLogin_;
    static std::atomic<int> made{0};
    // The process id plus a counter shared by all instances keeps names distinct within and across
    // processes: the second database that process 4242 makes is torvane_load_4242_2.
    pgDatabase_ = "torvane_load_" + std::to_string(::getpid()) + "_" + std::to_string(++made);
    InitLibraryPaths(folder_.string() + "/");
    const std::string data = (folder_ / "files").string() + "/";
    QuietHost host_(data, error);
    TKRZAdoConnection maker(host_);
    TMMConnectionSettings admin(data);
    // The new database is created with its user data and with the first administrator's group,
    // name and password.
    admin.InitUSerData = true;
    admin.AdminGroupName = kFirstAdministrator.GroupName;
    admin.AdminUserName = kFirstAdministrator.UserName;
    admin.AdminUserPass = kFirstAdministrator.Password;
    if (!maker.CreateNewSQLServerDatabase(pgDatabase_, "", "", false, pgServer_, pgUser_, "", admin)) {
        // On failure the name is cleared and ownsDatabase_ stays false, so Stop drops nothing. The
        // provisioning messages are already in error through QuietHost.
        pgDatabase_.clear();
        return false;
    }
    // Set only after a successful creation, so Stop drops only a database this instance made.
    ownsDatabase_ = true;
    WriteConnection();
    return true;
}

bool ServerProcess::PrepareSharing(const fs::path& stagedApp, const ServerProcess& owner, std::string& error) {
    if (owner.pgDatabase_.empty()) {
        error = "only a PostgreSQL database is shared by two servers";
        return false;
    }
    if (!CopyProgram(stagedApp, error)) return false;
    // ownsDatabase_ stays false here, so only the owner drops the shared database; stopping the
    // owner drops it under this server too.
    pgServer_ = owner.pgServer_;
    pgUser_ = owner.pgUser_;
    pgDatabase_ = owner.pgDatabase_;
    WriteConnection();
    return true;
}

std::unique_ptr<db::Connection> ServerProcess::OpenDatabase() const {
    return pgDatabase_.empty()
               ? db::Connection::openSqlite((folder_ / "files" / "Torvane.db").string())
               : db::Connection::openPostgres(ServerConnectionParams(pgServer_, pgUser_, "", pgDatabase_, false));
}

bool ServerProcess::Launch(std::string& error) {
    // The port was free when it was chosen, but another program may take it before the server
    // binds it: a server that could not bind ends at once, and the next try takes another
    // port. Our own server says on its output which port it listens on, so a stranger that
    // answers on the port is never taken for it.
    for (int attempt = 0; attempt < 8; ++attempt) {
        // The first attempt uses the port that CopyProgram reserved and wrote.
        if (attempt > 0) {
            // Only the port changes: the program ini also holds the run's connection entries.
            port_ = ReservePort(reservation_);
            InitLibraryPaths(folder_.string() + "/");
            WriteIniValue("Port", "HTTP", port_);
        }
        switch (LaunchOnce(error)) {
            case LaunchResult::Serving: return true;
            // At most 8 tries; after the last PortTaken, the error wraps the last taken port's
            // message.
            case LaunchResult::PortTaken: continue;
            case LaunchResult::Failed: return false;
        }
    }
    error = "no free port could be bound (" + error + ")";
    return false;
}

ServerProcess::LaunchResult ServerProcess::LaunchOnce(std::string& error) {
    const fs::path out = folder_ / "server.out";
    pid_ = fork();
    if (pid_ < 0) {
        error = "fork failed";
        return LaunchResult::Failed;
    }
    if (pid_ == 0) {
        // The server ends with the generator, also when a time limit kills the generator.
        prctl(PR_SET_PDEATHSIG, SIGKILL);
        if (chdir(folder_.c_str()) != 0) _exit(127);
        // A positive openFiles_ sets both the soft and the hard limit on open files, and the
        // server is not started if that fails.
        if (openFiles_ > 0) {
            rlimit r{openFiles_, openFiles_};
            if (setrlimit(RLIMIT_NOFILE, &r) != 0) _exit(127);
        }
        // The output file is truncated on each launch, so the checks below read only this launch's
        // messages.
        const int fd = open(out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        if (fd >= 0) {
            dup2(fd, STDOUT_FILENO);
            dup2(fd, STDERR_FILENO);
            close(fd);
        }
        for (const auto& [name, value] : environment_) setenv(name.c_str(), value.c_str(), 1);
        std::string exe = (folder_ / "TorvaneWeb").string();
        execl(exe.c_str(), exe.c_str(), (char*)nullptr);
        _exit(127);
    }
    // The expected line carries the port, e.g. "TorvaneWeb listening 8123".
    const std::string listening = "TorvaneWeb listening " + std::to_string(port_);
    auto said = [&](const std::string& what) {
        std::ifstream in(out);
        std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        return text.find(what) != std::string::npos;
    };
    // A 200 ms connection timeout keeps one probe from holding up the loop.
    httplib::Client probe("127.0.0.1", port_);
    probe.set_connection_timeout(0, 200000);
    // 600 rounds with a 25 ms pause give the server about 15 seconds plus probe time. It counts as
    // ready only with both the listening line and a 200 answer to GET /.
    for (int i = 0; i < 600; ++i) {
        if (said(listening)) {
            if (auto r = probe.Get("/"); r && r->status == 200) return LaunchResult::Serving;
        } else if (!Alive()) {
            // Alive has reaped the ended child, so pid_ is cleared at once. An "already used"
            // message in its output marks a port lost to another program; any other end is a plain
            // failure.
            pid_ = -1;
            if (said("already used")) {
                error = "port " + std::to_string(port_) + " was taken";
                return LaunchResult::PortTaken;
            }
            break;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(25));
    }
    error = "the server did not answer on port " + std::to_string(port_);
    return LaunchResult::Failed;
}

bool ServerProcess::SeedRoom(int tables, int items, std::string& error) {
    try {
        auto conn = OpenDatabase();
        // One transaction: either all tables, items and settings are added or none are.
        conn->begin();
        conn->execute("INSERT INTO UnitTypes (Unit_type, Name_a, Name_e, Seat_Count, Image_id) VALUES (1, ?, ?, 4, 1)",
                      {std::string("طاولة"), std::string("Table")});
        // Tables are laid out eight to a row, 130 apart across and 110 down: table 10 sits at
        // (130, 110).
        for (int i = 1; i <= tables; ++i)
            conn->execute(
                "INSERT INTO Units (Unit_id, Unit_type, Status_id, Bill_id, Gx, Gy) VALUES (?, 1, 0, 0, ?, ?)",
                {std::to_string(i), (i - 1) % 8 * 130, (i - 1) / 8 * 110});
        // Item i is priced i.25 (item 3 at 3.25), the same rate SeedHistory gives its lines. Ids
        // start at 1, matching ItemOfPickerRow.
        for (int i = 1; i <= items; ++i)
            conn->execute("INSERT INTO Items (Item_id, Name_a, Name_e, Cat_id, Price) VALUES (?, ?, ?, 4, ?)",
                          {i, "صنف " + std::to_string(i), "Item " + std::to_string(i),
                           db::Money::fromText(std::to_string(i) + ".25")});
        // Deleting the two settings first lets the insert below replace rows that may already
        // exist.
        conn->execute("DELETE FROM Settings WHERE Setting_id IN (265, 286)");
        conn->execute(
            "INSERT INTO Settings (Setting_id, Setting_name, Setting_value, Dept_ID, User_ID) VALUES "
            "(265, 'UseReceiptinInv', 'True', 0, -1), (286, 'Taxpercentage', '15', 0, -1)");
        conn->commit();
        return true;
    } catch (const std::exception& e) {
        error = std::string("cannot add the tables: ") + e.what();
        return false;
    }
}

bool ServerProcess::SeedStaff(int group, const std::vector<std::string>& users, std::string& error) {
    try {
        auto conn = OpenDatabase();
        // The group is a secUsers row with the given id, and each user is a child of it: with
        // group 100 and two users, they get ids 101 and 102.
        conn->execute("INSERT INTO secUsers (User_id, Parent_id, User_name, Features) VALUES (?, 0, ?, 0)",
                      {group, "Staff " + std::to_string(group)});
        for (size_t i = 0; i < users.size(); ++i)
            conn->execute("INSERT INTO secUsers (User_id, Parent_id, User_name, Features) VALUES (?, ?, ?, 0)",
                          {group + 1 + int(i), group, users[i]});
        return true;
    } catch (const std::exception& e) {
        error = std::string("cannot add the staff: ") + e.what();
        return false;
    }
}

namespace {

// Rows sent together in one INSERT while seeding history.
constexpr int kRowsPerInsert = 400;

// Collects the value lists of one table's rows and sends them in multi-row INSERTs.
class BulkInsert {
public:
    BulkInsert(db::Connection& c, std::string head) : c_(c), head_(std::move(head)) {}
    // The destructor sends what is left, so closing the scope that holds the inserters sends every
    // row before the ledger and the commit.
    ~BulkInsert() { Flush(); }
    void Add(const std::string& values) {
        // The first row starts the statement with the head and VALUES, and later rows append ",
        // (...)": three rows make "head VALUES (a), (b), (c)".
        sql_ += (rows_ ? ", (" : head_ + " VALUES (") + values + ")";
        // At 400 rows the statement is sent and a new one starts: 401 rows go as one INSERT of 400
        // and, at the next Flush, one of 1.
        if (++rows_ == kRowsPerInsert) Flush();
    }
    void Flush() {
        // Nothing is sent when no rows are pending.
        if (rows_) c_.execute(sql_);
        sql_.clear();
        rows_ = 0;
    }

private:
    db::Connection& c_;
    std::string head_, sql_;
    int rows_ = 0;
};

std::string M(db::Money m) { return db::moneyLiteral(m); }

}  // namespace

bool ServerProcess::SeedHistory(int bills, int tables, int items, std::string& error) {
    // tables and items are used as divisors below, so both must be positive.
    if (bills <= 0) return true;
    using namespace std::chrono;
    try {
        auto conn = OpenDatabase();
        db::Connection& c = *conn;
        const db::Money vat = db::Money::fromInt(15);
        constexpr int kBillsPerDay = 300;
        // The history ends the day before today, kBillsPerDay bills a day.
        const sys_days today = floor<days>(system_clock::now());
        // The day count rounds up: 650 bills need 3 days, 300, 300 and 50, running from three days
        // back to yesterday.
        const sys_days first = today - days((bills + kBillsPerDay - 1) / kBillsPerDay);
        std::map<int, db::Money> monthCash;  // yyyymm -> cash collected
        const std::string user = c.queryValue("SELECT User_id FROM secUsers WHERE User_name = 'admin'").toString();
        c.begin(true);
        {
            BulkInsert bill(
                c,
                "INSERT INTO Bill (Bill_id, Bill_date, Bill_time, Cust_id, Ship_addr, Order_Type, Table_id, "
                "Rent_id, Total_cost, Disc, Credits, Dues, Voucher_id, Deleted, Paid, IsClosed, Notes_id, "
                "User_id, Added_Tax_amount, Added_Tax_Perc)");
            BulkInsert line(c,
                            "INSERT INTO Bill_items (Bill_id, Item_id, Notes_id, Rate, Qty, Added_Tax_amount, "
                            "Added_Tax_Perc)");
            BulkInsert voucher(c,
                               "INSERT INTO Vouchers (Voucher_type, Voucher_id, Voucher_date, Voucher_time, Cust_id, "
                               "Bill_id, Order_id, Debits, Credits, Pay_method, User_id, Deleted, Posted, Bank_id, "
                               "Is_Transfer, Is_insTransfer)");
            // The fixed seed makes every run seed the same history.
            std::mt19937 rnd(17);
            for (int b = 1; b <= bills; ++b) {
                const year_month_day ymd{first + days((b - 1) / kBillsPerDay)};
                // The date is the integer yyyymmdd, so date / 100 below gives yyyymm.
                const int date = int(ymd.year()) * 10000 + int(unsigned(ymd.month())) * 100 + int(unsigned(ymd.day()));
                // Bill times are hhmm from 1100, thirty to an hour: a day's first bill at 1100,
                // its 31st at 1200, its 300th at 2029.
                const int time = 1100 + ((b - 1) % kBillsPerDay) / 30 * 100 + (b - 1) % 30;
                // Up to four draws; a drawn item already on the bill is skipped, so a bill gets
                // one to four lines, since the first draw is never skipped.
                const int lines = 1 + int(rnd() % 4);
                std::vector<TBillLineAmounts> amounts;
                std::vector<int> used;
                for (int l = 0; l < lines; ++l) {
                    int item = 1 + int(rnd() % unsigned(items));
                    if (std::find(used.begin(), used.end(), item) != used.end()) continue;  // one line per item
                    used.push_back(item);
                    const db::Money rate = db::Money::fromText(std::to_string(item) + ".25");
                    const db::Money qty = db::Money::fromInt(1 + int(rnd() % 3));
                    const db::Money tax = LineTax(rate, vat);
                    amounts.push_back({rate, qty, tax});
                    line.Add(std::to_string(b) + ", " + std::to_string(item) + ", 0, " + M(rate) + ", " + M(qty) +
                             ", " + M(tax) + ", " + M(vat));
                }
                const TBillTotals totals = SumBillLines(amounts);
                const std::string id = std::to_string(b), d = std::to_string(date), t = std::to_string(time);
                // Each bill is closed and paid with nothing due. Total_cost and Credits hold the
                // lines' total, Voucher_id is the bill's own id, and tables take turns: bill b
                // goes to table 1 + (b - 1) % tables.
                bill.Add(id + ", " + d + ", " + t + ", 0, '', 0, " + std::to_string(1 + (b - 1) % tables) + ", 0, " +
                         M(totals.LinesTotal) + ", 0, " + M(totals.LinesTotal) + ", 0, " + id + ", 0, 1, 1, 0, " +
                         user + ", " + M(totals.TaxTotal) + ", " + M(vat));
                // The matching voucher credits the bill's total, under the bill's id, unposted.
                voucher.Add("0, " + id + ", " + d + ", " + t + ", 0, " + id + ", 0, 0, " + M(totals.LinesTotal) +
                            ", 0, " + user + ", 0, 0, 0, 0, 0");
                // Cash is summed per month; the map keeps months in order for the ledger below.
                monthCash[date / 100] = monthCash[date / 100] + totals.LinesTotal;
            }
        }
        // The cash ledger month by month, as the vouchers' postings leave it.
        db::Money start;
        for (auto& [month, cash] : monthCash) {
            // Each month starts where the previous one ended: months of 100 and 50 give rows from
            // 0 to 100 and from 100 to 150.
            const db::Money end = start + cash;
            c.execute(
                "INSERT INTO Cash_ledger (Year_id, Month_id, Start_debits, Start_credits, Trans_debits, "
                "Trans_credits, End_debits, End_credits) VALUES (" +
                std::to_string(month / 100) + ", " + std::to_string(month % 100) + ", " + M(start) + ", 0, " + M(cash) +
                ", 0, " + M(end) + ", 0)");
            start = end;
        }
        c.commit();
        // Months of history have been vacuumed and analysed by the server by now. The cash boxes'
        // and the bills' day totals were updated once per voucher and bill in the one transaction
        // above: months of autovacuum, a few hundred updates a day, would have kept those tables
        // as small as their rows.
        if (c.engine() == db::Engine::Postgres) {
            // PostgreSQL runs VACUUM only outside a transaction block, so these statements come
            // after the commit.
            c.execute("VACUUM FULL Box_days");
            c.execute("VACUUM FULL Bill_days");
            c.execute("VACUUM ANALYZE");
        }
        return true;
    } catch (const std::exception& e) {
        error = std::string("cannot seed the history: ") + e.what();
        return false;
    }
}

long ServerProcess::ResidentKb() const {
    // VmRSS is given in kB; atol skips the spaces after the label and stops at the unit. 0 means
    // no such line was read, e.g. when the process is gone.
    std::ifstream in("/proc/" + std::to_string(pid_) + "/status");
    std::string line;
    while (std::getline(in, line))
        if (line.rfind("VmRSS:", 0) == 0) return std::atol(line.c_str() + 6);
    return 0;
}

bool ServerProcess::Alive() const {
    if (pid_ <= 0) return false;
    int status = 0;
    // waitpid returns 0 while the child runs. Once the child has ended, this call reaps it and
    // later calls return -1, which also reads as false.
    return waitpid(pid_, &status, WNOHANG) == 0;
}

void ServerProcess::Kill() {
    if (pid_ <= 0) return;
    kill(pid_, SIGKILL);
    int status = 0;
    // Waiting after SIGKILL reaps the child so that no zombie is left.
    waitpid(pid_, &status, 0);
    pid_ = -1;
}

void ServerProcess::Stop() {
    if (pid_ > 0) {
        kill(pid_, SIGTERM);
        int status = 0;
        // Up to 100 checks 50 ms apart give the server about five seconds to end on SIGTERM before
        // SIGKILL.
        for (int i = 0; i < 100 && waitpid(pid_, &status, WNOHANG) == 0; ++i)
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
        if (waitpid(pid_, &status, WNOHANG) == 0) {
            kill(pid_, SIGKILL);
            waitpid(pid_, &status, 0);
        }
        pid_ = -1;
    }
    if (ownsDatabase_ && !pgDatabase_.empty()) {
        // The flag is cleared before dropping, so a second Stop, such as the destructor's after an
        // explicit call, does not drop again. The drop's messages go to a string that is
        // discarded.
        ownsDatabase_ = false;
        std::string ignored;
        QuietHost host((folder_ / "files").string() + "/", ignored);
        TKRZAdoConnection(host).DropSQLDB(pgDatabase_, false, pgServer_, pgUser_, "");
        pgDatabase_.clear();
    }
    // The port reservation is released only after the server has ended.
    if (reservation_ >= 0) close(reservation_);
    reservation_ = -1;
    if (!folder_.empty()) {
        std::error_code ec;
        // Errors are ignored, and folder_ is cleared so a later Stop does nothing here.
        fs::remove_all(folder_, ec);
        folder_.clear();
    }
}

}  // namespace load
