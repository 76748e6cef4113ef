/*
 * Fills four stacked image loaders with a role's pictures, for a head and for a full figure, and
 * pulses the children of a star component. Both role views look up their loaders once in the
 * constructor, empty them at the start of InitRole, then give each layer a URL built from a path.
 * The index into layers is what ties lookup, filling and Urls together. A missing loader or an
 * empty path blanks that layer without stopping the others.
 */
#include "reader/RoleViewAdapter.h"

#include "gui/GComponent.h"
#include "gui/GLoader.h"
#include "gui/GTween.h"
#include "story/RoleMgr.h"
#include "story/StoryFiles.h"

namespace {

// The order here decides what each index in layers means. The InitRole methods use literal
// indices, so a reordering would put pictures into the wrong loaders.
constexpr const char* LAYER_NAMES[4] = {"body", "face", "cloth", "hair"};

void Bind(gui::GComponent* from, gui::GLoader* (&layers)[4]) {
    for (int i = 0; i < 4; ++i) layers[i] = from ? from->GetChild<gui::GLoader>(LAYER_NAMES[i]) : nullptr;
}

// Takes a path without its extension: "a/b" becomes "localimage:a/b.png". An empty path clears the
// URL and hides the loader, so no old picture stays behind.
void Show(gui::GLoader* loader, const std::string& path) {
    if (!loader) return;
    loader->SetUrl(path.empty() ? std::string() : "localimage:" + path + ".png");
    loader->SetVisible(!path.empty());
}

void Empty(gui::GLoader* (&layers)[4]) {
    for (gui::GLoader* loader : layers) Show(loader, "");
}

std::string Named(const std::string& roleId, const char* layer, const std::string& name) {
    const std::string dir = RoleMgr::Inst().GetRoleResDir(roleId);
    // An empty result makes Show hide the layer. The name is checked before it is joined to the
    // folder.
    if (dir.empty() || name.empty() || !StoryFiles::IsSafePathPart(name)) return {};
    return dir + "/" + layer + "/" + name;
}

}  // namespace

HeadIconView::HeadIconView(gui::GComponent* node) {
    gui::GComponent* mask = node ? node->GetChild<gui::GComponent>("headIconMask") : nullptr;
    Bind(mask ? mask->GetChild<gui::GComponent>("role") : nullptr, layers);
}

void HeadIconView::InitRole(const ChapterChatPtr& chat) {
    // Emptying first means a null chat or an unknown role leaves a blank head, not the previous
    // speaker.
    Clear();
    if (!chat) return;
    RoleMgr& roles = RoleMgr::Inst();
    const auto role = roles.GetRoleConfigById(chat->roleId);
    if (!role) return;
    Show(layers[0], roles.GetBodyPath(chat->roleId, *role));
    Show(layers[1], roles.GetFacePath(chat->roleId, *role, chat->faceId.empty() ? "neutral" : chat->faceId));
    Show(layers[2], roles.GetClothPath(chat->roleId, *role, chat->clothId));
    Show(layers[3], roles.GetHairPath(chat->roleId, *role));
}

void HeadIconView::Clear() {
    Empty(layers);
}

FigureView::FigureView(gui::GComponent* node) {
    Bind(node, layers);
}

void FigureView::InitRole(const std::string& id, const ChapterChatPtr& chat) {
    Recycle();
    RoleMgr& roles = RoleMgr::Inst();
    const auto role = roles.GetRoleConfigById(id);
    if (!role) return;
    roleId = id;
    Show(layers[0], roles.GetBodyPath(id, *role));
    Show(layers[1], roles.GetFacePath(id, *role, "neutral"));
    Show(layers[2], roles.GetClothPath(id, *role, chat ? chat->clothId : std::string()));
    Show(layers[3], roles.GetHairPath(id, *role));
}

void FigureView::InitRole(const std::string& id, const std::string& body, const std::string& cloth,
                          const std::string& hair, const std::string& face) {
    Recycle();
    // No role config is looked up here, so the id is kept even if none of the four names gives a
    // picture.
    roleId = id;
    Show(layers[0], Named(id, "body", body));
    Show(layers[1], Named(id, "face", face));
    Show(layers[2], Named(id, "cloth", cloth));
    Show(layers[3], Named(id, "hair", hair));
}

void FigureView::Recycle() {
    roleId.clear();
    Empty(layers);
}

std::vector<std::string> FigureView::Urls() const {
    std::vector<std::string> urls;
    // A missing loader still adds an empty string, so the result has four entries in fixed
    // positions.
    for (gui::GLoader* loader : layers) urls.push_back(loader ? loader->Url() : std::string());
    return urls;
}

StarEffectView::StarEffectView(gui::GObject* star) : node(dynamic_cast<gui::GComponent*>(star)) {}

void StarEffectView::PrePlay() {
    // Kills the pulses of an earlier call, so that two endless tweens never pull at the same star.
    Stop();
    if (!node) return;
    playing = true;
    // Fixed steps instead of chance, so every run (and every screenshot) twinkles alike.
    for (int i = 0; i < node->NumChildren(); ++i) {
        gui::GObject* star = node->GetChildAt(i);
        // Peaks run from 0.8 to 1.43 and times from 0.6 to 1.2 seconds. For i = 1, 37 % 10 = 7
        // gives a peak of 1.29, and 13 % 7 = 6 gives 1.2 seconds.
        const float peak = 0.8f + 0.7f * static_cast<float>((i * 37) % 10) / 10.0f;
        const float seconds = 0.6f + 0.1f * static_cast<float>((i * 13) % 7);
        star->SetScale(1, 1);
        star->TweenScale({peak, peak}, seconds)
            ->SetDelay(0.15f * static_cast<float>(i % 5))
            ->SetRepeat(-1, true)
            ->SetEase(gui::EaseType::SineInOut);
    }
}

void StarEffectView::Stop() {
    playing = false;
    if (!node) return;
    for (int i = 0; i < node->NumChildren(); ++i) {
        gui::GObject* star = node->GetChildAt(i);
        // The pulse repeats without end, so it has to be killed before the scale is reset, or it
        // would overwrite the reset.
        gui::GTween::Kill(star);
        star->SetScale(1, 1);
    }
}
