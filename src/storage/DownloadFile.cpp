#include "storage/DownloadFile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>

#include "engine/Hash.h"
#include "engine/MainQueue.h"

namespace fs = std::filesystem;

namespace {

constexpr size_t READ_BLOCK = 1 << 20;

std::string ErrnoText(int error) {
    return std::strerror(error);
}

// Hands `result` to `handler` on the main thread; the handler goes with it, so
// it is destroyed there too.
template <class T>
void Deliver(std::shared_ptr<std::function<void(T)>>& handler, T result) {
    engine::MainQueue::Post([handler = std::move(handler), result = std::move(result)]() {
        if (*handler) (*handler)(result);
    });
}

}  // namespace

struct DownloadFile::Handlers {
    std::function<void(const std::string&)> failed;
};

// The md5 side: touched only by the pieces of `queue`, one at a time, in the
// order the writer hands the bytes over.
struct Hasher {
    engine::WorkerSerial queue;
    engine::Md5Stream md5;
};

// The writing side: touched only by the pieces of the file's own queue, one at a time.
struct DownloadFile::State {
    std::string path;
    std::weak_ptr<Handlers> handlers;
    std::shared_ptr<Hasher> hasher = std::make_shared<Hasher>();
    std::shared_ptr<Tap> tap;
    int fd = -1;
    bool opened = false;  // fd is open and what the file held then went to the hasher
    int64_t length = 0;   // bytes in the file
    std::string failure;  // the first write or read failure

    ~State() { Close(); }

    void Close() {
        if (fd >= 0) ::close(fd);
        fd = -1;
        opened = false;
    }

    // Opens the file for appending (creating it and its folder); the hasher
    // starts over with what it already holds, read through a descriptor of its
    // own so that later appends never mix in.
    bool Open() {
        if (opened) return true;
        std::error_code ec;
        fs::create_directories(fs::path(path).parent_path(), ec);
        fd = ::open(path.c_str(), O_RDWR | O_CREAT | O_APPEND | O_CLOEXEC, 0666);
        if (fd < 0) return Fail("cannot open " + path + ": " + ErrnoText(errno));
        struct stat st;
        if (::fstat(fd, &st) != 0) {
            const int error = errno;
            Close();
            return Fail("cannot read " + path + ": " + ErrnoText(error));
        }
        length = st.st_size;
        const int held = ::dup(fd);
        if (held < 0) {
            const int error = errno;
            Close();
            return Fail("cannot read " + path + ": " + ErrnoText(error));
        }
        hasher->queue.Post([hasher = hasher, held, size = length] {
            hasher->md5 = engine::Md5Stream();
            std::vector<char> block(READ_BLOCK);
            for (int64_t at = 0; at < size;) {
                ssize_t n = ::pread(held, block.data(),
                                    std::min<size_t>(block.size(), static_cast<size_t>(size - at)), at);
                if (n < 0 && errno == EINTR) continue;
                if (n <= 0) break;  // shortened meanwhile: the digest then cannot match and the file goes
                hasher->md5.Update(block.data(), static_cast<size_t>(n));
                at += n;
            }
            ::close(held);
        });
        opened = true;
        return true;
    }

    bool Fail(const std::string& why) {
        if (failure.empty()) {
            failure = why;
            engine::MainQueue::Post([handlers = handlers, why] {
                auto h = handlers.lock();
                if (h && h->failed) h->failed(why);
            });
        }
        return false;
    }

    // Writes what fits under `limit`; how much of each fragment, for the hasher.
    std::vector<size_t> Write(const std::vector<Bytes>& fragments, int64_t limit) {
        std::vector<size_t> taken;
        if (!failure.empty() || !Open()) return taken;
        for (const auto& fragment : fragments) {
            const int64_t room = limit - length;
            if (room <= 0) break;
            const size_t take =
                static_cast<size_t>(std::min<int64_t>(room, static_cast<int64_t>(fragment.size())));
            const uint8_t* data = fragment.data();
            size_t left = take;
            while (left > 0) {
                ssize_t n = ::write(fd, data, left);
                if (n < 0) {
                    if (errno == EINTR) continue;
                    Fail("cannot write " + path + ": " + ErrnoText(errno));
                    return {};
                }
                data += n;
                left -= static_cast<size_t>(n);
            }
            taken.push_back(take);
            length += static_cast<int64_t>(take);
        }
        return taken;
    }

    // After everything handed to the hasher so far: the digest of the file.
    template <class Then>
    void AfterHashing(Then then) {
        hasher->queue.Post([hasher = hasher, then = std::move(then)]() mutable { then(hasher->md5.Hex()); });
    }
};

DownloadFile::DownloadFile(std::string path)
    : path_(std::move(path)), state_(std::make_shared<State>()), handlers_(std::make_shared<Handlers>()) {
    state_->path = path_;
    state_->handlers = handlers_;
}

// The descriptor closes with the state, after the last piece that holds it.
DownloadFile::~DownloadFile() = default;

void DownloadFile::OnFailure(std::function<void(const std::string&)> failed) {
    handlers_->failed = std::move(failed);
}

void DownloadFile::Check(std::function<void(engine::Result<Digest>)> done) {
    auto handler = std::make_shared<std::function<void(engine::Result<Digest>)>>(std::move(done));
    serial_.Post([state = state_, handler]() mutable {
        struct stat st;
        if (::stat(state->path.c_str(), &st) != 0 && errno == ENOENT) {
            Deliver(handler, engine::Result<Digest>(Digest{engine::Md5Stream().Hex(), 0}));
            return;
        }
        // Read afresh: the file may have changed since it was last opened here.
        state->Close();
        const bool failedBefore = !state->failure.empty();
        if (!state->Open()) {
            engine::Result<Digest> failed = engine::Error{-1, state->failure};
            if (!failedBefore) state->failure.clear();  // unreadable now is no write failure
            Deliver(handler, std::move(failed));
            return;
        }
        state->AfterHashing([handler, length = state->length](std::string md5) mutable {
            Deliver(handler, engine::Result<Digest>(Digest{std::move(md5), length}));
        });
    });
}

void DownloadFile::SetTap(std::shared_ptr<Tap> tap) {
    serial_.Post([state = state_, tap = std::move(tap)]() mutable { state->tap = std::move(tap); });
}

void DownloadFile::Restart() {
    serial_.Post([state = state_] {
        state->Close();
        ::unlink(state->path.c_str());
        state->failure.clear();
    });
}

void DownloadFile::Append(std::vector<Bytes> fragments, int64_t limit, std::shared_ptr<void> hold) {
    auto data = std::make_shared<std::vector<Bytes>>(std::move(fragments));
    serial_.Post([state = state_, data, limit, hold = std::move(hold)]() mutable {
        auto taken = state->Write(*data, limit);
        if (taken.empty()) return;  // nothing written: the bytes and the hold go now
        if (state->tap) {
            state->tap->queue.Post([tap = state->tap, data, taken, hold] {
                for (size_t i = 0; i < taken.size(); ++i) tap->take((*data)[i].data(), taken[i]);
            });
        }
        // The bytes and their hold go with the hashing, so the transfer waits for the slower of the two.
        state->hasher->queue.Post([hasher = state->hasher, data = std::move(data), taken = std::move(taken),
                                   hold = std::move(hold)]() mutable {
            for (size_t i = 0; i < taken.size(); ++i) hasher->md5.Update((*data)[i].data(), taken[i]);
            data.reset();
            hold.reset();  // the transfer may go on
        });
    });
}

void DownloadFile::Finish(std::function<void(engine::Result<Digest>)> done) {
    auto handler = std::make_shared<std::function<void(engine::Result<Digest>)>>(std::move(done));
    serial_.Post([state = state_, handler]() mutable {
        struct stat st;
        if (state->failure.empty() && !state->opened && ::stat(state->path.c_str(), &st) != 0 &&
            errno == ENOENT) {
            // Nothing came: no file is made for it.
            Deliver(handler, engine::Result<Digest>(Digest{engine::Md5Stream().Hex(), 0}));
            return;
        }
        if (!state->failure.empty() || !state->Open()) {
            Deliver(handler, engine::Result<Digest>(engine::Error{-1, state->failure}));
            return;
        }
        state->AfterHashing([handler, length = state->length](std::string md5) mutable {
            Deliver(handler, engine::Result<Digest>(Digest{std::move(md5), length}));
        });
    });
}

void DownloadFile::FinishThen(std::function<void(engine::Result<Digest>)> then) {
    serial_.Post([state = state_, then = std::move(then)]() mutable {
        struct stat st;
        if (state->failure.empty() && !state->opened && ::stat(state->path.c_str(), &st) != 0 &&
            errno == ENOENT)
            return then(engine::Result<Digest>(Digest{engine::Md5Stream().Hex(), 0}));
        if (!state->failure.empty() || !state->Open())
            return then(engine::Result<Digest>(engine::Error{-1, state->failure}));
        state->AfterHashing([then = std::move(then), length = state->length](std::string md5) mutable {
            then(engine::Result<Digest>(Digest{std::move(md5), length}));
        });
    });
}

void DownloadFile::Close() {
    serial_.Post([state = state_] { state->Close(); });
}

void DownloadFile::Delete(std::function<void()> done) {
    auto handler = std::make_shared<std::function<void()>>(std::move(done));
    serial_.Post([state = state_, handler]() mutable {
        state->Close();
        ::unlink(state->path.c_str());
        state->failure.clear();
        engine::MainQueue::Post([handler = std::move(handler)] {
            if (*handler) (*handler)();
        });
    });
}
