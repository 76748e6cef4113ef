#include "AccountApi.h"

#include <cctype>
#include <set>

#include "Codec.h"
#include "JsonDepth.h"

namespace devservice {

using nlohmann::json;

namespace {

constexpr size_t MIN_SECRET = 16;
// Deeper data than any saved state has: the merge and the store copy values recursively.
constexpr size_t MAX_UPLOAD_DEPTH = 64;
constexpr size_t MAX_SECRET = 512;

std::string Lower(std::string s) {
    for (char& c : s) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return s;
}

// A JSON object whose values are all texts: other values are kept as their JSON text.
json AsTextObject(const json& object) {
    json out = json::object();
    for (auto it = object.begin(); it != object.end(); ++it)
        out[it.key()] = it.value().is_string() ? it.value() : json(it.value().dump());
    return out;
}

}  // namespace

ApiAnswer AccountApi::Login(const Params& p, const std::string& proofHeader) {
    static const std::set<std::string> channels = {"facebook", "google", "apple"};
    const std::string thirdId = Param(p, "thirdId").value_or("");
    const std::string channel = Param(p, "thirdType").value_or("");
    const std::string device = Param(p, "uuid").value_or("");
    if (thirdId.empty()) return ApiAnswer::Fail(ERR_BAD_PARAMETER, "thirdId is missing");
    if (!channels.count(channel))
        return ApiAnswer::Fail(ERR_BAD_PARAMETER, "unknown sign-in channel: " + channel);
    if (device.empty()) return ApiAnswer::Fail(ERR_BAD_PARAMETER, "uuid is missing");
    long long clientVersion = 0;
    if (Param(p, "dataVersion")) {
        auto v = IntParam(p, "dataVersion");
        if (!v) return ApiAnswer::Fail(ERR_BAD_PARAMETER, "dataVersion must be a whole number");
        clientVersion = *v;
    }
    std::string portrait = Param(p, "portrait").value_or("");
    for (char& c : portrait)
        if (c == ' ') c = '+';  // an unescaped "+" arrives as a blank
    if (!portrait.empty() && !Base64Decode(portrait))
        return ApiAnswer::Fail(ERR_BAD_PARAMETER, "portrait is not Base64");

    // The proof: "<scheme> <credential>".
    if (proofHeader.empty())
        return ApiAnswer::Fail(ERR_PROOF_MISSING, "Sign-in failed: the request carries no account proof.");
    const size_t space = proofHeader.find(' ');
    const std::string scheme = Lower(proofHeader.substr(0, space));
    const std::string secret = space == std::string::npos ? "" : proofHeader.substr(space + 1);
    if (scheme != "guest")
        return ApiAnswer::Fail(ERR_PROOF_REFUSED,
                               "Sign-in failed: this service cannot check " + scheme + " accounts.");
    if (secret.size() < MIN_SECRET || secret.size() > MAX_SECRET)
        return ApiAnswer::Fail(ERR_PROOF_REFUSED,
                               "Sign-in failed: the guest secret must have 16 to 512 characters.");

    auto guard = store.Guard();
    if (store.CheckGuest(thirdId, secret) == GuestProof::Mismatch)
        return ApiAnswer::Fail(ERR_PROOF_REFUSED,
                               "Sign-in failed: the account proof does not match this account.");
    bool created = false;
    auto account = store.UpsertAccount(channel, thirdId, Param(p, "name").value_or(""), portrait,
                                       Param(p, "email").value_or(""), &created);
    if (!account) return ApiAnswer::Fail(ERR_STORE, "Sign-in failed: the account could not be stored.");
    CloudCopy cloud = store.GetCloud(account->id);
    const long long deviceSeen = store.DeviceSeenRevision(account->id, device);
    // After this answer the device holds the cloud copy: it restores it, or it already has it.
    const std::string token = store.StartSession(account->id, device, cloud.revision);
    if (token.empty()) return ApiAnswer::Fail(ERR_STORE, "Sign-in failed: no session could be made.");

    int code = LOGIN_NO_CLOUD_DATA;
    std::string userData;
    if (cloud.exists) {
        code = UPLOAD_STORED;
        // The copy goes back whenever another device wrote it after this device last had it, whatever
        // this device's version says. A device below the version it wrote itself has cleared its data
        // since (a sign-out), so it gets the copy back too.
        const bool otherWroteSince = cloud.lastDevice != device && deviceSeen < cloud.revision;
        const bool clearedSince = clientVersion < cloud.version;
        if (otherWroteSince || clearedSince) userData = Base64Encode(cloud.data);
    }
    return ApiAnswer::Ok({{"token", token},
                          {"userData", userData},
                          {"name", account->name},
                          {"portrait", account->portrait},
                          {"code", code},
                          {"dataVersion", cloud.version},
                          {"isNewUser", created ? 1 : 0}});
}

ApiAnswer AccountApi::Upload(const std::string& body) {
    if (JsonNestingDepth(body) > MAX_UPLOAD_DEPTH)
        return ApiAnswer::Fail(ERR_BAD_BODY, "the upload nests deeper than 64 levels");
    json request;
    try {
        request = json::parse(body);
    } catch (const json::exception&) {
        return ApiAnswer::Fail(ERR_BAD_BODY, "the upload is not JSON");
    }
    if (!request.is_object() || !request.contains("dataVersion") ||
        !request["dataVersion"].is_number_integer() || !request.contains("token") ||
        !request["token"].is_string() || !request.contains("data") || !request["data"].is_string() ||
        (request.contains("uuid") && !request["uuid"].is_string()))
        return ApiAnswer::Fail(ERR_BAD_BODY,
                               "the upload needs dataVersion (number), uuid, token and data (texts)");
    const long long version = request["dataVersion"].get<long long>();
    const std::string device = request.value("uuid", std::string());

    auto guard = store.Guard();
    auto session = store.FindSession(request["token"].get<std::string>());
    if (!session) return ApiAnswer::Fail(ERR_NOT_SIGNED_IN, "not signed in: sign in again");
    auto account = store.GetAccount(session->accountId);
    if (!account) return ApiAnswer::Fail(ERR_NOT_SIGNED_IN, "not signed in: sign in again");
    CloudCopy cloud = store.GetCloud(account->id);
    const json otherDevice = {
        {"code", UPLOAD_OTHER_DEVICE}, {"userData", ""}, {"dataVersion", cloud.version}};
    if (device != session->device) return ApiAnswer::Ok(otherDevice);
    const bool behind = cloud.exists && session->seenRevision < cloud.revision;
    // Another device wrote the copy after this one last had it: the account is in use elsewhere.
    if (behind && cloud.lastDevice != device) return ApiAnswer::Ok(otherDevice);

    auto decoded = Base64Decode(request["data"].get<std::string>());
    if (decoded && JsonNestingDepth(*decoded) > MAX_UPLOAD_DEPTH)
        return ApiAnswer::Fail(ERR_BAD_BODY, "the upload's data nests deeper than 64 levels");
    json changes;
    if (decoded) {
        try {
            changes = json::parse(*decoded);
        } catch (const json::exception&) {
        }
    }
    if (!changes.is_object()) return ApiAnswer::Fail(ERR_BAD_BODY, "data must be Base64 of a JSON object");

    const std::string& token = request["token"].get_ref<const std::string&>();
    if (behind) {
        // Written since by another session of this same device: the newer copy goes back. The app
        // restores it after an upload of changes, not after the empty probe.
        if (!changes.empty()) store.MarkSeen(token, cloud.revision);
        return ApiAnswer::Ok({{"code", UPLOAD_NEWER_ON_SERVICE},
                              {"userData", Base64Encode(cloud.data)},
                              {"dataVersion", cloud.version}});
    }
    // The probe (and an upload of nothing) asks, it does not write: nothing is stored for it.
    if (changes.empty())
        return ApiAnswer::Ok({{"code", UPLOAD_STORED}, {"userData", ""}, {"dataVersion", cloud.version}});

    json merged = json::object();
    if (cloud.exists) {
        try {
            merged = json::parse(cloud.data);
        } catch (const json::exception&) {
            merged = json::object();
        }
    }
    for (auto it = changes.begin(); it != changes.end(); ++it) merged[it.key()] = it.value();
    const long long revision = store.PutCloud(account->id, version, AsTextObject(merged).dump(), device);
    if (revision == 0) return ApiAnswer::Fail(ERR_STORE, "the upload could not be stored");
    store.MarkSeen(token, revision);
    return ApiAnswer::Ok({{"code", UPLOAD_STORED}, {"userData", ""}, {"dataVersion", version}});
}

ApiAnswer AccountApi::RegisterPushToken(const Params& p) {
    const std::string token = Param(p, "device_id").value_or("");
    const std::string type = Param(p, "device_type").value_or("");
    if (token.empty()) return ApiAnswer::Fail(ERR_BAD_PARAMETER, "device_id is missing");
    if (type != "1" && type != "2") return ApiAnswer::Fail(ERR_BAD_PARAMETER, "device_type must be 1 or 2");
    if (!store.SavePushToken(token, type == "1" ? 1 : 2, Param(p, "uuid").value_or("")))
        return ApiAnswer::Fail(ERR_STORE, "the push token could not be stored");
    return ApiAnswer::Ok(json::object());
}

}  // namespace devservice
