#pragma once
// Generates the development service's whole content folder: the sample
// stories' packages, chapter texts, pictures and sounds under "files/", and
// "catalogue.json", which tells the service what to list and where each
// file is. Everything is made here; nothing is copied from elsewhere.
#include <string>

namespace samplegen {

constexpr const char* CATALOGUE_FILE = "catalogue.json";

// Writes into contentDir (created when missing). Returns false with a
// message when something cannot be written; a partly written folder has no
// catalogue file, so the service never serves it as complete.
bool GenerateSampleContent(const std::string& contentDir, std::string* error);

}  // namespace samplegen
