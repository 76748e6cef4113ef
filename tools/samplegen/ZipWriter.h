#pragma once
// Builds one zip archive from in-memory entries with libzip. Entries get a
// fixed modification time so that regenerating content gives the same bytes
// (and so the same md5) for the same input.
#include <string>
#include <utility>
#include <vector>

namespace samplegen {

class ZipWriter {
public:
    void Add(std::string name, std::string bytes) { entries.emplace_back(std::move(name), std::move(bytes)); }
    size_t Count() const { return entries.size(); }
    // Writes the archive to path (through a temporary file renamed into place).
    bool Write(const std::string& path, std::string* error) const;

private:
    std::vector<std::pair<std::string, std::string>> entries;
};

}  // namespace samplegen
