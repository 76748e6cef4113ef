#pragma once
// What the image caches need of a resource-loader handle: pictures by their
// "localimage:" address, loaded at once or queued and answered later on the
// main thread, released one by one or all together. The UI layer's ResLoader
// is the handle the app plugs in at start-up.
#include <functional>
#include <memory>
#include <string>

namespace gui {
class NTexture;
}

class ImageResLoader {
public:
    // success is false (and the texture null) when the picture did not load.
    using ImageCallback = std::function<void(bool success, std::shared_ptr<gui::NTexture> texture)>;

    virtual ~ImageResLoader() = default;

    // The picture, held by this handle until released; nullptr when it is missing or no picture.
    virtual std::shared_ptr<gui::NTexture> LoadImage(const std::string& address) = 0;
    // Queues an address as the last of the queue; nothing loads before StartLoad.
    virtual void AddImageToQueue(const std::string& address, ImageCallback done) = 0;
    // Starts what is queued; each callback runs on a later main-thread pass, never inside this call.
    virtual void StartLoad() = 0;
    // Drops this handle's hold on one picture. A picture still shown elsewhere stays alive until
    // its last holder lets go.
    virtual void ReleaseRes(const std::string& address) = 0;
    // Drops every resource this handle holds; the handle stays usable.
    virtual void Recycle() = 0;
};
