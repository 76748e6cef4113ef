#pragma once
// What users create lives here, in one SQLite file in the service's own
// data folder: guest sign-in bindings, accounts and their sessions, each
// account's cloud copy with its version and the device that last wrote it,
// votes, shares and push tokens. Secrets are stored only as salted digests.
// All methods are safe to call from the server's worker threads; Guard()
// holds the store across several calls that must see one state.
#include <sqlite3.h>

#include <mutex>
#include <optional>
#include <string>

namespace devservice {

struct Account {
    long long id = 0;
    std::string channel;
    std::string thirdId;
    std::string name;
    std::string portrait;
    std::string email;
    std::string activeDevice;  // the device of the latest sign-in
};

struct Session {
    long long accountId = 0;
    std::string device;
    long long seenRevision = 0;  // the revision of the cloud copy this session's device last had
};

struct CloudCopy {
    bool exists = false;
    long long version = 0;  // the writing device's own version (its counter, as it sent it)
    // Counted by the service itself, one up per stored write: which copy a
    // device has seen is told by this, never by the devices' versions, which
    // are per-device counters raised on every attempt.
    long long revision = 0;
    std::string data;  // JSON object text of key: value texts
    std::string lastDevice;
};

enum class GuestProof { Bound, Matched, Mismatch };

class ServiceStore {
public:
    ServiceStore() = default;
    ~ServiceStore();
    ServiceStore(const ServiceStore&) = delete;
    ServiceStore& operator=(const ServiceStore&) = delete;

    bool Open(const std::string& dbPath, std::string* error);
    std::unique_lock<std::recursive_mutex> Guard() { return std::unique_lock<std::recursive_mutex>(mutex); }

    // The first proof for a guest id binds it; later ones must match it.
    GuestProof CheckGuest(const std::string& guestId, const std::string& secret);

    // Finds or creates the account of (channel, thirdId) and updates its profile; created tells which.
    std::optional<Account> UpsertAccount(const std::string& channel, const std::string& thirdId,
                                         const std::string& name, const std::string& portrait,
                                         const std::string& email, bool* created);
    std::optional<Account> GetAccount(long long accountId);
    // A new session token for the account on that device, which has the cloud copy up to seenRevision;
    // the device becomes the account's active one.
    std::string StartSession(long long accountId, const std::string& device, long long seenRevision);
    bool MarkSeen(const std::string& token, long long revision);
    std::optional<Session> FindSession(const std::string& token);
    // The latest revision the device has had in any of its sessions of the account (0: none).
    long long DeviceSeenRevision(long long accountId, const std::string& device);

    CloudCopy GetCloud(long long accountId);
    // Stores the copy as the next revision; that revision, or 0 when it could not be stored.
    long long PutCloud(long long accountId, long long version, const std::string& data,
                       const std::string& device);

    // Votes are one per device and story; both return the story's new count.
    int SetVote(int storyId, const std::string& device, bool like);
    int VoteCount(int storyId);
    int AddShare(int storyId, const std::string& device);
    int ShareCount(int storyId);

    bool SavePushToken(const std::string& token, int deviceType, const std::string& device);
    int PushTokenCount();

    std::optional<std::string> GetSetting(const std::string& key);
    bool SetSetting(const std::string& key, const std::string& value);

private:
    bool Exec(const char* sql);
    bool HasColumn(const char* table, const char* column);
    std::recursive_mutex mutex;
    sqlite3* db = nullptr;
};

}  // namespace devservice
