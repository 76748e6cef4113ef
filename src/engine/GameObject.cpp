#include "engine/GameObject.h"

#include <algorithm>
#include <unordered_set>

#include "engine/DelayedCall.h"
#include "engine/EventBus.h"
#include "engine/Log.h"
#include "engine/Routine.h"

namespace engine {
namespace {

struct SceneState {
    // Creation order; objects are only removed by DestroyMarked/Clear, so raw
    // pointers handed out stay valid for the whole frame.
    std::vector<std::unique_ptr<GameObject>> objects;
    std::unordered_set<const GameObject*> live;
    bool hooksPending = false;
};

SceneState& State() {
    static SceneState state;
    return state;
}

void Release(const void* owner) {
    Routines::StopAll(owner);
    DelayedCalls::CancelAll(owner);
    if (EventBus::HasInst()) EventBus::Inst().UnregisterAll(owner);
}

// Stops everything that an object or its components left running.
void Detach(GameObject& object) {
    Release(&object);
    for (auto& c : object.Components()) Release(c.get());
}

constexpr int MAX_HOOK_ROUNDS = 1000;

}  // namespace

GameObject::GameObject(std::string name) : name_(std::move(name)) {}

GameObject::~GameObject() = default;

void GameObject::Attach(std::unique_ptr<Component> c) {
    c->owner_ = this;
    components_.push_back(std::move(c));
    State().hooksPending = true;
}

GameObject* Scene::Create(const std::string& name) {
    SceneState& s = State();
    auto object = std::make_unique<GameObject>(name);
    GameObject* raw = object.get();
    s.objects.push_back(std::move(object));
    s.live.insert(raw);
    s.hooksPending = true;
    return raw;
}

void Scene::Destroy(GameObject* object) {
    if (!object) return;
    if (!State().live.count(object)) {
        LogWarning("scene: Destroy of an object that is not in the scene");
        return;
    }
    object->destroyed_ = true;
}

void Scene::DestroyComponent(Component* component) {
    if (!component || !component->owner_ || !State().live.count(component->owner_)) {
        LogWarning("scene: DestroyComponent of a component that is not in the scene");
        return;
    }
    component->doomed_ = true;
}

GameObject* Scene::Find(const std::string& name) {
    for (auto& o : State().objects)
        if (!o->destroyed_ && o->name_ == name) return o.get();
    return nullptr;
}

std::vector<GameObject*> Scene::Objects() {
    std::vector<GameObject*> out;
    for (auto& o : State().objects)
        if (!o->destroyed_) out.push_back(o.get());
    return out;
}

void Scene::Load() {
    for (auto& o : State().objects)
        if (!o->keepOnLoad_) o->destroyed_ = true;
}

void Scene::RunPendingHooks() {
    SceneState& s = State();
    if (!s.hooksPending) return;
    // Creation hooks of everything pending run before any start hook; objects
    // made by those hooks join the same round. Objects made by a start hook get
    // their own round before the frame's updates. Inactive objects wait until
    // they are activated.
    for (int round = 0; s.hooksPending && round < MAX_HOOK_ROUNDS; ++round) {
        s.hooksPending = false;
        bool any = false;
        for (size_t i = 0; i < s.objects.size(); ++i) {
            GameObject* o = s.objects[i].get();
            if (o->destroyed_ || !o->active_) continue;
            for (size_t j = 0; j < o->components_.size(); ++j) {
                Component* c = o->components_[j].get();
                if (c->awoken_) continue;
                c->awoken_ = true;
                any = true;
                c->Awake();
            }
        }
        if (s.hooksPending) continue;  // more creation hooks to run first
        for (size_t i = 0; i < s.objects.size(); ++i) {
            GameObject* o = s.objects[i].get();
            if (o->destroyed_ || !o->active_) continue;
            for (size_t j = 0; j < o->components_.size(); ++j) {
                Component* c = o->components_[j].get();
                if (!c->awoken_ || c->started_) continue;
                c->started_ = true;
                any = true;
                c->Start();
            }
        }
        if (!any) break;
    }
    // Inactive objects keep their hooks pending without spinning every frame:
    // SetActive does not signal, so look again next frame.
    for (auto& o : s.objects) {
        if (o->destroyed_) continue;
        for (auto& c : o->components_)
            if (!c->started_) {
                s.hooksPending = true;
                return;
            }
    }
}

void Scene::UpdateAll() {
    SceneState& s = State();
    // Index walk: objects created by an Update land at the end and are not
    // started yet, so they are skipped until their hooks have run.
    for (size_t i = 0; i < s.objects.size(); ++i) {
        GameObject* o = s.objects[i].get();
        if (o->destroyed_ || !o->active_) continue;
        for (size_t j = 0; j < o->components_.size(); ++j) {
            Component* c = o->components_[j].get();
            if (!c->started_) continue;
            c->Update();
            if (o->destroyed_ || !o->active_) break;
        }
    }
}

void Scene::DestroyMarked() {
    SceneState& s = State();
    // Index walks: a destruction hook may create objects or components.
    for (size_t i = 0; i < s.objects.size(); ++i) {
        GameObject* o = s.objects[i].get();
        if (o->destroyed_) continue;
        auto& list = o->components_;
        for (size_t j = 0; j < list.size();) {
            if (!list[j]->doomed_) {
                ++j;
                continue;
            }
            std::unique_ptr<Component> gone = std::move(list[j]);
            list.erase(list.begin() + static_cast<std::ptrdiff_t>(j));
            if (gone->awoken_) gone->OnDestroy();
            Release(gone.get());
        }
    }
    // A destruction hook may destroy further objects; they go in this frame too.
    for (int round = 0; round < MAX_HOOK_ROUNDS; ++round) {
        std::vector<std::unique_ptr<GameObject>> doomed;
        for (auto& o : s.objects)
            if (o->destroyed_) doomed.push_back(std::move(o));
        if (doomed.empty()) return;
        std::erase(s.objects, nullptr);
        for (auto& o : doomed) {
            for (size_t j = 0; j < o->components_.size(); ++j) {
                Component* c = o->components_[j].get();
                if (c->awoken_) c->OnDestroy();
            }
        }
        for (auto& o : doomed) {
            Detach(*o);
            s.live.erase(o.get());
        }
    }
}

void Scene::NotifyPause(bool paused) {
    SceneState& s = State();
    for (size_t i = 0; i < s.objects.size(); ++i) {
        GameObject* o = s.objects[i].get();
        if (o->destroyed_ || !o->active_) continue;
        for (size_t j = 0; j < o->components_.size(); ++j) {
            Component* c = o->components_[j].get();
            if (c->awoken_) c->OnApplicationPause(paused);
        }
    }
}

void Scene::Clear() {
    SceneState& s = State();
    for (int round = 0; round < MAX_HOOK_ROUNDS && !s.objects.empty(); ++round) {
        for (auto& o : s.objects) o->destroyed_ = true;
        DestroyMarked();
    }
    s.objects.clear();
    s.live.clear();
    s.hooksPending = false;
}

}  // namespace engine
