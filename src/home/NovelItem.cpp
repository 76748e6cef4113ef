/*
 * Fills the story and category cells of the home lists and acts on their taps. OnConstruct finds a
 * cell's parts by name and InitView then stores the shared story record, has its show tag worked
 * out and sets texts, tags and picture. NovelItem cells also listen on the event bus, where story
 * id -1 addresses every story, and refresh tags or reading progress from the record and local
 * storage. A tap on a story cell opens the details dialog and then reports the click. The rank,
 * wish and top-rank cells build on NovelItem's fill, while FreeNovelItem stands apart and
 * registers for no events.
 */
#include "home/NovelItem.h"

#include <algorithm>
#include <cctype>

#include "engine/EventBus.h"
#include "gui/GLoader.h"
#include "gui/GProgressBar.h"
#include "home/HomeControl.h"
#include "home/HomeData.h"
#include "model/HomeEvents.h"
#include "model/ReadEvents.h"
#include "platform/SensorsAttrs.h"
#include "platform/SensorsService.h"
#include "storage/LocalStorage.h"
#include "storage/LocalStorageKeys.h"
#include "storage/Util.h"
#include "story/NovelMgr.h"
#include "story/NovelUtils.h"
#include "ui/CommonLoadUtil.h"

namespace {

// The casts matter: std::isspace is undefined for negative values, which a plain char can hold for
// non-ASCII bytes. A text of blanks alone ends with b == e and gives an empty string.
std::string Trim(const std::string& text) {
    size_t b = 0, e = text.size();
    while (b < e && std::isspace(static_cast<unsigned char>(text[b]))) ++b;
    while (e > b && std::isspace(static_cast<unsigned char>(text[e - 1]))) --e;
    return text.substr(b, e - b);
}

// Accepts null because parts are looked up by name and a cell's layout may lack some of them.
void Show(gui::GObject* obj, bool visible) {
    if (obj) obj->SetVisible(visible);
}

// Base properties for both story click reports; the callers add the category and, where there is
// one, the weekday.
nlohmann::ordered_json StoryProps(const Novel& novel) {
    nlohmann::ordered_json p = nlohmann::ordered_json::object();
    p[SensorsAttrs::NOVEL_ID] = novel.id;
    p[SensorsAttrs::NOVEL_NAME] = novel.title;
    p[SensorsAttrs::NOVEL_VERSION] = novel.novelVersion;
    return p;
}

// Puts tag i of a split category on the given tag parts.
void ShowTag(const std::vector<std::optional<CategoryTag>>& words, size_t i, gui::GObject* tag,
             gui::GObject* text, gui::GObject* bg) {
    // A blank word and a place past the last word both hide the tag, so a reused cell doesn't keep
    // the tag of its earlier story.
    if (i >= words.size() || !words[i]) {
        Show(tag, false);
        return;
    }
    Show(tag, true);
    if (text) text->SetText(words[i]->word);
    if (bg) bg->SetColor(words[i]->color);
}

}  // namespace

// Places follow the commas, colours follow the non-blank words. "Love, ,Magic" gives Love with
// colors[0], then none, then Magic with colors[1], because colorAt moves on only when a word is
// kept. An empty category gives an empty vector, not one blank entry.
std::vector<std::optional<CategoryTag>> SplitCategoryTags(const std::string& category) {
    std::vector<std::optional<CategoryTag>> out;
    if (category.empty()) return out;
    const std::vector<gui::Color> colors = HomeControl::FetchCategoryRandomColor(category);
    size_t colorAt = 0;
    size_t start = 0;
    while (true) {
        const size_t comma = category.find(',', start);
        const std::string word =
            Trim(category.substr(start, comma == std::string::npos ? std::string::npos : comma - start));
        if (word.empty()) {
            out.emplace_back(std::nullopt);
        } else {
            // A palette shorter than the word list is no error: the words beyond it get a
            // default-constructed colour.
            const gui::Color color = colorAt < colors.size() ? colors[colorAt] : gui::Color{};
            ++colorAt;
            out.push_back(CategoryTag{word, color});
        }
        if (comma == std::string::npos) break;
        // After a trailing comma start equals the text's length, where substr is still valid and
        // returns an empty string. "Love," therefore yields Love followed by one blank entry, and
        // the loop ends on the next pass.
        start = comma + 1;
    }
    return out;
}

// ---- NovelItem

NovelItem::~NovelItem() {
    // The bus handlers capture a raw this, so they have to be gone before the object is, even when
    // HandleDispose didn't run.
    Unlisten();
}

void NovelItem::OnConstruct() {
    tag = GetChild("tag");
    if (auto* t = dynamic_cast<gui::GComponent*>(tag)) {
        tagText = t->GetChild("tagTxt");
        tagBg = t->GetChild("tagBg");
    }
    novelBg = GetChild("novelBg");
    readPb = dynamic_cast<gui::GProgressBar*>(GetChild("readPb"));  // optional
    newBookTag = GetChild("newBookTag");
    newChapterTag = GetChild("newChapterTag");
    freeTag = GetChild("freeTag");
    title = GetChild("title");
    novelIconMask = GetChild<gui::GComponent>("novelIconMask");
    if (novelIconMask) novelIcon = novelIconMask->GetChild<gui::GLoader>("novelIcon");
    // The loader's size is noted here, before InitView puts a picture in, so it is the layout's
    // size. ResetBookIcon returns to it on each fill.
    if (novelIcon) bookIconSize = {novelIcon->Width(), novelIcon->Height()};
}

void NovelItem::Unlisten() {
    engine::EventBus::Inst().Unregister<NovelTagUpdateEvent>(this);
    engine::EventBus::Inst().Unregister<ReadProgressUpdateEvent>(this);
}

void NovelItem::HandleDispose() {
    gui::GComponent::HandleDispose();
    Unlisten();
}

void NovelItem::InitView(const NovelPtr& n, const std::shared_ptr<ResLoader>& resLoader,
                         const std::string& cat, const std::optional<std::string>& d) {
    // A null story leaves the cell untouched, with its former story and handlers. TopRankNovelItem
    // hides itself for this case instead.
    if (!n) return;
    novel = n;
    category = cat;
    day = d;
    // Without a weekly section its name is empty, like the category of the clear-cache rows.
    const std::string& weekly = HomeData::Inst().GetWeeklyUpdateCategory();
    isWeeklyUpdate = !weekly.empty() && cat == weekly;

    auto& bus = engine::EventBus::Inst();
    // Cells are refilled while still registered, so the old registration goes first to keep one
    // handler per event. Progress events are registered only where the layout has a progress bar.
    bus.Unregister<NovelTagUpdateEvent>(this);
    bus.Register<NovelTagUpdateEvent>(this, [this](const NovelTagUpdateEvent& e) { OnNovelTagUpdate(e); });
    if (readPb) {
        UpdatReadProgresse();
        bus.Unregister<ReadProgressUpdateEvent>(this);
        bus.Register<ReadProgressUpdateEvent>(
            this, [this](const ReadProgressUpdateEvent& e) { OnReadProgressUpdate(e); });
    }

    // Has to come before UpdateNewTag, which just reads showTag from the record. isWeeklyUpdate is
    // needed there too and was set above.
    NovelUtils::UpdateNovelShowTag(novel);
    UpdateNewTag();
    if (novelBg && isWeeklyUpdate) novelBg->SetColor(HomeControl::FetchNovelBgColor(novel->id));
    if (title) title->SetText(novel->title);
    if (tag) {
        const auto words = SplitCategoryTags(novel->category);
        // This cell has a single tag, so leading blank words are skipped rather than left as a
        // gap: for ",Magic" the tag shows Magic, at place 1 of the split.
        const auto first =
            std::find_if(words.begin(), words.end(), [](const auto& w) { return w.has_value(); });
        // The first non-blank word, in the category's first colour.
        if (first == words.end()) {
            Show(tag, false);
        } else {
            ShowTag(words, static_cast<size_t>(first - words.begin()), tag, tagText, tagBg);
        }
    }
    // The default picture goes in before the load is started. The other way round it could replace
    // a story picture that was already set.
    ResetBookIcon();
    CommonLoadUtil::LoadAndCacheTexture(novel->iconUrl, novelIcon, bookIconSize, resLoader, nullptr, false);
    onClick.Set([this] { OnClick(); });
}

void NovelItem::OnClick() {
    if (!novel) return;
    // The local copy keeps the tapped story for the report below, even if something called in
    // between refills this cell and changes novel.
    const NovelPtr shown = novel;
    // Sent for the Free tag only; the cells showing this story then work out their tag again.
    // FreeNovelItem sends the event for the other tags as well.
    if (shown->showTag == ShowTagType::Free) engine::EventBus::Inst().Send(NovelTagUpdateEvent{shown->id});
    NovelMgr::Inst().OpenNovelDetail(shown);
    nlohmann::ordered_json p = StoryProps(*shown);
    p[SensorsAttrs::SC] = category;
    // A missing day and an empty day differ: none reports the home click, while an empty one
    // reports the second-page click without day_of_week.
    if (!day) {
        SensorsService::Track("home_novel_click", p);
    } else {
        if (!day->empty()) p["day_of_week"] = *day;
        SensorsService::Track("home_homesecondpage_novelclick", p);
    }
}

// showTag holds one value, so at most one of the three marks is visible, and outside the weekly
// section all are hidden. The hiding is explicit because the same cell may have shown a mark
// before.
void NovelItem::UpdateNewTag() {
    const ShowTagType t = novel ? novel->showTag : ShowTagType::None;
    Show(newBookTag, isWeeklyUpdate && t == ShowTagType::NewBook);
    Show(newChapterTag, isWeeklyUpdate && t == ShowTagType::NewChapter);
    Show(freeTag, isWeeklyUpdate && t == ShowTagType::Free);
}

std::optional<double> NovelItem::ProgressPercent(const Novel& n, int c) {
    if (c < 0) return std::nullopt;
    // Text stories divide by latestChapter itself, other types by one more. With stored chapter 4
    // and latestChapter 10, a text story gives 5 x 100 / 10 = 50, another type 5 x 100 / 11, about
    // 45.5. The clamp covers a stored chapter beyond the latest one.
    const int d = n.novelType == NovelType::Text ? n.latestChapter : n.latestChapter + 1;
    if (d <= 0) return std::nullopt;
    return std::clamp((c + 1) * 100.0 / d, 0.0, 100.0);
}

void NovelItem::UpdatReadProgresse() {
    if (!readPb || readPb->IsDisposed() || !novel) return;
    // The default of -1 stands for a story with no stored chapter. ProgressPercent turns it into
    // none, which hides the bar; a stored 0 counts as one chapter.
    const int c = LocalStorage::GetInt(LocalStorageKeys::GetChapterIndexKey(novel->id), -1);
    const std::optional<double> percent = ProgressPercent(*novel, c);
    readPb->SetVisible(percent.has_value());
    if (percent) readPb->SetValue(*percent);
}

void NovelItem::ResetBookIcon() {
    if (!novelIcon) return;
    // Auto size is turned off first so that the size set next holds whatever the dimensions of the
    // picture loaded later.
    novelIcon->SetAutoSize(false);
    novelIcon->SetSize(bookIconSize.x, bookIconSize.y);
    novelIcon->SetScale(1, 1);
    novelIcon->SetUrl(DEFAULT_BOOK);
}

void NovelItem::OnNovelTagUpdate(const NovelTagUpdateEvent& e) {
    // Events for another story are dropped; -1 passes for whichever story the cell holds.
    if (!novel || (e.novelId != -1 && e.novelId != novel->id)) return;
    NovelUtils::UpdateNovelShowTag(novel);
    UpdateNewTag();
}

void NovelItem::OnReadProgressUpdate(const ReadProgressUpdateEvent& e) {
    if (!novel || (e.novelId != -1 && e.novelId != novel->id)) return;
    UpdatReadProgresse();
}

// ---- RankNovelItem

void RankNovelItem::OnConstruct() {
    NovelItem::OnConstruct();
    for (int i = 0; i < 3; ++i) {
        // The parts are named tag1 to tag3, hence i + 1. A missing one leaves null in all three
        // arrays, which ShowTag tolerates.
        auto* t = dynamic_cast<gui::GComponent*>(GetChild("tag" + std::to_string(i + 1)));
        tags[i] = t;
        tagBgs[i] = t ? t->GetChild("tagBg") : nullptr;
        tagTxts[i] = t ? t->GetChild("tagTxt") : nullptr;
    }
    intro = GetChild("intro");
    rank = GetChild("rank");
}

void RankNovelItem::InitView(int index, const NovelPtr& n, const std::shared_ptr<ResLoader>& resLoader,
                             const std::string& cat) {
    NovelItem::InitView(n, resLoader, cat, std::nullopt);
    // The base fill has already returned early for null, so this check guards the reads of n
    // below.
    if (!n) return;
    if (intro)
        intro->SetText(Util::TruncateString(n->introduction, 36,
                                            TruncateOptions::FinishWord |
                                                TruncateOptions::AllowLastWordToGoOverMaxLength |
                                                TruncateOptions::IncludeEllipsis));
    // index counts from 0, the label from 1.
    if (rank) rank->SetText(std::to_string(index + 1));
    const auto words = SplitCategoryTags(n->category);
    // Unlike the single tag of NovelItem, blanks keep their place here: "Love,,Magic" fills the
    // first and third tags and hides the second. Words after the third are not shown.
    for (size_t i = 0; i < 3; ++i) ShowTag(words, i, tags[i], tagTxts[i], tagBgs[i]);
}

// ---- WishNovelItem

void WishNovelItem::OnConstruct() {
    RankNovelItem::OnConstruct();
    rankIcon = dynamic_cast<gui::GLoader*>(GetChild("rankIcon"));
}

void WishNovelItem::InitView(int index, const NovelPtr& n, const std::shared_ptr<ResLoader>& resLoader,
                             const std::string& cat) {
    RankNovelItem::InitView(index, n, resLoader, cat);
    // Indices 0 to 2 show a picture, rank1 to rank3, in place of the number; index 3 shows the
    // text "4". Both parts are set on each fill because a reused cell may move between the two
    // forms.
    const bool medal = index >= 0 && index <= 2;
    Show(rank, !medal);
    Show(rankIcon, medal);
    if (medal && rankIcon) rankIcon->SetUrl("ui://Home/rank" + std::to_string(index + 1));
}

// ---- TopRankNovelItem

void TopRankNovelItem::InitView(const NovelPtr& n, const std::shared_ptr<ResLoader>& resLoader,
                                const std::string& cat) {
    if (!n) {
        // Only the visibility changes: a story and registrations from an earlier fill stay until
        // the next one.
        SetVisible(false);
        return;
    }
    // A refill after fewer stories left the cell hidden.
    SetVisible(true);
    NovelItem::InitView(n, resLoader, cat, std::nullopt);
}

// ---- FreeNovelItem

void FreeNovelItem::OnConstruct() {
    if (auto* mask = GetChild<gui::GComponent>("novelIconMask"))
        novelIcon = mask->GetChild<gui::GLoader>("novelIcon");
    if (novelIcon) bookIconSize = {novelIcon->Width(), novelIcon->Height()};
}

void FreeNovelItem::InitView(const NovelPtr& n, const std::shared_ptr<ResLoader>& resLoader,
                             const std::string& cat) {
    if (!n) return;
    // This writes to the shared record, so other views of the story see bgUrl as its banner from
    // here on.
    if (n->bannerUrl.empty()) n->bannerUrl = n->bgUrl;
    novel = n;
    category = cat;
    NovelUtils::UpdateNovelShowTag(novel);
    ResetBookIcon();
    CommonLoadUtil::LoadAndCacheTexture(novel->bannerUrl, novelIcon, bookIconSize, resLoader, nullptr, false);
    onClick.Set([this] { OnClick(); });
}

void FreeNovelItem::ResetBookIcon() {
    if (!novelIcon) return;
    novelIcon->SetAutoSize(false);
    novelIcon->SetSize(bookIconSize.x, bookIconSize.y);
    novelIcon->SetScale(1, 1);
    novelIcon->SetUrl(DEFAULT_BANNER);
}

void FreeNovelItem::OnClick() {
    if (!novel) return;
    const NovelPtr shown = novel;
    if (shown->showTag == ShowTagType::NewBook) {
        // For a new book the key is built from the story id twice, for a new chapter from the id
        // and the md5. A value of 0 or less means no time is stored yet, so the first tap's time
        // is kept and later taps don't move it.
        const std::string key =
            LocalStorageKeys::GetNovelMd5TimeKey(shown->id, static_cast<int64_t>(shown->id));
        if (LocalStorage::GetLongInt(key, 0) <= 0) {
            LocalStorage::SetLongInt(key, Util::LocalTicks());
            LocalStorage::SetString(LocalStorageKeys::GetNovelMd5Key(shown->id), shown->md5);
        }
    } else if (shown->showTag == ShowTagType::NewChapter) {
        const std::string key = LocalStorageKeys::GetNovelMd5TimeKey(shown->id, shown->md5);
        if (LocalStorage::GetLongInt(key, 0) <= 0) LocalStorage::SetLongInt(key, Util::LocalTicks());
    }
    // Comes after the writes above, so that a handler reading these keys finds them stored.
    if (shown->showTag != ShowTagType::None) engine::EventBus::Inst().Send(NovelTagUpdateEvent{shown->id});
    NovelMgr::Inst().OpenNovelDetail(shown);
    nlohmann::ordered_json p = StoryProps(*shown);
    p[SensorsAttrs::SC] = category;
    SensorsService::Track("home_novel_click", p);
}

// ---- CategoryItem

void CategoryItem::OnConstruct() {
    title = GetChild("title");
    categoryIcon = GetChild<gui::GLoader>("icon");
}

std::string CategoryItem::IconUrl(const std::string& cat) {
    std::string name;
    for (char c : cat) name += static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    // The search resumes after the blank just written, so that blank can't be part of another
    // match. "Sci-Fi / Fantasy" becomes "sci-fi fantasy", while "a / / b" is replaced once and
    // ends as "a / b".
    for (size_t at = name.find(" / "); at != std::string::npos; at = name.find(" / ", at + 1))
        name.replace(at, 3, " ");
    return "ui://Home/" + name;
}

void CategoryItem::InitView(const NovelCategory& novelCategory, int i) {
    category = novelCategory.category;
    index = i;
    if (title) title->SetText(category);
    if (categoryIcon) categoryIcon->SetUrl(IconUrl(category));
    // The handler reads index and category from the cell at tap time, so it reports what the
    // latest fill stored.
    onClick.Set([this] {
        engine::EventBus::Inst().Send(JumpToCategoryTabEvent{index});
        nlohmann::ordered_json p = nlohmann::ordered_json::object();
        p["name"] = category;
        SensorsService::Track("home_category_tab_click", p);
    });
}
