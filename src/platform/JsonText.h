#pragma once
// JSON text of events and bridge payloads built from the app's own strings.
// A string that is not valid UTF-8 (a story title cut mid-character, a name
// from a provider) must not throw out of a tracking call or a bridge call:
// invalid bytes become U+FFFD instead.
#include <string>

class JsonText {
public:
    JsonText() = delete;

    template <class Json>
    static std::string Dump(const Json& json) {
        return json.dump(-1, ' ', false, Json::error_handler_t::replace);
    }
};
