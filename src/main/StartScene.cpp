#include "main/StartScene.h"

#include <string>

#include "app/Main.h"
#include "engine/GameObject.h"
#include "engine/Log.h"

namespace {

// Shows in the log that the start scene came up and the loop drove it.
class LoopHeartbeat : public engine::Component {
public:
    void Start() override { engine::LogInfo("quillmoor: start scene running"); }
    void Update() override { ++frames_; }
    void OnDestroy() override {
        engine::LogInfo("quillmoor: start scene updated " + std::to_string(frames_) + " frames");
    }

private:
    long frames_ = 0;
};

}  // namespace

void BuildStartScene() {
    engine::GameObject* scene = engine::Scene::Create("StartScene");
    scene->DontDestroyOnLoad();
    scene->AddComponent<LoopHeartbeat>();
    Main::BuildStartScene();
}
