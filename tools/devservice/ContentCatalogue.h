#pragma once
// The content folder as the service serves it: "catalogue.json" (written by
// the sample generator) and the files under "files/". URLs in the catalogue
// are relative ("/files/..."); Absolute() puts the service's own origin in
// front, and Md5Of() gives the digest of the file itself, computed when the
// catalogue is loaded, so an md5 the service sends is always the file's.
#include <map>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <vector>

namespace devservice {

class ContentCatalogue {
public:
    bool Load(const std::string& contentDir, std::string* error);

    const std::string& Dir() const { return dir; }
    const nlohmann::json& Raw() const { return catalogue; }
    const nlohmann::json* Story(int id) const;
    const std::vector<int>& StoryIds() const { return ids; }
    std::string Md5Of(const std::string& relativeUrl) const;
    // The file behind a "/files/..." path, or nullopt when it lies outside the content folder.
    std::optional<std::string> FilePath(const std::string& relativeUrl) const;
    // Chapter list of a text story (shared by entries that reuse another story's text); null when none.
    const nlohmann::json* TextChapters(int storyId) const;
    std::optional<std::string> ChapterText(int storyId, int chapterId) const;

private:
    bool CollectDigests(const nlohmann::json& node, std::string* error);

    std::string dir;
    nlohmann::json catalogue;
    std::map<int, const nlohmann::json*> stories;
    std::vector<int> ids;
    std::map<std::string, std::string> digests;
};

}  // namespace devservice
