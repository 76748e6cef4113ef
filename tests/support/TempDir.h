#pragma once
// A fresh directory under the system's temporary folder, removed with its
// contents when the object goes.
#include <string>
#include <vector>

namespace qmtest {

class TempDir {
public:
    explicit TempDir(const std::string& prefix = "qm-test");
    ~TempDir();
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;

    const std::string& Path() const { return path_; }
    // Path() + "/" + relative.
    std::string File(const std::string& relative) const;
    // Writes a file below the directory (parents created); returns its path.
    std::string Write(const std::string& relative, const std::string& content) const;
    // The whole file, or empty text when it cannot be read.
    static std::string Read(const std::string& path);
    // The files below `root` (not its folders), relative to it and sorted; none when it is missing.
    static std::vector<std::string> FilesUnder(const std::string& root);

private:
    std::string path_;
};

}  // namespace qmtest
