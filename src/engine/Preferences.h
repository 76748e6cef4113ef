#pragma once
// The platform's key-value preferences: text keys to text values in one SQLite
// file (WAL). A write that returned survives the app being killed; a
// transaction (below) is also on the disk when its commit returns. A store that cannot be
// opened or written logs a clear error; reads then give empty text and the app
// keeps running. A store file that is empty or fails SQLite's quick check is
// moved aside under a dated name when it is opened, and a fresh one starts.
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "engine/Singleton.h"

namespace engine {

class Preferences : public Singleton<Preferences> {
public:
    ~Preferences();
    // Opens the store file (default: DataDir() + "/preferences.db"); reopening closes the old one.
    bool Open(const std::string& path = "");
    void Close();
    bool IsOpen() const;
    // Where the last Open moved a damaged store file to; empty when it found none.
    std::string MovedAside() const;

    bool SetString(const std::string& key, const std::string& value);
    // Empty text when the key is missing.
    std::string GetString(const std::string& key) const;
    bool HasKey(const std::string& key) const;
    // Every key that starts with `prefix` (not empty) with its text, in key order, in one query.
    std::vector<std::pair<std::string, std::string>> StringsWithPrefix(const std::string& prefix) const;
    bool DeleteKey(const std::string& key);
    std::vector<std::string> Keys() const;
    bool DeleteAll();

    // The upload journal, kept beside the values in the same file: a value and
    // its journal entry commit in one transaction, so a change made just before
    // the process dies is still known to be pending afterwards.
    bool SetStringJournaled(const std::string& key, const std::string& value);
    std::vector<std::pair<std::string, std::string>> JournalEntries() const;
    // Removes the entries whose journalled value still equals the given one; an
    // entry written again since (another value) stays pending.
    bool RemoveJournalEntries(const std::vector<std::pair<std::string, std::string>>& entries);
    bool ClearJournal();

    // Writes between BeginTransaction and its CommitTransaction are stored
    // together or not at all (a kill in between leaves none of them). Pairs
    // nest: an inner pair joins the outer one, and only the outermost commit
    // stores. A failed write inside, or RollbackTransaction, makes the whole
    // outer transaction roll back at its commit, which then answers false.
    bool BeginTransaction();
    bool CommitTransaction();
    void RollbackTransaction();
    bool InTransaction() const;

    // Tests: called with the key before every value write; answering false fails that write.
    void SetWriteCheckForTests(std::function<bool(const std::string& key)> check);

private:
    friend class Singleton<Preferences>;
    Preferences() = default;
    bool EnsureOpen() const;
    bool WriteAllowed(const std::string& key);
    struct Impl;
    Impl* impl_ = nullptr;
};

// One transaction of the preferences for a scope: Commit stores its writes;
// leaving the scope without Commit stores none of them.
class PreferencesTransaction {
public:
    PreferencesTransaction() : open_(Preferences::Inst().BeginTransaction()) {}
    ~PreferencesTransaction() {
        if (!open_) return;
        Preferences::Inst().RollbackTransaction();
        Preferences::Inst().CommitTransaction();
    }
    PreferencesTransaction(const PreferencesTransaction&) = delete;
    PreferencesTransaction& operator=(const PreferencesTransaction&) = delete;
    // False when nothing was stored (the transaction could not begin, or it rolled back).
    bool Commit() {
        if (!open_) return false;
        open_ = false;
        return Preferences::Inst().CommitTransaction();
    }

private:
    bool open_;
};

}  // namespace engine
