#pragma once
// Synthesised audio for the sample stories: short music loops and sound
// effects written as 16-bit mono PCM WAV files.
#include <cstdint>
#include <string>
#include <vector>

namespace samplegen {

constexpr int SAMPLE_RATE = 22050;

struct Note {
    double frequency;  // Hz; 0 is a rest
    double seconds;
};

class Synth {
public:
    // A looping tune: a melody over a soft drone, with a short fade at both ends.
    static std::vector<int16_t> Tune(const std::vector<Note>& melody, double droneHz, double volume);
    // A bell-like strike that decays.
    static std::vector<int16_t> Chime(double frequency, double seconds);
    // Filtered noise with an envelope: waves, wind, thunder.
    static std::vector<int16_t> Noise(double seconds, double smoothing, double attack, double volume,
                                      uint32_t seed);
    // Low thump followed by a rumble.
    static std::vector<int16_t> Thunder(double seconds, uint32_t seed);

    static std::string Wav(const std::vector<int16_t>& samples);
};

}  // namespace samplegen
