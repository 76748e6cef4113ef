#pragma once
// Base of the app-wide managers. Each manager is also an engine::Singleton of
// its own class, alive for the process:
//
//   class Player : public engine::Singleton<Player>, public BaseMgr { ... };
//
// Init runs InitData every time; the first call also registers the restart
// and data-change hooks and runs AddEvent, so a restart re-initialises the
// data without registering anything twice. Managers never unregister.
struct GameDataChangeEvent;
struct GameReEnterEvent;

class BaseMgr {
public:
    virtual ~BaseMgr();
    BaseMgr(const BaseMgr&) = delete;
    BaseMgr& operator=(const BaseMgr&) = delete;

    void Init();

    bool isAddPrivateEvent = false;
    bool isAddEvent = false;

protected:
    BaseMgr() = default;

    virtual void InitData() {}
    virtual void AddEvent() {}
    virtual void OnGameDataChangeEvent(const GameDataChangeEvent& info) {}
    virtual void OnGameReEnterEvent(const GameReEnterEvent& info) {}
};
