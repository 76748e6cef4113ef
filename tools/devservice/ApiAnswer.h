#pragma once
// One service answer: the envelope {errno, errmsg, data} that every
// "/brindle/" endpoint sends, and the small helpers the endpoint classes
// share to read query parameters.
#include <map>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>

namespace devservice {

// Error numbers of this service; 0 is success.
enum ServiceErrno {
    ERR_NONE = 0,
    ERR_BAD_BODY = 4000,       // the request body cannot be read
    ERR_BAD_PARAMETER = 4001,  // a parameter is missing or malformed
    ERR_PROOF_MISSING = 4002,  // sign-in without proof
    ERR_PROOF_REFUSED = 4003,  // sign-in proof that does not match, or cannot be checked here
    ERR_NOT_FOUND = 4004,      // no such story, chapter or category
    ERR_NOT_SIGNED_IN = 4010,  // unknown service token
    ERR_STORE = 5000,          // the service could not store the change
};

using Params = std::multimap<std::string, std::string>;

struct ApiAnswer {
    int errnum = ERR_NONE;
    std::string errmsg;
    nlohmann::json data = nullptr;

    static ApiAnswer Ok(nlohmann::json data) { return {ERR_NONE, "", std::move(data)}; }
    static ApiAnswer Fail(int errnum, std::string message) { return {errnum, std::move(message), nullptr}; }
    // Requests with text that is not UTF-8 are refused before any endpoint runs;
    // should such text still reach an answer, it is replaced rather than thrown on.
    std::string Envelope() const {
        return nlohmann::json{{"errno", errnum}, {"errmsg", errmsg}, {"data", data}}.dump(
            -1, ' ', false, nlohmann::json::error_handler_t::replace);
    }
};

// The first value of a query parameter, or nullopt when it is absent.
inline std::optional<std::string> Param(const Params& params, const std::string& key) {
    auto it = params.find(key);
    if (it == params.end()) return std::nullopt;
    return it->second;
}

// A whole number parameter; nullopt when absent or not a whole number.
std::optional<long long> IntParam(const Params& params, const std::string& key);
// An id (story, chapter): a whole number in the 32-bit range; nullopt otherwise,
// so an id past the range is refused rather than cut down onto another story.
std::optional<int> IdParam(const Params& params, const std::string& key);

// Well-formed UTF-8 (no overlong forms, surrogates or code points past U+10FFFF).
bool IsUtf8(const std::string& text);

// The first item of a page counted from 1, or `total` when the page lies past
// the end (page and perPage from 1; no overflow for any value).
size_t PageStart(long long page, long long perPage, size_t total);

}  // namespace devservice
