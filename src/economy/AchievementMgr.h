#pragma once
// Achievements: the service defines them (one kind of activity each, with
// cumulative stages), the app counts the activity itself from the wallet's
// and the reader's UpdateAchievementDataEvent, and the user claims reached
// stages in the reward dialog. One record per kind in "AchievementData"
// (JSON, travels with the cloud save): the counter and the stages claimed.
//
// Two achievements of the same kind share the counter but not their claims:
// the record keeps the stages claimed per achievement id ("achStages"), with
// "achStage" still written as the highest; a record without "achStages"
// counts "achStage" claimed for each. The definitions are fetched once per
// process and kept. Main thread only.
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "engine/Singleton.h"
#include "model/BaseMgr.h"
#include "model/records/AchievementList.h"

struct UpdateAchievementDataEvent;

// A stage of achievement `id` (of kind achType) was claimed; sent by the reward dialog.
struct ReceiveAchievementDataEvent {
    AchievementType achType = static_cast<AchievementType>(0);
    int32_t id = 0;
};
// The states and order of the achievement list were recomputed.
struct AchDataListUpdateEvent {};

// The stored progress of one kind.
struct UploadAchData {
    AchievementType achType = static_cast<AchievementType>(0);
    int32_t achStage = 0;
    int32_t achValue = 0;
    // Stages claimed per achievement id; absent in records written before it existed.
    std::optional<std::map<int32_t, int32_t>> achStages;

    int32_t StageOf(int32_t id) const;
};

class AchievementMgr : public engine::Singleton<AchievementMgr>, public BaseMgr {
public:
    using DataList = std::vector<AchievementData>;
    using ListCallback = std::function<void(const DataList& list)>;
    using FailCallback = std::function<void(const std::string& message)>;

    static constexpr int64_t LIMIT_SECONDS = 86400;
    static constexpr const char* REWARD_VIEW_NAME = "AchievementRewardView";
    static constexpr const char* VIEW_NAME = "AchievementView";
    static constexpr const char* TOAST_TEXT =
        "You have completed one achievement, please check the awards on 'My' page.";

    std::map<std::string, UploadAchData> uploadAchDataDic;
    std::shared_ptr<DataList> achDataList;
    int64_t existTime = 0;
    // Requests of the definitions so far.
    int fetchCount = 0;

    void FetchAchievementList(ListCallback successCb, FailCallback failCb = nullptr);
    DataList GetAchDataList() const;
    // The current state of achievement id, or nullptr.
    const AchievementData* Find(int32_t id) const;
    bool CheckCanGetReward() const;
    void OpenAchievementRewardView(const AchievementData& data);
    // Seconds of the service: the first one seen is stored as the first start.
    void UpdateExistTime(int64_t unixTime);
    // Seconds from the first recorded start to the service time now.
    int64_t GetAchievementExistTime() const;
    void UpdateAchDataList(bool isShowToast);

    static const char* TypeName(AchievementType type);
    static std::string ToJson(const std::map<std::string, UploadAchData>& dic);
    static std::map<std::string, UploadAchData> FromJson(const std::string& text);

protected:
    void InitData() override;
    void AddEvent() override;
    void OnGameDataChangeEvent(const GameDataChangeEvent& info) override;

private:
    friend class engine::Singleton<AchievementMgr>;
    AchievementMgr() = default;

    void OnUpdate(const UpdateAchievementDataEvent& e);
    void OnReceive(const ReceiveAchievementDataEvent& e);
    void AddValue(AchievementType type, int32_t value);
    void Save();
};
