#include <gtest/gtest.h>

#include <algorithm>
#include <condition_variable>
#include <map>
#include <memory>
#include <mutex>
#include <set>
#include <string>
#include <vector>

#include "gui/GLoader.h"
#include "gui/NTexture.h"
#include "net/RequestMgr.h"
#include "storage/FileUtil.h"
#include "support/LoopbackHttpServer.h"
#include "support/TestEnv.h"
#include "support/TestImages.h"
#include "ui/CommonLoadUtil.h"
#include "ui/ResLoader.h"

namespace {

using qmtest::PumpUntil;

// Pictures under "/img/<name>". Gated answers wait until the test releases them,
// so the test sees which downloads run at once.
class ImageServer {
public:
    enum class Mode { Picture, Junk, Error, CutOnce, Chunked };

    ImageServer() {
        http.server.Get(R"(/img/(.+))", [this](const httplib::Request& req, httplib::Response& res) {
            const std::string name = req.matches[1];
            std::unique_lock lock(mutex);
            arrivals.push_back(name);
            const int hit = ++hits[name];
            changed.notify_all();
            if (gated) changed.wait(lock, [&] { return stopping || released.count(name) != 0; });
            const Mode mode = modes.count(name) ? modes[name] : Mode::Picture;
            const std::string body = Body(name);
            lock.unlock();
            switch (mode) {
                case Mode::Picture:
                    res.set_content(body, "image/png");
                    break;
                case Mode::Junk:
                    res.set_content("<html>not a picture</html>", "image/png");
                    break;
                case Mode::Error:
                    res.status = 500;
                    break;
                case Mode::CutOnce:
                    if (hit > 1) {
                        res.set_content(body, "image/png");
                        break;
                    }
                    // Half the announced bytes, then the connection drops.
                    res.set_content_provider(body.size(), "image/png",
                                             [body](size_t offset, size_t, httplib::DataSink& sink) {
                                                 if (offset > 0) return false;
                                                 sink.write(body.data(), body.size() / 2);
                                                 return true;
                                             });
                    break;
                case Mode::Chunked:
                    res.set_chunked_content_provider(
                        "image/png", [body](size_t offset, httplib::DataSink& sink) {
                            if (offset < body.size())
                                sink.write(body.data() + offset, std::min<size_t>(64, body.size() - offset));
                            if (offset + 64 >= body.size()) sink.done();
                            return true;
                        });
                    break;
            }
        });
        http.server.set_keep_alive_max_count(1);
        http.Start();
    }
    ~ImageServer() {
        {
            std::lock_guard lock(mutex);
            stopping = true;
        }
        changed.notify_all();
        http.Stop();
    }

    std::string Url(const std::string& name) const { return http.Url("/img/" + name); }
    // Each name's picture has its own size: 20 + its length wide, 10 high.
    static std::string Body(const std::string& name) {
        return qmtest::PngBytes(20 + static_cast<int>(name.size()), 10);
    }
    void SetMode(const std::string& name, Mode mode) {
        std::lock_guard lock(mutex);
        modes[name] = mode;
    }
    void Gate() {
        std::lock_guard lock(mutex);
        gated = true;
    }
    void Release(const std::string& name) {
        {
            std::lock_guard lock(mutex);
            released.insert(name);
        }
        changed.notify_all();
    }
    std::vector<std::string> Arrivals() {
        std::lock_guard lock(mutex);
        return arrivals;
    }
    int Hits(const std::string& name) {
        std::lock_guard lock(mutex);
        return hits.count(name) ? hits[name] : 0;
    }

private:
    qmtest::LoopbackHttpServer http;
    std::mutex mutex;
    std::condition_variable changed;
    std::vector<std::string> arrivals;
    std::map<std::string, int> hits;
    std::map<std::string, Mode> modes;
    std::set<std::string> released;
    bool gated = false;
    bool stopping = false;
};

class CommonLoadUtilTest : public qmtest::EngineTest {
protected:
    void SetUp() override { RequestMgr::SetMaxConnectionsPerServer(64); }

    std::shared_ptr<gui::GLoader> NewIcon() { return std::make_shared<gui::GLoader>(); }
    bool Idle() { return CommonLoadUtil::DownloadActionCount() == 0; }
    // Frames with real time passing, for answers that must not come.
    void Settle(int frames = 60) {
        for (int i = 0; i < frames; ++i) PumpUntil([] { return false; }, 0.002);
    }
    static std::string Cached(const std::string& url) { return CommonLoadUtil::CacheFileOf(url); }

    ImageServer server;
    std::shared_ptr<ResLoader> loader = ResLoader::Allocate();
};

TEST_F(CommonLoadUtilTest, TheCacheFileIsNamedByTheUrlsMd5UnderTexturecache) {
    EXPECT_EQ(CommonLoadUtil::GetTexturecacheDir(), env.DataDir() + "/texturecache/");
    EXPECT_EQ(CommonLoadUtil::CacheFileOf("https://cdn.example/c.png"),
              env.DataDir() + "/texturecache/" + "efe5f42e4e974baadac47ca6bacf55d0");
}

TEST_F(CommonLoadUtilTest, TenRequestsRunThreeAtOnceAndEachFinishStartsTheNextInQueueOrder) {
    server.Gate();
    std::vector<std::string> finished;
    for (int i = 0; i < 10; ++i) {
        const std::string name = std::to_string(i);
        CommonLoadUtil::LoadTexture(
            server.Url(name), Cached(server.Url(name)), [&finished, name] { finished.push_back(name); },
            nullptr, false);
    }
    ASSERT_TRUE(PumpUntil([&] { return server.Arrivals().size() == 3; }));
    Settle();
    std::vector<std::string> firstThree = server.Arrivals();
    std::sort(firstThree.begin(), firstThree.end());  // they run at once: any arrival order
    EXPECT_EQ(firstThree, (std::vector<std::string>{"0", "1", "2"}));
    EXPECT_EQ(CommonLoadUtil::DownloadActionCount(), 10u);
    EXPECT_EQ(CommonLoadUtil::DownloadingActionCount(), 3u);

    // Released out of order: the waiting jobs still start in queue order, one per finish.
    const std::vector<std::string> releaseOrder = {"2", "0", "1", "4", "3", "5", "6", "7", "8", "9"};
    for (size_t i = 0; i < releaseOrder.size(); ++i) {
        SCOPED_TRACE("release " + releaseOrder[i]);
        server.Release(releaseOrder[i]);
        ASSERT_TRUE(PumpUntil([&] { return finished.size() == i + 1; }));
        const size_t started = std::min<size_t>(10, 3 + i + 1);
        ASSERT_TRUE(PumpUntil([&] { return server.Arrivals().size() == started; }));
        EXPECT_EQ(server.Arrivals().back(), std::to_string(started - 1));
        EXPECT_EQ(CommonLoadUtil::DownloadingActionCount(), std::min<size_t>(3, 10 - (i + 1)));
    }
    EXPECT_EQ(finished, releaseOrder);
    EXPECT_TRUE(Idle());
    for (int i = 0; i < 10; ++i) EXPECT_TRUE(FileUtil::HasFile(Cached(server.Url(std::to_string(i)))));
}

TEST_F(CommonLoadUtilTest, APriorityRequestWaitsAtTheHeadAndStartsNext) {
    server.Gate();
    for (const char* name : {"a", "b", "c", "d", "e"})
        CommonLoadUtil::LoadTexture(server.Url(name), Cached(server.Url(name)), nullptr, nullptr, false);
    CommonLoadUtil::LoadTexture(server.Url("p"), Cached(server.Url("p")), nullptr, nullptr, true);
    ASSERT_TRUE(PumpUntil([&] { return server.Arrivals().size() == 3; }));
    Settle();
    EXPECT_EQ(server.Arrivals().size(), 3u) << "the priority request waits too";

    server.Release("b");
    ASSERT_TRUE(PumpUntil([&] { return server.Arrivals().size() == 4; }));
    EXPECT_EQ(server.Arrivals().back(), "p");
    server.Release("a");
    ASSERT_TRUE(PumpUntil([&] { return server.Arrivals().size() == 5; }));
    EXPECT_EQ(server.Arrivals().back(), "d");
    for (const char* name : {"c", "p", "d", "e"}) server.Release(name);
    ASSERT_TRUE(PumpUntil([&] { return Idle(); }));
}

TEST_F(CommonLoadUtilTest, ThreeFailedAttemptsEndSilentlyAndAFourthRequestTriesThreeTimesMore) {
    server.SetMode("bad", ImageServer::Mode::Error);
    auto icon = NewIcon();
    int shown = 0;
    const std::string url = server.Url("bad");
    CommonLoadUtil::LoadAndCacheTexture(url, icon.get(), {100, 100}, loader, [&shown] { ++shown; });
    ASSERT_TRUE(PumpUntil([&] { return server.Hits("bad") == 3 && Idle(); }));
    Settle();
    EXPECT_EQ(server.Hits("bad"), 3);
    EXPECT_EQ(shown, 0);
    EXPECT_EQ(icon->Texture(), nullptr);
    EXPECT_FALSE(FileUtil::HasFile(Cached(url)));
    EXPECT_FALSE(FileUtil::HasFile(Cached(url) + ".part"));

    CommonLoadUtil::LoadAndCacheTexture(url, icon.get(), {100, 100}, loader, [&shown] { ++shown; });
    ASSERT_TRUE(PumpUntil([&] { return server.Hits("bad") == 6 && Idle(); }));
    Settle();
    EXPECT_EQ(server.Hits("bad"), 6);
    EXPECT_EQ(shown, 0);
}

TEST_F(CommonLoadUtilTest, ACachedPictureShowsWithoutADownload) {
    const std::string url = server.Url("cover");
    FileUtil::WriteFile(Cached(url), qmtest::PngBytes(200, 100));
    auto icon = NewIcon();
    int shown = 0;
    CommonLoadUtil::LoadAndCacheTexture(url, icon.get(), {400, 100}, loader, [&shown] { ++shown; });
    EXPECT_EQ(shown, 0) << "the picture comes through the loader, later";
    ASSERT_TRUE(PumpUntil([&] { return shown == 1; }));
    EXPECT_EQ(server.Hits("cover"), 0);
    ASSERT_NE(icon->Texture(), nullptr);
    EXPECT_EQ(icon->Width(), 200);
    EXPECT_FLOAT_EQ(icon->ScaleX(), 2.0f);
    EXPECT_TRUE(Idle());
}

TEST_F(CommonLoadUtilTest, SetTextureIfExistShowsOnlyACachedPictureAtOnce) {
    const std::string url = server.Url("cover");
    auto icon = NewIcon();
    CommonLoadUtil::SetTextureIfExist(url, icon.get(), {100, 100}, loader);
    Settle(5);
    EXPECT_EQ(icon->Texture(), nullptr);
    EXPECT_EQ(server.Hits("cover"), 0);
    EXPECT_TRUE(Idle());

    FileUtil::WriteFile(Cached(url), qmtest::PngBytes(200, 100));
    CommonLoadUtil::SetTextureIfExist(url, icon.get(), {100, 100}, loader);
    ASSERT_NE(icon->Texture(), nullptr) << "in the same call";
    EXPECT_FLOAT_EQ(icon->ScaleX(), 1.0f);
    EXPECT_EQ(server.Hits("cover"), 0);
}

TEST_F(CommonLoadUtilTest, DownloadsThatDoNotEndWellNeverCountAsCached) {
    struct Case {
        const char* name;
        ImageServer::Mode mode;
        std::string leftover;  // a cache file (or "<file>.part") already there, and its content
        bool partLeftover;
        int hits;  // downloads made
        bool shown;
    };
    const std::vector<Case> cases = {
        {"a part file of an interrupted run is no cache", ImageServer::Mode::Picture, "half a pic", true, 1,
         true},
        {"a cut-off transfer is tried again", ImageServer::Mode::CutOnce, "", false, 2, true},
        {"a cached file that does not decode is fetched again", ImageServer::Mode::Picture, "<html>", false,
         1, true},
        {"an answer that never decodes uses up the attempts", ImageServer::Mode::Junk, "", false, 3, false},
        {"an answer without a length is kept whole", ImageServer::Mode::Chunked, "", false, 1, true},
    };
    int n = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string name = "pic" + std::to_string(n++);
        const std::string url = server.Url(name);
        server.SetMode(name, c.mode);
        if (!c.leftover.empty())
            FileUtil::WriteFile(Cached(url) + (c.partLeftover ? ".part" : ""), c.leftover);
        auto icon = NewIcon();
        bool shown = false;
        CommonLoadUtil::LoadAndCacheTexture(url, icon.get(), {100, 100}, loader, [&shown] { shown = true; });
        ASSERT_TRUE(PumpUntil([&] { return (shown || server.Hits(name) == c.hits) && Idle(); }));
        Settle(20);
        EXPECT_EQ(server.Hits(name), c.hits);
        EXPECT_EQ(shown, c.shown);
        EXPECT_EQ(icon->Texture() != nullptr, c.shown);
        EXPECT_FALSE(FileUtil::HasFile(Cached(url) + ".part"));
        if (c.shown) {
            EXPECT_EQ(FileUtil::ReadFile(Cached(url)), ImageServer::Body(name));
            EXPECT_EQ(icon->Width(), 20 + static_cast<float>(name.size()));
        } else {
            EXPECT_FALSE(FileUtil::HasFile(Cached(url))) << "a file that is no picture is not kept";
        }
    }
}

TEST_F(CommonLoadUtilTest, AWidgetDisposedOrGoneMeanwhileIsLeftAlone) {
    server.Gate();
    auto disposed = NewIcon();
    auto gone = NewIcon();
    int shown = 0;
    CommonLoadUtil::LoadAndCacheTexture(server.Url("one"), disposed.get(), {100, 100}, loader,
                                        [&shown] { ++shown; });
    CommonLoadUtil::LoadAndCacheTexture(server.Url("two"), gone.get(), {100, 100}, loader,
                                        [&shown] { ++shown; });
    ASSERT_TRUE(PumpUntil([&] { return server.Arrivals().size() == 2; }));
    disposed->Dispose();
    gone.reset();
    server.Release("one");
    server.Release("two");
    ASSERT_TRUE(PumpUntil([&] { return Idle(); }));
    Settle(10);
    EXPECT_EQ(shown, 0);
    EXPECT_EQ(disposed->Texture(), nullptr);
    EXPECT_TRUE(FileUtil::HasFile(Cached(server.Url("one")))) << "the download still fills the cache";

    CommonLoadUtil::LoadAndCacheTexture(server.Url("three"), disposed.get(), {100, 100}, loader);
    Settle(10);
    EXPECT_EQ(server.Hits("three"), 0) << "a disposed widget starts nothing";
}

TEST_F(CommonLoadUtilTest, APictureArrivingForARequestTheLoaderNoLongerWantsIsDropped) {
    // Each picture has its own width (20 + the length of its name): the loader's width tells which shows.
    struct Case {
        const char* name;
        std::string later;  // what the loader asks for after "old": a URL name or "" for none
        bool laterCached;   // the later picture is in the cache and shown at once
        bool oldFirst;      // "old" arrives before the later picture
    };
    const std::vector<Case> cases = {
        {"old arrives last", "newer", false, false},
        {"old arrives first", "newer", false, true},
        {"the cell now has no picture", "", false, true},
        {"the cached picture shown at once", "cached", true, true},
    };
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        server.Gate();
        const std::string old = "old" + std::to_string(n++);
        const std::string later = c.later.empty() ? "" : c.later + std::to_string(n);
        auto icon = NewIcon();
        int shown = 0;
        CommonLoadUtil::LoadAndCacheTexture(server.Url(old), icon.get(), {100, 100}, loader,
                                            [&shown] { ++shown; });
        ASSERT_TRUE(PumpUntil([&] { return server.Hits(old) == 1; }));
        if (c.laterCached) {
            FileUtil::WriteFile(Cached(server.Url(later)), ImageServer::Body(later));
            CommonLoadUtil::SetTextureIfExist(server.Url(later), icon.get(), {100, 100}, loader);
        } else {
            CommonLoadUtil::LoadAndCacheTexture(later.empty() ? "" : server.Url(later), icon.get(),
                                                {100, 100}, loader, [&shown] { ++shown; });
        }
        if (c.oldFirst) {
            server.Release(old);
            ASSERT_TRUE(PumpUntil([&] { return FileUtil::HasFile(Cached(server.Url(old))); }));
            Settle(10);
        }
        if (!later.empty()) server.Release(later);
        server.Release(old);
        ASSERT_TRUE(PumpUntil([&] { return Idle(); }));
        Settle(20);
        EXPECT_EQ(icon->Texture() != nullptr, !later.empty());
        if (!later.empty()) {
            EXPECT_EQ(icon->Width(), 20 + static_cast<float>(later.size()));
        }
        EXPECT_EQ(shown, c.later.empty() || c.laterCached ? 0 : 1) << "the dropped picture runs no callback";
        EXPECT_TRUE(FileUtil::HasFile(Cached(server.Url(old)))) << "the download still fills the cache";
    }
}

TEST_F(CommonLoadUtilTest, OneDownloadPerUrlWhileItIsQueuedOrRunning) {
    server.Gate();
    // Three loaders want the running "same"; two want "queued", which waits behind three others.
    std::vector<std::shared_ptr<gui::GLoader>> icons;
    int shown = 0;
    auto want = [&](const std::string& name) {
        icons.push_back(NewIcon());
        CommonLoadUtil::LoadAndCacheTexture(server.Url(name), icons.back().get(), {100, 100}, loader,
                                            [&shown] { ++shown; });
    };
    for (int i = 0; i < 3; ++i) want("same");
    want("a");
    want("b");
    want("queued");
    want("queued");
    ASSERT_TRUE(PumpUntil([&] { return server.Arrivals().size() == 3; }));
    Settle();
    EXPECT_EQ(CommonLoadUtil::DownloadActionCount(), 4u) << "same, a, b and queued, each once";
    EXPECT_EQ(server.Hits("same"), 1);
    // A priority request of a queued URL moves that download to the head.
    icons.push_back(NewIcon());
    CommonLoadUtil::LoadAndCacheTexture(
        server.Url("queued"), icons.back().get(), {100, 100}, loader, [&shown] { ++shown; }, true);
    server.Release("a");
    ASSERT_TRUE(PumpUntil([&] { return server.Arrivals().size() == 4; }));
    EXPECT_EQ(server.Arrivals().back(), "queued");
    for (const char* name : {"same", "b", "queued"}) server.Release(name);
    ASSERT_TRUE(PumpUntil([&] { return Idle() && shown == 8; }));
    Settle(10);
    EXPECT_EQ(shown, 8);
    for (const char* name : {"same", "a", "b", "queued"}) {
        EXPECT_EQ(server.Hits(name), 1) << name;
        EXPECT_EQ(FileUtil::ReadFile(Cached(server.Url(name))), ImageServer::Body(name)) << name;
        EXPECT_FALSE(FileUtil::HasFile(Cached(server.Url(name)) + ".part")) << name;
    }
    for (const auto& icon : icons) EXPECT_NE(icon->Texture(), nullptr);
}

TEST_F(CommonLoadUtilTest, NothingHappensWithoutAUrlOrAWidget) {
    auto icon = NewIcon();
    CommonLoadUtil::LoadAndCacheTexture("", icon.get(), {100, 100}, loader);
    CommonLoadUtil::LoadAndCacheTexture(server.Url("x"), nullptr, {100, 100}, loader);
    CommonLoadUtil::SetTextureIfExist("", icon.get(), {100, 100}, loader);
    Settle(10);
    EXPECT_TRUE(server.Arrivals().empty());
    EXPECT_TRUE(Idle());
}

TEST_F(CommonLoadUtilTest, SetTextureTakesThePicturesSizeAndScalesItToCoverTheBox) {
    struct Case {
        int w, h;
        gui::Vec2 box;
        float scale;
    };
    const std::vector<Case> cases = {
        {200, 100, {100, 100}, 1.0f},  // height fits, width overflows
        {200, 100, {400, 100}, 2.0f},  // width fits, height overflows
        {100, 200, {300, 300}, 3.0f}, {750, 1334, {750, 1334}, 1.0f}, {400, 400, {100, 50}, 0.25f},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.w) + "x" + std::to_string(c.h) + " in " + std::to_string(c.box.x) +
                     "x" + std::to_string(c.box.y));
        auto icon = NewIcon();
        icon->SetSize(10, 10);
        CommonLoadUtil::SetTexture(icon.get(), c.box, std::make_shared<gui::NTexture>("p.png", c.w, c.h));
        EXPECT_TRUE(icon->AutoSize());
        EXPECT_EQ(icon->Width(), static_cast<float>(c.w));
        EXPECT_EQ(icon->Height(), static_cast<float>(c.h));
        EXPECT_FLOAT_EQ(icon->ScaleX(), c.scale);
        EXPECT_FLOAT_EQ(icon->ScaleY(), c.scale);
        EXPECT_GE(c.w * c.scale + 0.01f, c.box.x);
        EXPECT_GE(c.h * c.scale + 0.01f, c.box.y);
    }
}

}  // namespace
