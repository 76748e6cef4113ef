#include "Synth.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace samplegen {

namespace {

int16_t ToSample(double v) {
    return static_cast<int16_t>(std::lround(std::clamp(v, -1.0, 1.0) * 32000.0));
}

// Small deterministic generator so that every run writes the same files.
struct Lcg {
    uint32_t state;
    double Next() {
        state = state * 1664525u + 1013904223u;
        return (state >> 8) / static_cast<double>(1u << 24) * 2.0 - 1.0;
    }
};

void PutLe(std::string& out, uint32_t v, int bytes) {
    for (int i = 0; i < bytes; ++i) out.push_back(static_cast<char>((v >> (8 * i)) & 0xff));
}

}  // namespace

std::vector<int16_t> Synth::Tune(const std::vector<Note>& melody, double droneHz, double volume) {
    double total = 0;
    for (const Note& n : melody) total += n.seconds;
    const size_t count = static_cast<size_t>(total * SAMPLE_RATE);
    std::vector<int16_t> out(count);
    const double twoPi = 2 * std::numbers::pi;
    size_t pos = 0;
    for (const Note& n : melody) {
        size_t len = static_cast<size_t>(n.seconds * SAMPLE_RATE);
        for (size_t i = 0; i < len && pos + i < count; ++i) {
            double t = static_cast<double>(i) / SAMPLE_RATE;
            double env = std::min(1.0, t / 0.02) * std::exp(-2.5 * t);
            double v = 0;
            if (n.frequency > 0) {
                v = 0.6 * std::sin(twoPi * n.frequency * t) + 0.25 * std::sin(twoPi * 2 * n.frequency * t);
                v *= env;
            }
            double g = static_cast<double>(pos + i) / SAMPLE_RATE;
            double drone = 0.18 * std::sin(twoPi * droneHz * g) + 0.08 * std::sin(twoPi * droneHz * 1.5 * g);
            out[pos + i] = ToSample((v + drone) * volume);
        }
        pos += len;
    }
    // Fade the ends so that the loop point does not click.
    const size_t fade = std::min<size_t>(count / 4, SAMPLE_RATE / 20);
    for (size_t i = 0; i < fade; ++i) {
        double f = static_cast<double>(i) / fade;
        out[i] = static_cast<int16_t>(out[i] * f);
        out[count - 1 - i] = static_cast<int16_t>(out[count - 1 - i] * f);
    }
    return out;
}

std::vector<int16_t> Synth::Chime(double frequency, double seconds) {
    const size_t count = static_cast<size_t>(seconds * SAMPLE_RATE);
    std::vector<int16_t> out(count);
    const double twoPi = 2 * std::numbers::pi;
    for (size_t i = 0; i < count; ++i) {
        double t = static_cast<double>(i) / SAMPLE_RATE;
        double env = std::min(1.0, t / 0.005) * std::exp(-4.0 * t);
        double v = 0.55 * std::sin(twoPi * frequency * t) +
                   0.3 * std::sin(twoPi * 2.76 * frequency * t) * std::exp(-6 * t) +
                   0.15 * std::sin(twoPi * 5.4 * frequency * t) * std::exp(-9 * t);
        out[i] = ToSample(v * env * 0.8);
    }
    return out;
}

std::vector<int16_t> Synth::Noise(double seconds, double smoothing, double attack, double volume,
                                  uint32_t seed) {
    const size_t count = static_cast<size_t>(seconds * SAMPLE_RATE);
    std::vector<int16_t> out(count);
    Lcg rng{seed};
    double low = 0;
    for (size_t i = 0; i < count; ++i) {
        double t = static_cast<double>(i) / SAMPLE_RATE;
        low += (rng.Next() - low) * smoothing;
        double rise = std::min(1.0, t / std::max(attack, 0.001));
        double fall = std::min(1.0, (seconds - t) / 0.3);
        double swell = 0.7 + 0.3 * std::sin(2 * std::numbers::pi * 0.5 * t);
        out[i] = ToSample(low * 3.0 * rise * fall * swell * volume);
    }
    return out;
}

std::vector<int16_t> Synth::Thunder(double seconds, uint32_t seed) {
    std::vector<int16_t> rumble = Noise(seconds, 0.02, 0.01, 1.0, seed);
    const double twoPi = 2 * std::numbers::pi;
    for (size_t i = 0; i < rumble.size(); ++i) {
        double t = static_cast<double>(i) / SAMPLE_RATE;
        double thump = 0.8 * std::sin(twoPi * 45 * t) * std::exp(-5 * t);
        double decay = std::exp(-1.2 * t);
        rumble[i] = ToSample(rumble[i] / 32000.0 * decay + thump);
    }
    return rumble;
}

std::string Synth::Wav(const std::vector<int16_t>& samples) {
    std::string out;
    const uint32_t dataBytes = static_cast<uint32_t>(samples.size() * 2);
    out += "RIFF";
    PutLe(out, 36 + dataBytes, 4);
    out += "WAVEfmt ";
    PutLe(out, 16, 4);
    PutLe(out, 1, 2);  // PCM
    PutLe(out, 1, 2);  // mono
    PutLe(out, SAMPLE_RATE, 4);
    PutLe(out, SAMPLE_RATE * 2, 4);
    PutLe(out, 2, 2);
    PutLe(out, 16, 2);
    out += "data";
    PutLe(out, dataBytes, 4);
    for (int16_t s : samples) PutLe(out, static_cast<uint16_t>(s), 2);
    return out;
}

}  // namespace samplegen
