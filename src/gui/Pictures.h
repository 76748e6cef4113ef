#pragma once
// What the UI core and the layers above may ask of the renderer's decoded
// pictures. The renderer installs itself while it exists; without one (the
// headless core, tests) every call does nothing.
#include <string>

namespace gui {

class PictureStore {
public:
    virtual ~PictureStore() = default;
    // Starts decoding the picture file on a worker, so it is ready before its first drawing.
    virtual void Preload(const std::string& path) = 0;
    // Lets go of every decoded picture that the next drawing does not use.
    virtual void ReleaseUnused() = 0;
};

namespace Pictures {

// The renderer's store, or nullptr (not owned).
void Install(PictureStore* store);
bool Installed();
void Preload(const std::string& path);
void ReleaseUnused();

}  // namespace Pictures
}  // namespace gui
