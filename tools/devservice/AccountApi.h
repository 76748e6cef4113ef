#pragma once
// Sign-in, cloud save and push registration.
//
// Sign-in is checked, not trusted: the request must carry a proof in the
// header "X-Account-Proof". The desktop guest account proves itself with
// "guest <secret>": the first sign-in of a guest id binds it to the secret,
// later ones must present the same secret. Proofs of other providers cannot
// be checked by this local service and are refused.
//
// The cloud copy of an account has a revision the service counts itself
// (one up per stored write), the version the writing device sent, and the
// device that last wrote it; each session remembers the revision its device
// last had (from the sign-in answer or its own upload). Who is current is
// decided by these alone, never by comparing versions: the app's version is
// a per-device counter raised on every attempt, failed ones too.
//
// Sign-in sends the copy back whenever another device wrote it after this
// device last had it, or when the device's version fell below the copy's
// (it cleared its data since). An upload answers 5003 when another device
// wrote the copy after this session last had it, or when a token comes from
// a device other than its own; 5005 with the copy when another session of
// this same device wrote it since; otherwise its keys are merged in (code 0).
// An empty object (the probe) is answered the same way but never stored.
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
