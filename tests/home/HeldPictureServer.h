#pragma once
// A loopback server of pictures under /<folder>/<name>.png, each held at the
// service until the test lets it go, so a test decides which of two answers
// lands first. The picture named `narrow` is 100 px wide, any other 300 px
// (both 400 high): the shown texture's width tells them apart.
#include <condition_variable>
#include <mutex>
#include <set>
#include <string>

#include "support/LoopbackHttpServer.h"
#include "support/TestImages.h"

namespace hometest {

class HeldPictureServer {
public:
    HeldPictureServer(std::string folder, std::string narrow) : folder_(std::move(folder)) {
        service_.server.Get("/" + folder_ + R"(/(\w+)\.png)", [this, narrow](const httplib::Request& req,
                                                                             httplib::Response& res) {
            const std::string name = req.matches[1];
            std::unique_lock lock(mutex_);
            asked_.insert(name);
            changed_.wait(lock, [&] { return released_.count(name) != 0; });
            res.set_content(qmtest::PngBytes(name == narrow ? 100 : 300, 400), "image/png");
        });
        // One request per connection: nothing holds the server open when the test ends.
        service_.server.set_keep_alive_max_count(1);
        service_.Start();
    }

    std::string Url(const std::string& name) const {
        return service_.Url("/" + folder_ + "/" + name + ".png");
    }
    void Release(const std::string& name) {
        std::lock_guard lock(mutex_);
        released_.insert(name);
        changed_.notify_all();
    }
    bool WasAsked(const std::string& name) {
        std::lock_guard lock(mutex_);
        return asked_.count(name) != 0;
    }

private:
    std::string folder_;
    std::mutex mutex_;
    std::condition_variable changed_;
    std::set<std::string> released_, asked_;
    // Last, so it stops before what its handler uses goes.
    qmtest::LoopbackHttpServer service_;
};

}  // namespace hometest
