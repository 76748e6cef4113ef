// The encrypted text files of Util, kept apart from the rest of Util.
#include "storage/Util.h"
#include "storage/XXTeaFile.h"

std::string Util::LoadFileByXXTea(const std::string& path) {
    return XXTeaFile::LoadFileByXXTea(path);
}

bool Util::SaveFileByXXTea(const std::string& path, const std::string& content) {
    return XXTeaFile::SaveFileByXXTea(path, content);
}
