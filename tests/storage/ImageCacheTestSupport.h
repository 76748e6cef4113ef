#pragma once
// The image caches on the UI layer's real resource loader, with the device's
// total memory chosen by the test, and real pictures in the data directory.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>

#include "storage/ResCacheMgrBase.h"
#include "support/TestEnv.h"
#include "support/TestImages.h"
#include "ui/ResLoader.h"

namespace imagecachetest {

class ImageCacheTest : public qmtest::EngineTest {
protected:
    void SetUp() override {
        ResCacheMgrBase::SetLoaderAllocator([] { return ResLoader::Allocate(); });
        ResCacheMgrBase::SetTotalRamQuery([this] { return totalRam; });
    }
    void TearDown() override {
        ResCacheMgrBase::SetLoaderAllocator(nullptr);
        ResCacheMgrBase::SetTotalRamQuery(nullptr);
    }

    // Writes a picture at the data-directory path + ext and returns the path without ext
    // (what the callers hand to the caches).
    std::string Picture(const std::string& path, const std::string& ext, int w = 30, int h = 20) {
        env.Dir().Write(path + ext, qmtest::PngBytes(w, h));
        return env.Dir().File(path);
    }
    static ResLoader& LoaderOf(const ResCacheMgrBase& mgr) { return *static_cast<ResLoader*>(mgr.Loader()); }

    int64_t totalRam = -1;  // the desktop's answer
};

}  // namespace imagecachetest
