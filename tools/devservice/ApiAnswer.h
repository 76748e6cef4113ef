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
    std::string Envelope() const {
        return nlohmann::json{{"errno", errnum}, {"errmsg", errmsg}, {"data", data}}.dump();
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

}  // namespace devservice
