#include "storage/PreferenceLister.h"

PreferenceLister::Entries PreferenceLister::GetAll() {
    return Entries{};
}

engine::Result<PreferenceLister::Entries> PreferenceLister::GetAll(const std::string& companyName,
                                                                   const std::string& productName) {
    return engine::Error{-1, "PreferenceLister::GetAll(" + companyName + ", " + productName +
                                 ") is not supported on this platform"};
}
