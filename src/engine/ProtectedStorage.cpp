#include "engine/ProtectedStorage.h"

#include <fcntl.h>
#include <openssl/evp.h>
#include <openssl/rand.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <map>
#include <memory>
#include <mutex>
#include <vector>

#include "engine/Log.h"
#include "engine/Settings.h"

namespace engine {

namespace {

// Entry file: magic, 12-byte nonce, AES-256-GCM ciphertext, 16-byte tag.
// The entry's name is bound in as associated data, so a file copied over
// another entry's file does not open.
constexpr char MAGIC[4] = {'Q', 'M', 'S', '1'};
constexpr size_t KEY_SIZE = 32;
constexpr size_t NONCE_SIZE = 12;
constexpr size_t TAG_SIZE = 16;

std::mutex& StorageMutex() {
    static std::mutex m;
    return m;
}

// Keys already read, by directory (tests switch data directories).
std::map<std::string, std::string>& KeyCache() {
    static std::map<std::string, std::string> cache;
    return cache;
}

std::string Errno() {
    return std::strerror(errno);
}

bool ReadAll(const std::string& path, std::string& out) {
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW);
    if (fd < 0) return false;
    out.clear();
    char buf[4096];
    for (;;) {
        const ssize_t n = ::read(fd, buf, sizeof buf);
        if (n < 0) {
            if (errno == EINTR) continue;
            ::close(fd);
            return false;
        }
        if (n == 0) break;
        out.append(buf, static_cast<size_t>(n));
    }
    ::close(fd);
    return true;
}

// Writes a private (0600) file next to `path` and moves it into place.
bool WritePrivate(const std::string& path, const std::string& data, bool replace) {
    const std::string tmp = path + ".tmp" + std::to_string(::getpid());
    const int fd = ::open(tmp.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC | O_NOFOLLOW, 0600);
    if (fd < 0) {
        LogError("protected storage: cannot write " + tmp + ": " + Errno());
        return false;
    }
    ::fchmod(fd, 0600);
    size_t done = 0;
    bool ok = true;
    while (done < data.size()) {
        const ssize_t n = ::write(fd, data.data() + done, data.size() - done);
        if (n < 0) {
            if (errno == EINTR) continue;
            ok = false;
            break;
        }
        done += static_cast<size_t>(n);
    }
    ok = ok && ::fsync(fd) == 0;
    ok = (::close(fd) == 0) && ok;
    if (!ok) {
        LogError("protected storage: cannot write " + tmp + ": " + Errno());
        ::unlink(tmp.c_str());
        return false;
    }
    // The key is never replaced (link fails if another process made one first);
    // entries are replaced atomically.
    const int rc = replace ? ::rename(tmp.c_str(), path.c_str()) : ::link(tmp.c_str(), path.c_str());
    const int err = errno;
    if (!replace) ::unlink(tmp.c_str());
    if (rc != 0) {
        if (!replace && err == EEXIST) return true;
        LogError("protected storage: cannot store " + path + ": " + std::strerror(err));
        ::unlink(tmp.c_str());
        return false;
    }
    return true;
}

// The private directory, created 0700 (and tightened if it already existed).
bool SecureDir(std::string& dir) {
    dir = DataDir() + "/secure";
    if (::mkdir(dir.c_str(), 0700) != 0 && errno != EEXIST) {
        LogError("protected storage: cannot create " + dir + ": " + Errno());
        return false;
    }
    struct stat st {};
    if (::lstat(dir.c_str(), &st) != 0 || !S_ISDIR(st.st_mode) || st.st_uid != ::geteuid()) {
        LogError("protected storage: " + dir + " is not a private directory of this user");
        return false;
    }
    if ((st.st_mode & 0777) != 0700 && ::chmod(dir.c_str(), 0700) != 0) {
        LogError("protected storage: cannot make " + dir + " private: " + Errno());
        return false;
    }
    return true;
}

// The per-installation key, made on first use.
bool InstallationKey(const std::string& dir, std::string& key) {
    if (auto it = KeyCache().find(dir); it != KeyCache().end()) {
        key = it->second;
        return true;
    }
    const std::string path = dir + "/key";
    std::string stored;
    if (!ReadAll(path, stored)) {
        std::string fresh(KEY_SIZE, '\0');
        if (RAND_bytes(reinterpret_cast<unsigned char*>(fresh.data()), KEY_SIZE) != 1) {
            LogError("protected storage: no random bytes for the key");
            return false;
        }
        if (!WritePrivate(path, fresh, false)) return false;
        if (!ReadAll(path, stored)) {
            LogError("protected storage: cannot read " + path + ": " + Errno());
            return false;
        }
    }
    if (stored.size() != KEY_SIZE) {
        LogError("protected storage: the key file " + path + " is damaged");
        return false;
    }
    KeyCache()[dir] = stored;
    key = stored;
    return true;
}

std::string EntryPath(const std::string& dir, const std::string& name) {
    // Names are arbitrary text; a digest keeps them out of the file system's way.
    unsigned char md[EVP_MAX_MD_SIZE];
    unsigned int len = 0;
    EVP_Digest(name.data(), name.size(), md, &len, EVP_sha256(), nullptr);
    static const char* digits = "0123456789abcdef";
    std::string hex;
    for (unsigned int i = 0; i < len; ++i) {
        hex.push_back(digits[md[i] >> 4]);
        hex.push_back(digits[md[i] & 0xF]);
    }
    return dir + "/" + hex + ".sec";
}

struct CipherFree {
    void operator()(EVP_CIPHER_CTX* c) const { EVP_CIPHER_CTX_free(c); }
};

std::optional<std::string> Seal(const std::string& key, const std::string& name, const std::string& plain) {
    std::string out(MAGIC, sizeof MAGIC);
    std::string nonce(NONCE_SIZE, '\0');
    if (RAND_bytes(reinterpret_cast<unsigned char*>(nonce.data()), NONCE_SIZE) != 1) return std::nullopt;
    out += nonce;
    std::unique_ptr<EVP_CIPHER_CTX, CipherFree> ctx(EVP_CIPHER_CTX_new());
    auto* k = reinterpret_cast<const unsigned char*>(key.data());
    auto* iv = reinterpret_cast<const unsigned char*>(nonce.data());
    int len = 0;
    if (EVP_EncryptInit_ex(ctx.get(), EVP_aes_256_gcm(), nullptr, k, iv) != 1) return std::nullopt;
    if (EVP_EncryptUpdate(ctx.get(), nullptr, &len, reinterpret_cast<const unsigned char*>(name.data()),
                          static_cast<int>(name.size())) != 1)
        return std::nullopt;
    std::string cipher(plain.size() + 16, '\0');
    int total = 0;
    if (EVP_EncryptUpdate(ctx.get(), reinterpret_cast<unsigned char*>(cipher.data()), &len,
                          reinterpret_cast<const unsigned char*>(plain.data()),
                          static_cast<int>(plain.size())) != 1)
        return std::nullopt;
    total = len;
    if (EVP_EncryptFinal_ex(ctx.get(), reinterpret_cast<unsigned char*>(cipher.data()) + total, &len) != 1)
        return std::nullopt;
    total += len;
    cipher.resize(static_cast<size_t>(total));
    std::string tag(TAG_SIZE, '\0');
    if (EVP_CIPHER_CTX_ctrl(ctx.get(), EVP_CTRL_GCM_GET_TAG, TAG_SIZE, tag.data()) != 1) return std::nullopt;
    return out + cipher + tag;
}

std::optional<std::string> Open(const std::string& key, const std::string& name, const std::string& sealed) {
    if (sealed.size() < sizeof MAGIC + NONCE_SIZE + TAG_SIZE ||
        sealed.compare(0, sizeof MAGIC, MAGIC, sizeof MAGIC) != 0)
        return std::nullopt;
    const std::string nonce = sealed.substr(sizeof MAGIC, NONCE_SIZE);
    const std::string cipher =
        sealed.substr(sizeof MAGIC + NONCE_SIZE, sealed.size() - sizeof MAGIC - NONCE_SIZE - TAG_SIZE);
    std::string tag = sealed.substr(sealed.size() - TAG_SIZE);
    std::unique_ptr<EVP_CIPHER_CTX, CipherFree> ctx(EVP_CIPHER_CTX_new());
    int len = 0;
    if (EVP_DecryptInit_ex(ctx.get(), EVP_aes_256_gcm(), nullptr,
                           reinterpret_cast<const unsigned char*>(key.data()),
                           reinterpret_cast<const unsigned char*>(nonce.data())) != 1)
        return std::nullopt;
    if (EVP_DecryptUpdate(ctx.get(), nullptr, &len, reinterpret_cast<const unsigned char*>(name.data()),
                          static_cast<int>(name.size())) != 1)
        return std::nullopt;
    std::string plain(cipher.size() + 16, '\0');
    if (EVP_DecryptUpdate(ctx.get(), reinterpret_cast<unsigned char*>(plain.data()), &len,
                          reinterpret_cast<const unsigned char*>(cipher.data()),
                          static_cast<int>(cipher.size())) != 1)
        return std::nullopt;
    int total = len;
    if (EVP_CIPHER_CTX_ctrl(ctx.get(), EVP_CTRL_GCM_SET_TAG, TAG_SIZE, tag.data()) != 1) return std::nullopt;
    if (EVP_DecryptFinal_ex(ctx.get(), reinterpret_cast<unsigned char*>(plain.data()) + total, &len) != 1)
        return std::nullopt;
    total += len;
    plain.resize(static_cast<size_t>(total));
    return plain;
}

}  // namespace

bool ProtectedStorage::Put(const std::string& name, const std::string& secret) {
    std::lock_guard lock(StorageMutex());
    std::string dir, key;
    if (!SecureDir(dir) || !InstallationKey(dir, key)) return false;
    auto sealed = Seal(key, name, secret);
    if (!sealed) {
        LogError("protected storage: cannot seal an entry");
        return false;
    }
    return WritePrivate(EntryPath(dir, name), *sealed, true);
}

std::optional<std::string> ProtectedStorage::Get(const std::string& name) {
    std::lock_guard lock(StorageMutex());
    std::string dir, key;
    if (!SecureDir(dir)) return std::nullopt;
    const std::string path = EntryPath(dir, name);
    std::string sealed;
    if (!ReadAll(path, sealed)) return std::nullopt;  // no such entry
    if (!InstallationKey(dir, key)) return std::nullopt;
    auto plain = Open(key, name, sealed);
    if (!plain)
        LogError("protected storage: an entry cannot be opened (damaged or from another installation)");
    return plain;
}

bool ProtectedStorage::Remove(const std::string& name) {
    std::lock_guard lock(StorageMutex());
    std::string dir;
    if (!SecureDir(dir)) return false;
    const std::string path = EntryPath(dir, name);
    if (::unlink(path.c_str()) != 0 && errno != ENOENT) {
        LogError("protected storage: cannot remove an entry: " + Errno());
        return false;
    }
    return true;
}

}  // namespace engine
