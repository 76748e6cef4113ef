/*
 * Keeps the service's records through one SQLite connection, which Open must set up before
 * anything else is called. The public methods that query take the recursive guard, prepare a
 * Statement, bind its values and step it; since the lock is recursive, UpsertAccount can end in
 * GetAccount and PutCloud can begin with GetCloud under the same hold. Cloud revisions link copies
 * to sessions: PutCloud issues the number, StartSession and MarkSeen record it for a token, and
 * DeviceSeenRevision reads the highest one back. SQL failures are reported through return values,
 * not exceptions.
 */
#include "ServiceStore.h"

#include <chrono>
#include <cstdio>

#include "Codec.h"

namespace devservice {

namespace {

// Whole seconds since the Unix epoch from the wall clock, which can step backwards when the system
// time is set, so these stamps do not prove the order of two rows.
long long Now() {
    return std::chrono::duration_cast<std::chrono::seconds>(
               std::chrono::system_clock::now().time_since_epoch())
        .count();
}

// A prepared statement that finalises itself; binds are 1-based as in SQLite.
class Statement {
public:
    // If the SQL does not compile, stmt stays null: Step and Run then return false, and finalising
    // null does nothing. Just the first statement of the text is compiled, so scripts of several
    // go through Exec.
    Statement(sqlite3* db, const char* sql) { sqlite3_prepare_v2(db, sql, -1, &stmt, nullptr); }
    ~Statement() { sqlite3_finalize(stmt); }
    bool Ok() const { return stmt != nullptr; }
    Statement& Bind(int i, const std::string& v) {
        // SQLITE_TRANSIENT makes SQLite copy the text during the call. Callers bind temporaries
        // such as Sha256Hex(token), which are gone before the statement runs.
        sqlite3_bind_text(stmt, i, v.c_str(), static_cast<int>(v.size()), SQLITE_TRANSIENT);
        return *this;
    }
    Statement& Bind(int i, long long v) {
        sqlite3_bind_int64(stmt, i, v);
        return *this;
    }
    // True when a row is ready to read. The end of the rows and an error both give false, so
    // callers treat an error like no result.
    bool Step() { return stmt && sqlite3_step(stmt) == SQLITE_ROW; }
    // For statements that write. Success means that the statement ran, not that it changed a row:
    // an UPDATE or DELETE that matches nothing still returns true.
    bool Run() {
        if (!stmt) return false;
        int rc = sqlite3_step(stmt);
        return rc == SQLITE_DONE || rc == SQLITE_ROW;
    }
    std::string Text(int col) {
        // Columns count from 0, unlike binds. The text is fetched before its length because
        // sqlite3_column_text may convert the value, and the byte count must describe the
        // converted form. SQL NULL becomes an empty string.
        const unsigned char* t = sqlite3_column_text(stmt, col);
        return t ? std::string(reinterpret_cast<const char*>(t),
                               static_cast<size_t>(sqlite3_column_bytes(stmt, col)))
                 : "";
    }
    long long Int(int col) { return sqlite3_column_int64(stmt, col); }

private:
    sqlite3_stmt* stmt = nullptr;
};

// Run on every Open. IF NOT EXISTS leaves a table that is already there untouched, so a column
// added here reaches existing databases only through a step like the one for cloud.revision in
// Open. The primary keys of cloud, votes, push_tokens and settings are what the conflict clauses
// below act on.
constexpr const char* SCHEMA = R"sql(
CREATE TABLE IF NOT EXISTS guests (guest_id TEXT PRIMARY KEY, salt TEXT NOT NULL, secret_hash TEXT NOT NULL, created INTEGER NOT NULL);
CREATE TABLE IF NOT EXISTS accounts (id INTEGER PRIMARY KEY AUTOINCREMENT, channel TEXT NOT NULL, third_id TEXT NOT NULL,
  name TEXT NOT NULL, portrait TEXT NOT NULL, email TEXT NOT NULL, active_device TEXT NOT NULL DEFAULT '',
  created INTEGER NOT NULL, UNIQUE(channel, third_id));
CREATE TABLE IF NOT EXISTS sessions (token_hash TEXT PRIMARY KEY, account_id INTEGER NOT NULL, device TEXT NOT NULL,
  seen_version INTEGER NOT NULL DEFAULT 0, created INTEGER NOT NULL);
CREATE TABLE IF NOT EXISTS cloud (account_id INTEGER PRIMARY KEY, version INTEGER NOT NULL, data TEXT NOT NULL,
  last_device TEXT NOT NULL, updated INTEGER NOT NULL, revision INTEGER NOT NULL DEFAULT 0);
CREATE TABLE IF NOT EXISTS votes (story_id INTEGER NOT NULL, device TEXT NOT NULL, PRIMARY KEY (story_id, device));
CREATE TABLE IF NOT EXISTS shares (id INTEGER PRIMARY KEY AUTOINCREMENT, story_id INTEGER NOT NULL, device TEXT NOT NULL, at INTEGER NOT NULL);
CREATE TABLE IF NOT EXISTS push_tokens (token TEXT PRIMARY KEY, device_type INTEGER NOT NULL, device TEXT NOT NULL, updated INTEGER NOT NULL);
CREATE TABLE IF NOT EXISTS settings (key TEXT PRIMARY KEY, value TEXT NOT NULL);
)sql";

}  // namespace

ServiceStore::~ServiceStore() {
    if (db) sqlite3_close(db);
}

// Runs a script of one or more statements and stops at the first error. SQLite allocates the
// message, so it has to be released with sqlite3_free.
bool ServiceStore::Exec(const char* sql) {
    char* message = nullptr;
    int rc = sqlite3_exec(db, sql, nullptr, nullptr, &message);
    if (message) {
        std::fprintf(stderr, "devservice: sqlite: %s\n", message);
        sqlite3_free(message);
    }
    return rc == SQLITE_OK;
}

bool ServiceStore::Open(const std::string& dbPath, std::string* error) {
    auto guard = Guard();
    if (sqlite3_open_v2(dbPath.c_str(), &db,
                        SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_FULLMUTEX,
                        nullptr) != SQLITE_OK) {
        // A failed open usually still yields a handle. It holds the error text, so the message is
        // read before the handle is closed; a null handle means that memory ran out.
        if (error) *error = "cannot open " + dbPath + ": " + (db ? sqlite3_errmsg(db) : "out of memory");
        if (db) sqlite3_close(db);
        db = nullptr;
        return false;
    }
    // Waits up to five seconds for a lock held by another connection instead of failing at once.
    sqlite3_busy_timeout(db, 5000);
    if (!Exec("PRAGMA journal_mode=WAL; PRAGMA synchronous=NORMAL;") || !Exec(SCHEMA)) {
        if (error) *error = std::string("cannot prepare ") + dbPath + ": " + sqlite3_errmsg(db);
        // The handle stays open on this path and is closed by the destructor.
        return false;
    }
    // A state folder from before revisions were counted: sessions then kept
    // the copy's version as what they had seen, so the revision starts there.
    if (!HasColumn("cloud", "revision") && !Exec("ALTER TABLE cloud ADD COLUMN revision INTEGER NOT NULL "
                                                 "DEFAULT 0; UPDATE cloud SET revision = version;")) {
        if (error) *error = std::string("cannot update ") + dbPath + ": " + sqlite3_errmsg(db);
        return false;
    }
    return true;
}

bool ServiceStore::HasColumn(const char* table, const char* column) {
    Statement s(db, (std::string("PRAGMA table_info(") + table + ")").c_str());
    while (s.Step())
        if (s.Text(1) == column) return true;
    return false;
}

// The guard spans the lookup and the insert, so two threads cannot both find the same id unbound.
// A binding that could not be stored is reported as Mismatch, so Bound always means that the row
// exists.
GuestProof ServiceStore::CheckGuest(const std::string& guestId, const std::string& secret) {
    auto guard = Guard();
    Statement find(db, "SELECT salt, secret_hash FROM guests WHERE guest_id = ?");
    find.Bind(1, guestId);
    if (find.Step()) {
        const std::string salt = find.Text(0), stored = find.Text(1);
        return ConstantTimeEquals(Sha256Hex(salt + secret), stored) ? GuestProof::Matched
                                                                    : GuestProof::Mismatch;
    }
    const std::string salt = RandomHex(16);
    Statement insert(db, "INSERT INTO guests (guest_id, salt, secret_hash, created) VALUES (?, ?, ?, ?)");
    insert.Bind(1, guestId).Bind(2, salt).Bind(3, Sha256Hex(salt + secret)).Bind(4, Now());
    return insert.Run() ? GuestProof::Bound : GuestProof::Mismatch;
}

// For a known account the name, portrait and email are overwritten with the given values, empty
// ones included, while id, creation time and active device stay. The result is read back from the
// table so that it carries the active device too.
std::optional<Account> ServiceStore::UpsertAccount(const std::string& channel, const std::string& thirdId,
                                                   const std::string& name, const std::string& portrait,
                                                   const std::string& email, bool* created) {
    auto guard = Guard();
    Statement find(db, "SELECT id FROM accounts WHERE channel = ? AND third_id = ?");
    find.Bind(1, channel).Bind(2, thirdId);
    long long id = 0;
    if (find.Step()) {
        id = find.Int(0);
        Statement update(db, "UPDATE accounts SET name = ?, portrait = ?, email = ? WHERE id = ?");
        update.Bind(1, name).Bind(2, portrait).Bind(3, email).Bind(4, id);
        if (!update.Run()) return std::nullopt;
        if (created) *created = false;
    } else {
        Statement insert(db,
                         "INSERT INTO accounts (channel, third_id, name, portrait, email, created) VALUES "
                         "(?, ?, ?, ?, ?, ?)");
        insert.Bind(1, channel)
            .Bind(2, thirdId)
            .Bind(3, name)
            .Bind(4, portrait)
            .Bind(5, email)
            .Bind(6, Now());
        if (!insert.Run()) return std::nullopt;
        // The last row id belongs to the connection, which the threads share; the guard keeps
        // another insert from changing it before it is read.
        id = sqlite3_last_insert_rowid(db);
        if (created) *created = true;
    }
    return GetAccount(id);
}

std::optional<Account> ServiceStore::GetAccount(long long accountId) {
    auto guard = Guard();
    Statement s(
        db, "SELECT id, channel, third_id, name, portrait, email, active_device FROM accounts WHERE id = ?");
    s.Bind(1, accountId);
    if (!s.Step()) return std::nullopt;
    // Filled by position: the SELECT's column order has to follow the order of Account's fields.
    return Account{s.Int(0), s.Text(1), s.Text(2), s.Text(3), s.Text(4), s.Text(5), s.Text(6)};
}

// Stores the token's digest, so the returned string is the one readable copy and cannot be
// recovered from the database. Earlier sessions of the account are left in place. An empty result
// means failure.
std::string ServiceStore::StartSession(long long accountId, const std::string& device,
                                       long long seenRevision) {
    auto guard = Guard();
    const std::string token = RandomHex(24);
    if (token.empty()) return {};
    Statement insert(db,
                     "INSERT INTO sessions (token_hash, account_id, device, seen_version, created) "
                     "VALUES (?, ?, ?, ?, ?)");
    insert.Bind(1, Sha256Hex(token)).Bind(2, accountId).Bind(3, device).Bind(4, seenRevision).Bind(5, Now());
    Statement active(db, "UPDATE accounts SET active_device = ? WHERE id = ?");
    active.Bind(1, device).Bind(2, accountId);
    // The || stops at a failed insert, so the active device does not move to a device that got no
    // session.
    if (!insert.Run() || !active.Run()) return {};
    return token;
}

std::optional<Session> ServiceStore::FindSession(const std::string& token) {
    if (token.empty()) return std::nullopt;
    auto guard = Guard();
    Statement s(db, "SELECT account_id, device, seen_version FROM sessions WHERE token_hash = ?");
    s.Bind(1, Sha256Hex(token));
    if (!s.Step()) return std::nullopt;
    return Session{s.Int(0), s.Text(1), s.Int(2)};
}

// The sessions' seen_version column holds revisions (see the migration in Open).
bool ServiceStore::MarkSeen(const std::string& token, long long revision) {
    // Sets the value as given, even when it is lower than the stored one. A token without a
    // session changes nothing and still returns true.
    auto guard = Guard();
    Statement s(db, "UPDATE sessions SET seen_version = ? WHERE token_hash = ?");
    s.Bind(1, revision).Bind(2, Sha256Hex(token));
    return s.Run();
}

long long ServiceStore::DeviceSeenRevision(long long accountId, const std::string& device) {
    auto guard = Guard();
    // Each sign-in adds a session row, so one device may have several: with 3 and 5 recorded the
    // answer is 5. MAX over no rows is NULL, which COALESCE turns into 0.
    Statement s(db,
                "SELECT COALESCE(MAX(seen_version), 0) FROM sessions WHERE account_id = ? AND device = ?");
    s.Bind(1, accountId).Bind(2, device);
    return s.Step() ? s.Int(0) : 0;
}

CloudCopy ServiceStore::GetCloud(long long accountId) {
    auto guard = Guard();
    Statement s(db, "SELECT version, revision, data, last_device FROM cloud WHERE account_id = ?");
    s.Bind(1, accountId);
    if (!s.Step()) return {};
    return CloudCopy{true, s.Int(0), s.Int(1), s.Text(2), s.Text(3)};
}

long long ServiceStore::PutCloud(long long accountId, long long version, const std::string& data,
                                 const std::string& device) {
    auto guard = Guard();
    // An account without a copy reads as revision 0, so its first write gets 1 and a write after
    // revision 4 gets 5. The guard covers the read and the write, otherwise two writers could take
    // the same number. Since stored revisions start at 1, 0 is free to signal failure.
    const long long revision = GetCloud(accountId).revision + 1;
    Statement s(
        db,
        "INSERT INTO cloud (account_id, version, data, last_device, updated, revision) "
        "VALUES (?, ?, ?, ?, ?, ?) "
        "ON CONFLICT(account_id) DO UPDATE SET version = excluded.version, data = excluded.data, "
        "last_device = excluded.last_device, updated = excluded.updated, revision = excluded.revision");
    s.Bind(1, accountId).Bind(2, version).Bind(3, data).Bind(4, device).Bind(5, Now()).Bind(6, revision);
    return s.Run() ? revision : 0;
}

int ServiceStore::SetVote(int storyId, const std::string& device, bool like) {
    auto guard = Guard();
    // Both statements take story and device in the same order, so one pair of binds serves either.
    // The primary key makes a repeated like a no-op, as is removing a vote that was not cast.
    Statement s(db, like ? "INSERT OR IGNORE INTO votes (story_id, device) VALUES (?, ?)"
                         : "DELETE FROM votes WHERE story_id = ? AND device = ?");
    s.Bind(1, storyId).Bind(2, device);
    s.Run();
    return VoteCount(storyId);
}

int ServiceStore::VoteCount(int storyId) {
    auto guard = Guard();
    Statement s(db, "SELECT COUNT(*) FROM votes WHERE story_id = ?");
    s.Bind(1, storyId);
    return s.Step() ? static_cast<int>(s.Int(0)) : 0;
}

// Unlike votes, shares have no uniqueness rule: the same device sharing a story twice adds 2 to
// the count.
int ServiceStore::AddShare(int storyId, const std::string& device) {
    auto guard = Guard();
    Statement s(db, "INSERT INTO shares (story_id, device, at) VALUES (?, ?, ?)");
    s.Bind(1, storyId).Bind(2, device).Bind(3, Now());
    s.Run();
    return ShareCount(storyId);
}

int ServiceStore::ShareCount(int storyId) {
    auto guard = Guard();
    Statement s(db, "SELECT COUNT(*) FROM shares WHERE story_id = ?");
    s.Bind(1, storyId);
    return s.Step() ? static_cast<int>(s.Int(0)) : 0;
}

// The token is the key. Saving it again under another device moves it there and refreshes its
// time, and the count stays the same.
bool ServiceStore::SavePushToken(const std::string& token, int deviceType, const std::string& device) {
    auto guard = Guard();
    Statement s(
        db,
        "INSERT INTO push_tokens (token, device_type, device, updated) VALUES (?, ?, ?, ?) "
        "ON CONFLICT(token) DO UPDATE SET device_type = excluded.device_type, device = excluded.device, "
        "updated = excluded.updated");
    s.Bind(1, token).Bind(2, deviceType).Bind(3, device).Bind(4, Now());
    return s.Run();
}

int ServiceStore::PushTokenCount() {
    auto guard = Guard();
    Statement s(db, "SELECT COUNT(*) FROM push_tokens");
    return s.Step() ? static_cast<int>(s.Int(0)) : 0;
}

// No value means that the key was not set; a key stored with empty text returns an empty string.
std::optional<std::string> ServiceStore::GetSetting(const std::string& key) {
    auto guard = Guard();
    Statement s(db, "SELECT value FROM settings WHERE key = ?");
    s.Bind(1, key);
    if (!s.Step()) return std::nullopt;
    return s.Text(0);
}

bool ServiceStore::SetSetting(const std::string& key, const std::string& value) {
    auto guard = Guard();
    Statement s(db,
                "INSERT INTO settings (key, value) VALUES (?, ?) ON CONFLICT(key) DO UPDATE SET value = "
                "excluded.value");
    s.Bind(1, key).Bind(2, value);
    return s.Run();
}

}  // namespace devservice
