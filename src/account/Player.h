#pragma once
// The user's wallet and the record of where the user is reading.
//
// Model: the balances and the three spend-record lists are cached here and
// loaded from the key-value store on first read (-1 / none: not loaded);
// every change is written through LocalStorage at once (so it enters the
// upload journal), then announced: achievement progress where it counts, the
// balance event, and last an upload request. Every balance change in the app
// goes through this class. A spend larger than the balance is refused and
// changes nothing. Main thread only.
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "engine/Singleton.h"
#include "model/BaseMgr.h"
#include "model/CurrencyType.h"
#include "model/Novel.h"

class Player : public engine::Singleton<Player>, public BaseMgr {
public:
    static constexpr int32_t DEFAULT_TICKETS = 2;
    static constexpr int32_t DEFAULT_DIAMONDS = 30;

    // Balances: the cached value, loaded from the store (with its default) on first read.
    int32_t TicketCnt();
    void TicketCnt(int32_t value);
    int32_t DiamondCnt();
    void DiamondCnt(int32_t value);

    // Credits and spends take counts above 0 only; any other count is logged
    // and changes nothing (a spend then returns false). A credit that would
    // take the balance past the largest 32-bit balance is refused the same way
    // (false from the credit): a balance never wraps.
    bool AddTicket(int32_t cnt, bool isRecharge);
    // isRecharge: diamonds bought in the store (they count for the recharge achievement).
    bool AddDiamond(int32_t cnt, bool isRecharge);
    void DecreaseTicket(int32_t cnt);
    void DecreaseDiamond(int32_t cnt);
    // Reload the balance from the store, write it back and announce it.
    void UpdateTicket();
    void UpdateDiamond();
    // Forgets the cached balances (the store was not written as they say) and announces the stored ones.
    void ReloadBalances();

    // Unlock a chapter with tickets / buy a story good with diamonds; false
    // (nothing changed) when the balance is below the count.
    bool ConsumeTicket(int32_t storyId, int32_t chapter, int32_t ticketCnt);
    bool ConsumeDiamond(int32_t storyId, const std::string& keyId, int32_t diamondCnt);
    // Spends without a record.
    bool ConsumeTicket(int32_t ticketCnt);
    bool ConsumeDiamond(int32_t diamondCnt);
    // Records a good unlocked by a rewarded ad; no balance change, no event.
    bool ConsumeByWatchAD(int32_t storyId, const std::string& keyId);
    bool IsConsumedTicket(int32_t storyId, int32_t chapter);
    bool IsConsumedDiamond(int32_t storyId, const std::string& keyId);
    bool IsConsumedAd(int32_t storyId, const std::string& keyId);

    // Reading position.
    void SetNovel(const NovelPtr& novel);
    void SetChapterIndex(int32_t index) { chapterIndex = index; }
    void SetChatId(const std::string& id) { chatId = id; }
    int32_t GetNovelId();
    std::string GetNovelTitle();
    int32_t GetNovelVersion();
    int32_t GetChapterIndex();
    std::string GetChatId();
    int32_t GetChapterByNovelId(int32_t novelId);
    std::string GetChatIdByNovelId(int32_t novelId);

    // Gives the bridge's analytics the reading position and the diamonds.
    static void FillSlots();

    // Fields in the text's order; the chapter manager writes chapterIndex and chatId directly.
    int32_t _ticketCnt = -1;
    int32_t _diamondCnt = -1;
    std::optional<std::vector<std::string>> consumeTicketKeys;
    std::optional<std::vector<std::string>> consumeDiamondKeys;
    std::optional<std::vector<std::string>> consumeAdKeys;
    int32_t novelId = -1;
    std::optional<std::string> novelTitle;
    int32_t novelVersion = -1;
    int32_t chapterIndex = -1;
    std::optional<std::string> chatId;
    // Set when the user came back from a reader to the home window in this run.
    bool hadEnterRead = false;

protected:
    void InitData() override;
    void OnGameDataChangeEvent(const GameDataChangeEvent& info) override;

private:
    friend class engine::Singleton<Player>;
    Player() = default;

    void PlayerResChange(CurrencyType currencyType, int32_t value, bool isRecharge);
    // Loads a record list on first use (split at ",", empty text: no entries).
    static std::vector<std::string>& Records(std::optional<std::vector<std::string>>& cache,
                                             const std::string& key);
    static void AppendRecord(std::optional<std::vector<std::string>>& cache, const std::string& key,
                             const std::string& record);
    static bool HasRecord(std::optional<std::vector<std::string>>& cache, const std::string& key,
                          const std::string& record);
};
