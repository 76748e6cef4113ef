#pragma once
// One journey: the real app and the development service as processes,
// driven through the automation port. Every picture taken is kept as
// <build>/journeys/<journey>/NN-<screen>.png. After the journey the app must
// stop cleanly: exit status 0 and no sanitizer report on its stderr.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "support/AppDriver.h"

namespace journeys {

class JourneyTest : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;

    // Launches the app on the stepped clock, or paced in real time.
    void Launch(bool stepped = true, std::vector<std::string> extraEnv = {});
    // Start-up to the home window: the loading screen pictured, then every
    // start-up popup closed with its own button (each pictured).
    void ReachHome();
    // Closes each popup over the home window with its own button (pictured)
    // until the home window has stayed on top for a while.
    void ClosePopups();
    // From the Novels tab through the story's details and Play to its reader.
    void OpenStory(const std::string& title, const std::string& reader);
    // Back from a reader (or any stack of views) to the home window, its popups closed.
    void BackHome();
    // Takes a picture named NN-<screen>.png; its path.
    std::string Snap(const std::string& screen);
    // The journey's folder (its test name).
    std::string Folder() const;
    // The tail of the app's log and stderr, for failure messages.
    std::string Tails() const;

    std::unique_ptr<qmtest::AppDriver> app;
    int shots = 0;
};

// The reader in the state reads the story's second chapter (index 1) or later.
bool InSecondChapter(const qmtest::json& state);

// The share of pixels (0..1) that differ clearly between two PNGs of the
// same size; 1 when they cannot be read or differ in size.
// Window pixels left out of a comparison: x, y, width, height.
struct PixelBox {
    int x, y, w, h;
};
double PictureDifference(const std::string& a, const std::string& b,
                         const std::vector<PixelBox>& ignore = {});

}  // namespace journeys
