#pragma once
// Scene objects with components. Creation hooks (Awake) of all objects added in
// one frame run before any start hook (Start), which runs before the object's
// first Update. Destroy marks an object; it is removed, its OnDestroy hooks run
// and its routines and delayed calls stop at the end of the frame, so a
// callback of the destroyed object that is still running in this frame is safe.
#include <memory>
#include <string>
#include <vector>

namespace engine {

class GameObject;

class Component {
public:
    virtual ~Component() = default;
    virtual void Awake() {}
    virtual void Start() {}
    virtual void Update() {}
    // The app went to the background (true) or came back (false).
    virtual void OnApplicationPause(bool paused) {}
    virtual void OnDestroy() {}

    GameObject& Owner() const { return *owner_; }

private:
    friend class GameObject;
    GameObject* owner_ = nullptr;
    bool started_ = false;
    bool awoken_ = false;
    bool doomed_ = false;
    friend class Scene;
};

class GameObject {
public:
    explicit GameObject(std::string name);
    ~GameObject();
    const std::string& Name() const { return name_; }
    bool Active() const { return active_; }
    void SetActive(bool active) { active_ = active; }
    bool Destroyed() const { return destroyed_; }
    // Kept when the scene changes.
    void DontDestroyOnLoad() { keepOnLoad_ = true; }
    bool KeptOnLoad() const { return keepOnLoad_; }

    template <class T, class... Args>
    T* AddComponent(Args&&... args) {
        auto c = std::make_unique<T>(std::forward<Args>(args)...);
        T* raw = c.get();
        Attach(std::move(c));
        return raw;
    }
    template <class T>
    T* GetComponent() const {
        for (auto& c : components_)
            if (auto* t = dynamic_cast<T*>(c.get())) return t;
        return nullptr;
    }
    const std::vector<std::unique_ptr<Component>>& Components() const { return components_; }

private:
    friend class Scene;
    void Attach(std::unique_ptr<Component> c);
    std::string name_;
    bool active_ = true;
    bool destroyed_ = false;
    bool keepOnLoad_ = false;
    std::vector<std::unique_ptr<Component>> components_;
};

class Scene {
public:
    // Creates an object in the current scene; its components' Awake run at the
    // next hook pass of the loop (or at once with RunPendingHooks).
    static GameObject* Create(const std::string& name);
    static void Destroy(GameObject* object);
    // Marks one component; it goes (OnDestroy, its routines and calls stopped)
    // at the end of the frame, its object staying.
    static void DestroyComponent(Component* component);
    static GameObject* Find(const std::string& name);
    static std::vector<GameObject*> Objects();
    // Removes every object not kept on load (after end-of-frame destruction rules).
    static void Load();
    // Runs pending Awake then Start hooks (the loop calls it each frame).
    static void RunPendingHooks();
    static void UpdateAll();
    static void DestroyMarked();
    static void NotifyPause(bool paused);
    // Destroys every object (test reset).
    static void Clear();
};

}  // namespace engine
