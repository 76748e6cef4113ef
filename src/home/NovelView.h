#pragma once
// The Novels tab (page 2 of the home window): fetched from the service the
// first time the tab is shown (only the parts the cache lacks: the text and
// chat lists, the Novels banners), with a loading indicator kept up at least
// 0.3 s and a retry control while the tab is unbuilt; built once into one
// vertical list: the banner carousel, the "E-BOOK" list and the
// "Chat Texting Stories" list.
#include <memory>
#include <string>

#include "model/Novel.h"
#include "model/records/TextNovelLists.h"
#include "ui/BaseView.h"

namespace gui {
class Controller;
class GList;
class GObject;
}  // namespace gui
class BannerView;

class NovelView : public BaseView {
public:
    static constexpr int TAB_INDEX = 2;
    static constexpr float LEAST_LOADING_SECONDS = 0.3f;
    static constexpr const char* TEXT_TITLE = "E-BOOK";
    static constexpr const char* CHAT_TITLE = "Chat Texting Stories";

    NovelView();
    ~NovelView() override;

    void Init() override;
    void OnViewDestroyed() override;

    void OnTabChanged();
    void OnRetryCmpClick();
    void FetchNovelInfo();
    void InitView();
    void InitTextNovelsItem(const TextNovelList* data);
    void InitChatNovelsItem(const TextNovelList* data);
    void RenderListItem(gui::GObject* cell, const NovelPtr& novel, NovelType novelType,
                        const std::string& title);

    gui::GList* allList = nullptr;
    gui::GObject* retryCmp = nullptr;
    gui::GObject* loading = nullptr;
    gui::Controller* tabControl = nullptr;
    int selectedIndex = -1;
    std::unique_ptr<BannerView> bannerView;
    bool isInit = false;
    int needDataCnt = 0;
    int getDataCnt = 0;
    int sucDataCnt = 0;
    double startTime = 0;

private:
    void OnReport(bool success);
    std::shared_ptr<bool> alive = std::make_shared<bool>(true);
};
