#pragma once
// The character views the message, phone, look and cloakroom boxes draw on,
// behind one narrow face: a head icon, a full figure and the star twinkle.
// The boxes hold these and nothing of how a layer is loaded, so the stage's
// character components can take their place here without touching a box.
//
// A view shows its layers from the role's image folder through "localimage:"
// URLs; a name that would leave the folder shows nothing (RoleMgr logs it).
// Clear/Recycle empty and hide every layer. Main thread only.
#include <string>
#include <vector>

#include "model/ChapterChat.h"

namespace gui {
class GComponent;
class GLoader;
class GObject;
}  // namespace gui

// A head: "headIconMask" > "role" > loaders "body", "face", "cloth", "hair".
class HeadIconView {
public:
    explicit HeadIconView(gui::GComponent* node);
    // The line's character as it looks now, with the line's face and outfit.
    void InitRole(const ChapterChatPtr& chat);
    void Clear();

private:
    gui::GLoader* layers[4] = {};  // body, face, cloth, hair
};

// A full figure: loaders "body", "face", "cloth", "hair" on the node itself.
class FigureView {
public:
    explicit FigureView(gui::GComponent* node);
    // The role's current look; the line's outfit when a line is given.
    void InitRole(const std::string& roleId, const ChapterChatPtr& chat);
    // Explicit resource names from the role's folders.
    void InitRole(const std::string& roleId, const std::string& body, const std::string& cloth,
                  const std::string& hair, const std::string& face);
    void Recycle();
    const std::string& RoleId() const { return roleId; }
    // The URLs shown, body, face, cloth, hair (tests).
    std::vector<std::string> Urls() const;

private:
    gui::GLoader* layers[4] = {};
    std::string roleId;
};

// The twinkling stars on a component: each child pulses while playing.
class StarEffectView {
public:
    explicit StarEffectView(gui::GObject* node);
    void PrePlay();
    void Stop();
    bool Playing() const { return playing; }

private:
    gui::GComponent* node = nullptr;
    bool playing = false;
};
