/*
 * Carries a journey test through its shared steps: start the app, reach the home window, open a
 * story, come back, and judge the run at the end. Launch has to come first, because the steps that
 * drive the screen use `app` without checking it; ReachHome follows, since OpenStory starts from a
 * tab button of the home window. A failed ASSERT returns only from the helper it stands in, so a
 * test wraps these calls in ASSERT_NO_FATAL_FAILURE to stop as well. Pictures share one counter,
 * so their numbers follow the order of the run.
 */
#include "JourneySupport.h"

#include <SDL.h>
#include <SDL_image.h>
#include <signal.h>
#include <sys/wait.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>

namespace journeys {
namespace fs = std::filesystem;

namespace {

// Walks back over lines + 1 newlines, the extra one being the newline that ends the text. With
// lines = 1, "a\nb\nc\n" gives "c\n", while "a\nb\nc", which lacks that last newline, gives
// "b\nc". A text with too few newlines comes back whole.
std::string Tail(const std::string& text, size_t lines) {
    size_t at = text.size();
    for (size_t n = 0; n <= lines && at > 0; ++n) {
        at = text.rfind('\n', at - 1);
        if (at == std::string::npos) return text;
    }
    return text.substr(at + 1);
}

// Start-up popups and the buttons a person closes them with.
const std::vector<std::pair<std::string, std::vector<std::string>>>& StartUpPopups() {
    // Buttons are tried in the order listed, so claimBtn is tapped only when closeBtn could not
    // be.
    static const std::vector<std::pair<std::string, std::vector<std::string>>> popups = {
        {"NovelDetailsView", {"closeBtn"}},
        {"DailyCheckInView", {"closeBtn", "claimBtn"}},
        {"UserPrivacyView", {"agreeBtn", "confirmBtn"}},
        {"PurchaseCrushIceGiftView", {"closeBtn"}},
    };
    return popups;
}

}  // namespace

void JourneyTest::SetUp() {
    std::error_code ec;
    // The error code keeps a file system failure from throwing here; it shows later, when a
    // picture cannot be saved.
    fs::remove_all(Folder(), ec);  // only this run's pictures stay
    fs::create_directories(Folder(), ec);
}

void JourneyTest::TearDown() {
    if (!app) return;
    // The picture needs the running app, so this comes before Stop.
    if (HasFailure()) {
        Snap("at-failure");
        std::printf("--- journey %s: pictures in %s\n%s\n", Folder().c_str(), Folder().c_str(),
                    Tails().c_str());
    }
    const int status = app->Stop();
    // Read after Stop, so that a report written during shut-down is searched too.
    const std::string err = app->StderrText();
    EXPECT_EQ(err.find("Sanitizer"), std::string::npos) << Tail(err, 60);
    EXPECT_EQ(err.find("runtime error:"), std::string::npos) << Tail(err, 60);
    // 0 after a clean stop; 128 + SIGTERM when its shut-down overran the stop's grace period.
    EXPECT_TRUE(status >= 0 && WIFEXITED(status) &&
                (WEXITSTATUS(status) == 0 || WEXITSTATUS(status) == 128 + SIGTERM))
        << "the app did not stop cleanly (status " << status << ")\n"
        << Tail(err, 40);
    app.reset();
}

void JourneyTest::Launch(bool stepped, std::vector<std::string> extraEnv) {
    qmtest::AppRun run;
    run.appBinary = QM_APP_BINARY;
    run.serviceBinary = QM_DEVSERVICE_BINARY;
    run.contentDir = QM_JOURNEY_CONTENT;
    run.stepped = stepped;
    run.extraEnv = std::move(extraEnv);
    std::string error;
    app = qmtest::AppDriver::Launch(run, &error);
    ASSERT_NE(app, nullptr) << error;
}

void JourneyTest::ReachHome() {
    Snap("loading");
    // A popup may already cover the home window, so any open view is enough here and ClosePopups
    // sorts out what is on top.
    ASSERT_TRUE(app->WaitView("HomeView", 60) || !app->Views().empty()) << app->LastError();
    ClosePopups();
}

// Ends once the home window has been seen on top for 6 seconds of pauses, which is 12 rounds of
// 0.5, or after 60 rounds. Closing a popup starts the count again, because another may follow it.
void JourneyTest::ClosePopups() {
    // Popups open over the home window for a few seconds after it opens.
    double quiet = 0;
    for (int round = 0; round < 60 && quiet < 6; ++round) {
        const std::string top = app->TopView();
        bool closed = false;
        for (const auto& [view, buttons] : StartUpPopups()) {
            if (top != view) continue;
            app->WaitIdle();
            Snap("popup-" + view);
            for (const auto& button : buttons)
                if (app->TapNamed(button, view)) {
                    closed = true;
                    break;
                }
            ASSERT_TRUE(closed) << "the start-up popup " << view << " has none of its buttons on the window";
        }
        if (closed) {
            quiet = 0;
            app->WaitIdle();
            continue;
        }
        // BigLoadingView neither adds to the quiet time nor resets it; a view that is not in the
        // table fails the journey.
        if (top == "HomeView") {
            quiet += 0.5;
        } else if (top != "BigLoadingView") {
            FAIL() << "an unknown view over the start: " << top;
        }
        app->Pause(0.5);
    }
    ASSERT_EQ(app->TopView(), "HomeView");
    ASSERT_TRUE(app->WaitIdle());
}

void JourneyTest::OpenStory(const std::string& title, const std::string& reader) {
    ASSERT_TRUE(app->TapNamed("novelsBtn", "HomeView")) << app->LastError();
    ASSERT_TRUE(app->WaitIdle());
    // The cell may sit below the window's fold: a person scrolls to it.
    for (int i = 0; i < 6 && !app->FindNode(title, "HomeView/novelsView"); ++i) {
        // Dragging up by 500 moves the list on; after six drags without the title, the tap below
        // fails with the driver's error.
        app->Drag(375, 1000, 375, 500, 0.4);
        app->WaitIdle();
    }
    ASSERT_TRUE(app->TapNamed(title, "HomeView/novelsView")) << app->LastError();
    ASSERT_TRUE(app->WaitView("NovelDetailsView")) << app->LastError();
    ASSERT_TRUE(app->WaitIdle());
    Snap("details-" + reader);
    ASSERT_TRUE(app->TapNamed("Play", "NovelDetailsView")) << app->LastError();
    ASSERT_TRUE(app->WaitView(reader, 60)) << app->LastError();
    app->WaitIdle();
    Snap(reader);
}

// Leaves at most five views, trying returnBtn, then closeBtn, then confirmBtn on each. When none
// can be tapped the loop ends early and the wait for HomeView decides.
void JourneyTest::BackHome() {
    for (int i = 0; i < 5 && app->TopView() != "HomeView"; ++i) {
        const std::string top = app->TopView();
        if (!app->TapNamed("returnBtn", top) && !app->TapNamed("closeBtn", top) &&
            !app->TapNamed("confirmBtn", top))
            break;
        app->WaitIdle();
        app->Pause(0.5);
    }
    ASSERT_TRUE(app->WaitView("HomeView")) << app->LastError();
    ASSERT_NO_FATAL_FAILURE(ClosePopups());
}

// A missing chapterIndex reads as -1 and so counts as not there yet. The state must have a
// "reader" key, because operator[] on a const json cannot add one.
bool InSecondChapter(const qmtest::json& state) {
    return state["reader"].is_object() && state["reader"].value("chapterIndex", -1) >= 1;
}

std::string JourneyTest::Folder() const {
    const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
    return std::string(QM_JOURNEY_SHOTS) + "/" + (info ? info->name() : "journey");
}

std::string JourneyTest::Snap(const std::string& screen) {
    char name[16];
    // The number goes up even when the picture fails, and the path is returned all the same; that
    // failure is not fatal, so the journey goes on.
    std::snprintf(name, sizeof name, "%02d-", ++shots);
    const std::string path = Folder() + "/" + name + screen + ".png";
    if (app && !app->Shot(path)) ADD_FAILURE() << "no picture " << path << ": " << app->LastError();
    return path;
}

std::string JourneyTest::Tails() const {
    if (!app) return {};
    return "--- app log (tail):\n" + Tail(app->LogText(), 40) + "--- app stderr (tail):\n" +
           Tail(app->StderrText(), 15);
}

double PictureDifference(const std::string& a, const std::string& b, const std::vector<PixelBox>& ignore) {
    SDL_Surface* sa = IMG_Load(a.c_str());
    SDL_Surface* sb = IMG_Load(b.c_str());
    double share = 1;
    if (sa && sb && sa->w == sb->w && sa->h == sb->h) {
        // Both pictures get the same layout of four bytes a pixel, which the x * 4 + c indexing
        // below relies on.
        SDL_Surface* ca = SDL_ConvertSurfaceFormat(sa, SDL_PIXELFORMAT_RGBA32, 0);
        SDL_Surface* cb = SDL_ConvertSurfaceFormat(sb, SDL_PIXELFORMAT_RGBA32, 0);
        long differing = 0;
        for (int y = 0; y < ca->h; ++y) {
            // Rows are found by pitch, as a surface may pad them beyond w * 4 bytes.
            const auto* ra = static_cast<const uint8_t*>(ca->pixels) + y * ca->pitch;
            const auto* rb = static_cast<const uint8_t*>(cb->pixels) + y * cb->pitch;
            for (int x = 0; x < ca->w; ++x) {
                const bool skipped = std::any_of(ignore.begin(), ignore.end(), [&](const PixelBox& box) {
                    return x >= box.x && y >= box.y && x < box.x + box.w && y < box.y + box.h;
                });
                if (skipped) continue;
                int d = 0;
                for (int c = 0; c < 3; ++c) d = std::max(d, std::abs(ra[x * 4 + c] - rb[x * 4 + c]));
                // The largest gap among red, green and blue decides, alpha being left out: 100
                // against 124 still counts as equal, 100 against 125 differs.
                if (d > 24) ++differing;
            }
        }
        // Ignored pixels stay in the total: 80 differing pixels in a 100 x 100 picture give 0.008,
        // however many were skipped.
        share = static_cast<double>(differing) / (static_cast<double>(ca->w) * ca->h);
        SDL_FreeSurface(ca);
        SDL_FreeSurface(cb);
    }
    if (sa) SDL_FreeSurface(sa);
    if (sb) SDL_FreeSurface(sb);
    return share;
}

}  // namespace journeys
