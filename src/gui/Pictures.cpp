/*
 * Keeps one pointer, replaced by each Install, and passes picture requests through it; an empty
 * path never reaches the store.
 */
#include "gui/Pictures.h"

namespace gui::Pictures {
namespace {
PictureStore* g_store = nullptr;
}  // namespace

void Install(PictureStore* store) {
    g_store = store;
}

bool Installed() {
    return g_store != nullptr;
}

void Preload(const std::string& path) {
    if (g_store && !path.empty()) g_store->Preload(path);
}

void ReleaseUnused() {
    if (g_store) g_store->ReleaseUnused();
}

}  // namespace gui::Pictures
