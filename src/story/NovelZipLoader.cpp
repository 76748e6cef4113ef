#include "story/NovelZipLoader.h"

#include <algorithm>
#include <cmath>
#include <deque>
#include <filesystem>
#include <map>
#include <nlohmann/json.hpp>

#include "engine/Clock.h"
#include "engine/Log.h"
#include "engine/MainQueue.h"
#include "engine/Singleton.h"
#include "engine/Worker.h"
#include "net/NetMgr.h"
#include "net/RequestMgr.h"
#include "net/RequestTask.h"
#include "platform/SDKMgr.h"
#include "platform/SensorsAttrs.h"
#include "platform/SensorsEnums.h"
#include "platform/SensorsService.h"
#include "storage/DownloadFile.h"
#include "storage/FileUtil.h"
#include "storage/LocalStorage.h"
#include "storage/LocalStorageKeys.h"
#include "storage/PathUtil.h"
#include "storage/Util.h"
#include "storage/ZipUtil.h"

namespace fs = std::filesystem;

std::shared_ptr<RequestTask> NovelZipLoader::requestTask;

namespace {

using InstallId = NovelZipLoader::InstallId;

struct InstallState {
    InstallId id = 0;
    bool aborted = false;
    std::shared_ptr<RequestTask> task;  // its download in flight
};

// Installs in flight and the ".temp" files they hold. A singleton so a test reset clears it.
class LoaderState : public engine::Singleton<LoaderState> {
public:
    std::shared_ptr<InstallState> NewInstall() {
        auto state = std::make_shared<InstallState>();
        state->id = nextId++;
        installs[state->id] = state;
        return state;
    }
    void EndInstall(const std::shared_ptr<InstallState>& state) { installs.erase(state->id); }

    // Runs `start` now when no install holds `temp`, else once the holder lets go;
    // it is told whether it had to wait.
    void Acquire(const std::string& temp, std::function<void(bool waited)> start) {
        auto it = busy.find(temp);
        if (it == busy.end()) {
            busy[temp];
            start(false);
        } else {
            it->second.push_back([start = std::move(start)] { start(true); });
        }
    }
    void Release(const std::string& temp) {
        auto it = busy.find(temp);
        if (it == busy.end()) return;
        if (it->second.empty()) {
            busy.erase(it);
            return;
        }
        auto next = std::move(it->second.front());
        it->second.pop_front();
        engine::MainQueue::Post(std::move(next));  // the next holder starts on a later frame
    }

    InstallId nextId = 1;
    std::map<InstallId, std::shared_ptr<InstallState>> installs;
    std::map<std::string, std::deque<std::function<void()>>> busy;
};

std::string Lower(std::string text) {
    std::transform(text.begin(), text.end(), text.begin(), [](unsigned char c) { return std::tolower(c); });
    return text;
}

bool SameMd5(const std::optional<std::string>& digest, const std::string& md5) {
    return digest && Lower(*digest) == Lower(md5);
}

bool DirExists(const std::string& path) {
    std::error_code ec;
    return fs::is_directory(path, ec);
}

double NowMillis() {
    return engine::Clock::Get().UnixSecondsPrecise() * 1000.0;
}

void Md5Async(const std::string& file, std::function<void(std::optional<std::string>)> done) {
    engine::Worker::Run<std::optional<std::string>>([file] { return Util::md5file(file); }, std::move(done));
}

// ASCII ranges: these texts come from the service, and the <cctype> tests take
// no plain char (a byte past 127 is negative) and follow the locale.
bool IsDecimalDigit(char c) {
    return c >= '0' && c <= '9';
}
bool IsHexDigit(char c) {
    return IsDecimalDigit(c) || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F');
}

// A decimal chapter number above `limit`; text that is not a number reads as 0.
bool ChapterAbove(const std::string& chapterNum, int limit) {
    if (chapterNum.empty() || !std::all_of(chapterNum.begin(), chapterNum.end(), IsDecimalDigit))
        return 0 > limit;
    int64_t value = 0;
    for (char c : chapterNum) {
        value = value * 10 + (c - '0');
        if (value > INT32_MAX) return true;
    }
    return value > limit;
}

struct PackageCallbacks {
    std::function<void(float)> progress;
    std::function<void()> success;
    std::function<void()> fail;
    std::function<void()> downloadStart;
    std::function<void(double)> downloadSuccess;
    std::function<void(const std::string&)> downloadFail;
};

// A download's extraction as its bytes arrive: touched on its tap's queue, then by the task that ends it.
struct Stream {
    std::string folder;
    std::shared_ptr<DownloadFile::Tap> tap;
    std::unique_ptr<ZipStreamUnpacker> unpacker;

    void Discard() {
        unpacker.reset();
        std::error_code ec;
        fs::remove_all(folder, ec);
    }
};

// One package on its way in: reuse, resume, download (extracted as it arrives), md5, extraction.
class PackageJob : public std::enable_shared_from_this<PackageJob> {
public:
    PackageJob(std::string url, std::string md5, std::string localZip, std::string localDir,
               PackageCallbacks cb, std::shared_ptr<InstallState> state,
               std::function<bool()> alreadyInstalled)
        : url_(std::move(url)),
          md5_(std::move(md5)),
          localZip_(std::move(localZip)),
          temp_(localZip_ + ".temp"),
          localDir_(std::move(localDir)),
          cb_(std::move(cb)),
          state_(std::move(state)),
          alreadyInstalled_(std::move(alreadyInstalled)) {}

    // Always ends on a later frame than the call.
    void Start() {
        auto self = shared_from_this();
        engine::MainQueue::Post([self] {
            LoaderState::Inst().Acquire(self->temp_, [self](bool waited) { self->Begin(waited); });
        });
    }

private:
    void Begin(bool waited) {
        if (state_->aborted) return Fail(RequestTask::ABORTED_TEXT, false);
        // What an install stopped half-way (the app killed) left of its streamed extraction.
        if (std::error_code ec; fs::exists(unpacking_, ec)) {
            auto self = shared_from_this();
            return RemoveFolder(unpacking_, [self, waited] { self->Begin(waited); });
        }
        // The install this one waited for may have put the same package in place.
        if (waited && alreadyInstalled_ && alreadyInstalled_()) return Succeed();
        startMillis_ = NowMillis();
        auto self = shared_from_this();
        if (FileUtil::HasFile(localZip_)) {
            Md5Async(localZip_, [self](std::optional<std::string> digest) {
                if (SameMd5(digest, self->md5_)) {
                    engine::LogInfo("压缩包已经存在，直接解压" + self->localZip_);
                    self->file_->Delete(nullptr);
                    self->Extract(self->localZip_);
                } else {
                    self->Remove(self->localZip_, [self] { self->CheckTemp(); });
                }
            });
            return;
        }
        CheckTemp();
    }

    // A partial file is read once: its md5 goes on with the bytes the download appends.
    void CheckTemp() {
        if (!FileUtil::HasFile(temp_)) return Download(0);
        auto self = shared_from_this();
        file_->Check([self](engine::Result<DownloadFile::Digest> held) {
            if (held.Ok() && SameMd5(held.Value().md5, self->md5_)) {
                engine::LogInfo("压缩包已经存在，直接解压" + self->temp_);
                self->Extract(self->temp_);
            } else {
                self->Download(held.Ok() ? held.Value().length : FileUtil::FileLength(self->temp_));
            }
        });
    }

    void Download(int64_t resume) {
        if (state_->aborted) return Fail(RequestTask::ABORTED_TEXT, false);
        resume_ = resume;
        engine::LogInfo("下载remote zip: " + url_);
        if (cb_.downloadStart) cb_.downloadStart();
        auto self = shared_from_this();
        std::weak_ptr<PackageJob> weak = self;
        file_->OnFailure([weak](const std::string& why) {
            auto job = weak.lock();
            if (!job || !job->writeError_.empty()) return;
            job->writeError_ = why;
            if (job->task_) job->task_->Abort();
        });
        // The bytes go from the network thread straight to the file's writer on the pool; the
        // transfer waits while too many are on their way there. Only progress and the end come here.
        struct Writer {
            std::shared_ptr<DownloadFile> file;
            std::string url;
            int64_t resume = 0;
            int64_t received = 0;
            bool first = true;
        };
        auto writer = std::make_shared<Writer>(Writer{file_, url_, resume_});
        // From the first byte on, the archive is extracted as it arrives, into a folder of its own that
        // takes the story's place only once the md5 matched. A resumed download goes the old way.
        stream_ = nullptr;
        if (resume_ == 0) {
            auto stream = std::make_shared<Stream>();
            stream->folder = unpacking_;
            stream->tap = std::make_shared<DownloadFile::Tap>();
            stream->tap->take = [weak = std::weak_ptr<Stream>(stream), limit = ZipUtil::MaxExpandedBytes()](
                                    const uint8_t* data, size_t length) {
                auto stream = weak.lock();
                if (!stream) return;
                if (!stream->unpacker) {
                    std::error_code ec;
                    fs::remove_all(stream->folder, ec);
                    stream->unpacker = std::make_unique<ZipStreamUnpacker>(stream->folder, limit);
                }
                stream->unpacker->Take(data, length);
            };
            stream_ = stream;
        }
        file_->SetTap(stream_ ? stream_->tap : nullptr);
        auto task = RequestMgr::DownloadTo(
            url_,
            [self](float p, int64_t, int64_t) {
                if (self->cb_.progress) self->cb_.progress(p * 0.5f);
            },
            [writer](RequestTask::Bytes&& fragment, long status, std::shared_ptr<void> hold) {
                Writer& w = *writer;  // the network thread's alone
                if (w.first) {
                    w.first = false;
                    // A server that ignores the range sends the whole file again: start the file over.
                    if (w.resume > 0 && status == 200) {
                        engine::LogWarning("range ignored by the server, downloading " + w.url +
                                           " from the start");
                        w.file->Restart();
                        w.resume = 0;
                    }
                }
                w.received += static_cast<int64_t>(fragment.size());
                std::vector<RequestTask::Bytes> fragments;
                fragments.push_back(std::move(fragment));
                w.file->Append(std::move(fragments), w.resume + w.received, std::move(hold));
            },
            [self](RequestTask& finished) { self->OnDownloadEnd(finished); }, resume_);
        task_ = task;
        state_->task = task;
        NovelZipLoader::requestTask = task;
    }

    void OnDownloadEnd(RequestTask& finished) {
        if (NovelZipLoader::requestTask.get() == &finished) NovelZipLoader::requestTask = nullptr;
        if (state_->task.get() == &finished) state_->task = nullptr;
        task_ = nullptr;
        const bool done = finished.isDone();
        // An error status from the server makes the partial file of no use; a transport
        // failure, time-out or abort keeps it for the next resume.
        // So does an answer refused for what it was (past its bound, encoded): resuming it would go on with
        // it.
        const bool errorStatus = !done && (finished.isFinished() || finished.answerRefused());
        if (finished.answerRefused())
            engine::LogError("package " + url_ + " refused: " + finished.error().value_or(""));
        const std::string error = finished.error().value_or("");
        auto self = shared_from_this();
        if (done && stream_) {
            // Once the md5 is known and the last byte was extracted: in place, or gone.
            file_->FinishThen([self, stream = stream_, md5 = md5_, archive = temp_, dir = localDir_,
                               limit = ZipUtil::MaxExpandedBytes(), progress = cb_.progress,
                               file = file_](engine::Result<DownloadFile::Digest> written) {
                const bool verified = written.Ok() && SameMd5(written.Value().md5, md5);
                stream->tap->queue.Post([=] {
                    if (!verified) {
                        stream->Discard();
                        engine::MainQueue::Post(
                            [self, written] { self->Verified(written, true, false, ""); });
                        return;
                    }
                    engine::MainQueue::Post([self] { self->Downloaded(); });
                    FinishStream(self, stream, archive, dir, limit, progress, file);
                });
            });
            return;
        }
        if (done) {
            // The verified package goes straight on to its extraction and removal on the pool:
            // only progress and the end come back to the main thread.
            file_->FinishThen([self, file = file_, md5 = md5_, archive = temp_, dir = localDir_,
                               limit = ZipUtil::MaxExpandedBytes(),
                               progress = cb_.progress](engine::Result<DownloadFile::Digest> written) {
                if (written.Ok() && SameMd5(written.Value().md5, md5)) {
                    engine::MainQueue::Post([self] { self->Downloaded(); });
                    StartExtraction(self, archive, dir, limit, progress, file);
                    return;
                }
                engine::MainQueue::Post([self, written] { self->Verified(written, true, false, ""); });
            });
            return;
        }
        if (!stream_) {
            file_->Finish([self, errorStatus, error](engine::Result<DownloadFile::Digest> written) {
                self->Verified(written, false, errorStatus, error);
            });
            return;
        }
        // What was extracted of an unfinished download goes, after its last byte, before the failure is told.
        file_->FinishThen(
            [self, stream = stream_, errorStatus, error](engine::Result<DownloadFile::Digest> written) {
                stream->tap->queue.Post([self, stream, errorStatus, error, written] {
                    stream->Discard();
                    engine::MainQueue::Post([self, errorStatus, error, written] {
                        self->Verified(written, false, errorStatus, error);
                    });
                });
            });
    }

    // The end of a streamed extraction, on the pool: the entries checked against the central
    // directory, the folder moved into place and the archive removed; or the folder removed and
    // the install failed, or, for an archive the streamed reader cannot take, extracted as before.
    static void FinishStream(std::shared_ptr<PackageJob> self, std::shared_ptr<Stream> stream,
                             std::string archive, std::string dir, uint64_t limit,
                             std::function<void(float)> progress, std::shared_ptr<DownloadFile> file) {
        // An archive the streamed reader cannot take is extracted whole in the same pool task:
        // the main thread hears only the end.
        RunExtraction(std::move(self), archive, std::move(progress), std::move(file),
                      [stream, archive, dir, limit](engine::ProgressSlot& slot) -> engine::Status {
                          engine::Status result = engine::Failure("the archive is empty");
                          bool cannotTake = false;
                          if (stream->unpacker) {
                              result = stream->unpacker->End(&slot);
                              cannotTake =
                                  stream->unpacker->Current() == ZipStreamUnpacker::State::CannotTake;
                              stream->unpacker.reset();  // its folders close before the move
                          }
                          if (result) result = ZipUtil::MoveInto(stream->folder, dir);
                          if (result) return result;
                          stream->Discard();
                          if (!cannotTake) return result;
                          engine::LogInfo("extracting " + archive + " whole: " + result.Err().message);
                          return ZipUtil::FastUnZip(archive, dir, slot, limit);
                      });
    }

    void RemoveFolder(const std::string& path, std::function<void()> then) {
        engine::Worker::Run<bool>(
            [path] {
                std::error_code ec;
                fs::remove_all(path, ec);
                return true;
            },
            [then = std::move(then)](bool) { then(); });
    }

    // The end of a download that failed, or whose file failed its md5: why, and what becomes of the file.
    void Verified(const engine::Result<DownloadFile::Digest>& written, bool done, bool errorStatus,
                  const std::string& error) {
        auto self = shared_from_this();
        if (!writeError_.empty() || (done && !written.Ok())) {
            engine::LogError("下载失败");
            return Fail(writeError_.empty() ? written.Err().message : writeError_, true);
        }
        if (!done) {
            engine::LogError("下载失败");
            if (!errorStatus) return Fail(error, true);
            return file_->Delete([self, error] { self->Fail(error, true); });
        }
        const std::string& digest = written.Value().md5;
        const std::string why = "下载后文件MD5不一致: local:" + digest + ", target:" + md5_;
        file_->Delete([self, why] { self->Fail(why, true); });
    }

    // The downloaded file's md5 matched (its extraction already runs on the pool).
    void Downloaded() {
        engine::LogInfo("下载成功");
        if (cb_.downloadSuccess) cb_.downloadSuccess(NowMillis() - startMillis_);
        engine::LogInfo("加载local zip: " + temp_);
        fetched_ = true;
    }

    void Extract(const std::string& archive) {
        // An abort that came while a digest was computed stops the install here; the archive stays for later.
        if (state_->aborted) return Fail(RequestTask::ABORTED_TEXT, false);
        StartExtraction(shared_from_this(), archive, localDir_, ZipUtil::MaxExpandedBytes(), cb_.progress,
                        archive == temp_ ? file_ : nullptr);
    }

    // The whole-file extraction and the archive's removal (called on the main thread or the pool):
    // nothing waits for a frame between them.
    static void StartExtraction(std::shared_ptr<PackageJob> self, std::string archive, std::string dir,
                                uint64_t limit, std::function<void(float)> progress,
                                std::shared_ptr<DownloadFile> file) {
        RunExtraction(std::move(self), archive, std::move(progress), std::move(file),
                      [archive, dir, limit](engine::ProgressSlot& slot) {
                          return ZipUtil::FastUnZip(archive, dir, slot, limit);
                      });
    }

    // One pool task: `extract`, then, once it succeeded, the archive's removal. Only the
    // progress (the second half of the install's) and the end reach the main thread.
    // `file`: the download's own file when the archive is it, closed on the pool once deleted.
    static void RunExtraction(std::shared_ptr<PackageJob> self, std::string archive,
                              std::function<void(float)> progress, std::shared_ptr<DownloadFile> file,
                              std::function<engine::Status(engine::ProgressSlot&)> extract) {
        engine::Worker::RunWithProgress<engine::Status>(
            [archive, file, extract = std::move(extract)](engine::ProgressSlot& slot) {
                engine::Status result = extract(slot);
                if (result) {
                    FileUtil::DeleteFile(archive);
                    // Its blocks are freed when the download's descriptor closes: here, not in a frame.
                    if (file) file->Close();
                }
                return result;
            },
            [progress = std::move(progress)](float q) {
                if (progress) progress(0.5f + 0.5f * q);
            },
            [self = std::move(self), archive](engine::Status result) {
                if (!result) {
                    engine::LogError("[ZipUtility.UnZip]: " + result.Err().message);
                    return self->ExtractionFailed(archive);
                }
                if (self->cb_.progress) self->cb_.progress(1);
                self->Succeed();
            });
    }

    // A package that passed its md5 check but cannot be extracted is not kept:
    // extracting it again at every start would fail (or worse) every time. One
    // kept from before is fetched again once; a fresh one fails the install.
    void ExtractionFailed(const std::string& archive) {
        auto self = shared_from_this();
        Remove(archive, [self] {
            if (self->fetched_ || self->state_->aborted) return self->Fail("解压失败", true);
            engine::LogWarning("解压失败, downloading " + self->url_ + " again");
            self->Download(0);
        });
    }

    // Deletes a package file on the pool (the partial one after whatever is still written to it), then
    // `then`.
    void Remove(const std::string& path, std::function<void()> then) {
        if (path == temp_) return file_->Delete(std::move(then));
        engine::Worker::Run<bool>(
            [path] {
                FileUtil::DeleteFile(path);
                return true;
            },
            [then = std::move(then)](bool) {
                if (then) then();
            });
    }

    void Succeed() {
        LoaderState::Inst().Release(temp_);
        if (cb_.success) cb_.success();
    }

    void Fail(const std::string& error, bool report) {
        LoaderState::Inst().Release(temp_);
        if (cb_.fail) cb_.fail();
        if (report && cb_.downloadFail) cb_.downloadFail(error);
    }

    std::string url_, md5_, localZip_, temp_, localDir_;
    std::shared_ptr<DownloadFile> file_ = std::make_shared<DownloadFile>(temp_);
    std::string unpacking_ = localZip_ + ".unpacking";  // beside the story's folder, never under its name
    std::shared_ptr<Stream> stream_;                    // of the download in flight, when streamed
    PackageCallbacks cb_;
    std::shared_ptr<InstallState> state_;
    std::function<bool()> alreadyInstalled_;
    std::shared_ptr<RequestTask> task_;
    double startMillis_ = 0;
    int64_t resume_ = 0;
    bool fetched_ = false;  // the archive being extracted came down in this job
    std::string writeError_;
};

void Later(std::function<void()> fn) {
    engine::MainQueue::Post(std::move(fn));
}

// The service values of an interactive story that become paths or are compared as digests.
std::string CheckChapterList(const std::vector<ChapterResItem>& items) {
    for (const auto& item : items) {
        if (!NovelZipLoader::IsChapterNum(item.chapterNum))
            return "bad chapterNum \"" + item.chapterNum + "\"";
        if (!NovelZipLoader::IsMd5(item.md5))
            return "bad md5 \"" + item.md5 + "\" of chapter " + item.chapterNum;
    }
    return "";
}

// What an install keeps while its steps run one after another, whichever kind of story it is.
struct InstallRun {
    int id = 0;
    std::string storyDir;
    int finished = 0;
    int total = 0;
    NovelZipLoader::ProgressAct progress;
    NovelZipLoader::IdAct fail;
    std::shared_ptr<InstallState> state;

    // Ends the install, then reports the failure.
    void Fail() const {
        LoaderState::Inst().EndInstall(state);
        if (fail) fail(id);
    }
};

struct NovelRun : InstallRun {
    std::string title;
    int version = 0;
    std::deque<ChapterResItem> queue;
    NovelZipLoader::DirAct success;
};

nlohmann::ordered_json PackageProperties(const NovelRun& run, const std::string& chapterNum) {
    return nlohmann::ordered_json{{SensorsAttrs::NOVEL_ID, run.id},
                                  {SensorsAttrs::NOVEL_NAME, run.title},
                                  {SensorsAttrs::NOVEL_VERSION, run.version},
                                  {SensorsAttrs::NOVEL_RES_NAME, chapterNum}};
}

void RunNextPackage(const std::shared_ptr<NovelRun>& run) {
    if (run->state->aborted) {
        engine::LogInfo("install of story " + std::to_string(run->id) + " stopped");
        run->Fail();
        return;
    }
    if (run->queue.empty()) {
        engine::LogInfo("剧本已全部下载");
        LoaderState::Inst().EndInstall(run->state);
        if (run->success) run->success(run->id, run->storyDir);
        return;
    }
    ChapterResItem item = run->queue.front();
    run->queue.pop_front();
    const std::string metaKey = LocalStorageKeys::GetNovelChapterMetaKey(run->id, item.chapterNum);
    const float finished = static_cast<float>(run->finished), total = static_cast<float>(run->total);

    PackageCallbacks cb;
    cb.progress = [progress = run->progress, id = run->id, finished, total](float q) {
        if (progress) progress(id, finished / total + q / total);
    };
    cb.success = [run, item, metaKey] {
        engine::LogInfo("chapterIdx-" + item.chapterNum + " load success");
        LocalStorage::SetString(metaKey, Lower(item.md5));
        run->finished += 1;
        RunNextPackage(run);
    };
    cb.fail = [run, item] {
        engine::LogError("chapterIdx-" + item.chapterNum + " load fail");
        run->Fail();
    };
    cb.downloadStart = [run, item] {
        SensorsService::Track(SensorsEnums::NOVEL_LOAD_CHAPTER_START,
                              PackageProperties(*run, item.chapterNum));
    };
    cb.downloadSuccess = [run, item](double milliseconds) {
        auto properties = PackageProperties(*run, item.chapterNum);
        properties[SensorsAttrs::DURATION] = milliseconds;
        SensorsService::Track(SensorsEnums::NOVEL_LOAD_CHAPTER_SUCCESS, properties);
    };
    cb.downloadFail = [run, item](const std::string& error) {
        SensorsService::Track(SensorsEnums::NOVEL_LOAD_CHAPTER_FAILED,
                              PackageProperties(*run, item.chapterNum));
        nlohmann::ordered_json report{{"novelId", run->id},
                                      {"novelName", run->title},
                                      {"novelVersion", run->version},
                                      {"novelChapter", item.chapterNum},
                                      {"url", item.url},
                                      {"error", error}};
        SDKMgr::Inst().ReportException(report.dump());
    };
    auto installed = [storyDir = run->storyDir, metaKey, md5 = item.md5] {
        return DirExists(storyDir) && Lower(LocalStorage::GetString(metaKey)) == Lower(md5);
    };
    auto job = std::make_shared<PackageJob>(item.url, item.md5,
                                            NovelZipLoader::ChapterZipPath(run->id, item.chapterNum),
                                            run->storyDir, std::move(cb), run->state, installed);
    job->Start();
}

// The chapter list with the config package added, on a copy: the story record stays as it is.
std::vector<ChapterResItem> WithConfig(const std::vector<ChapterResItem>& chapterList,
                                       const std::string& dataUrl, const std::string& dataMd5) {
    std::vector<ChapterResItem> items = chapterList;
    ChapterResItem config;
    config.chapterNum = NovelZipLoader::K_CONFIG;
    config.url = dataUrl;
    config.md5 = dataMd5;
    items.push_back(config);
    return items;
}

struct TextRun : InstallRun {
    int chapterCnt = 0;
    int chapterIndex = 0;
    std::map<int, std::vector<TextNovelChapter>> pages;  // by page number, so the list keeps page order
    std::deque<ChapterPageItem> jobs;
    NovelZipLoader::TxtSuccessAct success;

    void Step() {
        finished += 1;
        float fraction = static_cast<float>(finished) / static_cast<float>(total);
        engine::LogInfo("文本小说章节信息总进度：" + std::to_string(fraction));
        if (progress) progress(id, fraction);
    }
};

void FailText(const std::shared_ptr<TextRun>& run, bool removeDir) {
    if (removeDir) FileUtil::DeleteDirectory(run->storyDir);
    run->Fail();
}

void RunNextTextJob(const std::shared_ptr<TextRun>& run) {
    if (run->state->aborted) return FailText(run, false);
    if (!run->jobs.empty()) {
        ChapterPageItem job = run->jobs.front();
        run->jobs.pop_front();
        NetMgr::GetTextNovelChapterList(
            run->id, job.curPage, job.pageNum,
            [run, job](std::shared_ptr<TextNovelChapterList> page) {
                engine::LogInfo("chapterPage-" + std::to_string(job.curPage) + " load success");
                TextNovelChapterList list = page ? *page : TextNovelChapterList{};
                run->pages[job.curPage] = list.list;
                FileUtil::WriteFile(job.filePath, list.ToJson().dump());
                run->Step();
                RunNextTextJob(run);
            },
            [run, job](const std::string& message) {
                engine::LogError("chapterPage-" + std::to_string(job.curPage) + " load fail,reason is " +
                                 message);
                FailText(run, true);
            });
        return;
    }
    engine::LogInfo("章节信息已全部下载");
    auto chapters = std::make_shared<std::vector<TextNovelChapter>>();
    for (auto& [page, list] : run->pages) chapters->insert(chapters->end(), list.begin(), list.end());
    if (run->chapterIndex < 0 || run->chapterIndex >= static_cast<int>(chapters->size())) {
        engine::LogError("text story " + std::to_string(run->id) + ": chapter index " +
                         std::to_string(run->chapterIndex) + " outside its " +
                         std::to_string(chapters->size()) + " chapters");
        return FailText(run, false);
    }
    const TextNovelChapter& chapter = (*chapters)[static_cast<size_t>(run->chapterIndex)];
    NovelZipLoader::LoadChapterContent(
        run->id, chapter.chapterId, chapter.contentUrl,
        [run, chapters] {
            if (run->state->aborted) return FailText(run, false);
            run->Step();
            LoaderState::Inst().EndInstall(run->state);
            if (run->success) run->success(run->id, run->storyDir, *chapters);
        },
        [run] { FailText(run, true); });
}

}  // namespace

// ---- Paths and checks ----

std::string NovelZipLoader::GetNovelsDir() {
    std::string novelsDir = PathUtil::DataPath() + NOVEL_ROOT_DIR_NAME;
    FileUtil::CreateDirectory(novelsDir);
    return novelsDir;
}

std::string NovelZipLoader::StoryDir(int novelId) {
    return GetNovelsDir() + "/novel_" + std::to_string(novelId);
}

std::string NovelZipLoader::WholeStoryDir(int novelId, const std::string& md5) {
    return GetNovelsDir() + "/novel_" + std::to_string(novelId) + "_" + md5;
}

std::string NovelZipLoader::ChapterZipPath(int novelId, const std::string& chapterNum) {
    return GetNovelsDir() + "/novel_" + std::to_string(novelId) + "_chapter_" + chapterNum + ".zip";
}

std::string NovelZipLoader::TextPagePath(int novelId, int page) {
    return StoryDir(novelId) + "/textNovel_chapter_Page_" + std::to_string(page) + ".json";
}

std::string NovelZipLoader::TextContentPath(int novelId, int chapterId) {
    return StoryDir(novelId) + "/textNovel_chapter_" + std::to_string(chapterId) + "_content.json";
}

bool NovelZipLoader::IsMd5(const std::string& text) {
    return text.size() == 32 && std::all_of(text.begin(), text.end(), IsHexDigit);
}

bool NovelZipLoader::IsChapterNum(const std::string& text) {
    if (text == K_CONFIG) return true;
    return !text.empty() && text.size() <= 9 && std::all_of(text.begin(), text.end(), IsDecimalDigit);
}

// ---- Interactive stories ----

std::vector<ChapterResItem> NovelZipLoader::GetPendingQueue(int novelId, std::vector<ChapterResItem> chapters,
                                                            int chapterIdx) {
    std::stable_sort(chapters.begin(), chapters.end(), [](const ChapterResItem& a, const ChapterResItem& b) {
        return a.chapterNum < b.chapterNum;
    });
    const bool installed = DirExists(StoryDir(novelId));
    // A package never installed has no md5 stored; an item without md5 does not match that.
    auto current = [&](const ChapterResItem& item) {
        const std::string stored =
            LocalStorage::GetString(LocalStorageKeys::GetNovelChapterMetaKey(novelId, item.chapterNum));
        return installed && !stored.empty() && Lower(item.md5) == Lower(stored);
    };
    std::vector<ChapterResItem> queue;
    for (const auto& item : chapters) {
        if (item.chapterNum == K_CONFIG) {
            if (!current(item)) queue.insert(queue.begin(), item);
            continue;
        }
        if (ChapterAbove(item.chapterNum, chapterIdx) || current(item)) continue;
        queue.push_back(item);
    }
    return queue;
}

NovelZipLoader::InstallId NovelZipLoader::LoadNovel(int novelId, const std::string& novelTitle,
                                                    int novelVersion,
                                                    const std::vector<ChapterResItem>& chapterList,
                                                    int chapterIdx, const std::string& novelMd5,
                                                    const std::string& dataUrl, const std::string& dataMd5,
                                                    IdAct startAct, ProgressAct progrerssAct,
                                                    DirAct successAct, IdAct failAct) {
    auto failNow = [&](const std::string& why) {
        if (!why.empty()) engine::LogError("story " + std::to_string(novelId) + " not installed: " + why);
        Later([failAct, novelId] {
            if (failAct) failAct(novelId);
        });
        return InstallId{0};
    };
    if (novelId < 0) return failNow("bad story id");
    if (!novelMd5.empty() && !IsMd5(novelMd5)) return failNow("bad md5 \"" + novelMd5 + "\"");
    const std::string wholeDir = WholeStoryDir(novelId, novelMd5);
    if (DirExists(wholeDir)) {
        Later([successAct, novelId, wholeDir] {
            if (successAct) successAct(novelId, wholeDir);
        });
        return 0;
    }
    if (dataUrl.empty() || dataMd5.empty()) return failNow("no config package");
    auto items = WithConfig(chapterList, dataUrl, dataMd5);

    auto run = std::make_shared<NovelRun>();
    run->id = novelId;
    run->title = novelTitle;
    run->version = novelVersion;
    run->storyDir = StoryDir(novelId);
    FileUtil::CreateDirectory(run->storyDir);
    auto queue = GetPendingQueue(novelId, items, chapterIdx);
    // Only what is installed now must be sound: a later chapter the service lists
    // oddly does not keep the story from opening.
    if (auto bad = CheckChapterList(queue); !bad.empty()) return failNow(bad);
    if (queue.empty()) {
        Later([successAct, novelId, dir = run->storyDir] {
            engine::LogInfo("剧本已全部下载");
            if (successAct) successAct(novelId, dir);
        });
        return 0;
    }
    run->queue.assign(queue.begin(), queue.end());
    run->total = static_cast<int>(queue.size());
    run->progress = std::move(progrerssAct);
    run->success = std::move(successAct);
    run->fail = std::move(failAct);
    run->state = LoaderState::Inst().NewInstall();
    if (startAct) startAct(novelId);
    RunNextPackage(run);  // the package job itself starts on a later frame
    return run->state->id;
}

std::optional<std::string> NovelZipLoader::GetNovelDir(int novelId, const std::string& dataUrl,
                                                       const std::string& dataMd5,
                                                       const std::vector<ChapterResItem>& chapterList,
                                                       int chapterIdx, const std::string& novelMd5) {
    if (dataMd5.empty() || dataUrl.empty()) return std::nullopt;
    if (novelId < 0 || (!novelMd5.empty() && !IsMd5(novelMd5))) return std::nullopt;
    const std::string wholeDir = WholeStoryDir(novelId, novelMd5);
    if (DirExists(wholeDir)) return wholeDir;
    auto queue = GetPendingQueue(novelId, WithConfig(chapterList, dataUrl, dataMd5), chapterIdx);
    if (!queue.empty()) {
        if (auto bad = CheckChapterList(queue); !bad.empty())
            engine::LogError("story " + std::to_string(novelId) + ": " + bad);
        return std::nullopt;
    }
    const std::string storyDir = StoryDir(novelId);
    if (DirExists(storyDir)) return storyDir;
    return std::nullopt;
}

// ---- Whole-story packages ----

NovelZipLoader::InstallId NovelZipLoader::LoadZip(int novelId, const std::string& remoteZipUrl,
                                                  const std::string& md5, IdAct startAct,
                                                  ProgressAct progrerssAct, DirAct successAct,
                                                  IdAct failAct) {
    if (novelId < 0 || !IsMd5(md5)) {
        engine::LogError("story " + std::to_string(novelId) + " not installed: bad id or md5 \"" + md5 +
                         "\"");
        Later([failAct, novelId] {
            if (failAct) failAct(novelId);
        });
        return 0;
    }
    const std::string storyDir = WholeStoryDir(novelId, md5);
    if (DirExists(storyDir)) {
        Later([progrerssAct, successAct, novelId, storyDir] {
            if (progrerssAct) progrerssAct(novelId, 1);
            if (successAct) successAct(novelId, storyDir);
        });
        return 0;
    }
    if (startAct) startAct(novelId);
    auto state = LoaderState::Inst().NewInstall();
    PackageCallbacks cb;
    cb.progress = [progrerssAct, novelId](float p) {
        if (progrerssAct) progrerssAct(novelId, p);
    };
    cb.success = [state, successAct, failAct, novelId, storyDir] {
        LoaderState::Inst().EndInstall(state);
        // Aborted during the extraction: the caller has gone; the complete directory stays for next time.
        if (state->aborted) {
            if (failAct) failAct(novelId);
            return;
        }
        if (successAct) successAct(novelId, storyDir);
    };
    cb.fail = [state, failAct, novelId, storyDir] {
        // A half-extracted story of hundreds of MiB goes on the pool, not in a frame.
        engine::Worker::Run<bool>(
            [storyDir] {
                FileUtil::DeleteDirectory(storyDir);
                return true;
            },
            [state, failAct, novelId](bool) {
                LoaderState::Inst().EndInstall(state);
                if (failAct) failAct(novelId);
            });
    };
    auto job = std::make_shared<PackageJob>(remoteZipUrl, md5, storyDir + ".zip", storyDir, std::move(cb),
                                            state, [storyDir] { return DirExists(storyDir); });
    job->Start();
    return state->id;
}

NovelZipLoader::InstallId NovelZipLoader::LoadZipInternal(
    const std::string& remoteZipUrl, const std::string& md5, const std::string& localZipFile,
    const std::string& localDir, std::function<void(float)> progrerssAct, std::function<void()> successAct,
    std::function<void()> failAct, std::function<void()> downloadStartAct,
    std::function<void(double)> downloadSuccessAct, std::function<void(const std::string&)> downloadFailAct) {
    auto state = LoaderState::Inst().NewInstall();
    PackageCallbacks cb;
    cb.progress = std::move(progrerssAct);
    cb.success = [state, successAct, failAct] {
        LoaderState::Inst().EndInstall(state);
        if (state->aborted) {
            if (failAct) failAct();
            return;
        }
        if (successAct) successAct();
    };
    cb.fail = [state, failAct] {
        LoaderState::Inst().EndInstall(state);
        if (failAct) failAct();
    };
    cb.downloadStart = std::move(downloadStartAct);
    cb.downloadSuccess = std::move(downloadSuccessAct);
    cb.downloadFail = std::move(downloadFailAct);
    std::make_shared<PackageJob>(remoteZipUrl, md5, localZipFile, localDir, std::move(cb), state, nullptr)
        ->Start();
    return state->id;
}

// ---- Text stories ----

NovelZipLoader::InstallId NovelZipLoader::LoadTxtChapterList(int novelId, int chapterCnt, int chapterIndex,
                                                             IdAct startAct, ProgressAct progrerssAct,
                                                             TxtSuccessAct successAct, IdAct failAct) {
    if (novelId < 0) {
        engine::LogError("text story " + std::to_string(novelId) + " not loaded: bad story id");
        Later([failAct, novelId] {
            if (failAct) failAct(novelId);
        });
        return 0;
    }
    auto run = std::make_shared<TextRun>();
    run->id = novelId;
    run->chapterCnt = chapterCnt;
    run->chapterIndex = chapterIndex;
    run->storyDir = StoryDir(novelId);
    run->progress = std::move(progrerssAct);
    run->success = std::move(successAct);
    run->fail = std::move(failAct);
    run->state = LoaderState::Inst().NewInstall();
    if (startAct) startAct(novelId);

    const int pages = chapterCnt > 0 ? static_cast<int>(std::ceil(chapterCnt / double(TEXT_PAGE_SIZE))) : 0;
    run->total = pages + 1;
    for (int p = 1; p <= pages; ++p) {
        const std::string file = TextPagePath(novelId, p);
        // A page cached before more chapters came out holds fewer than it should now: fetch it again.
        const int expected = std::min(TEXT_PAGE_SIZE, chapterCnt - (p - 1) * TEXT_PAGE_SIZE);
        bool cached = false;
        if (FileUtil::HasFile(file)) {
            try {
                TextNovelChapterList list;
                list.FromJson(nlohmann::json::parse(FileUtil::ReadFile(file)));
                if (static_cast<int>(list.list.size()) >= expected) {
                    run->pages[p] = std::move(list.list);
                    cached = true;
                }
            } catch (const std::exception& e) {
                engine::LogWarning("unreadable page file " + file + ": " + e.what());
            }
        }
        if (cached)
            run->Step();
        else
            run->jobs.push_back(ChapterPageItem{p, TEXT_PAGE_SIZE, file});
    }
    Later([run] { RunNextTextJob(run); });
    return run->state->id;
}

void NovelZipLoader::LoadChapterContent(int novelId, int chapterId, const std::string& contentUrl,
                                        std::function<void()> successAct, std::function<void()> failAct) {
    const std::string file = TextContentPath(novelId, chapterId);
    // An empty cached text counts as missing, so a chapter the service once sent empty is asked for again.
    if (FileUtil::FileLength(file) > 0) {
        Later([successAct] {
            if (successAct) successAct();
        });
        return;
    }
    NetMgr::GetTextNovelContent(
        novelId, chapterId, contentUrl,
        [file, chapterId, successAct](const std::string& text) {
            engine::LogInfo("chapter-" + std::to_string(chapterId) + " content load success");
            if (!text.empty()) FileUtil::WriteFile(file, text);
            if (successAct) successAct();
        },
        [chapterId, failAct](const std::string& message) {
            engine::LogError("chapter-" + std::to_string(chapterId) + " content load fail,reason is " +
                             message);
            if (failAct) failAct();
        });
}

// ---- Stopping ----

void NovelZipLoader::Abort(InstallId install) {
    auto& installs = LoaderState::Inst().installs;
    auto it = installs.find(install);
    if (it == installs.end()) return;
    auto state = it->second;
    state->aborted = true;
    if (state->task) {
        auto task = state->task;
        task->Abort();
    }
}

void NovelZipLoader::Abort() {
    std::vector<InstallId> ids;
    for (auto& [id, state] : LoaderState::Inst().installs) ids.push_back(id);
    for (InstallId id : ids) Abort(id);
}
