#include "ContentCatalogue.h"

#include <filesystem>
#include <fstream>
#include <sstream>

#include "Codec.h"

namespace devservice {

namespace fs = std::filesystem;

bool ContentCatalogue::Load(const std::string& contentDir, std::string* error) {
    dir = contentDir;
    const std::string path = (fs::path(contentDir) / "catalogue.json").string();
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        if (error) *error = "no catalogue at " + path;
        return false;
    }
    try {
        catalogue = nlohmann::json::parse(in);
    } catch (const nlohmann::json::exception& e) {
        if (error) *error = "unreadable catalogue " + path + ": " + e.what();
        return false;
    }
    if (!catalogue.is_object() || !catalogue.contains("stories") || !catalogue["stories"].is_array()) {
        if (error) *error = "catalogue " + path + " has no story list";
        return false;
    }
    stories.clear();
    ids.clear();
    for (const auto& s : catalogue["stories"]) {
        if (!s.is_object() || !s.contains("id") || !s["id"].is_number_integer()) {
            if (error) *error = "catalogue story without a numeric id";
            return false;
        }
        int id = s["id"].get<int>();
        stories[id] = &s;
        ids.push_back(id);
    }
    digests.clear();
    return CollectDigests(catalogue, error);
}

// Every "/files/..." text anywhere in the catalogue names a file that must exist; its md5 is kept.
bool ContentCatalogue::CollectDigests(const nlohmann::json& node, std::string* error) {
    if (node.is_object() || node.is_array()) {
        for (const auto& child : node)
            if (!CollectDigests(child, error)) return false;
        return true;
    }
    if (!node.is_string()) return true;
    const std::string& url = node.get_ref<const std::string&>();
    if (url.rfind("/files/", 0) != 0 || digests.count(url)) return true;
    auto file = FilePath(url);
    auto md5 = file ? Md5FileHex(*file) : std::nullopt;
    if (!md5) {
        if (error) *error = "catalogue names a missing file: " + url;
        return false;
    }
    digests[url] = *md5;
    return true;
}

const nlohmann::json* ContentCatalogue::Story(int id) const {
    auto it = stories.find(id);
    return it == stories.end() ? nullptr : it->second;
}

std::string ContentCatalogue::Md5Of(const std::string& relativeUrl) const {
    auto it = digests.find(relativeUrl);
    return it == digests.end() ? "" : it->second;
}

std::optional<std::string> ContentCatalogue::FilePath(const std::string& relativeUrl) const {
    if (relativeUrl.rfind("/files/", 0) != 0) return std::nullopt;
    const std::string rest = relativeUrl.substr(7);
    // Only plain relative names: no parent steps, no absolute parts, no odd characters.
    if (rest.empty() || rest.find('\\') != std::string::npos || rest.find('\0') != std::string::npos)
        return std::nullopt;
    fs::path relative(rest);
    if (relative.is_absolute()) return std::nullopt;
    for (const auto& part : relative)
        if (part == ".." || part == ".") return std::nullopt;
    std::error_code ec;
    const fs::path root = fs::weakly_canonical(fs::path(dir) / "files", ec);
    const fs::path full = fs::weakly_canonical(root / relative, ec);
    if (ec) return std::nullopt;
    auto [r, f] = std::mismatch(root.begin(), root.end(), full.begin(), full.end());
    if (r != root.end()) return std::nullopt;  // a link that leads out of the folder
    return full.string();
}

const nlohmann::json* ContentCatalogue::TextChapters(int storyId) const {
    const nlohmann::json* story = Story(storyId);
    if (!story || story->value("novelType", 0) != 1) return nullptr;
    const std::string source = std::to_string(story->value("x_textSource", storyId));
    auto it = catalogue.find("textChapters");
    if (it == catalogue.end() || !it->is_object()) return nullptr;
    auto chapters = it->find(source);
    return chapters == it->end() ? nullptr : &*chapters;
}

std::optional<std::string> ContentCatalogue::ChapterText(int storyId, int chapterId) const {
    const nlohmann::json* chapters = TextChapters(storyId);
    if (!chapters) return std::nullopt;
    for (const auto& c : *chapters) {
        if (c.value("chapterId", 0) != chapterId) continue;
        auto path = FilePath(c.value("contentUrl", std::string()));
        if (!path) return std::nullopt;
        std::ifstream in(*path, std::ios::binary);
        if (!in) return std::nullopt;
        std::ostringstream text;
        text << in.rdbuf();
        return text.str();
    }
    return std::nullopt;
}

}  // namespace devservice
