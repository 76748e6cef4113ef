#pragma once
// The start scene's cloud-save component: uploads the changed local data on
// every upload request, when the app goes to the background and every 30 s,
// and silently probes for another device when the app comes back.
#include "engine/GameObject.h"
#include "gui/TimerCallback.h"

class GameDataUploader : public engine::Component {
public:
    static constexpr float UPLOAD_INTERVAL_SECONDS = 30;

    void Awake() override;
    void OnDestroy() override;

private:
    gui::TimerCallback uploadTimer;
    bool registered = false;
};
