#pragma once
// Events of sign-in, the cloud save, the wallet and the platform bridge, sent
// on engine::EventBus.
#include <cstdint>
#include <memory>
#include <string>

#include "model/CurrencyType.h"
#include "model/records/LoginData.h"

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

// A spend with a record: tickets that unlocked a chapter or diamonds that
// bought a story good. Sent before the balance changes; the spend histories keep it.
struct PlayerConsumeEvent {
    CurrencyType currencyType = CurrencyType::Diamond;
    int32_t novelId = 0;
    std::string novelTitle;
    int32_t count = 0;
    std::string orderId;  // the chapter index, or the good's key
    std::string orderInfo;
};

// The install referrer arrived; nothing sends or hears it.
struct ReceivedAppsflyerReferrerEvent {
    std::string referrer;
};
