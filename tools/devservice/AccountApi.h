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
// wrote it. A sign-in makes its device the account's active device; an
// upload from any other device (or with another device's token) answers
// code 5003. An upload whose version is not above the stored one answers
// 5005 with the stored data; otherwise its keys are merged in (code 0).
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
