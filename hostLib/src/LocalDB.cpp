#include "hostLib/LocalDB.h"

#include <fcntl.h>
#include <sqlite3.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>

#include "LoginInfoJson.h"
#include "hostLib/AtomicFile.h"
#include "hostLib/HostLog.h"
#include "hostLib/UserConfig.h"
#include "qvEngine/Dir.h"
#include "qvEngine/PrivateFiles.h"
#include "qvEngine/json/JsonFields.h"
#include "qvEngine/json/JsonText.h"

namespace hostLib {

namespace JsonFields = qvEngine::JsonFields;
namespace JsonText = qvEngine::JsonText;

namespace {

constexpr const char kSchema[] =
    "CREATE TABLE IF NOT EXISTS settings (key TEXT PRIMARY KEY, value TEXT NOT NULL);"
    "CREATE TABLE IF NOT EXISTS ui_modules (pos INTEGER PRIMARY KEY AUTOINCREMENT, key TEXT NOT "
    "NULL,"
    " name TEXT NOT NULL, dll_path TEXT NOT NULL, extra TEXT NOT NULL);"
    "CREATE TABLE IF NOT EXISTS deals (code TEXT NOT NULL, day INTEGER NOT NULL, time INTEGER NOT "
    "NULL,"
    " price INTEGER NOT NULL, volume INTEGER NOT NULL);"
    "CREATE INDEX IF NOT EXISTS deals_by_day ON deals (code, day);"
    "CREATE TABLE IF NOT EXISTS notices (user TEXT NOT NULL, pos INTEGER NOT NULL, id INTEGER NOT "
    "NULL,"
    " title TEXT NOT NULL, content TEXT NOT NULL, posted_at INTEGER NOT NULL, unread INTEGER NOT "
    "NULL,"
    " PRIMARY KEY (user, pos));"
    "CREATE TABLE IF NOT EXISTS notice_sets (user TEXT PRIMARY KEY, stored_at INTEGER NOT NULL);";

struct Store {
    std::string path;  // empty: the default
    sqlite3* db = nullptr;
};

Store& TheStore() {
    static Store store;
    return store;
}

// One prepared statement, finalized on scope exit.
class Statement {
public:
    Statement(sqlite3* db, const char* sql) {
        if (db && sqlite3_prepare_v2(db, sql, -1, &stmt_, nullptr) != SQLITE_OK) {
            LogError(std::string("[LocalDB] [") + sqlite3_errmsg(db) + "]");
            stmt_ = nullptr;
        }
    }
    ~Statement() { sqlite3_finalize(stmt_); }
    Statement(const Statement&) = delete;
    Statement& operator=(const Statement&) = delete;

    bool ok() const { return stmt_ != nullptr; }
    Statement& Bind(int i, const std::string& text) {
        if (stmt_) {
            sqlite3_bind_text(stmt_, i, text.data(), static_cast<int>(text.size()),
                              SQLITE_TRANSIENT);
        }
        return *this;
    }
    Statement& Bind(int i, int64_t value) {
        if (stmt_) {
            sqlite3_bind_int64(stmt_, i, value);
        }
        return *this;
    }
    // SQLITE_ROW, SQLITE_DONE or an error.
    int Step() { return stmt_ ? sqlite3_step(stmt_) : SQLITE_ERROR; }
    bool Run() { return Step() == SQLITE_DONE; }
    // Ready for the next set of values.
    void Reset() {
        if (stmt_) {
            sqlite3_reset(stmt_);
            sqlite3_clear_bindings(stmt_);
        }
    }
    std::string Text(int column) const {
        const unsigned char* t = sqlite3_column_text(stmt_, column);
        return t ? std::string(reinterpret_cast<const char*>(t),
                               static_cast<size_t>(sqlite3_column_bytes(stmt_, column)))
                 : std::string();
    }
    int64_t Int(int column) const { return sqlite3_column_int64(stmt_, column); }

private:
    sqlite3_stmt* stmt_ = nullptr;
};

bool Exec(sqlite3* db, const char* sql) {
    char* message = nullptr;
    if (sqlite3_exec(db, sql, nullptr, nullptr, &message) != SQLITE_OK) {
        LogError(std::string("[LocalDB] [") + (message ? message : "error") + "]");
        sqlite3_free(message);
        return false;
    }
    return true;
}

// Runs work inside one transaction: all of it is stored, or none.
template <typename Fn>
bool InTransaction(sqlite3* db, Fn work) {
    if (!Exec(db, "BEGIN IMMEDIATE")) {
        return false;
    }
    if (!work()) {
        Exec(db, "ROLLBACK");
        return false;
    }
    return Exec(db, "COMMIT");
}

void SeedUiModules(sqlite3* db) {
    Statement count(db, "SELECT COUNT(*) FROM ui_modules");
    if (count.Step() == SQLITE_ROW && count.Int(0) == 0) {
        Statement add(
            db, "INSERT INTO ui_modules (key, name, dll_path, extra) VALUES (?1, ?2, ?3, ?4)");
        add.Bind(1, std::string(qvEngine::kDefaultUiName))
            .Bind(2, std::string("标准界面"))
            .Bind(3, std::string("libNormalUI.so"))
            .Bind(4, std::string())
            .Run();
    }
}

sqlite3* Db() {
    Store& store = TheStore();
    if (store.db) {
        return store.db;
    }
    const std::string path = CLocalDB::StorePath();
    qvEngine::MakePrivateFolders(std::filesystem::path(path).parent_path().string());
    // The store is made private before SQLite opens it: SQLite would create it with the umask's
    // mode, and its journals take the mode of the store.
    const int created = qvEngine::OpenPrivateFile(path, O_RDWR | O_CREAT);
    if (created >= 0) {
        close(created);
    }
    sqlite3* db = nullptr;
    if (sqlite3_open_v2(path.c_str(), &db,
                        SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_NOFOLLOW,
                        nullptr) != SQLITE_OK) {
        LogError("[LocalDB] [无法打开本地数据库 " + path + "]");
        sqlite3_close(db);
        return nullptr;
    }
    sqlite3_busy_timeout(db, 2000);
    if (!Exec(db, kSchema)) {
        sqlite3_close(db);
        return nullptr;
    }
    SeedUiModules(db);
    store.db = db;
    return db;
}

bool GetSetting(const std::string& key, std::string& value) {
    Statement q(Db(), "SELECT value FROM settings WHERE key = ?1");
    if (q.Bind(1, key).Step() != SQLITE_ROW) {
        return false;
    }
    value = q.Text(0);
    return true;
}

bool PutSetting(const std::string& key, const std::string& value) {
    return Statement(Db(), "INSERT OR REPLACE INTO settings (key, value) VALUES (?1, ?2)")
        .Bind(1, key)
        .Bind(2, value)
        .Run();
}

// The proxy passwords, kept out of the database in a file of their own (mode 0600).
struct SProxySecrets {
    std::string Client;
    std::string Admin;
};

}  // namespace
}  // namespace hostLib

template <>
struct qvEngine::JsonFields::Table<hostLib::SProxySecrets> {
    static constexpr auto kFields =
        std::make_tuple(JsonFields::Field("client", &hostLib::SProxySecrets::Client),
                        JsonFields::Field("admin", &hostLib::SProxySecrets::Admin));
};

namespace hostLib {
namespace {

std::string SecretPath() {
    return (std::filesystem::path(CLocalDB::StorePath()).parent_path() / "proxy.secret").string();
}

// The file's document: an object, empty when there is no readable file.
Json::Value ReadSecretsDocument() {
    std::string text;
    Json::Value document;
    if (!ReadWholeFile(SecretPath(), text, 65536) || !JsonText::Parse(text, &document) ||
        !document.isObject()) {
        return Json::Value(Json::objectValue);
    }
    return document;
}

bool WriteProxyPassword(std::string SProxySecrets::*secret, const std::string& password) {
    Json::Value document = ReadSecretsDocument();
    SProxySecrets secrets;
    JsonFields::Read(document, secrets);
    if (secrets.*secret == password) {
        return true;  // unchanged: no write
    }
    secrets.*secret = password;
    JsonFields::WriteInto(secrets, document);
    std::string text;
    return JsonText::Write(document, &text) == JsonText::EWrite::kOk &&
           WriteFileAtomically(SecretPath(), text, 0600);
}

int LoadLoginInfo(const char* key,
                  std::string SProxySecrets::*secret,
                  qvEngine::ClientLoginInfo& info) {
    if (!Db()) {
        return 0;
    }
    std::string text;
    Json::Value stored;
    if (!GetSetting(key, text) || !JsonText::Parse(text, &stored) || !stored.isObject()) {
        return 0;
    }
    LoginInfoFromJson(stored, info);
    SProxySecrets secrets;
    JsonFields::Read(ReadSecretsDocument(), secrets);
    info.Proxy.Password = secrets.*secret;
    std::string autoUpdate;
    if (GetSetting("auto_update", autoUpdate)) {
        info.AutoUpdate = autoUpdate == "1" ? 1 : 0;
    }
    return 1;
}

int SaveLoginInfo(const char* key,
                  std::string SProxySecrets::*secret,
                  const qvEngine::ClientLoginInfo& info) {
    if (!Db()) {
        return 0;
    }
    if (!WriteProxyPassword(secret, info.Proxy.Password)) {
        LogError("[LocalDB] [无法保存代理密码]");
        return 0;
    }
    std::string text;
    return JsonText::Write(LoginInfoToJson(info), &text) == JsonText::EWrite::kOk &&
                   PutSetting(key, text)
               ? 1
               : 0;
}

}  // namespace

void CLocalDB::SetStorePath(const std::string& path) {
    Close();
    TheStore().path = path;
}

std::string CLocalDB::StorePath() {
    return TheStore().path.empty() ? qvEngine::CDir().ConfigDir + "/local.db" : TheStore().path;
}

void CLocalDB::Close() {
    if (TheStore().db) {
        sqlite3_close(TheStore().db);
        TheStore().db = nullptr;
    }
}

int CLocalDB::GetClientLoginInfo(qvEngine::ClientLoginInfo& info) {
    return LoadLoginInfo("client_login", &SProxySecrets::Client, info);
}

int CLocalDB::StoreClientLoginInfo(qvEngine::ClientLoginInfo& info) {
    return SaveLoginInfo("client_login", &SProxySecrets::Client, info);
}

int CLocalDB::GetAdminClientLoginInfo(qvEngine::ClientLoginInfo& info) {
    return LoadLoginInfo("admin_client_login", &SProxySecrets::Admin, info);
}

int CLocalDB::StoreAdminClientLoginInfo(qvEngine::ClientLoginInfo& info) {
    return SaveLoginInfo("admin_client_login", &SProxySecrets::Admin, info);
}

int CLocalDB::StoreAutoUpdate(int autoUpdate) {
    return Db() && PutSetting("auto_update", autoUpdate != 0 ? "1" : "0") ? 1 : 0;
}

int CLocalDB::GetUIInfo(std::vector<UIDescription>& list) {
    list.clear();
    Statement q(Db(), "SELECT key, name, dll_path, extra FROM ui_modules ORDER BY pos");
    if (!q.ok()) {
        return 0;
    }
    while (q.Step() == SQLITE_ROW) {
        list.push_back({q.Text(0), q.Text(1), q.Text(2), q.Text(3)});
    }
    return 1;
}

int CLocalDB::SetUserConfigFileName(const std::string& name) {
    const bool stored = Db() && PutSetting("user_config_file", name);
    UsrCommonConfig::Instance()->UseFile(name);
    return stored ? 1 : 0;
}

std::string CLocalDB::GetUserConfigFileName() {
    std::string name;
    return Db() && GetSetting("user_config_file", name) ? name : std::string();
}

int CLocalDB::StoreDealMarketData(const std::string& code,
                                  const std::vector<qvEngine::RefPtr<SDealInfo>>& deals) {
    sqlite3* db = Db();
    if (!db) {
        return 0;
    }
    return InTransaction(db,
                         [&] {
                             Statement add(db,
                                           "INSERT INTO deals (code, day, time, price, volume) "
                                           "VALUES (?1, ?2, ?3, ?4, ?5)");
                             for (const auto& deal : deals) {
                                 if (!deal) {
                                     continue;
                                 }
                                 if (!add.Bind(1, code)
                                          .Bind(2, static_cast<int64_t>(deal->TradingDay))
                                          .Bind(3, deal->Time)
                                          .Bind(4, deal->Price)
                                          .Bind(5, deal->Volume)
                                          .Run()) {
                                     return false;
                                 }
                                 add.Reset();
                             }
                             return true;
                         })
               ? 1
               : 0;
}

int CLocalDB::HasDealMarketData(const std::string& code,
                                const std::set<unsigned long>& candidates,
                                std::set<unsigned long>& stored) {
    stored.clear();
    Statement q(Db(), "SELECT 1 FROM deals WHERE code = ?1 AND day = ?2 LIMIT 1");
    if (!q.ok()) {
        return 0;
    }
    for (unsigned long day : candidates) {
        if (q.Bind(1, code).Bind(2, static_cast<int64_t>(day)).Step() == SQLITE_ROW) {
            stored.insert(day);
        }
        q.Reset();
    }
    return 1;
}

int CLocalDB::GetDealMarketData(const std::string& code,
                                unsigned long day,
                                std::vector<qvEngine::RefPtr<SDealInfo>>& deals) {
    deals.clear();
    Statement q(
        Db(),
        "SELECT time, price, volume FROM deals WHERE code = ?1 AND day = ?2 ORDER BY time, rowid");
    if (!q.ok()) {
        return 0;
    }
    q.Bind(1, code).Bind(2, static_cast<int64_t>(day));
    while (q.Step() == SQLITE_ROW) {
        qvEngine::RefPtr<SDealInfo> deal = new SDealInfo;
        deal->TradingDay = day;
        deal->Time = q.Int(0);
        deal->Price = q.Int(1);
        deal->Volume = q.Int(2);
        deals.push_back(deal);
    }
    return 1;
}

int CLocalDB::StoreNotices(const std::string& user,
                           const std::vector<qvEngine::RefPtr<SysNotice>>& notices,
                           unsigned storedAt) {
    sqlite3* db = Db();
    if (!db) {
        return 0;
    }
    return InTransaction(
               db,
               [&] {
                   if (!Statement(db, "DELETE FROM notices WHERE user = ?1").Bind(1, user).Run()) {
                       return false;
                   }
                   int64_t pos = 0;
                   for (const auto& notice : notices) {
                       if (!notice) {
                           continue;
                       }
                       Statement add(
                           db,
                           "INSERT INTO notices (user, pos, id, title, content, posted_at, unread)"
                           " VALUES (?1, ?2, ?3, ?4, ?5, ?6, ?7)");
                       if (!add.Bind(1, user)
                                .Bind(2, pos++)
                                .Bind(3, static_cast<int64_t>(notice->Id))
                                .Bind(4, notice->Title)
                                .Bind(5, notice->Content)
                                .Bind(6, static_cast<int64_t>(notice->PostedAt))
                                .Bind(7, static_cast<int64_t>(notice->Unread))
                                .Run()) {
                           return false;
                       }
                   }
                   return Statement(db,
                                    "INSERT OR REPLACE INTO notice_sets (user, stored_at) VALUES "
                                    "(?1, ?2)")
                       .Bind(1, user)
                       .Bind(2, static_cast<int64_t>(storedAt))
                       .Run();
               })
               ? 1
               : 0;
}

int CLocalDB::GetNotices(const std::string& user,
                         std::vector<qvEngine::RefPtr<SysNotice>>& notices,
                         unsigned& storedAt) {
    notices.clear();
    storedAt = 0;
    Statement q(
        Db(),
        "SELECT id, title, content, posted_at, unread FROM notices WHERE user = ?1 ORDER BY pos");
    if (!q.ok()) {
        return 0;
    }
    q.Bind(1, user);
    while (q.Step() == SQLITE_ROW) {
        qvEngine::RefPtr<SysNotice> notice = new SysNotice;
        notice->Id = static_cast<int>(q.Int(0));
        notice->Title = q.Text(1);
        notice->Content = q.Text(2);
        notice->PostedAt = static_cast<int>(q.Int(3));
        notice->Unread = static_cast<int>(q.Int(4));
        notices.push_back(notice);
    }
    Statement when(Db(), "SELECT stored_at FROM notice_sets WHERE user = ?1");
    if (when.Bind(1, user).Step() == SQLITE_ROW) {
        storedAt = static_cast<unsigned>(when.Int(0));
    }
    return 1;
}

}  // namespace hostLib
