#pragma once
// The recent-books section "My Books", inserted into another view's list: the
// stories the user opened last, fetched by id, with a loading indicator and a
// retry control. The section component comes and goes with the ids and the
// answers; only the answer of the latest fetch (loadCnt) is used, and only
// while the section still exists.
#include <memory>
#include <string>

#include "model/Novel.h"

namespace gui {
class GComponent;
class GList;
class GObject;
}  // namespace gui
class ResLoader;

class MyNovelsItem {
public:
    static inline const std::string TITLE = "My Books";

    // order is lowered to the number of children parentCmp has now.
    MyNovelsItem(gui::GList* parentCmp, int order, std::shared_ptr<ResLoader> resLoader);
    ~MyNovelsItem();

    void Init();
    void AddEvent();
    void RemoveEvent();
    void Load();
    void Fill();
    void RenderMyNovelListItem(gui::GObject* cell, const NovelPtr& novel, const std::string& category);
    void OnMyNovelsListChange();

    std::shared_ptr<gui::GComponent> entity;
    int loadCnt = 0;
    std::shared_ptr<ResLoader> resLoader;
    gui::GList* parentCmp = nullptr;
    int order = 0;

private:
    bool EntityAlive() const;
    void DropEntity();
    // Asynchronous creations started; a later Init makes an earlier one stale.
    int createCnt = 0;
    std::shared_ptr<bool> alive = std::make_shared<bool>(true);
};
