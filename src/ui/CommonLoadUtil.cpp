#include "ui/CommonLoadUtil.h"

#include <algorithm>
#include <list>
#include <unordered_map>
#include <utility>
#include <vector>

#include "engine/Log.h"
#include "engine/Singleton.h"
#include "gui/GLoader.h"
#include "gui/NTexture.h"
#include "net/RequestMgr.h"
#include "storage/FileUtil.h"
#include "storage/PathUtil.h"
#include "storage/Util.h"
#include "ui/ResLoader.h"

namespace {

// One download of one URL: stays in downloadActions until it finishes. Requests of
// the same file while it is queued or running wait on it instead of fetching again.
struct DownloadJob {
    std::string iconPath;
    std::function<void()> start;
    struct Waiter {
        CommonLoadUtil::Callback finishCb, failCb;
    };
    std::vector<Waiter> waiters;
};
using JobPtr = std::shared_ptr<DownloadJob>;

// What a loader was last asked to show: a reused cell asks for another picture
// before the first has arrived.
struct Wanted {
    std::weak_ptr<gui::GObject> loader;
    std::string url;
};

// The two job lists and the loaders' latest requests, for the process's life
// (a test reset starts them afresh).
struct DownloadQueues : engine::Singleton<DownloadQueues> {
    std::list<JobPtr> downloadActions;
    std::list<JobPtr> downloadingActions;
    std::unordered_map<const gui::GObject*, Wanted> wanted;
};

void Want(gui::GLoader* icon, const std::string& url) {
    auto& wanted = DownloadQueues::Inst().wanted;
    // Loaders gone since are forgotten now and then, so the table stays small.
    if (wanted.size() > 256) std::erase_if(wanted, [](const auto& e) { return e.second.loader.expired(); });
    wanted[icon] = {icon->weak_from_this(), url};
}

bool IsWanted(const gui::GObject* icon, const std::string& url) {
    auto& wanted = DownloadQueues::Inst().wanted;
    const auto it = wanted.find(icon);
    return it != wanted.end() && it->second.url == url && !it->second.loader.expired();
}

void StartJob(const JobPtr& job) {
    DownloadQueues::Inst().downloadingActions.push_back(job);
    job->start();
}

void OnJobFinished(DownloadJob* finished) {
    auto& queues = DownloadQueues::Inst();
    auto same = [finished](const JobPtr& job) { return job.get() == finished; };
    queues.downloadActions.remove_if(same);
    queues.downloadingActions.remove_if(same);
    for (const JobPtr& job : queues.downloadActions) {
        const bool running = std::find(queues.downloadingActions.begin(), queues.downloadingActions.end(),
                                       job) != queues.downloadingActions.end();
        if (!running) {
            StartJob(job);
            break;
        }
    }
}

// One request of LoadAndCacheTexture across its attempts.
struct Attempt {
    std::string url;
    std::weak_ptr<gui::GObject> icon;
    gui::Vec2 size;
    std::shared_ptr<ResLoader> resLoader;
    CommonLoadUtil::Callback finishCb;
    bool isPriority = false;
    int count = 0;

    // The loader while it lives and still wants this picture.
    gui::GLoader* Icon() const {
        std::shared_ptr<gui::GObject> object = icon.lock();
        if (!object || object->IsDisposed() || !IsWanted(object.get(), url)) return nullptr;
        return static_cast<gui::GLoader*>(object.get());
    }
};

void RunAttempt(const std::shared_ptr<Attempt>& attempt);

void Show(const std::shared_ptr<Attempt>& attempt, const std::string& file) {
    if (!attempt->Icon()) return;
    attempt->resLoader->AddImageToQueue(
        ResLoader::LOCAL_IMAGE_SCHEME + file,
        [attempt, file](bool success, std::shared_ptr<gui::NTexture> texture) {
            if (!success || !texture) {
                // A cached file that is no picture would block the URL for good.
                engine::LogWarning("CommonLoadUtil: cached picture does not load, fetching again: " +
                                   attempt->url);
                FileUtil::DeleteFile(file);
                if (attempt->Icon()) RunAttempt(attempt);
                return;
            }
            gui::GLoader* icon = attempt->Icon();
            if (!icon) return;
            CommonLoadUtil::SetTexture(icon, attempt->size, texture);
            if (attempt->finishCb) attempt->finishCb();
        });
    attempt->resLoader->StartLoad();
}

void RunAttempt(const std::shared_ptr<Attempt>& attempt) {
    if (++attempt->count > CommonLoadUtil::MAX_DOWNLOAD_AGAIN_CNT) return;
    if (!attempt->Icon()) return;
    const std::string file = CommonLoadUtil::CacheFileOf(attempt->url);
    CommonLoadUtil::LoadTexture(
        attempt->url, file, [attempt, file] { Show(attempt, file); }, [attempt] { RunAttempt(attempt); },
        attempt->isPriority);
}

}  // namespace

std::string CommonLoadUtil::GetTexturecacheDir() {
    return PathUtil::DataPath() + TEXTURE_CACHE_DIR;
}

std::string CommonLoadUtil::CacheFileOf(const std::string& url) {
    return GetTexturecacheDir() + Util::Md5(url);
}

size_t CommonLoadUtil::DownloadActionCount() {
    return DownloadQueues::Inst().downloadActions.size();
}

size_t CommonLoadUtil::DownloadingActionCount() {
    return DownloadQueues::Inst().downloadingActions.size();
}

void CommonLoadUtil::LoadAndCacheTexture(const std::string& url, gui::GLoader* icon, gui::Vec2 size,
                                         const std::shared_ptr<ResLoader>& resLoader, Callback finishCb,
                                         bool isPriority) {
    if (!icon) return;
    // Also an empty URL: what the loader was waiting for is no longer wanted.
    Want(icon, url);
    if (url.empty()) return;
    if (!resLoader) {
        engine::LogError("CommonLoadUtil: no resource loader for " + url);
        return;
    }
    auto attempt = std::make_shared<Attempt>();
    attempt->url = url;
    attempt->icon = icon->weak_from_this();
    attempt->size = size;
    attempt->resLoader = resLoader;
    attempt->finishCb = std::move(finishCb);
    attempt->isPriority = isPriority;
    RunAttempt(attempt);
}

void CommonLoadUtil::SetTextureIfExist(const std::string& url, gui::GLoader* icon, gui::Vec2 size,
                                       const std::shared_ptr<ResLoader>& resLoader) {
    if (url.empty() || !icon || icon->IsDisposed() || !resLoader) return;
    const std::string file = CacheFileOf(url);
    Want(icon, url);
    if (!FileUtil::HasFile(file)) return;
    std::shared_ptr<gui::NTexture> texture = resLoader->LoadImage(ResLoader::LOCAL_IMAGE_SCHEME + file);
    if (!texture) {
        FileUtil::DeleteFile(file);
        return;
    }
    SetTexture(icon, size, texture);
}

void CommonLoadUtil::LoadTexture(const std::string& url, const std::string& iconPath, Callback finishCb,
                                 Callback failCb, bool isPriority) {
    if (FileUtil::HasFile(iconPath)) {
        if (finishCb) finishCb();
        return;
    }
    auto& queues = DownloadQueues::Inst();
    for (auto it = queues.downloadActions.begin(); it != queues.downloadActions.end(); ++it) {
        const JobPtr job = *it;
        if (job->iconPath != iconPath) continue;
        job->waiters.push_back({std::move(finishCb), std::move(failCb)});
        const bool running = std::find(queues.downloadingActions.begin(), queues.downloadingActions.end(),
                                       job) != queues.downloadingActions.end();
        if (isPriority && !running)
            queues.downloadActions.splice(queues.downloadActions.begin(), queues.downloadActions, it);
        return;
    }
    auto job = std::make_shared<DownloadJob>();
    DownloadJob* self = job.get();
    job->iconPath = iconPath;
    job->waiters.push_back({std::move(finishCb), std::move(failCb)});
    job->start = [url, iconPath, self] {
        const std::string partPath = iconPath + PART_SUFFIX;
        // What an interrupted run left would otherwise be appended to.
        FileUtil::DeleteFile(partPath);
        auto writeFailed = std::make_shared<bool>(false);
        RequestMgr::Download(
            url, nullptr,
            [partPath, writeFailed](const RequestTask::Fragments& fragments, int64_t length) {
                if (*writeFailed) return;
                int64_t limit = length;
                if (limit < 0) {
                    // No length announced: keep every byte that comes.
                    limit = FileUtil::FileLength(partPath);
                    for (const auto& fragment : fragments) limit += static_cast<int64_t>(fragment.size());
                }
                if (!FileUtil::WriteFileStreams(partPath, fragments, limit)) *writeFailed = true;
            },
            [iconPath, partPath, writeFailed, self](RequestTask& task) {
                bool cached = task.isDone() && !*writeFailed && FileUtil::HasFile(partPath) &&
                              FileUtil::RenameFile(partPath, iconPath) && FileUtil::HasFile(iconPath);
                if (!cached) FileUtil::DeleteFile(partPath);
                // Out of the queue first: a waiter that tries again makes a new download.
                const std::vector<DownloadJob::Waiter> waiters = std::move(self->waiters);
                OnJobFinished(self);
                for (const DownloadJob::Waiter& w : waiters) {
                    if (cached && w.finishCb)
                        w.finishCb();
                    else if (!cached && w.failCb)
                        w.failCb();
                }
            },
            0);
    };
    if (isPriority)
        queues.downloadActions.push_front(job);
    else
        queues.downloadActions.push_back(job);
    if (queues.downloadActions.size() <= static_cast<size_t>(MAX_DOWNLOAD_MEANTIME_CNT)) StartJob(job);
}

void CommonLoadUtil::SetTexture(gui::GLoader* icon, gui::Vec2 size,
                                const std::shared_ptr<gui::NTexture>& texture) {
    if (!icon || !texture) return;
    icon->SetAutoSize(true);
    icon->SetTexture(texture);
    const float w = icon->Width(), h = icon->Height();
    // An empty picture or box has no covering scale.
    if (w <= 0 || h <= 0 || size.x <= 0 || size.y <= 0) return;
    const float scale = 1.0f / std::min(w / size.x, h / size.y);
    icon->SetScale(scale, scale);
}
