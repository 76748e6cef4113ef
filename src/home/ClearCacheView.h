#pragma once
// The clear-cache screen: the installed stories with their size and last
// change, selection one by one or all at once, and the deletion of the
// selected stories' packages, download leftovers and install records with
// the image cache. Reading progress and purchases stay.
//
// The main thread decides what goes before the worker starts: a story being
// downloaded or held by a story manager keeps its files, records and row.
// The worker deletes only entries directly under "books" named after a kept
// id (the story directory, whole-story packages "novel_<id>_<md5>", chapter
// packages and their partial downloads as they exist) and the image cache,
// each checked to lie inside the data directory, links removed as links.
// One deletion runs at a time; its records go when it ends, also when the
// screen has closed meanwhile.
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "home/NovelItem.h"
#include "ui/BaseView.h"

namespace gui {
class GButton;
class GList;
class GObject;
}  // namespace gui

struct SelectNovelEvent {
    bool isSelect = false;
    NovelPtr novel;
};

class DeleteNovelItem : public NovelItem {
public:
    static inline const std::string DEFAULT_BOOK_HERE = "ui://Clear/default_book";
    void OnConstruct() override;
    void InitView(const NovelPtr& novel, const std::shared_ptr<ResLoader>& resLoader, bool isSelect);
    void OnRowClick();

    gui::GObject* titleTxt = nullptr;
    gui::GButton* selectBtn = nullptr;
    gui::GObject* modeTimeTxt = nullptr;
    gui::GObject* sizeTxt = nullptr;
    bool isSelect = false;

    // "Last time: " and the local date "yyyy/MM/dd" of a last change.
    static std::string ModeTimeText(const LocalNovelDir& dir);
};

class ClearCacheView : public BaseView {
public:
    static constexpr const char* K_CONFIG = "config";
    static constexpr float LEAST_LOADING_SECONDS = 0.3f;
    static constexpr const char* ALERT_TITLE = "Clear Cache";
    static constexpr const char* ALERT_TEXT =
        "Are you sure you want to delete the cache of these stories? We will save your purchases. However, "
        "if "
        "you want to reread the novel, you need to download it again.";

    void Init() override;
    void AddEvent() override;
    void RemoveEvent() override;
    void OnViewDestroyed() override;

    void FetchLocalNovelListAsync();
    void InitView(const std::optional<std::vector<NovelPtr>>& list);
    void RenderNovelItem(int index, gui::GObject* cell);
    void OnSelectNovel(const SelectNovelEvent& e);
    void OnSelectCmpClick();
    void UpdateTotalSizeTxt();
    void OnClickDeleteBtn();
    void OnRetryCmpClick();
    void OnClickReturnBtn();
    // The confirmed deletion.
    void DeleteSelected();

    // The stored install-record keys of a story ("meta_novel_<id>_chapter_<tag>" that exist).
    static std::vector<std::string> InstallKeysOf(int novelId);
    // Whether a story's files may go now: not downloading, not the current story of a manager.
    static bool CanDelete(int novelId);
    // Whether a deletion is still running (one at a time).
    static bool Deleting();

    gui::GButton* deleteBtn = nullptr;
    gui::GObject* totalSizeTxt = nullptr;
    gui::GList* list = nullptr;
    gui::GObject* selectCmp = nullptr;
    gui::GButton* selectAllBtn = nullptr;
    gui::GObject* retryCmp = nullptr;
    gui::GObject* loading = nullptr;
    std::optional<std::vector<NovelPtr>> novelList;
    int64_t totalSize = 0;
    bool isSelect = false;
    int selectFileCnt = 0;
    std::vector<NovelPtr> deleteNovelList;
    std::vector<std::string> deleteKeyList;

private:
    void Select(const NovelPtr& novel);
    std::shared_ptr<bool> alive = std::make_shared<bool>(true);
};

// The file work of one deletion, run on a worker: the story entries of the
// given ids under booksDir and then the image cache directory. Returns the
// ids whose entries all went.
struct CacheDeletion {
    std::string dataDir;
    std::string booksDir;
    std::string textureDir;
    std::vector<int> ids;
    std::vector<int> Run() const;
    // The entry names under "books" that belong to a story.
    static bool BelongsTo(const std::string& name, int id);
};
