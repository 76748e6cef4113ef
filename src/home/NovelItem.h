#pragma once
// The story cells of the home lists. The toolkit builds them for the items
// bound to their classes (HomeView binds the "Home" package's cells); a list's
// render callback fills one with a story through InitView.
//
// Invariants: each InitView replaces the cell's story, its tap handler and its
// bus registrations (one per event), so a reused cell never acts for the story
// it showed before; a disposed cell hears nothing. The records are the
// catalogue's shared ones: a cell that writes a field changes it for all views.
#include <array>
#include <memory>
#include <optional>
#include <string>

#include "gui/GComponent.h"
#include "gui/GuiTypes.h"
#include "model/Novel.h"
#include "model/records/NovelLists.h"

namespace gui {
class GLoader;
class GObject;
class GProgressBar;
}  // namespace gui
class ResLoader;
struct NovelTagUpdateEvent;
struct ReadProgressUpdateEvent;

class NovelItem : public gui::GComponent {
public:
    static inline const std::string DEFAULT_BOOK = "ui://Home/default_book";

    ~NovelItem() override;
    void OnConstruct() override;

    // day: null for every home list, a weekday in the weekly view, empty in the "more" list.
    void InitView(const NovelPtr& novel, const std::shared_ptr<ResLoader>& resLoader,
                  const std::string& category, const std::optional<std::string>& day);
    void UpdateNewTag();
    void UpdatReadProgresse();
    void ResetBookIcon();
    void OnNovelTagUpdate(const NovelTagUpdateEvent& e);
    void OnReadProgressUpdate(const ReadProgressUpdateEvent& e);
    void OnClick();

    gui::GObject* tag = nullptr;
    gui::GObject* tagText = nullptr;
    gui::GObject* tagBg = nullptr;
    gui::GObject* novelBg = nullptr;
    gui::GProgressBar* readPb = nullptr;
    gui::GObject* newBookTag = nullptr;
    gui::GObject* newChapterTag = nullptr;
    gui::GObject* freeTag = nullptr;
    gui::GObject* title = nullptr;
    gui::GComponent* novelIconMask = nullptr;
    gui::GLoader* novelIcon = nullptr;
    gui::Vec2 bookIconSize;
    NovelPtr novel;
    bool isWeeklyUpdate = false;
    std::string category;
    std::optional<std::string> day;

    // The reading progress in percent: (c + 1) x 100 / d, or none when nothing is
    // stored (c < 0) or the story has no chapters to count (d <= 0); at most 100.
    static std::optional<double> ProgressPercent(const Novel& novel, int storedChapter);

protected:
    void HandleDispose() override;
    void Unlisten();
};

class RankNovelItem : public NovelItem {
public:
    void OnConstruct() override;
    virtual void InitView(int index, const NovelPtr& novel, const std::shared_ptr<ResLoader>& resLoader,
                          const std::string& category);

    std::array<gui::GObject*, 3> tags{};
    std::array<gui::GObject*, 3> tagBgs{};
    std::array<gui::GObject*, 3> tagTxts{};
    gui::GObject* intro = nullptr;
    gui::GObject* rank = nullptr;
};

class WishNovelItem : public RankNovelItem {
public:
    void OnConstruct() override;
    void InitView(int index, const NovelPtr& novel, const std::shared_ptr<ResLoader>& resLoader,
                  const std::string& category) override;

    gui::GLoader* rankIcon = nullptr;
};

class TopRankNovelItem : public NovelItem {
public:
    // novel may be null: the cell hides itself. Given a story it shows itself again.
    void InitView(const NovelPtr& novel, const std::shared_ptr<ResLoader>& resLoader,
                  const std::string& category);
};

class FreeNovelItem : public gui::GComponent {
public:
    static inline const std::string DEFAULT_BANNER = "ui://Home/default_banner";

    void OnConstruct() override;
    void InitView(const NovelPtr& novel, const std::shared_ptr<ResLoader>& resLoader,
                  const std::string& category);
    void ResetBookIcon();
    void OnClick();

    gui::GLoader* novelIcon = nullptr;
    gui::Vec2 bookIconSize;
    NovelPtr novel;
    std::string category;
};

class CategoryItem : public gui::GComponent {
public:
    void OnConstruct() override;
    void InitView(const NovelCategory& novelCategory, int index);
    // "ui://Home/" + the category in lower case, each " / " a single blank.
    static std::string IconUrl(const std::string& category);

    gui::GObject* title = nullptr;
    gui::GLoader* categoryIcon = nullptr;
    std::string category;
    int index = 0;
};

// Shared by the cells and the details dialog: the non-blank comma-separated
// words of a category text, trimmed, each with its palette colour; a blank
// word keeps its place as none.
struct CategoryTag {
    std::string word;
    gui::Color color;
};
std::vector<std::optional<CategoryTag>> SplitCategoryTags(const std::string& category);
