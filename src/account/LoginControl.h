#pragma once
// Both halves of a sign-in: the provider's result (HandlerSDKLoginResult, or
// the desktop guest) and the sign-in to the app's service (Login).
//
// The service must be able to check that the caller owns the account, so the
// request carries a proof in the header "X-Account-Proof" (never in the URL
// or a log): "<channel> <provider token>" on a device, and only to an https
// service; on the desktop the guest's "guest <secret>", a secret made once
// and kept in protected storage.
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "model/AccountData.h"
#include "model/records/LoginData.h"

class LoginControl {
public:
    LoginControl() = delete;

    using LoginSuccess = std::function<void(std::shared_ptr<LoginData> data)>;
    using LoginFailure = std::function<void(const std::string& message)>;

    static constexpr const char* GUEST_SECRET_ENTRY = "account_guest_secret";

    // The account JSON of the provider, or none when its sign-in failed.
    static void HandlerSDKLoginResult(const std::optional<std::string>& data);
    // The desktop's provider half: the guest account of the requested type.
    static void DesktopGuestLogin(int accountType);
    // The service half for GameData's account (which must be set). At the
    // start-up sign-in with the stored account (atStartUp) the journal holds
    // this account's changes not yet uploaded: a cloud copy the answer brings
    // is restored, those changes are written back on top of it and sent, as
    // after a 5005 upload answer. A sign-in of an account just chosen takes
    // the copy for the keys it holds (the journal then holds no change of it).
    static void Login(LoginSuccess successCb, LoginFailure failCb, bool atStartUp = false);

    // The proof of an account for the service at baseUrl; empty when there is none to give.
    static std::string AccountProof(const AccountData& account, const std::string& baseUrl);
    // A device's proof: "<channel> <provider token>", only for an https baseUrl.
    static std::string ProviderProof(const AccountData& account, const std::string& baseUrl);
    static bool IsHttpsUrl(const std::string& url);
    // The same provider account: the same type and the same provider id.
    static bool SameAccount(const AccountData& a, const AccountData& b);
    // The desktop guest's secret, made on first use; empty when it cannot be kept.
    static std::string GuestSecret();

    // Hands the bridge's sign-in results (provider and desktop guest) to this class.
    static void FillSlots();

private:
    // A sign-in's cloud copy restored with this device's pending changes written back on top and sent.
    static void RestoreKeepingPendingChanges(const std::string& userData, int64_t dataVersion);
    // Makes the account the signed-in one; a switch (another provider, or
    // another account of the same one) first uploads the old account's
    // pending changes, then clears the local user data.
    static void SetAccount(const AccountData& account, std::function<void()> then);
};
