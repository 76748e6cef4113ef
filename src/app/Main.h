#pragma once
// The app's main scene component. On creation it sets the frame rate, the
// HTTP connection limit and keeps its object across scenes; on start it
// imports the previous app version's data once (devices only), chooses the
// service, reads the device information, sets up the base UI and enters the
// start-up sequence. It also turns the engine's pause notification into the
// app's pause and resume events.
#include <string>

#include "engine/GameObject.h"

class Main : public engine::Component {
public:
    static constexpr int FRAME_RATE = 60;
    static constexpr int MAX_CONNECTIONS_PER_SERVER = 64;

    void Awake() override;
    void Start() override;
    void OnApplicationPause(bool paused) override;

    static void MigrateCocosDataIfNeeded();
    // Writes each key of the JSON object text straight into the preferences
    // (no upload journal) and then marks the import done, whatever happened.
    static void ImportCocosData(const std::string& json);
    static void InitBaseUI();
    // The package-item extensions and the view classes that exist in this build.
    static void RegisterClasses();
    // Fills the story layer's slots with the catalogue's operations.
    static void LinkStoryLayer();

    // The objects of the start scene, in order: Main, StartMgr, UIMgr (placing
    // views on the UI root), SDKMgr, the cloud-save uploader, the back-key
    // handler and the automation hook. The engine runs every creation hook
    // before any start hook.
    static void BuildStartScene();
};
