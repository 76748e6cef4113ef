#pragma once
// The file a download goes to, written and hashed on the worker pool.
//
// Every operation is posted from the main thread and runs on the pool after
// the ones posted before it, one at a time (engine::WorkerSerial), so the main
// thread neither writes, reads nor deletes the file while bytes arrive, and the
// md5 of the file is known as soon as its last byte is written: the bytes are
// hashed as they are appended, after whatever the file already held (read
// once, streamed, when it is first touched). Writing and hashing are two
// queues of their own, so the next fragment is written while the one before
// is hashed. Appends follow FileUtil::WriteFileStreams: the file never grows
// past the length given.
//
// Results reach the main thread through engine::MainQueue; the callbacks are
// called and destroyed there. A write failure is kept: later appends are
// skipped and Finish reports it.
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/Result.h"
#include "engine/Worker.h"

class DownloadFile {
public:
    using Bytes = std::vector<uint8_t>;
    struct Digest {
        std::string md5;     // of every byte the file holds
        int64_t length = 0;  // bytes in the file
    };

    explicit DownloadFile(std::string path);
    ~DownloadFile();
    DownloadFile(const DownloadFile&) = delete;
    DownloadFile& operator=(const DownloadFile&) = delete;

    const std::string& Path() const { return path_; }

    // Hashes what the file holds now (a missing file holds nothing); `done`
    // gets its md5 and length, or why it could not be read.
    void Check(std::function<void(engine::Result<Digest>)> done);
    // Deletes the file; what comes after starts from nothing.
    void Restart();
    // Appends the fragments so that the file never grows past `limit` bytes.
    // `hold` is let go of once they are written (or skipped after a failure).
    void Append(std::vector<Bytes> fragments, int64_t limit, std::shared_ptr<void> hold = nullptr);
    // A reader of every byte appended after this call, in order, once it is
    // written: `take` runs on the tap's own queue, and a fragment's hold is let
    // go of only once the tap took it too, so a slow reader holds the
    // transfer back as a slow disk would. Null: none.
    struct Tap {
        engine::WorkerSerial queue;
        std::function<void(const uint8_t* data, size_t length)> take;
    };
    void SetTap(std::shared_ptr<Tap> tap);
    // `failed` runs on the main thread once, at the first write failure, with its text.
    void OnFailure(std::function<void(const std::string&)> failed);
    // Once everything before it is written: the md5 and length of the file
    // (a file never written nor found is not made), or the first write
    // failure. The file stays open for more appends.
    void Finish(std::function<void(engine::Result<Digest>)> done);
    // As Finish, but `then` runs on the pool, in order after everything before
    // it, so a chain of steps on the file goes on without waiting for a frame.
    // It touches only its own data.
    void FinishThen(std::function<void(engine::Result<Digest>)> then);
    // Closes the file once everything before it ran (any thread): a large file
    // already deleted by name is freed then, on the pool, not wherever the
    // last owner lets go. A later operation opens it again.
    void Close();
    // Deletes the file once everything before it ran; then `done`.
    void Delete(std::function<void()> done);

private:
    struct State;
    struct Handlers;
    std::string path_;
    std::shared_ptr<State> state_;
    std::shared_ptr<Handlers> handlers_;  // main thread; the pieces see it through a weak pointer
    // Not part of the state, so pieces still queued when the pool stops hold no cycle.
    engine::WorkerSerial serial_;
};
