/*
 * Stores string pairs in an SQLite table, with a second table that journals chosen writes until
 * their entries are removed. Reads and writes go through EnsureOpen, which opens the store on
 * first use, then take the one recursive mutex and run a short-lived Statement. Opening first
 * checks the file and moves a damaged one aside, so the app starts on a fresh store instead of
 * failing. Transactions nest by counting: only the outermost begin and commit reach SQLite, and a
 * failure marked inside turns the final commit into a rollback.
 */
#include "engine/Preferences.h"

#include <sqlite3.h>

#include <cstdio>
#include <filesystem>
#include <mutex>

#include "engine/Clock.h"
#include "engine/Log.h"
#include "engine/Settings.h"

namespace engine {

namespace {

// How long a call waits for a lock held by another connection before it fails with SQLITE_BUSY.
// The waiting thread is blocked meanwhile.
constexpr int BUSY_TIMEOUT_MS = 5000;

// One prepared statement, reset on scope exit so it can be reused.
class Statement {
public:
    // A failed prepare leaves stmt_ null. Bind then does nothing and Step returns SQLITE_ERROR, so
    // callers need to check only the result of Step.
    Statement(sqlite3* db, const char* sql) : db_(db) {
        if (sqlite3_prepare_v2(db, sql, -1, &stmt_, nullptr) != SQLITE_OK) stmt_ = nullptr;
    }
    // Finalizing null does nothing, so a failed prepare needs no special case. A Statement must
    // end before its connection is closed, because sqlite3_close refuses while statements remain.
    ~Statement() { sqlite3_finalize(stmt_); }
    // A copy would finalize the same statement twice.
    Statement(const Statement&) = delete;
    Statement& operator=(const Statement&) = delete;
    bool Ok() const { return stmt_ != nullptr; }
    // Parameters count from 1, while Column counts from 0. SQLite copies the text
    // (SQLITE_TRANSIENT), so the argument need not outlive the call.
    Statement& Bind(int index, const std::string& text) {
        if (stmt_)
            sqlite3_bind_text(stmt_, index, text.data(), static_cast<int>(text.size()), SQLITE_TRANSIENT);
        return *this;
    }
    int Step() { return stmt_ ? sqlite3_step(stmt_) : SQLITE_ERROR; }
    // Valid only after Step returned SQLITE_ROW. The byte count is asked for after the text, so it
    // describes the UTF-8 form, and text with zero bytes inside keeps its full length. NULL reads
    // as an empty string.
    std::string Column(int index) const {
        const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(stmt_, index));
        return text ? std::string(text, static_cast<size_t>(sqlite3_column_bytes(stmt_, index)))
                    : std::string();
    }
    // The message belongs to the connection's latest failed call, so read it before running
    // anything else on the connection.
    std::string Error() const { return sqlite3_errmsg(db_); }

private:
    sqlite3* db_;
    sqlite3_stmt* stmt_ = nullptr;
};

// Why the store file cannot be read as a store, or empty when it can (or when
// it cannot be opened at all, which is not damage: a lock, a permission).
std::string Damage(const std::string& path) {
    std::error_code ec;
    const auto status = std::filesystem::status(path, ec);
    // A missing file is not damage: Open creates it.
    if (ec || !std::filesystem::exists(status)) return "";
    // A folder (or anything else) under the store's name is never a store, and
    // opening it would fail at every start without telling anyone.
    if (std::filesystem::is_directory(status)) return "a folder stands where the file should be";
    if (!std::filesystem::is_regular_file(status)) return "it is not a file";
    // SQLite would accept a file of zero bytes as a new database, so the loss of its content would
    // otherwise pass unnoticed.
    if (std::filesystem::file_size(path, ec) == 0 && !ec) return "the file is empty";
    sqlite3* db = nullptr;
    // Opened without SQLITE_OPEN_CREATE, so the check itself never makes a file.
    if (sqlite3_open_v2(path.c_str(), &db, SQLITE_OPEN_READWRITE, nullptr) != SQLITE_OK) {
        // SQLite usually hands out a handle even when opening fails, and it has to be closed too.
        sqlite3_close(db);
        return "";
    }
    sqlite3_busy_timeout(db, BUSY_TIMEOUT_MS);
    std::string damage;
    sqlite3_stmt* check = nullptr;
    int rc = sqlite3_prepare_v2(db, "PRAGMA quick_check;", -1, &check, nullptr);
    // quick_check gives a single row "ok", or one row per problem, of which the first is kept.
    // Setting rc back to SQLITE_OK after a row keeps the loop going; it ends on SQLITE_DONE or an
    // error.
    while (rc == SQLITE_OK && (rc = sqlite3_step(check)) == SQLITE_ROW) {
        const auto* row = reinterpret_cast<const char*>(sqlite3_column_text(check, 0));
        const std::string line = row ? row : "";
        if (line != "ok" && damage.empty()) damage = line;
        rc = SQLITE_OK;
    }
    // The low byte is the primary code, so extended codes match as well: 779
    // (SQLITE_CORRUPT_INDEX) & 0xFF is 11, SQLITE_CORRUPT. Other errors, such as a busy store, are
    // not reported as damage, so a healthy file is not moved away.
    const int code = rc & 0xFF;
    if (damage.empty() && (code == SQLITE_NOTADB || code == SQLITE_CORRUPT)) damage = sqlite3_errmsg(db);
    sqlite3_finalize(check);
    sqlite3_close(db);
    return damage;
}

// "preferences.db.damaged-20260101-093000", with a counter when that is taken.
std::string AsideName(const std::string& path) {
    const LocalDateTime now = Clock::Get().LocalNow();
    char stamp[32];
    std::snprintf(stamp, sizeof stamp, "%04d%02d%02d-%02d%02d%02d", now.year, now.month, now.day, now.hour,
                  now.minute, now.second);
    std::string name = path + ".damaged-" + stamp;
    std::error_code ec;
    // The plain name counts as the first, so a second file within the same second ends in "-2".
    for (int n = 2; std::filesystem::exists(name, ec); ++n)
        name = path + ".damaged-" + stamp + "-" + std::to_string(n);
    return name;
}

}  // namespace

struct Preferences::Impl {
    // Recursive because methods call each other with the lock held: Open calls Close, and
    // SetStringJournaled calls BeginTransaction and CommitTransaction.
    mutable std::recursive_mutex mutex;
    sqlite3* db = nullptr;
    std::string path;
    // After a failed open, calls fail (and do not retry and log on every read)
    // until Open is called again: falling back to another file would scatter values.
    bool openFailed = false;
    // Where the latest Open put a damaged store; empty when it moved none.
    std::string movedAside;
    // Open BeginTransaction calls, and whether something inside them failed.
    int depth = 0;
    bool failed = false;
    // Asked by WriteAllowed before a value is written; empty allows every key.
    std::function<bool(const std::string&)> writeCheck;

    // Needs an open db. The string may hold several statements; they run in order and stop at the
    // first failure. SQLite allocates the error text, so sqlite3_free releases it.
    bool Exec(const char* sql) {
        char* err = nullptr;
        if (sqlite3_exec(db, sql, nullptr, nullptr, &err) != SQLITE_OK) {
            LogError(std::string("preferences: ") + (err ? err : "error") + " in " + path);
            sqlite3_free(err);
            return false;
        }
        return true;
    }
};

// Close releases the mutex before the Impl that holds it is deleted, and rolls back a transaction
// still open.
Preferences::~Preferences() {
    Close();
    delete impl_;
}

bool Preferences::Open(const std::string& requested) {
    if (!impl_) impl_ = new Impl();
    std::lock_guard lock(impl_->mutex);
    Close();
    // A copy, because EnsureOpen passes impl_->path itself as the argument.
    const std::string path = requested.empty() ? DataDir() + "/preferences.db" : requested;
    impl_->path = path;
    impl_->movedAside.clear();
    std::error_code ec;
    const auto parent = std::filesystem::path(path).parent_path();
    if (!parent.empty()) std::filesystem::create_directories(parent, ec);
    if (const std::string damage = Damage(path); !damage.empty()) {
        // Kept for a look later; its journal files go with it so they never meet the fresh store.
        const std::string aside = AsideName(path);
        // If the move fails, the open below is still tried on the file as it is.
        std::filesystem::rename(path, aside, ec);
        if (ec) {
            LogError("preferences: the store " + path + " is damaged (" + damage +
                     ") and cannot be moved aside: " + ec.message());
        } else {
            for (const char* suffix : {"-wal", "-shm"}) {
                std::error_code ignored;
                if (std::filesystem::exists(path + suffix, ignored))
                    std::filesystem::rename(path + suffix, aside + suffix, ignored);
            }
            impl_->movedAside = aside;
            LogError("preferences: the store " + path + " is damaged (" + damage + "); moved it to " + aside +
                     " and started a fresh one");
        }
    }

    sqlite3* db = nullptr;
    const int rc = sqlite3_open_v2(
        path.c_str(), &db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_FULLMUTEX, nullptr);
    if (rc != SQLITE_OK) {
        // The handle is null when SQLite could not allocate it; then only the result code can
        // supply a message.
        LogError("preferences: cannot open " + path + ": " + (db ? sqlite3_errmsg(db) : sqlite3_errstr(rc)));
        sqlite3_close(db);
        impl_->openFailed = true;
        return false;
    }
    // Set before the setup statements because Exec works on impl_->db; the failure branch below
    // has to clear it again.
    impl_->db = db;
    sqlite3_busy_timeout(db, BUSY_TIMEOUT_MS);
    // WAL: a write that returned survives the app being killed. A plain write
    // is not waited onto the disk (synchronous=NORMAL: a flush on the main
    // thread froze frames for up to 0.6 s on a busy disk); a transaction is
    // (FULL while it commits), so money and the upload journal are on the
    // disk before their commit returns, whatever happens to the machine.
    const bool ready =
        impl_->Exec("PRAGMA journal_mode=WAL;") && impl_->Exec("PRAGMA synchronous=NORMAL;") &&
        impl_->Exec(
            "CREATE TABLE IF NOT EXISTS prefs (key TEXT PRIMARY KEY NOT NULL, value TEXT NOT NULL);"
            "CREATE TABLE IF NOT EXISTS journal (key TEXT PRIMARY KEY NOT NULL, value TEXT NOT NULL,"
            " seq INTEGER NOT NULL);");
    if (!ready) {
        LogError("preferences: the store " + path + " cannot be used");
        sqlite3_close(db);
        impl_->db = nullptr;
        impl_->openFailed = true;
        return false;
    }
    impl_->openFailed = false;
    return true;
}

// Keeps path and openFailed: the next access reopens the same store, but a store that failed to
// open stays failed until Open is called.
void Preferences::Close() {
    if (!impl_) return;
    std::lock_guard lock(impl_->mutex);
    if (impl_->db && impl_->depth > 0) impl_->Exec("ROLLBACK;");
    impl_->depth = 0;
    impl_->failed = false;
    if (impl_->db) sqlite3_close(impl_->db);
    impl_->db = nullptr;
}

bool Preferences::IsOpen() const {
    return impl_ && impl_->db;
}

std::string Preferences::MovedAside() const {
    if (!impl_) return {};
    std::lock_guard lock(impl_->mutex);
    return impl_->movedAside;
}

// Const so that reads can open the store on demand. On a new Impl the path is empty, which Open
// turns into the default file.
bool Preferences::EnsureOpen() const {
    auto* self = const_cast<Preferences*>(this);
    if (!impl_) self->impl_ = new Impl();
    std::lock_guard lock(impl_->mutex);
    if (impl_->db) return true;
    if (impl_->openFailed) return false;
    // Closed or never opened: reopen the last store, or the default one.
    return self->Open(impl_->path);
}

// Inside a transaction, a failed write also marks the whole transaction as failed, so the
// outermost commit stores none of its writes, even if the caller ignores the result here.
bool Preferences::SetString(const std::string& key, const std::string& value) {
    if (!EnsureOpen()) {
        LogError("preferences: not saved (store unavailable): " + key);
        return false;
    }
    std::lock_guard lock(impl_->mutex);
    if (!WriteAllowed(key)) return false;
    Statement st(
        impl_->db,
        "INSERT INTO prefs(key, value) VALUES(?1, ?2) ON CONFLICT(key) DO UPDATE SET value=excluded.value;");
    st.Bind(1, key).Bind(2, value);
    if (st.Step() != SQLITE_DONE) {
        LogError("preferences: cannot write " + key + ": " + st.Error());
        if (impl_->depth > 0) impl_->failed = true;
        return false;
    }
    return true;
}

// A missing key, a failed read and a stored empty value all give an empty string; HasKey tells a
// stored empty value from a missing key.
std::string Preferences::GetString(const std::string& key) const {
    if (!EnsureOpen()) return {};
    std::lock_guard lock(impl_->mutex);
    Statement st(impl_->db, "SELECT value FROM prefs WHERE key=?1;");
    st.Bind(1, key);
    const int rc = st.Step();
    if (rc == SQLITE_ROW) return st.Column(0);
    if (rc != SQLITE_DONE) LogError("preferences: cannot read " + key + ": " + st.Error());
    return {};
}

std::vector<std::pair<std::string, std::string>> Preferences::StringsWithPrefix(
    const std::string& prefix) const {
    std::vector<std::pair<std::string, std::string>> out;
    // An empty prefix gives nothing, not the whole store.
    if (prefix.empty() || !EnsureOpen()) return out;
    std::lock_guard lock(impl_->mutex);
    // A range of the key index: the keys from the prefix up to the prefix with its last byte raised.
    std::string end = prefix;
    while (!end.empty() && static_cast<unsigned char>(end.back()) == 0xFF) end.pop_back();
    // For the prefix "ui." the end is "ui/", since '.' is 0x2E and '/' is 0x2F. Trailing 0xFF
    // bytes cannot be raised and were dropped above; if nothing is left, the range has no upper
    // end.
    if (!end.empty()) end.back() = static_cast<char>(static_cast<unsigned char>(end.back()) + 1);
    Statement st(impl_->db, end.empty()
                                ? "SELECT key, value FROM prefs WHERE key >= ?1 ORDER BY key;"
                                : "SELECT key, value FROM prefs WHERE key >= ?1 AND key < ?2 ORDER BY key;");
    st.Bind(1, prefix);
    if (!end.empty()) st.Bind(2, end);
    int rc;
    while ((rc = st.Step()) == SQLITE_ROW) {
        std::string key = st.Column(0);
        if (key.compare(0, prefix.size(), prefix) != 0) continue;
        out.emplace_back(std::move(key), st.Column(1));
    }
    // After a failed read, the pairs collected so far are still returned.
    if (rc != SQLITE_DONE) LogError("preferences: cannot read the keys under " + prefix + ": " + st.Error());
    return out;
}

bool Preferences::HasKey(const std::string& key) const {
    if (!EnsureOpen()) return false;
    std::lock_guard lock(impl_->mutex);
    Statement st(impl_->db, "SELECT 1 FROM prefs WHERE key=?1;");
    st.Bind(1, key);
    return st.Step() == SQLITE_ROW;
}

bool Preferences::DeleteKey(const std::string& key) {
    if (!EnsureOpen()) return false;
    std::lock_guard lock(impl_->mutex);
    Statement st(impl_->db, "DELETE FROM prefs WHERE key=?1;");
    st.Bind(1, key);
    if (st.Step() != SQLITE_DONE) {
        LogError("preferences: cannot delete " + key + ": " + st.Error());
        if (impl_->depth > 0) impl_->failed = true;
        return false;
    }
    return true;
}

std::vector<std::string> Preferences::Keys() const {
    std::vector<std::string> keys;
    if (!EnsureOpen()) return keys;
    std::lock_guard lock(impl_->mutex);
    Statement st(impl_->db, "SELECT key FROM prefs ORDER BY key;");
    while (st.Step() == SQLITE_ROW) keys.push_back(st.Column(0));
    return keys;
}

// Empties prefs only; journal rows stay until RemoveJournalEntries or ClearJournal deletes them.
bool Preferences::DeleteAll() {
    if (!EnsureOpen()) return false;
    std::lock_guard lock(impl_->mutex);
    return impl_->Exec("DELETE FROM prefs;");
}

// Writes the value and its journal row in one transaction, so neither is stored without the other.
// Within a caller's transaction, true means only that the write is pending until the outermost
// commit.
bool Preferences::SetStringJournaled(const std::string& key, const std::string& value) {
    if (!EnsureOpen()) {
        LogError("preferences: not saved (store unavailable): " + key);
        return false;
    }
    std::lock_guard lock(impl_->mutex);
    if (!WriteAllowed(key)) return false;
    if (!BeginTransaction()) return false;
    Statement put(
        impl_->db,
        "INSERT INTO prefs(key, value) VALUES(?1, ?2) ON CONFLICT(key) DO UPDATE SET value=excluded.value;");
    put.Bind(1, key).Bind(2, value);
    bool ok = put.Step() == SQLITE_DONE;
    if (ok) {
        // The journal holds one row per key, with the latest value. With a at seq 1 and b at seq
        // 2, writing a again gives it seq 3, so b now comes first. An empty journal starts at 1.
        Statement journal(impl_->db,
                          "INSERT INTO journal(key, value, seq) VALUES(?1, ?2, (SELECT COALESCE(MAX(seq), 0) "
                          "+ 1 FROM journal))"
                          " ON CONFLICT(key) DO UPDATE SET value=excluded.value, seq=excluded.seq;");
        journal.Bind(1, key).Bind(2, value);
        ok = journal.Step() == SQLITE_DONE;
        if (!ok) LogError("preferences: cannot journal " + key + ": " + journal.Error());
    } else {
        LogError("preferences: cannot write " + key + ": " + put.Error());
    }
    // This only marks the failure. The commit below must still run, to take back the depth and,
    // when outermost, to roll back.
    if (!ok) RollbackTransaction();
    // CommitTransaction stands first so that && cannot skip it when ok is false.
    return CommitTransaction() && ok;
}

std::vector<std::pair<std::string, std::string>> Preferences::JournalEntries() const {
    std::vector<std::pair<std::string, std::string>> out;
    if (!EnsureOpen()) return out;
    std::lock_guard lock(impl_->mutex);
    Statement st(impl_->db, "SELECT key, value FROM journal ORDER BY seq;");
    while (st.Step() == SQLITE_ROW) out.emplace_back(st.Column(0), st.Column(1));
    return out;
}

bool Preferences::RemoveJournalEntries(const std::vector<std::pair<std::string, std::string>>& entries) {
    if (!EnsureOpen()) return false;
    std::lock_guard lock(impl_->mutex);
    if (!BeginTransaction()) return false;
    for (const auto& [key, value] : entries) {
        // The value must match too: if the key was journaled again with a new value after the
        // caller read its entries, the newer row stays. An entry already gone is no error.
        Statement st(impl_->db, "DELETE FROM journal WHERE key=?1 AND value=?2;");
        st.Bind(1, key).Bind(2, value);
        if (st.Step() != SQLITE_DONE) {
            LogError("preferences: cannot update the journal: " + st.Error());
            RollbackTransaction();
            // Balances the BeginTransaction above; with the failure marked, it returns false.
            CommitTransaction();
            return false;
        }
    }
    return CommitTransaction();
}

bool Preferences::ClearJournal() {
    if (!EnsureOpen()) return false;
    std::lock_guard lock(impl_->mutex);
    return impl_->Exec("DELETE FROM journal;");
}

// Each call that returns true needs one CommitTransaction, even after RollbackTransaction. Nested
// calls only raise the depth.
bool Preferences::BeginTransaction() {
    if (!EnsureOpen()) return false;
    std::lock_guard lock(impl_->mutex);
    if (impl_->depth == 0) {
        // Has to come before BEGIN, because SQLite does not change this setting inside a
        // transaction.
        if (!impl_->Exec("PRAGMA synchronous=FULL;")) return false;
        // IMMEDIATE takes the write lock now, so a store locked elsewhere fails here and not
        // halfway through the writes.
        if (!impl_->Exec("BEGIN IMMEDIATE;")) {
            impl_->Exec("PRAGMA synchronous=NORMAL;");
            return false;
        }
        impl_->failed = false;
    }
    ++impl_->depth;
    return true;
}

bool Preferences::CommitTransaction() {
    if (!impl_) return false;
    std::lock_guard lock(impl_->mutex);
    if (impl_->depth == 0 || !impl_->db) {
        LogError("preferences: a commit without its transaction");
        return false;
    }
    // An inner commit stores nothing yet. At depth 2 it lowers the depth to 1 and reports whether
    // anything has failed so far; the call that reaches 0 decides.
    if (--impl_->depth > 0) return !impl_->failed;
    bool committed = false;
    if (impl_->failed) {
        impl_->failed = false;
        impl_->Exec("ROLLBACK;");
        LogError("preferences: a transaction was rolled back; none of its writes is stored");
    } else if (impl_->Exec("COMMIT;")) {
        committed = true;
    } else {
        // A failed COMMIT can leave the transaction open, and the next BEGIN would then fail.
        impl_->Exec("ROLLBACK;");
    }
    impl_->Exec("PRAGMA synchronous=NORMAL;");
    return committed;
}

// Undoes nothing by itself: later writes still run, and the outermost commit discards them all.
// Without an open transaction it does nothing.
void Preferences::RollbackTransaction() {
    if (!impl_) return;
    std::lock_guard lock(impl_->mutex);
    if (impl_->depth > 0) impl_->failed = true;
}

bool Preferences::InTransaction() const {
    if (!impl_) return false;
    std::lock_guard lock(impl_->mutex);
    return impl_->depth > 0;
}

// The check runs with the store's mutex held. An empty function removes it.
void Preferences::SetWriteCheckForTests(std::function<bool(const std::string& key)> check) {
    if (!impl_) impl_ = new Impl();
    std::lock_guard lock(impl_->mutex);
    impl_->writeCheck = std::move(check);
}

// Callers hold the mutex and have passed EnsureOpen, so impl_ is set. A refusal acts like a failed
// write and also fails the transaction around it.
bool Preferences::WriteAllowed(const std::string& key) {
    if (!impl_->writeCheck || impl_->writeCheck(key)) return true;
    LogError("preferences: cannot write " + key + ": refused by the test's check");
    if (impl_->depth > 0) impl_->failed = true;
    return false;
}

}  // namespace engine
