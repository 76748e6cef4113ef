// "The Cartographer's Daughter": the text-story sample. Its chapters are
// written from a small phrase book with a fixed seed, so every run gives the
// same text; paragraphs are separated by "\r\n" as the reader splits them.
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "SampleStories.h"

namespace samplegen {

namespace {

struct Phrases {
    uint32_t state;
    size_t Pick(size_t n) {
        state = state * 1664525u + 1013904223u;
        return (state >> 10) % n;
    }
};

const std::vector<std::string> PLACES = {"the salt marshes", "the northern pass",   "the drowned city",
                                         "the chalk cliffs", "the old observatory", "the river delta",
                                         "the glass forest", "the border towns"};
const std::vector<std::string> OPENINGS = {"At first light",      "By the time the rain stopped",
                                           "Long after midnight", "On the third day",
                                           "When the fog lifted", "Before the bells rang"};
const std::vector<std::string> ACTIONS = {
    "unrolled the map across the table",        "traced the coastline with a finger",
    "counted the paces between two cairns",     "copied her father's faded notes",
    "argued with the ferryman about the tides", "climbed to the ridge to see further"};
const std::vector<std::string> THOUGHTS = {
    "Every map lies a little, she thought, and the trick is knowing where.",
    "Somewhere beyond the last line of ink, he was still waiting.",
    "The compass needle trembled, as if it knew something she did not.",
    "She had promised to finish the map. She had not promised to survive it.",
    "The blank corner of the sheet seemed larger every night."};
const std::vector<std::string> TITLES = {"Ink and Salt", "The Missing Coast",    "A Needle That Wavers",
                                         "Paces",        "The Ferryman's Price", "Blank Corners",
                                         "High Ground",  "Letters Home",         "The Second Survey",
                                         "Old Names"};

std::string ChapterText(int index) {
    Phrases p{static_cast<uint32_t>(index * 7919 + 17)};
    std::string text;
    // Longer than a phone screen, so the reader's saved place falls inside a chapter.
    const size_t paragraphs = 14 + p.Pick(6);
    for (size_t i = 0; i < paragraphs; ++i) {
        if (i > 0) text += "\r\n\r\n";
        text += OPENINGS[p.Pick(OPENINGS.size())] + ", Elin " + ACTIONS[p.Pick(ACTIONS.size())] + " near " +
                PLACES[p.Pick(PLACES.size())] + ". " + THOUGHTS[p.Pick(THOUGHTS.size())];
        if (p.Pick(3) == 0) text += "\r\n\"We go on,\" she said aloud, to no one.";
    }
    return text;
}

}  // namespace

bool WriteTextStory(const std::string& filesDir, int storyId, int chapterCount, TextStoryFiles& out,
                    std::string* error) {
    namespace fs = std::filesystem;
    const std::string dir = filesDir + "/text/" + std::to_string(storyId);
    fs::create_directories(dir);
    for (int i = 1; i <= chapterCount; ++i) {
        TextChapter c;
        c.index = i;
        c.chapterId = storyId * 1000 + i;
        c.title = TITLES[(i - 1) % TITLES.size()];
        c.contentUrl = "/files/text/" + std::to_string(storyId) + "/" + std::to_string(c.chapterId) + ".txt";
        // A few chapters in the middle and near the end must be unlocked.
        c.vip = (i >= 6 && i <= 8) || (i >= 101 && i <= 103) ? 1 : 0;
        const std::string path = dir + "/" + std::to_string(c.chapterId) + ".txt";
        std::ofstream file(path, std::ios::binary | std::ios::trunc);
        file << ChapterText(i);
        if (!file) {
            if (error) *error = "cannot write " + path;
            return false;
        }
        out.chapters.push_back(c);
    }
    return true;
}

}  // namespace samplegen
