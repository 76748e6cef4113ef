// Journey 5: a monkey. Seeded random taps, drags, keys and text over the whole
// app on the stepped clock, with checks every 50 events: the app lives with
// no sanitizer report, balances never go below 0, the view stack stays at 12
// or less, the log holds no error line but a short listed few, and inside a
// reader the line id changes within 40 taps on the reading area unless a box
// awaits input. A failure prints its seed and the last 50 events; the same
// seed replays the same run:
//   QM_MONKEY_SEED=<seed> QM_MONKEY_EVENTS=<n> ctest --test-dir build/dev -R monkey
#include <cstdlib>
#include <deque>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "JourneySupport.h"

namespace journeys {
namespace {

// The same count under the sanitizers (about 75 s there); the variable scales it by hand.
constexpr long DEFAULT_EVENTS = 10000;
constexpr int CHECK_EVERY = 50;
constexpr int STUCK_TAPS = 40;
constexpr size_t MAX_VIEWS = 12;

// Error lines a random walk may rightly cause (a part of the line each).
// None so far: every error line seen in these runs was a fault.
const std::vector<std::string> EXPECTED_ERRORS = {};

long EnvNumber(const char* name, long fallback) {
    const char* text = std::getenv(name);
    if (!text || !*text) return fallback;
    return std::strtol(text, nullptr, 10);
}

class Monkey : public JourneyTest {};

TEST_F(Monkey, monkey) {
    const uint32_t seed = static_cast<uint32_t>(EnvNumber("QM_MONKEY_SEED", 5));
    const long events = EnvNumber("QM_MONKEY_EVENTS", DEFAULT_EVENTS);
    std::printf("monkey: seed %u, %ld events (QM_MONKEY_SEED, QM_MONKEY_EVENTS)\n", seed, events);
    ASSERT_NO_FATAL_FAILURE(Launch());
    ASSERT_NO_FATAL_FAILURE(ReachHome());
    Snap("start");

    std::mt19937 random(seed);
    auto uniform = [&](float lo, float hi) { return std::uniform_real_distribution<float>(lo, hi)(random); };
    auto chance = [&](int percent) { return std::uniform_int_distribution<int>(0, 99)(random) < percent; };
    static const char* const KEYS[] = {"backspace", "return", "escape", "back", "space", "a"};
    static const char* const TEXTS[] = {"Robin", "x", "Ünïcødé", "12345", ""};

    std::deque<std::string> last;
    auto note = [&](long n, const std::string& what) {
        last.push_back("#" + std::to_string(n) + " " + what);
        if (last.size() > 50) last.pop_front();
    };
    auto failure = [&](const std::string& what) {
        std::ostringstream out;
        out << what << "\nmonkey seed " << seed << " (rerun: QM_MONKEY_SEED=" << seed
            << " QM_MONKEY_EVENTS=" << events << "), the last events:\n";
        for (const auto& e : last) out << "  " << e << "\n";
        return out.str();
    };

    std::string line;
    int tapsOnLine = 0;
    size_t logSeen = 0;
    for (long n = 1; n <= events; ++n) {
        // One event, then a moment of the app's clock.
        std::ostringstream what;
        bool onReadingArea = false;
        const int kind = std::uniform_int_distribution<int>(0, 99)(random);
        if (kind < 70) {
            const float x = uniform(0, 750), y = uniform(0, 1334);
            what << "tap " << static_cast<int>(x) << "," << static_cast<int>(y);
            onReadingArea = y > 480 && x > 30 && x < 720;
            app->TapAt(x, y);
        } else if (kind < 85) {
            const float x0 = uniform(0, 750), y0 = uniform(0, 1334), x1 = uniform(0, 750),
                        y1 = uniform(0, 1334);
            const double seconds = uniform(0.05f, 0.6f);
            what << "drag " << static_cast<int>(x0) << "," << static_cast<int>(y0) << " -> "
                 << static_cast<int>(x1) << "," << static_cast<int>(y1) << " in " << seconds << " s";
            app->Drag(x0, y0, x1, y1, seconds);
        } else if (kind < 93) {
            const char* key = KEYS[std::uniform_int_distribution<size_t>(0, std::size(KEYS) - 1)(random)];
            what << "key " << key;
            app->Key(key);
        } else {
            const char* text = TEXTS[std::uniform_int_distribution<size_t>(0, std::size(TEXTS) - 1)(random)];
            what << "text \"" << text << "\"";
            app->Text(text);
        }
        const double pause = chance(10) ? uniform(0.5f, 3.0f) : uniform(0.02f, 0.4f);
        what << ", then " << pause << " s";
        note(n, what.str());
        app->Pause(pause);

        // The reader rule needs the state after every tap on the reading area.
        if (onReadingArea || n % CHECK_EVERY == 0) {
            const qmtest::json state = app->State();
            ASSERT_TRUE(qmtest::AppDriver::Ok(state))
                << failure("no state from the app: " + state.value("error", "") + "\n" + Tails());
            const qmtest::json& reader = state["reader"];
            const bool reading = reader.is_object() && (state.value("view", "") == "ReadView" ||
                                                        state.value("view", "") == "ChatReadView");
            if (reading && reader.value("lineId", "") != line) {
                line = reader.value("lineId", "");
                tapsOnLine = 0;
            } else if (!reading) {
                line.clear();
                tapsOnLine = 0;
            }
            if (reading && onReadingArea && !reader.value("awaitsInput", false) &&
                ++tapsOnLine >= STUCK_TAPS) {
                Snap("stuck");
                FAIL() << failure("the reader kept line " + line + " (box \"" + reader.value("box", "") +
                                  "\") over " + std::to_string(STUCK_TAPS) + " taps on the reading area");
            }
            if (n % CHECK_EVERY != 0) continue;
            ASSERT_TRUE(app->Alive()) << failure("the app ended\n" + Tails());
            const std::string err = app->StderrText();
            ASSERT_EQ(err.find("Sanitizer"), std::string::npos) << failure("a sanitizer report\n" + Tails());
            ASSERT_GE(state.value("diamonds", -1), 0) << failure("diamonds below 0");
            ASSERT_GE(state.value("tickets", -1), 0) << failure("tickets below 0");
            ASSERT_LE(state["views"].size(), MAX_VIEWS) << failure("views: " + state["views"].dump());
            const std::string log = app->LogText();
            for (size_t at = log.find("[error]", logSeen); at != std::string::npos;
                 at = log.find("[error]", at + 1)) {
                const std::string errorLine = log.substr(at, log.find('\n', at) - at);
                bool expected = false;
                for (const auto& e : EXPECTED_ERRORS)
                    expected = expected || errorLine.find(e) != std::string::npos;
                if (!expected) {
                    Snap("error-line");
                    FAIL() << failure("an error line in the log: " + errorLine);
                }
            }
            logSeen = log.size();
            if (n % 1000 == 0) Snap("event-" + std::to_string(n));
        }
    }
    Snap("end");
}

}  // namespace
}  // namespace journeys
