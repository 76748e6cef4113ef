#include "account/Player.h"

#include <limits>

#include "engine/EventBus.h"
#include "engine/Log.h"
#include "model/AccountEvents.h"
#include "model/AppEvents.h"
#include "model/EconomyEvents.h"
#include "platform/BridgeHooks.h"
#include "storage/LocalStorage.h"
#include "storage/LocalStorageKeys.h"

namespace {

std::string Join(const std::vector<std::string>& items) {
    std::string out;
    for (size_t i = 0; i < items.size(); ++i) {
        if (i) out += ',';
        out += items[i];
    }
    return out;
}

std::vector<std::string> Split(const std::string& text) {
    std::vector<std::string> items;
    if (text.empty()) return items;
    size_t start = 0;
    while (true) {
        size_t comma = text.find(',', start);
        items.push_back(text.substr(start, comma - start));
        if (comma == std::string::npos) break;
        start = comma + 1;
    }
    return items;
}

// Counts come from outside (service answers, push messages, product tables):
// one of 0 or below would turn a credit into a charge or a spend into a gift.
bool CountAccepted(const char* operation, int32_t cnt) {
    if (cnt > 0) return true;
    engine::LogError(std::string("[Player] ") + operation + " refused: the count must be above 0, got " +
                     std::to_string(cnt));
    return false;
}

// The sum in 64 bits: a credit that would take a balance past its type's range is refused.
bool SumFits(const char* operation, int32_t balance, int32_t cnt) {
    const int64_t sum = static_cast<int64_t>(balance) + static_cast<int64_t>(cnt);
    if (sum <= std::numeric_limits<int32_t>::max() && sum >= std::numeric_limits<int32_t>::min()) return true;
    engine::LogError(std::string("[Player] ") + operation + " refused: " + std::to_string(balance) + " + " +
                     std::to_string(cnt) + " is past the balance's range; nothing changed");
    return false;
}

}  // namespace

void Player::InitData() {
    _ticketCnt = -1;
    _diamondCnt = -1;
    consumeTicketKeys.reset();
    consumeDiamondKeys.reset();
    consumeAdKeys.reset();
    novelId = -1;
    novelTitle.reset();
    novelVersion = -1;
    chapterIndex = -1;
    chatId.reset();
    hadEnterRead = false;
}

void Player::OnGameDataChangeEvent(const GameDataChangeEvent&) {
    InitData();
    UpdateTicket();
    UpdateDiamond();
}

// ---- Balances ----

int32_t Player::TicketCnt() {
    if (_ticketCnt < 0)
        _ticketCnt = LocalStorage::GetInt(LocalStorageKeys::CURRENT_TICKETS_COUNT, DEFAULT_TICKETS);
    return _ticketCnt;
}

void Player::TicketCnt(int32_t value) {
    _ticketCnt = value;
    LocalStorage::SetInt(LocalStorageKeys::CURRENT_TICKETS_COUNT, value);
}

int32_t Player::DiamondCnt() {
    if (_diamondCnt < 0)
        _diamondCnt = LocalStorage::GetInt(LocalStorageKeys::CURRENT_DIAMONDS_COUNT, DEFAULT_DIAMONDS);
    return _diamondCnt;
}

void Player::DiamondCnt(int32_t value) {
    _diamondCnt = value;
    LocalStorage::SetInt(LocalStorageKeys::CURRENT_DIAMONDS_COUNT, value);
}

bool Player::AddTicket(int32_t cnt, bool isRecharge) {
    if (!CountAccepted("AddTicket", cnt) || !SumFits("AddTicket", TicketCnt(), cnt)) return false;
    TicketCnt(TicketCnt() + cnt);
    PlayerResChange(CurrencyType::Ticket, cnt, isRecharge);
    return true;
}

bool Player::AddDiamond(int32_t cnt, bool isRecharge) {
    if (!CountAccepted("AddDiamond", cnt) || !SumFits("AddDiamond", DiamondCnt(), cnt)) return false;
    DiamondCnt(DiamondCnt() + cnt);
    PlayerResChange(CurrencyType::Diamond, cnt, isRecharge);
    return true;
}

void Player::DecreaseTicket(int32_t cnt) {
    if (!CountAccepted("DecreaseTicket", cnt) || !SumFits("DecreaseTicket", TicketCnt(), -cnt)) return;
    TicketCnt(TicketCnt() - cnt);
    PlayerResChange(CurrencyType::Ticket, -cnt, false);
}

void Player::DecreaseDiamond(int32_t cnt) {
    if (!CountAccepted("DecreaseDiamond", cnt) || !SumFits("DecreaseDiamond", DiamondCnt(), -cnt)) return;
    DiamondCnt(DiamondCnt() - cnt);
    PlayerResChange(CurrencyType::Diamond, -cnt, false);
}

void Player::UpdateTicket() {
    TicketCnt(LocalStorage::GetInt(LocalStorageKeys::CURRENT_TICKETS_COUNT, DEFAULT_TICKETS));
    engine::EventBus::Inst().Send(PlayerTicketChangedEvent{});
}

void Player::UpdateDiamond() {
    DiamondCnt(LocalStorage::GetInt(LocalStorageKeys::CURRENT_DIAMONDS_COUNT, DEFAULT_DIAMONDS));
    engine::EventBus::Inst().Send(PlayerDiamondChangedEvent{});
}

void Player::ReloadBalances() {
    _ticketCnt = -1;
    _diamondCnt = -1;
    auto& bus = engine::EventBus::Inst();
    bus.Send(PlayerTicketChangedEvent{});
    bus.Send(PlayerDiamondChangedEvent{});
}

void Player::PlayerResChange(CurrencyType currencyType, int32_t value, bool isRecharge) {
    auto& bus = engine::EventBus::Inst();
    if (currencyType == CurrencyType::Diamond) {
        if (value >= 1 && isRecharge) {
            bus.Send(UpdateAchievementDataEvent{AchievementType::Recharge_Diamond, value});
        } else if (value <= -1) {
            // Every diamond spend counts as one paid option, whatever the amount.
            bus.Send(UpdateAchievementDataEvent{AchievementType::Finish_Paid_Option, 1});
        }
        bus.Send(PlayerDiamondChangedEvent{});
    } else if (currencyType == CurrencyType::Ticket) {
        if (value <= -1) bus.Send(UpdateAchievementDataEvent{AchievementType::Cost_Ticket, -value});
        bus.Send(PlayerTicketChangedEvent{});
    }
    bus.Send(UploadGameDataEvent{});
}

// ---- Spending ----

std::vector<std::string>& Player::Records(std::optional<std::vector<std::string>>& cache,
                                          const std::string& key) {
    if (!cache) cache = Split(LocalStorage::GetString(key));
    return *cache;
}

void Player::AppendRecord(std::optional<std::vector<std::string>>& cache, const std::string& key,
                          const std::string& record) {
    auto& records = Records(cache, key);
    records.push_back(record);
    LocalStorage::SetString(key, Join(records));
}

bool Player::HasRecord(std::optional<std::vector<std::string>>& cache, const std::string& key,
                       const std::string& record) {
    const auto& records = Records(cache, key);
    for (const auto& r : records)
        if (r == record) return true;
    return false;
}

bool Player::ConsumeTicket(int32_t storyId, int32_t chapter, int32_t ticketCnt) {
    if (!CountAccepted("ConsumeTicket", ticketCnt)) return false;
    if (TicketCnt() < ticketCnt) return false;
    AppendRecord(consumeTicketKeys, LocalStorageKeys::TICKETS_CONSUMED,
                 LocalStorageKeys::GetConsumerChapter(storyId, chapter));
    engine::EventBus::Inst().Send(PlayerConsumeEvent{CurrencyType::Ticket, storyId, GetNovelTitle(),
                                                     ticketCnt, std::to_string(chapter), ""});
    DecreaseTicket(ticketCnt);
    return true;
}

bool Player::ConsumeDiamond(int32_t storyId, const std::string& keyId, int32_t diamondCnt) {
    if (!CountAccepted("ConsumeDiamond", diamondCnt)) return false;
    if (DiamondCnt() < diamondCnt) return false;
    AppendRecord(consumeDiamondKeys, LocalStorageKeys::DIAMONDS_CONSUMED,
                 LocalStorageKeys::GetConsumerGoods(storyId, keyId));
    engine::EventBus::Inst().Send(
        PlayerConsumeEvent{CurrencyType::Diamond, storyId, GetNovelTitle(), diamondCnt, keyId, ""});
    DecreaseDiamond(diamondCnt);
    return true;
}

bool Player::ConsumeTicket(int32_t ticketCnt) {
    if (!CountAccepted("ConsumeTicket", ticketCnt)) return false;
    if (TicketCnt() < ticketCnt) return false;
    DecreaseTicket(ticketCnt);
    return true;
}

bool Player::ConsumeDiamond(int32_t diamondCnt) {
    if (!CountAccepted("ConsumeDiamond", diamondCnt)) return false;
    if (DiamondCnt() < diamondCnt) return false;
    DecreaseDiamond(diamondCnt);
    return true;
}

bool Player::ConsumeByWatchAD(int32_t storyId, const std::string& keyId) {
    AppendRecord(consumeAdKeys, LocalStorageKeys::DIAMONDS_CONSUMED_AD,
                 LocalStorageKeys::GetConsumerGoods(storyId, keyId));
    return true;
}

bool Player::IsConsumedTicket(int32_t storyId, int32_t chapter) {
    return HasRecord(consumeTicketKeys, LocalStorageKeys::TICKETS_CONSUMED,
                     LocalStorageKeys::GetConsumerChapter(storyId, chapter));
}

bool Player::IsConsumedDiamond(int32_t storyId, const std::string& keyId) {
    return HasRecord(consumeDiamondKeys, LocalStorageKeys::DIAMONDS_CONSUMED,
                     LocalStorageKeys::GetConsumerGoods(storyId, keyId));
}

bool Player::IsConsumedAd(int32_t storyId, const std::string& keyId) {
    return HasRecord(consumeAdKeys, LocalStorageKeys::DIAMONDS_CONSUMED_AD,
                     LocalStorageKeys::GetConsumerGoods(storyId, keyId));
}

// ---- Reading position ----

void Player::SetNovel(const NovelPtr& novel) {
    if (!novel) return;
    novelId = novel->id;
    novelTitle = novel->title;
    novelVersion = novel->novelVersion;
}

int32_t Player::GetNovelId() {
    if (novelId == -1) novelId = LocalStorage::GetInt(LocalStorageKeys::NOVEL_LAST_READING_NOVEL_ID, -1);
    return novelId;
}

std::string Player::GetNovelTitle() {
    if (!novelTitle) novelTitle = LocalStorage::GetString(LocalStorageKeys::NOVEL_LAST_READING_NOVEL_NAME);
    return *novelTitle;
}

int32_t Player::GetNovelVersion() {
    if (novelVersion == -1)
        novelVersion = LocalStorage::GetInt(LocalStorageKeys::NOVEL_LAST_READING_NOVEL_VERSION, -1);
    return novelVersion;
}

int32_t Player::GetChapterIndex() {
    if (chapterIndex == -1) chapterIndex = GetChapterByNovelId(GetNovelId());
    return chapterIndex;
}

std::string Player::GetChatId() {
    if (!chatId) chatId = GetChatIdByNovelId(GetNovelId());
    return *chatId;
}

int32_t Player::GetChapterByNovelId(int32_t id) {
    return LocalStorage::GetInt(LocalStorageKeys::GetChapterIndexKey(id), 0);
}

std::string Player::GetChatIdByNovelId(int32_t id) {
    return LocalStorage::GetString(LocalStorageKeys::GetChatIdKey(id));
}

void Player::FillSlots() {
    BridgeHooks::playerState.Fill([] {
        Player& p = Inst();
        return BridgeHooks::PlayerState{p.GetNovelId(),      p.GetNovelTitle(), p.GetNovelVersion(),
                                        p.GetChapterIndex(), p.GetChatId(),     p.DiamondCnt()};
    });
}
