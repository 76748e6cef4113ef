/*
 * Counts the user's activity per kind and derives from it the state of each achievement. An
 * activity event adds to a counter and a claim event raises a claimed stage; either way the
 * records are saved and UpdateAchDataList recomputes the states, sorts the list and announces it.
 * Records are keyed by TypeName and exist independently of the definitions, so activity is counted
 * and stored even before the list has been fetched. Views take copies of the list and follow
 * AchDataListUpdateEvent.
 */
#include "economy/AchievementMgr.h"

#include <algorithm>
#include <nlohmann/json.hpp>

#include "economy/AchievementRewardView.h"
#include "engine/EventBus.h"
#include "gui/UIPanel.h"
#include "model/AppEvents.h"
#include "model/EconomyEvents.h"
#include "net/NetMgr.h"
#include "platform/SDKMgr.h"
#include "storage/LocalStorage.h"
#include "storage/LocalStorageKeys.h"
#include "storage/Util.h"
#include "story/NovelUtils.h"
#include "ui/UIMgr.h"

// Without the per-id map the shared number answers for every id; with it, an id that has no entry
// counts as nothing claimed.
int32_t UploadAchData::StageOf(int32_t id) const {
    if (!achStages) return achStage;
    auto it = achStages->find(id);
    return it == achStages->end() ? 0 : it->second;
}

// These names are the keys of the stored records, so changing one would cut users off from their
// saved progress. A value outside the enum gives the empty name, which OnUpdate uses to reject it.
const char* AchievementMgr::TypeName(AchievementType type) {
    switch (type) {
        case AchievementType::Read_Chapter:
            return "Read_Chapter";
        case AchievementType::Finish_Paid_Option:
            return "Finish_Paid_Option";
        case AchievementType::Read_Chapter_Limit24Hour:
            return "Read_Chapter_Limit24Hour";
        case AchievementType::Recharge_Diamond:
            return "Recharge_Diamond";
        case AchievementType::Cost_Ticket:
            return "Cost_Ticket";
    }
    return "";
}

std::string AchievementMgr::ToJson(const std::map<std::string, UploadAchData>& dic) {
    nlohmann::ordered_json out = nlohmann::ordered_json::object();
    for (const auto& [name, data] : dic) {
        nlohmann::ordered_json record = {{"achType", static_cast<int32_t>(data.achType)},
                                         {"achStage", data.achStage},
                                         {"achValue", data.achValue}};
        if (data.achStages) {
            nlohmann::ordered_json stages = nlohmann::ordered_json::object();
            // JSON object keys must be strings, so the ids are written as text and FromJson turns
            // them back into numbers.
            for (const auto& [id, n] : *data.achStages) stages[std::to_string(id)] = n;
            record["achStages"] = stages;
        }
        out[name] = record;
    }
    return out.dump();
}

// Tolerant reading: text that is no JSON object gives an empty map, an entry that is no object is
// skipped, and a missing or non-integer number becomes 0.
std::map<std::string, UploadAchData> AchievementMgr::FromJson(const std::string& text) {
    std::map<std::string, UploadAchData> dic;
    if (text.empty()) return dic;
    // With exceptions switched off, bad text yields a discarded value, which is tested next.
    const nlohmann::json j = nlohmann::json::parse(text, nullptr, false);
    if (j.is_discarded() || !j.is_object()) {
        Util::LogError("AchievementData is no JSON object; read as empty");
        return dic;
    }
    auto integer = [](const nlohmann::json& o, const char* key) -> int32_t {
        auto it = o.find(key);
        return it != o.end() && it->is_number_integer() ? it->get<int32_t>() : 0;
    };
    for (const auto& [name, record] : j.items()) {
        if (!record.is_object()) continue;
        UploadAchData data;
        data.achType = static_cast<AchievementType>(integer(record, "achType"));
        data.achStage = integer(record, "achStage");
        data.achValue = integer(record, "achValue");
        auto stages = record.find("achStages");
        if (stages != record.end() && stages->is_object()) {
            // Created even when the stored object is empty: an empty map means nothing claimed,
            // whereas an absent one makes StageOf fall back to achStage.
            data.achStages.emplace();
            for (const auto& [id, n] : stages->items()) {
                const int32_t key = Util::Int(id);
                // Accepts only keys that are the exact text of an int32: "7" passes, while "07" or
                // "x" equals no number's text and is dropped.
                if (n.is_number_integer() && std::to_string(key) == id)
                    (*data.achStages)[key] = n.get<int32_t>();
            }
        }
        dic[name] = data;
    }
    return dic;
}

void AchievementMgr::InitData() {
    uploadAchDataDic = FromJson(LocalStorage::GetString(LocalStorageKeys::ACHIEVEMENT_DATA));
}

void AchievementMgr::AddEvent() {
    auto& bus = engine::EventBus::Inst();
    bus.Register<UpdateAchievementDataEvent>(this,
                                             [this](const UpdateAchievementDataEvent& e) { OnUpdate(e); });
    bus.Register<ReceiveAchievementDataEvent>(this,
                                              [this](const ReceiveAchievementDataEvent& e) { OnReceive(e); });
}

// The order matters: the records are reloaded first, because the recomputation reads them. On a
// re-entry the records are still reloaded, but the list is not recomputed here.
void AchievementMgr::OnGameDataChangeEvent(const GameDataChangeEvent& info) {
    InitData();
    UpdateExistTime(NovelUtils::catalogueClock().unixTime);
    if (!info.isReEnter) UpdateAchDataList(false);
}

void AchievementMgr::UpdateExistTime(int64_t unixTime) {
    const int64_t first = LocalStorage::GetLongInt(LocalStorageKeys::ACHIEVEMENT_FIRST_UNIX_TIME, 0);
    // 0 stands for "no start stored yet". Later calls leave the stored start alone and only
    // measure from it.
    if (first == 0) {
        LocalStorage::SetLongInt(LocalStorageKeys::ACHIEVEMENT_FIRST_UNIX_TIME, unixTime);
        existTime = 0;
    } else if (first > 0) {
        existTime = unixTime - first;
    }
}

int64_t AchievementMgr::GetAchievementExistTime() const {
    // The service time now, not the time of the last answer plus the seconds since start-up:
    // that sum counts the seconds before a second answer twice.
    const int64_t first = LocalStorage::GetLongInt(LocalStorageKeys::ACHIEVEMENT_FIRST_UNIX_TIME, 0);
    // Without a usable stored start, the last value worked out by UpdateExistTime is returned.
    if (first <= 0) return existTime;
    return NovelUtils::catalogueClock().unixTime - first;
}

// The first activity of a kind creates its record with nothing claimed. Saving is left to the
// caller, so OnUpdate can add to two kinds and write once.
void AchievementMgr::AddValue(AchievementType type, int32_t value) {
    const std::string name = TypeName(type);
    auto it = uploadAchDataDic.find(name);
    if (it == uploadAchDataDic.end())
        uploadAchDataDic[name] = UploadAchData{type, 0, value, std::nullopt};
    else
        it->second.achValue += value;
}

void AchievementMgr::Save() {
    LocalStorage::SetString(LocalStorageKeys::ACHIEVEMENT_DATA, ToJson(uploadAchDataDic));
}

void AchievementMgr::OnUpdate(const UpdateAchievementDataEvent& e) {
    if (TypeName(e.achType)[0] == '\0') return;
    AddValue(e.achType, e.value);
    // A chapter read early counts for two kinds, as each has its own counter. The limit is
    // inclusive: at 86400 seconds it still counts, at 86401 it no longer does.
    if (e.achType == AchievementType::Read_Chapter && GetAchievementExistTime() <= LIMIT_SECONDS)
        AddValue(AchievementType::Read_Chapter_Limit24Hour, e.value);
    Save();
    UpdateAchDataList(true);
}

// Raises the claimed stage by one without checking that it was reached; the reward dialog checks
// that before it sends the event.
void AchievementMgr::OnReceive(const ReceiveAchievementDataEvent& e) {
    auto it = uploadAchDataDic.find(TypeName(e.achType));
    if (it == uploadAchDataDic.end()) {
        Util::LogError("Achievement claim for a kind without progress: " +
                       std::to_string(static_cast<int>(e.achType)));
    } else {
        UploadAchData& record = it->second;
        if (!record.achStages) {
            // Each achievement of the kind had the old shared number claimed.
            record.achStages.emplace();
            if (achDataList)
                for (const AchievementData& d : *achDataList)
                    if (d.achType == e.achType) (*record.achStages)[d.id] = record.achStage;
        }
        // For an old record with achStage 2 and achievements 5 and 8 of its kind, the map starts
        // as 2 for both. Claiming 5 makes its entry 3 and leaves 8 at 2, and achStage becomes 3.
        const int32_t stage = record.StageOf(e.id) + 1;
        (*record.achStages)[e.id] = stage;
        record.achStage = std::max(record.achStage, stage);
    }
    Save();
    UpdateAchDataList(false);
}

// The sort value puts claimable achievements first (100 plus the stage), then those in progress
// (stage plus 1), then completed ones (0). With conditions 3 and 10 and one stage claimed, a
// counter of 7 gives Normal and sort 2; a counter of 10 gives CanGetReward and sort 101.
void AchievementMgr::UpdateAchDataList(bool isShowToast) {
    if (achDataList) {
        for (AchievementData& d : *achDataList) {
            auto it = uploadAchDataDic.find(TypeName(d.achType));
            const UploadAchData record =
                it == uploadAchDataDic.end() ? UploadAchData{d.achType, 0, 0, std::nullopt} : it->second;
            // Kept so that the toast appears only on the change to claimable, not on further
            // activity while the reward waits.
            const AchievementState before = d.state;
            d.curStage = record.StageOf(d.id);
            d.curValue = record.achValue;
            // Tested first because the next branch indexes the stage list with curStage. An
            // achievement without stages also ends up here.
            if (d.curStage >= static_cast<int32_t>(d.stage.size())) {
                d.state = AchievementState::Complete;
                d.sort = 0;
            } else if (d.curValue < d.stage[d.curStage].condition) {
                d.sort = d.curStage + 1;
                d.state = d.curStage > 0 ? AchievementState::Normal : AchievementState::Lock;
            } else {
                d.sort = d.curStage + 100;
                d.state = AchievementState::CanGetReward;
                if (isShowToast && before != AchievementState::CanGetReward)
                    SDKMgr::Inst().ShowToast(TOAST_TEXT);
            }
        }
        std::stable_sort(achDataList->begin(), achDataList->end(),
                         [](const AchievementData& a, const AchievementData& b) {
                             // Equal sort values fall back to the higher id first, which keeps the
                             // order the same from one run to the next.
                             return a.sort != b.sort ? a.sort > b.sort : a.id > b.id;
                         });
    }
    engine::EventBus::Inst().Send(AchDataListUpdateEvent{});
}

// Once the list is there, the success callback runs before this method returns; otherwise it runs
// when the service answers. Callers must be ready for both.
void AchievementMgr::FetchAchievementList(ListCallback successCb, FailCallback failCb) {
    if (achDataList) {
        UpdateAchDataList(false);
        if (successCb) successCb(*achDataList);
        return;
    }
    ++fetchCount;
    NetMgr::FetchAchievementList(
        [this, successCb](std::shared_ptr<AchievementList> answer) {
            // Several requests may be under way at once. The first answer sets the list, and later
            // ones only recompute it and call their own callback.
            if (!achDataList) {
                achDataList = std::make_shared<DataList>(answer ? answer->list : DataList{});
                // A fresh list starts from no state, so the first computation shows no toast anyway.
                for (AchievementData& d : *achDataList) d.state = AchievementState::Lock;
            }
            UpdateAchDataList(false);
            if (successCb) successCb(*achDataList);
        },
        [failCb](const std::string& message) {
            if (failCb) failCb(message);
        });
}

AchievementMgr::DataList AchievementMgr::GetAchDataList() const {
    return achDataList ? *achDataList : DataList{};
}

// The pointer leads into achDataList, which UpdateAchDataList sorts in place. After an update it
// may show a different achievement, so copy what is needed before causing one.
const AchievementData* AchievementMgr::Find(int32_t id) const {
    if (!achDataList) return nullptr;
    for (const AchievementData& d : *achDataList)
        if (d.id == id) return &d;
    return nullptr;
}

bool AchievementMgr::CheckCanGetReward() const {
    if (!achDataList) return false;
    return std::any_of(achDataList->begin(), achDataList->end(),
                       [](const AchievementData& d) { return d.state == AchievementState::CanGetReward; });
}

// The dialog is opened by name and filled afterwards; if no panel or no such component comes back,
// nothing is filled.
void AchievementMgr::OpenAchievementRewardView(const AchievementData& data) {
    gui::UIPanel* panel = UIMgr::Inst().OpenView(REWARD_VIEW_NAME);
    if (!panel) return;
    if (auto* view = panel->Owner().GetComponent<AchievementRewardView>()) view->InitView(data);
}
