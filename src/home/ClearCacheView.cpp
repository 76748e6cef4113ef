#include "home/ClearCacheView.h"

#include <algorithm>
#include <cstdio>
#include <filesystem>

#include "engine/Clock.h"
#include "engine/EventBus.h"
#include "engine/Log.h"
#include "engine/Preferences.h"
#include "engine/Worker.h"
#include "gui/GButton.h"
#include "gui/GList.h"
#include "gui/GLoader.h"
#include "gui/UIObjectFactory.h"
#include "gui/UIPackage.h"
#include "home/HomeControl.h"
#include "platform/SensorsService.h"
#include "storage/FileUtil.h"
#include "storage/LocalStorage.h"
#include "storage/PathUtil.h"
#include "story/ChatNovelMgr.h"
#include "story/NovelMgr.h"
#include "story/NovelUtils.h"
#include "story/NovelZipLoader.h"
#include "story/TxtNovelMgr.h"
#include "ui/CommonLoadUtil.h"
#include "ui/CommonWinMgr.h"
#include "ui/UIMgr.h"

namespace fs = std::filesystem;

namespace {

bool deletionRunning = false;

bool HasSuffix(const std::string& text, const std::string& suffix) {
    return text.size() >= suffix.size() &&
           text.compare(text.size() - suffix.size(), suffix.size(), suffix) == 0;
}

// The name without ".zip" or ".zip.temp"; none when it has neither.
std::optional<std::string> PackageStem(const std::string& name) {
    for (const char* suffix : {".zip.temp", ".zip"})
        if (HasSuffix(name, suffix))
            return name.substr(0, name.size() - std::char_traits<char>::length(suffix));
    return std::nullopt;
}

// Whether path lies inside root once both are resolved.
bool Inside(const fs::path& path, const fs::path& root) {
    std::error_code ec;
    const fs::path a = fs::weakly_canonical(path, ec);
    if (ec) return false;
    const fs::path b = fs::weakly_canonical(root, ec);
    if (ec) return false;
    auto [end, _] = std::mismatch(b.begin(), b.end(), a.begin(), a.end());
    return end == b.end() && a != b;
}

// Removes an entry without following links: a link goes as a link, a directory with what it holds.
bool RemoveEntry(const fs::path& path) {
    std::error_code ec;
    const fs::file_status status = fs::symlink_status(path, ec);
    if (ec || !fs::exists(status)) return !fs::exists(status);
    if (fs::is_symlink(status)) return fs::remove(path, ec) && !ec;
    fs::remove_all(path, ec);
    return !ec;
}

}  // namespace

// ---- DeleteNovelItem

void DeleteNovelItem::OnConstruct() {
    NovelItem::OnConstruct();
    titleTxt = GetChild("title");
    selectBtn = GetChild<gui::GButton>("selectBtn");
    modeTimeTxt = GetChild("modeTime");
    sizeTxt = GetChild("size");
}

std::string DeleteNovelItem::ModeTimeText(const LocalNovelDir& dir) {
    if (dir.modeTime == std::chrono::system_clock::time_point::min()) return "Last time: ";
    const int64_t seconds =
        std::chrono::duration_cast<std::chrono::seconds>(dir.modeTime.time_since_epoch()).count();
    const engine::LocalDateTime local = engine::Clock::Get().ToLocal(seconds);
    char text[32];
    std::snprintf(text, sizeof text, "%04d/%02d/%02d", local.year, local.month, local.day);
    return std::string("Last time: ") + text;
}

void DeleteNovelItem::InitView(const NovelPtr& story, const std::shared_ptr<ResLoader>& loader,
                               bool selected) {
    NovelItem::InitView(story, loader, "", std::nullopt);
    if (!story) return;
    // The screen may be open without the home window's package: its own placeholder then.
    if (novelIcon && novelIcon->Url() == DEFAULT_BOOK && !gui::UIPackage::GetByName("Home"))
        novelIcon->SetUrl(DEFAULT_BOOK_HERE);
    if (titleTxt) titleTxt->SetText(story->title);
    if (modeTimeTxt) modeTimeTxt->SetText(ModeTimeText(story->localNovelDir));
    if (sizeTxt)
        sizeTxt->SetText(FileUtil::GetFormatSizeString(static_cast<float>(story->localNovelDir.size)));
    if (selectBtn) selectBtn->SetSelected(selected);
    isSelect = selected;
    // The row tap replaces the base cell's, which would open the details.
    onClick.Set([this] { OnRowClick(); });
}

void DeleteNovelItem::OnRowClick() {
    if (!selectBtn) return;
    // A tap on the button has toggled it already.
    if (selectBtn->Selected() == isSelect) selectBtn->SetSelected(!isSelect);
    isSelect = selectBtn->Selected();
    engine::EventBus::Inst().Send(SelectNovelEvent{isSelect, novel});
}

// ---- CacheDeletion

bool CacheDeletion::BelongsTo(const std::string& name, int id) {
    if (id <= 0) return false;
    const std::string base = "novel_" + std::to_string(id);
    if (name == base) return true;
    if (name.rfind(base + "_", 0) != 0) return false;
    const std::string rest = name.substr(base.size() + 1);
    const std::string chapter = "chapter_";
    if (rest.rfind(chapter, 0) == 0) {
        const std::optional<std::string> stem = PackageStem(rest.substr(chapter.size()));
        return stem && NovelZipLoader::IsChapterNum(*stem);
    }
    if (NovelZipLoader::IsMd5(rest)) return true;
    const std::optional<std::string> stem = PackageStem(rest);
    return stem && NovelZipLoader::IsMd5(*stem);
}

namespace {

// The entry itself, not what a trailing "/" would lead through.
fs::path Entry(const std::string& path) {
    fs::path p = fs::path(path).lexically_normal();
    return p.has_filename() ? p : p.parent_path();
}

}  // namespace

std::vector<int> CacheDeletion::Run() const {
    std::vector<int> deleted;
    const fs::path data = Entry(dataDir);
    const fs::path books = Entry(booksDir);
    std::error_code ec;
    // "books" itself must be a real directory inside the data directory.
    const bool booksOk =
        !fs::is_symlink(fs::symlink_status(books, ec)) && fs::is_directory(books, ec) && Inside(books, data);
    std::vector<fs::path> entries;
    if (booksOk)
        for (auto it = fs::directory_iterator(books, ec); !ec && it != fs::directory_iterator();
             it.increment(ec))
            entries.push_back(it->path());
    for (int id : ids) {
        bool all = booksOk;
        for (const fs::path& entry : entries) {
            // Listed straight from the checked "books", so the entry itself lies inside it.
            if (BelongsTo(entry.filename().string(), id) && !RemoveEntry(entry)) all = false;
        }
        if (all) deleted.push_back(id);
    }
    const fs::path texture = Entry(textureDir);
    const fs::file_status status = fs::symlink_status(texture, ec);
    if (fs::is_symlink(status))
        fs::remove(texture, ec);
    else if (fs::exists(status) && Inside(texture, data))
        RemoveEntry(texture);
    return deleted;
}

// ---- ClearCacheView

bool ClearCacheView::Deleting() {
    return deletionRunning;
}

std::vector<std::string> ClearCacheView::InstallKeysOf(int novelId) {
    std::vector<std::string> keys;
    const std::string prefix = "meta_novel_" + std::to_string(novelId) + "_chapter_";
    // Config first, then the chapters in number order.
    std::vector<std::pair<long long, std::string>> chapters;
    for (const auto& [key, value] : engine::Preferences::Inst().StringsWithPrefix(prefix)) {
        if (value.empty()) continue;
        const std::string tag = key.substr(prefix.size());
        if (tag == K_CONFIG)
            keys.insert(keys.begin(), key);
        else if (NovelZipLoader::IsChapterNum(tag))
            chapters.emplace_back(std::stoll(tag), key);
    }
    std::sort(chapters.begin(), chapters.end());
    for (auto& [n, key] : chapters) keys.push_back(key);
    return keys;
}

bool ClearCacheView::CanDelete(int novelId) {
    if (!NovelUtils::CheckNovelCanDelete(novelId)) return false;
    for (NovelMgr* mgr : {&NovelMgr::Inst(), static_cast<NovelMgr*>(&ChatNovelMgr::Inst()),
                          static_cast<NovelMgr*>(&TxtNovelMgr::Inst())})
        if (mgr->curNovel && mgr->curNovel->id == novelId) return false;
    return true;
}

void ClearCacheView::Init() {
    BaseView::Init();
    deleteBtn = Child<gui::GButton>("deleteBtn");
    totalSizeTxt = Child<gui::GObject>("totalSize");
    list = Child<gui::GList>("list");
    selectCmp = Child<gui::GObject>("selectCmp");
    if (auto* com = dynamic_cast<gui::GComponent*>(selectCmp))
        selectAllBtn = com->GetChild<gui::GButton>("selectBtn");
    retryCmp = Child<gui::GObject>("retryCmp");
    loading = Child<gui::GObject>("loading");
    if (auto* back = Child<gui::GObject>("returnBtn"))
        back->onClick.Add([this] { OnClickReturnBtn(); }, this);
    if (deleteBtn) deleteBtn->onClick.Add([this] { OnClickDeleteBtn(); }, this);
    if (retryCmp) retryCmp->onClick.Add([this] { OnRetryCmpClick(); }, this);
    if (selectCmp) selectCmp->onClick.Add([this] { OnSelectCmpClick(); }, this);
    gui::UIObjectFactory::SetPackageItemExtension<DeleteNovelItem>("ui://Clear/DeleteNovelItem");
    FetchLocalNovelListAsync();
    UpdateTotalSizeTxt();
}

void ClearCacheView::AddEvent() {
    BaseView::AddEvent();
    engine::EventBus::Inst().Register<SelectNovelEvent>(
        this, [this](const SelectNovelEvent& e) { OnSelectNovel(e); });
}

void ClearCacheView::RemoveEvent() {
    BaseView::RemoveEvent();
    if (engine::EventBus::HasInst()) engine::EventBus::Inst().Unregister<SelectNovelEvent>(this);
}

void ClearCacheView::OnViewDestroyed() {
    *alive = false;
    BaseView::OnViewDestroyed();
}

void ClearCacheView::FetchLocalNovelListAsync() {
    if (loading) loading->SetVisible(true);
    if (retryCmp) retryCmp->SetVisible(false);
    const double start = engine::Clock::Get().FrameTime();
    std::weak_ptr<bool> life = alive;
    HomeControl::GetLocalNovelListAsync(
        this,
        [this, life, start](std::optional<std::vector<NovelPtr>> found) {
            if (life.expired() || !ui) return;
            auto show = [this, life, found] {
                if (life.expired() || !ui) return;
                if (loading) loading->SetVisible(false);
                InitView(found);
            };
            const double left = LEAST_LOADING_SECONDS - (engine::Clock::Get().FrameTime() - start);
            if (left <= 0)
                show();
            else
                CallLater(static_cast<float>(left), gui::TimerCallback(this, "LocalListLoaded", show));
        },
        [this, life] {
            if (life.expired() || !ui) return;
            if (loading) loading->SetVisible(false);
            if (retryCmp && (!list || list->NumItems() == 0)) retryCmp->SetVisible(true);
        });
}

void ClearCacheView::InitView(const std::optional<std::vector<NovelPtr>>& found) {
    novelList = found.value_or(std::vector<NovelPtr>{});
    if (!list) return;
    list->SetVirtual();
    list->itemRenderer = [this](int i, gui::GObject* cell) { RenderNovelItem(i, cell); };
    list->SetNumItems(static_cast<int>(novelList->size()));
}

void ClearCacheView::RenderNovelItem(int i, gui::GObject* cell) {
    auto* item = dynamic_cast<DeleteNovelItem*>(cell);
    if (!item || !novelList || i < 0 || i >= static_cast<int>(novelList->size())) return;
    const NovelPtr& story = (*novelList)[i];
    if (!story) return;
    if (story->iconUrl.empty()) story->iconUrl = story->bgUrl;
    const bool selected =
        std::find(deleteNovelList.begin(), deleteNovelList.end(), story) != deleteNovelList.end();
    item->InitView(story, mResLoader, selected);
}

void ClearCacheView::Select(const NovelPtr& story) {
    totalSize += story->localNovelDir.size;
    ++selectFileCnt;
    deleteNovelList.push_back(story);
    for (std::string& key : InstallKeysOf(story->id)) deleteKeyList.push_back(std::move(key));
}

void ClearCacheView::OnSelectNovel(const SelectNovelEvent& e) {
    if (!e.novel) return;
    if (e.isSelect) {
        Select(e.novel);
    } else {
        auto it = std::find(deleteNovelList.begin(), deleteNovelList.end(), e.novel);
        // A row that was never counted takes nothing away.
        if (it != deleteNovelList.end()) {
            deleteNovelList.erase(it);
            totalSize -= e.novel->localNovelDir.size;
            --selectFileCnt;
            for (const std::string& key : InstallKeysOf(e.novel->id)) {
                auto k = std::find(deleteKeyList.begin(), deleteKeyList.end(), key);
                if (k != deleteKeyList.end()) deleteKeyList.erase(k);
            }
        }
    }
    isSelect = novelList && selectFileCnt >= static_cast<int>(novelList->size());
    if (selectAllBtn) selectAllBtn->SetSelected(isSelect);
    UpdateTotalSizeTxt();
}

void ClearCacheView::OnSelectCmpClick() {
    if (!novelList) {
        if (selectAllBtn) selectAllBtn->SetSelected(false);
        return;
    }
    if (selectAllBtn) {
        if (selectAllBtn->Selected() == isSelect) selectAllBtn->SetSelected(!isSelect);
        isSelect = selectAllBtn->Selected();
    } else {
        isSelect = !isSelect;
    }
    totalSize = 0;
    selectFileCnt = 0;
    deleteNovelList.clear();
    deleteKeyList.clear();
    if (isSelect)
        for (const NovelPtr& story : *novelList)
            if (story) Select(story);
    if (list) list->SetNumItems(static_cast<int>(novelList->size()));
    UpdateTotalSizeTxt();
}

void ClearCacheView::UpdateTotalSizeTxt() {
    if (totalSizeTxt)
        totalSizeTxt->SetText("(" + FileUtil::GetFormatSizeString(static_cast<float>(totalSize)) + ")");
    if (deleteBtn) deleteBtn->SetEnabled(totalSize > 0);
}

void ClearCacheView::OnClickReturnBtn() {
    ShowCloseAnim([this] { OnCloseClick(); });
}

void ClearCacheView::OnRetryCmpClick() {
    FetchLocalNovelListAsync();
}

void ClearCacheView::OnClickDeleteBtn() {
    CommonWinMgr::Inst().OpenAlertMessageView(
        ALERT_TITLE, ALERT_TEXT,
        [this, life = std::weak_ptr<bool>(alive)] {
            if (!life.expired()) DeleteSelected();
        },
        nullptr, true, "YES");
}

void ClearCacheView::DeleteSelected() {
    if (deletionRunning) {
        engine::LogInfo("ClearCacheView: a deletion is still running");
        return;
    }
    CommonWinMgr::Inst().OpenLoadingWait("loading...", true, 60, 0);
    // Decided here, before the worker starts: what is downloading or being read stays.
    std::vector<NovelPtr> doomed;
    for (const NovelPtr& story : deleteNovelList)
        if (story && story->id > 0 && CanDelete(story->id))
            doomed.push_back(story);
        else if (story)
            engine::LogInfo("ClearCacheView: story " + std::to_string(story->id) + " is in use; kept");
    CacheDeletion work;
    work.dataDir = PathUtil::DataPath();
    work.booksDir = NovelZipLoader::GetNovelsDir();
    work.textureDir = CommonLoadUtil::GetTexturecacheDir();
    for (const NovelPtr& story : doomed) work.ids.push_back(story->id);
    deletionRunning = true;
    std::weak_ptr<bool> life = alive;
    engine::Worker::Run<std::vector<int>>(
        [work] { return work.Run(); },
        [this, life, doomed](std::vector<int> deleted) {
            deletionRunning = false;
            // The records go whether or not the screen is still open.
            int64_t bytes = 0;
            std::vector<NovelPtr> gone;
            for (const NovelPtr& story : doomed) {
                if (std::find(deleted.begin(), deleted.end(), story->id) == deleted.end()) {
                    engine::LogError("ClearCacheView: story " + std::to_string(story->id) +
                                     " was not deleted completely");
                    continue;
                }
                for (const std::string& key : InstallKeysOf(story->id)) LocalStorage::Remove(key);
                bytes += story->localNovelDir.size;
                gone.push_back(story);
            }
            nlohmann::ordered_json p = nlohmann::ordered_json::object();
            p["count"] = bytes;
            SensorsService::Track("clear_cache_success", p);
            CommonWinMgr::Inst().CloseLoadingWait();
            if (life.expired() || !ui) return;
            if (novelList)
                std::erase_if(*novelList, [&](const NovelPtr& n) {
                    return std::find(gone.begin(), gone.end(), n) != gone.end();
                });
            totalSize = 0;
            selectFileCnt = 0;
            deleteNovelList.clear();
            deleteKeyList.clear();
            if (list) list->SetNumItems(novelList ? static_cast<int>(novelList->size()) : 0);
            UpdateTotalSizeTxt();
        });
}
