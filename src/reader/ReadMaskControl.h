#pragma once
// The black full-screen mask of the reading screen ("fullMask"): the reader
// opens from black (1 -> 0 in 1 s), and a chapter change fades to black in
// 1.5 s, then back from 2 s to 4.5 s. Each change first stops every tween of
// the mask, so a change within another change's 4.5 s starts cleanly.
#include "engine/GameObject.h"
#include "engine/Routine.h"

namespace gui {
class GComponent;
class GObject;
}  // namespace gui

class ReadMaskControl : public engine::Component {
public:
    gui::GComponent* ui = nullptr;
    gui::GObject* fullMask = nullptr;
    bool isExecuteFadeOut = false;

    virtual void Init();
    void MaskFadeOut();
    // Ends when the mask is fully black (1.5 s).
    virtual engine::Routine ShowFullScreenMask();
    void OnDestroy() override;

private:
    // Counts chapter changes, so the wait of a replaced change still ends.
    int changes = 0;
    int blackChange = 0;
};
