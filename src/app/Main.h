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
    // When the preferences store was found damaged and set aside at start-up,
    // a toast tells the user that the data saved on this device starts afresh.
    static void TellOfDamagedStore();
    static constexpr const char* DAMAGED_STORE_TEXT =
        "The data saved on this device could not be read and was reset.";
    // The package-item extensions and the view classes, listed one by one.
    static void RegisterClasses();

    // The objects of the start scene, in order: Main, StartMgr, UIMgr (placing
    // views on the UI root), SDKMgr, the cloud-save uploader, the back-key
    // handler (and, once built, the automation hook). The engine runs every
    // creation hook before any start hook; Main's fills the slots first.
    static void BuildStartScene();
};
