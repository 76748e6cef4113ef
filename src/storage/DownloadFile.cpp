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

std::string ErrnoText(int error) { return std::strerror(error); }

}  // namespace

struct DownloadFile::Handlers {
    std::function<void(const std::string&)> failed;
};

// Touched only by the pieces of the file's serial queue, one at a time.
struct DownloadFile::State {
    std::string path;
    std::weak_ptr<Handlers> handlers;
    int fd = -1;
    bool opened = false;  // fd is open and md5 covers what the file held then
    engine::Md5Stream md5;
    int64_t length = 0;   // bytes in the file
    std::string failure;  // the first write failure

    ~State() { Close(); }

    void Close() {
        if (fd >= 0) ::close(fd);
        fd = -1;
        opened = false;
    }

    // Opens the file for appending (creating it and its folder) and hashes what it already holds.
    bool Open() {
        if (opened) return true;
        std::error_code ec;
        fs::create_directories(fs::path(path).parent_path(), ec);
        fd = ::open(path.c_str(), O_RDWR | O_CREAT | O_APPEND | O_CLOEXEC, 0666);
        if (fd < 0) return Fail("cannot open " + path + ": " + ErrnoText(errno));
        md5 = engine::Md5Stream();
        length = 0;
        std::vector<char> block(READ_BLOCK);
        for (;;) {
            ssize_t n = ::pread(fd, block.data(), block.size(), length);
            if (n < 0) {
                if (errno == EINTR) continue;
                const int error = errno;
                Close();
                return Fail("cannot read " + path + ": " + ErrnoText(error));
            }
            if (n == 0) break;
            md5.Update(block.data(), static_cast<size_t>(n));
            length += n;
        }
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

    void Write(const std::vector<Bytes>& fragments, int64_t limit) {
        if (!failure.empty() || !Open()) return;
        for (const auto& fragment : fragments) {
            const int64_t room = limit - length;
            if (room <= 0) break;
            const size_t take = static_cast<size_t>(std::min<int64_t>(room, static_cast<int64_t>(fragment.size())));
            const uint8_t* data = fragment.data();
            size_t left = take;
            while (left > 0) {
                ssize_t n = ::write(fd, data, left);
                if (n < 0) {
                    if (errno == EINTR) continue;
                    Fail("cannot write " + path + ": " + ErrnoText(errno));
                    return;
                }
                data += n;
                left -= static_cast<size_t>(n);
            }
            md5.Update(fragment.data(), take);
            length += static_cast<int64_t>(take);
        }
    }
};

namespace {

// Hands `result` to `handler` on the main thread; the handler goes with it, so
// it is destroyed there too.
template <class T>
void Deliver(std::shared_ptr<std::function<void(T)>>& handler, T result) {
    engine::MainQueue::Post([handler = std::move(handler), result = std::move(result)]() {
        if (*handler) (*handler)(result);
    });
}

}  // namespace

DownloadFile::DownloadFile(std::string path)
    : path_(std::move(path)), state_(std::make_shared<State>()), handlers_(std::make_shared<Handlers>()) {
    state_->path = path_;
    state_->handlers = handlers_;
}

// The descriptor closes with the state, after the last piece that holds it.
DownloadFile::~DownloadFile() = default;

void DownloadFile::OnFailure(std::function<void(const std::string&)> failed) { handlers_->failed = std::move(failed); }

void DownloadFile::Check(std::function<void(engine::Result<Digest>)> done) {
    auto handler = std::make_shared<std::function<void(engine::Result<Digest>)>>(std::move(done));
    serial_.Post([state = state_, handler]() mutable {
        engine::Result<Digest> result = Digest{engine::Md5Stream().Hex(), 0};
        struct stat st;
        if (::stat(state->path.c_str(), &st) == 0 || errno != ENOENT) {
            // Read afresh: the file may have changed since it was last opened here.
            state->Close();
            const bool failedBefore = !state->failure.empty();
            if (state->Open())
                result = Digest{state->md5.Hex(), state->length};
            else
                result = engine::Error{-1, state->failure};
            if (!failedBefore) state->failure.clear();  // unreadable now is no write failure
        }
        Deliver(handler, std::move(result));
    });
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
        state->Write(*data, limit);
        data.reset();
        hold.reset();  // the transfer may go on
    });
}

void DownloadFile::Finish(std::function<void(engine::Result<Digest>)> done) {
    auto handler = std::make_shared<std::function<void(engine::Result<Digest>)>>(std::move(done));
    serial_.Post([state = state_, handler]() mutable {
        engine::Result<Digest> result = engine::Error{-1, state->failure};
        struct stat st;
        if (state->failure.empty() && !state->opened && ::stat(state->path.c_str(), &st) != 0 && errno == ENOENT)
            result = Digest{engine::Md5Stream().Hex(), 0};  // nothing came: no file is made for it
        else if (state->failure.empty() && state->Open())
            result = Digest{state->md5.Hex(), state->length};
        if (!state->failure.empty()) result = engine::Error{-1, state->failure};
        Deliver(handler, std::move(result));
    });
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
