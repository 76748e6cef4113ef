#pragma once
// Carries a provider sign-in on to the service: hears the provider's result,
// signs the account in to the service under the shared loading wait, then
// tells the user and sends LoginStateEvent.
#include <memory>
#include <string>

#include "engine/Singleton.h"
#include "model/BaseMgr.h"
#include "model/records/LoginData.h"

struct SDKLoginStateEvent;

class LoginMgr : public engine::Singleton<LoginMgr>, public BaseMgr {
public:
    static constexpr const char* LOADING_TIP = "loading...";
    static constexpr int LOADING_TIMEOUT_SECONDS = 60;

    void OnSDKLoginState(const SDKLoginStateEvent& info);

protected:
    void AddEvent() override;

private:
    friend class engine::Singleton<LoginMgr>;
    LoginMgr() = default;

    void OnLoginSuccess(const std::shared_ptr<LoginData>& data);
    void OnLoginFail(const std::string& message);
};
