#pragma once
// Sign-in, cloud save and push registration.
//
// Sign-in is checked, not trusted: the request must carry a proof in the
// header "X-Account-Proof". The desktop guest account proves itself with
// "guest <secret>": the first sign-in of a guest id binds it to the secret,
// later ones must present the same secret. Proofs of other providers cannot
// be checked by this local service and are refused.
//
// The cloud copy of an account has a version and the device that last
// wrote it; each session remembers the version its device last had (from
// the sign-in answer or its own upload). An upload answers code 5003 when
// another device wrote the copy after that (the account is in use on another
// device), or when a token comes from a device other than its own; 5005 with
// the stored data when its version is not above the stored one; otherwise
// its keys are merged in (code 0). Versions alone cannot tell devices apart:
// the app raises its version on every attempt, also on failed ones.
#include <string>

#include "ApiAnswer.h"
#include "ServiceStore.h"

namespace devservice {

constexpr const char* PROOF_HEADER = "X-Account-Proof";

enum UploadCode {
    UPLOAD_STORED = 0,
    LOGIN_NO_CLOUD_DATA = 5001,
    UPLOAD_OTHER_DEVICE = 5003,
    UPLOAD_NEWER_ON_SERVICE = 5005
};

class AccountApi {
public:
    explicit AccountApi(ServiceStore& store) : store(store) {}

    ApiAnswer Login(const Params& p, const std::string& proofHeader);
    ApiAnswer Upload(const std::string& body);
    ApiAnswer RegisterPushToken(const Params& p);

private:
    ServiceStore& store;
};

}  // namespace devservice
