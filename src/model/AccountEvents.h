#pragma once
// Events of sign-in, the cloud save and the wallet, sent on engine::EventBus.
#include <memory>

#include "net/records/LoginData.h"

// The provider half of a sign-in ended (heard by LoginMgr).
struct SDKLoginStateEvent {
    bool isSuccess = false;
};

// A sign-in to the service succeeded (isLogin, with the answer) or the user signed out.
struct LoginStateEvent {
    bool isLogin = false;
    std::shared_ptr<LoginData> loginData;  // null on sign-out
};

// The sign-in screen closed itself after a sign-in.
struct LoginViewAutoCloseEvent {};

// Upload the changed local data now.
struct UploadGameDataEvent {};

struct PlayerDiamondChangedEvent {};
struct PlayerTicketChangedEvent {};
