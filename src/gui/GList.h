#pragma once
// A list of items laid out in a column, a row or a grid that flows in either
// direction, with line and column gaps, selection and item clicks.
// Virtual lists hold only the items in view: cells are created on demand from
// the item provider's URL (or the default item) and reused as they scroll out,
// and the item renderer fills a cell each time it comes into view (or the item
// count is set again). Looping virtual lists repeat their items endlessly.
// A cell's own click handlers are the caller's; onClickItem reports taps on
// any item (data: the item object).
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "gui/GComponent.h"

namespace gui {

class GList : public GComponent {
public:
    using ItemRenderer = std::function<void(int index, GObject* item)>;
    using ItemProvider = std::function<std::string(int index)>;

    GList();
    ~GList() override;
    const char* TypeName() const override { return "GList"; }

    const std::string& DefaultItem() const { return defaultItem_; }
    void SetDefaultItem(const std::string& url) { defaultItem_ = url; }
    ListLayoutType Layout() const { return layout_; }
    void SetLayout(ListLayoutType layout);
    float LineGap() const { return lineGap_; }
    void SetLineGap(float gap);
    float ColumnGap() const { return columnGap_; }
    void SetColumnGap(float gap);
    // Items per line of a flowing grid (0: as many as fit).
    int ColumnCount() const { return columnCount_; }
    void SetColumnCount(int count);
    int LineCount() const { return lineCount_; }
    void SetLineCount(int count);
    AlignType Align() const { return align_; }
    void SetAlign(AlignType align);
    VertAlignType VerticalAlign() const { return verticalAlign_; }
    void SetVerticalAlign(VertAlignType align);
    // Makes every item as wide (column) or as tall (row) as the view.
    bool AutoResizeItem() const { return autoResizeItem_; }
    void SetAutoResizeItem(bool on);
    ListSelectionMode SelectionMode() const { return selectionMode_; }
    void SetSelectionMode(ListSelectionMode mode) { selectionMode_ = mode; }

    ItemRenderer itemRenderer;
    ItemProvider itemProvider;

    // Pool: objects removed to the pool are reused by AddItemFromPool.
    GObject* AddItemFromPool(const std::string& url = "");
    // An object for the URL from the pool, or a new one (not added to the list).
    std::shared_ptr<GObject> GetFromPool(const std::string& url = "");
    void ReturnToPool(std::shared_ptr<GObject> obj);
    void RemoveChildToPool(GObject* child);
    void RemoveChildrenToPool(int begin = 0, int end = -1);

    // Item count. Non-virtual lists add or remove children (from the pool) and
    // render each; virtual lists re-render the cells in view.
    int NumItems() const;
    void SetNumItems(int count);
    void SetVirtual();
    void SetVirtualAndLoop();
    bool IsVirtual() const { return virtual_; }
    bool IsLooping() const { return loop_; }
    // Size a virtual list assumes for items not rendered yet (default: the default item's size).
    Vec2 VirtualItemSize() const { return itemSize_; }
    void SetVirtualItemSize(Vec2 size);
    // Re-renders the cells in view.
    void RefreshVirtualList();

    // Child index <-> item index (differ in virtual lists).
    int ChildIndexToItemIndex(int childIndex) const;
    int ItemIndexToChildIndex(int itemIndex) const;
    // Child index of the first item at least partly in view.
    int GetFirstChildInView() const;
    // Scrolls so the item shows (only as far as needed, or to the start with setFirst).
    void ScrollToView(int itemIndex, bool animated = false, bool setFirst = false);

    int SelectedIndex() const;
    void SetSelectedIndex(int index);
    std::vector<int> GetSelection() const;
    void AddSelection(int index, bool scrollItToView = false);
    void RemoveSelection(int index);
    void ClearSelection();
    void SelectAll();

    // Sizes the list to show its first `itemCount` items (-1: all), at least minSize.
    void ResizeToFit(int itemCount = -1, float minSize = 0);

    Rect ContentBounds() override;
    void SetupBeforeAdd(const nlohmann::json& desc) override;
    void ConstructFromDesc(const nlohmann::json& desc) override;
    // Package of the description (relative item names resolve against it).
    void SetContextPackage(const std::string& package) { contextPackage_ = package; }

    EventListener onClickItem;

    // Internal: the root reports a click that bubbled through this item.
    void HandleItemClick(GObject* item, EventContext& context);
    // Internal: lays the children out (non-virtual) or refreshes the cells in view (virtual).
    void UpdateLayout();

protected:
    void HandleSizeChanged() override;
    void HandleDispose() override;

private:
    struct VirtualItem {
        Vec2 size;
        std::shared_ptr<GObject> obj;
        bool selected = false;
        bool measured = false;  // size read from a rendered cell, not estimated
    };
    // The authored size of an item's template (the estimate for rows not rendered yet).
    Vec2 TemplateSize(const std::string& url);
    std::map<std::string, Vec2> templateSizes_;
    std::string ItemUrl(int index) const;
    void LayoutChildren();
    void RefreshVirtual(bool forceRender);
    void RefreshPass(bool forceRender);
    void HandleScroll();
    float ItemPos(int index) const;  // start along the main axis (virtual)
    int VirtualCount() const;        // items including loop copies
    void LoopRecenter();
    bool Horizontal() const;
    void SetSelectedOnItem(GObject* item, bool selected);
    bool ItemSelected(GObject* item) const;

    int GridColumns() const;
    void ComputeStarts();
    Rect ItemRect(int virtualIndex) const;

    std::vector<float> itemStarts_;
    std::string defaultItem_;
    ListLayoutType layout_ = ListLayoutType::SingleColumn;
    float lineGap_ = 0, columnGap_ = 0;
    int columnCount_ = 0, lineCount_ = 0;
    AlignType align_ = AlignType::Left;
    VertAlignType verticalAlign_ = VertAlignType::Top;
    bool autoResizeItem_ = true;
    ListSelectionMode selectionMode_ = ListSelectionMode::Single;
    std::map<std::string, std::vector<std::shared_ptr<GObject>>> pool_;
    int lastSelected_ = -1;

    bool virtual_ = false;
    bool loop_ = false;
    int numItems_ = 0;
    Vec2 itemSize_;
    std::vector<VirtualItem> items_;  // virtual items (loop: numItems_ * LOOP_COPIES)
    int firstIndex_ = 0;              // virtual index of the first child
    bool refreshing_ = false;
    bool countChanged_ = false;  // the item count was set during a refresh
    int scrollListenerId_ = 0;
    std::string contextPackage_;
    static constexpr int LOOP_COPIES = 5;
    static constexpr int MAX_COUNT_RESTARTS = 16;
};

}  // namespace gui
