#pragma once
// The three sample stories. Each writer puts its packages or files under
// filesDir and reports what the catalogue needs to describe it; URLs are
// relative to the service ("/files/..."), and the service fills in its own
// origin and the true md5 of each file when it answers.
#include <string>
#include <vector>

namespace samplegen {

struct ChapterPackage {
    std::string chapterNum;  // "0", "1", ...
    std::string url;
    std::string content;  // shown when the chapter must be unlocked
    int isLock = 0;
};

struct InteractiveStoryFiles {
    std::string dataUrl;  // the config package
    std::vector<ChapterPackage> chapters;
    int latestChapter = 0;
};

struct ChatStoryFiles {
    std::string resUrl;  // the whole-story package
    int latestChapter = 0;
};

struct TextChapter {
    int chapterId = 0;
    int index = 0;  // from 1
    std::string title;
    std::string contentUrl;
    int vip = 0;
};

struct TextStoryFiles {
    std::vector<TextChapter> chapters;
};

// Each returns false and sets error when a file cannot be written.
bool WriteInteractiveStory(const std::string& filesDir, int storyId, InteractiveStoryFiles& out,
                           std::string* error);
bool WriteChatStory(const std::string& filesDir, int storyId, ChatStoryFiles& out, std::string* error);
bool WriteTextStory(const std::string& filesDir, int storyId, int chapterCount, TextStoryFiles& out,
                    std::string* error);

}  // namespace samplegen
