/*
 * Arranges children as a column, a row or a wrapping flow, recycles them through a pool keyed by
 * resource URL, and tracks which are selected. A plain list holds one child per item and
 * LayoutChildren places them. A virtual list keeps a VirtualItem record per row but creates cells
 * only for rows in view: each scroll, count or layout change reaches RefreshVirtual, which runs
 * RefreshPass to pick the range, swap cells with the pool, call itemRenderer and place the result.
 * Looping repeats the records LOOP_COPIES times and LoopRecenter shifts the position by whole
 * cycles. SetVirtual needs the scroll pane to exist already.
 */
#include "gui/GList.h"

#include <algorithm>
#include <cmath>
#include <nlohmann/json.hpp>

#include "engine/Log.h"
#include "gui/DescReader.h"
#include "gui/GButton.h"
#include "gui/ScrollPane.h"
#include "gui/UIPackage.h"

namespace gui {

GList::GList() {
    opaque_ = true;
}

// Pooled objects have no parent to dispose them, so the list does it. After HandleDispose the pool
// is empty and this loop has nothing left to do.
GList::~GList() {
    for (auto& [url, objs] : pool_)
        for (auto& o : objs) o->Dispose();
}

// Tells along which axis the content grows, not how a line is filled. FlowVertical fills each line
// downwards but adds new lines sideways, so it counts as horizontal.
bool GList::Horizontal() const {
    return layout_ == ListLayoutType::SingleRow || layout_ == ListLayoutType::FlowVertical;
}

void GList::SetLayout(ListLayoutType layout) {
    layout_ = layout;
    UpdateLayout();
}
void GList::SetLineGap(float gap) {
    lineGap_ = gap;
    UpdateLayout();
}
void GList::SetColumnGap(float gap) {
    columnGap_ = gap;
    UpdateLayout();
}
void GList::SetColumnCount(int count) {
    // Zero means no fixed count: the flow then wraps by the available width. Negative input is
    // clamped to it.
    columnCount_ = std::max(0, count);
    UpdateLayout();
}
void GList::SetLineCount(int count) {
    lineCount_ = std::max(0, count);
    UpdateLayout();
}
void GList::SetAlign(AlignType align) {
    align_ = align;
    UpdateLayout();
}
void GList::SetVerticalAlign(VertAlignType align) {
    verticalAlign_ = align;
    UpdateLayout();
}
void GList::SetAutoResizeItem(bool on) {
    autoResizeItem_ = on;
    UpdateLayout();
}

// An empty answer from itemProvider falls back to the default item, so a provider only has to name
// the exceptional rows.
std::string GList::ItemUrl(int index) const {
    std::string url = itemProvider ? itemProvider(index) : std::string();
    return url.empty() ? defaultItem_ : url;
}

std::shared_ptr<GObject> GList::GetFromPool(const std::string& url) {
    const std::string key = url.empty() ? defaultItem_ : url;
    // Objects are filed under their own ResourceURL in ReturnToPool, so a lookup hits only when
    // the requested URL is the same string. The last one returned is reused first.
    auto& objs = pool_[key];
    if (!objs.empty()) {
        auto obj = objs.back();
        objs.pop_back();
        return obj;
    }
    if (key.empty()) {
        engine::LogError("UI: list '" + Name() + "' has no default item");
        return nullptr;
    }
    return UIPackage::CreateObjectFromURL(key);
}

GObject* GList::AddItemFromPool(const std::string& url) {
    auto obj = GetFromPool(url);
    if (!obj) return nullptr;
    GObject* raw = AddChild(std::move(obj));
    if (!virtual_) LayoutChildren();
    return raw;
}

// The pointer is taken by value so that the object outlives RemoveChild, which may drop the
// parent's reference. Selection is cleared here so that a reused cell does not bring the old row's
// state with it.
void GList::ReturnToPool(std::shared_ptr<GObject> obj) {
    if (!obj || obj->IsDisposed()) return;
    if (obj->Parent()) obj->Parent()->RemoveChild(obj.get());
    SetSelectedOnItem(obj.get(), false);
    pool_[obj->ResourceURL()].push_back(std::move(obj));
}

void GList::RemoveChildToPool(GObject* child) {
    auto obj = RemoveChild(child);
    if (obj) ReturnToPool(std::move(obj));
    if (!virtual_) LayoutChildren();
}

void GList::RemoveChildrenToPool(int begin, int end) {
    // A negative or too large end means the last child. Walking backwards keeps the lower indexes
    // valid while children are removed.
    if (end < 0 || end >= NumChildren()) end = NumChildren() - 1;
    for (int i = end; i >= begin && i < NumChildren(); --i) ReturnToPool(RemoveChildAt(i));
    if (!virtual_) LayoutChildren();
}

int GList::NumItems() const {
    return virtual_ ? numItems_ : NumChildren();
}

void GList::SetNumItems(int count) {
    count = std::max(0, count);
    if (virtual_) {
        // Reached when an item renderer changes the count in the middle of a refresh. The flag
        // makes RefreshPass stop and RefreshVirtual start over, because the RefreshVirtual call
        // further down returns at once while refreshing_ is set.
        if (refreshing_ && count != numItems_) countChanged_ = true;
        numItems_ = count;
        const int total = VirtualCount();
        // Cells of rows that are about to vanish must go to the pool before resize destroys their
        // records, otherwise they would remain children with no row.
        if (static_cast<int>(items_.size()) > total) {
            for (int i = total; i < static_cast<int>(items_.size()); ++i)
                if (items_[i].obj) ReturnToPool(items_[i].obj);
        }
        items_.resize(total, VirtualItem{itemSize_, nullptr, false, false});
        // Indexes may now stand for other rows: sizes are estimated again from each row's template.
        const bool horizontal = Horizontal();
        for (int i = 0; i < total; ++i) {
            VirtualItem& item = items_[i];
            if (item.obj) continue;  // cells in view are measured when rendered below
            item.measured = false;
            const Vec2 t =
                itemProvider ? TemplateSize(ItemUrl(loop_ ? i % std::max(1, numItems_) : i)) : itemSize_;
            // Only the size along the scroll axis comes from the template. A FlowHorizontal grid
            // needs equal cells, because its positions are computed from itemSize_ alone.
            item.size = layout_ == ListLayoutType::FlowHorizontal ? itemSize_
                        : horizontal                              ? Vec2{t.x, itemSize_.y}
                                                                  : Vec2{itemSize_.x, t.y};
        }
        if (loop_) LoopRecenter();
        RefreshVirtual(true);
        return;
    }
    while (NumChildren() > count) ReturnToPool(RemoveChildAt(NumChildren() - 1));
    // Existing children are reused in place. One is swapped only if a provider now names another
    // template for its index; without a provider the child stays, whatever its URL.
    for (int i = 0; i < count; ++i) {
        const std::string url = ItemUrl(i);
        GObject* child = GetChildAt(i);
        if (child && itemProvider && child->ResourceURL() != url) {
            ReturnToPool(RemoveChildAt(i));
            child = nullptr;
        }
        if (!child) {
            auto obj = GetFromPool(url);
            // With no object to be had for this row the loop ends, so the list may hold fewer
            // children than were asked for.
            if (!obj) break;
            child = AddChildAt(std::move(obj), i);
        }
        if (itemRenderer) itemRenderer(i, child);
    }
    LayoutChildren();
}

// Switches to virtual mode for good; nothing here turns it off again. Present children go to the
// pool, and rows appear once SetNumItems gives a count.
void GList::SetVirtual() {
    if (virtual_) return;
    if (!scrollPane_) {
        engine::LogError("UI: list '" + Name() + "' cannot be virtual without scrolling");
        return;
    }
    // Set before the children are removed, so that RemoveChildrenToPool skips the plain layout.
    virtual_ = true;
    RemoveChildrenToPool();
    // The estimated cell size is, in order, one already set, the default item's authored size, or
    // 100 x 100. It must end up positive because the range search in RefreshPass divides by the
    // line height.
    if (itemSize_.x <= 0 || itemSize_.y <= 0) {
        if (const PackageItem* item = UIPackage::GetItemByURL(defaultItem_)) {
            DescReader::Scope scope(item->packageName, item->name);
            if (float size[2]; DescReader::Numbers(item->desc, "size", size, 2))
                itemSize_ = {size[0], size[1]};
        }
        if (itemSize_.x <= 0 || itemSize_.y <= 0) itemSize_ = {100, 100};
    }
    scrollListenerId_ = scrollPane_->onScroll.Add([this] { HandleScroll(); }, this);
    // LoopRecenter refuses to act while the pane is dragged or moving, so the jump between copies
    // is tried again when scrolling ends.
    scrollPane_->onScrollEnd.Add(
        [this] {
            if (loop_) LoopRecenter();
        },
        this);
}

void GList::SetVirtualAndLoop() {
    SetVirtual();
    // SetVirtual can fail for want of a scroll pane, and looping is enabled only if it succeeded.
    if (virtual_) loop_ = true;
}

// Looks up a row's size without creating its object, so a long list can be estimated cheaply.
// Results are kept per URL, including the fallback to itemSize_ when the package gives no positive
// size.
Vec2 GList::TemplateSize(const std::string& url) {
    if (auto it = templateSizes_.find(url); it != templateSizes_.end()) return it->second;
    Vec2 size = itemSize_;
    if (const PackageItem* item = UIPackage::GetItemByURL(url); item && item->width > 0 && item->height > 0)
        size = {static_cast<float>(item->width), static_cast<float>(item->height)};
    templateSizes_[url] = size;
    return size;
}

void GList::SetVirtualItemSize(Vec2 size) {
    itemSize_ = size;
    // Rows that have a cell keep the size measured from it; only estimates are replaced.
    for (auto& i : items_)
        if (!i.obj) i.size = size;
    if (virtual_) RefreshVirtual(false);
}

void GList::RefreshVirtualList() {
    if (virtual_) RefreshVirtual(true);
}

// Number of records in items_, not of distinct rows. Loops that walk records use this, while
// public indexes run up to numItems_.
int GList::VirtualCount() const {
    return loop_ ? numItems_ * LOOP_COPIES : numItems_;
}

int GList::ChildIndexToItemIndex(int childIndex) const {
    if (!virtual_) return childIndex;
    if (childIndex < 0 || childIndex >= NumChildren() || numItems_ == 0) return -1;
    // Works because RefreshPass leaves children_ in row order starting at firstIndex_. In a loop
    // of 5 items with firstIndex_ 13, child 4 is record 17, which is item 2.
    const int v = firstIndex_ + childIndex;
    return loop_ ? v % numItems_ : v;
}

// In a virtual list only rows with a cell can be found, so -1 also means out of view. When a loop
// shows several copies, the first one is returned.
int GList::ItemIndexToChildIndex(int itemIndex) const {
    if (!virtual_) return itemIndex;
    for (int c = 0; c < NumChildren(); ++c)
        if (ChildIndexToItemIndex(c) == itemIndex) return c;
    return -1;
}

int GList::GetFirstChildInView() const {
    for (int i = 0; i < NumChildren(); ++i)
        if (IsChildInView(children_[i].get())) return i;
    return -1;
}

// --- layout -----------------------------------------------------------------

void GList::UpdateLayout() {
    if (virtual_)
        RefreshVirtual(false);
    else
        LayoutChildren();
}

void GList::HandleSizeChanged() {
    GComponent::HandleSizeChanged();
    // Size changes during ConstructFromDesc are ignored, since the settings are only partly read
    // then; it lays out once at its end.
    if (!underConstruct_) UpdateLayout();
}

// Places the children of a plain list with a running cursor. Hidden children are skipped and leave
// neither a hole nor a gap. Sizes are the Actual ones, unlike RefreshPass, which measures cells
// unscaled.
void GList::LayoutChildren() {
    const float viewW = ViewWidth(), viewH = ViewHeight();
    float cursorX = 0, cursorY = 0, lineSize = 0;
    int inLine = 0;
    for (auto& c : children_) {
        GObject* o = c.get();
        if (!o->InternalVisible()) continue;
        switch (layout_) {
            case ListLayoutType::SingleColumn:
                // Items are stretched to the view width only when the pane scrolls purely
                // vertically.
                if (autoResizeItem_ && scrollPane_ && scrollPane_->Type() == ScrollType::Vertical)
                    o->SetWidth(viewW);
                o->SetXY(align_ == AlignType::Center  ? std::floor((viewW - o->ActualWidth()) / 2)
                         : align_ == AlignType::Right ? viewW - o->ActualWidth()
                                                      : 0,
                         cursorY);
                cursorY += o->ActualHeight() + lineGap_;
                break;
            case ListLayoutType::SingleRow:
                if (autoResizeItem_ && scrollPane_ && scrollPane_->Type() == ScrollType::Horizontal)
                    o->SetHeight(viewH);
                o->SetXY(cursorX, verticalAlign_ == VertAlignType::Middle
                                      ? std::floor((viewH - o->ActualHeight()) / 2)
                                  : verticalAlign_ == VertAlignType::Bottom ? viewH - o->ActualHeight()
                                                                            : 0);
                cursorX += o->ActualWidth() + columnGap_;
                break;
            case ListLayoutType::FlowHorizontal:
                // With view width 320, items of 100 and a gap of 10, items start at 0, 110 and
                // 220. The third ends at exactly 320 and fits; the fourth would end at 430 and
                // wraps. The inLine test lets an item wider than the view have a line of its own,
                // and the half pixel absorbs rounding.
                if (inLine > 0 && ((columnCount_ > 0 && inLine >= columnCount_) ||
                                   (columnCount_ == 0 && cursorX + o->ActualWidth() > viewW + 0.5f))) {
                    // The next line starts below the tallest item of the finished one, so lineSize
                    // must be used before it is reset.
                    cursorY += lineSize + lineGap_;
                    cursorX = 0;
                    lineSize = 0;
                    inLine = 0;
                }
                o->SetXY(cursorX, cursorY);
                cursorX += o->ActualWidth() + columnGap_;
                lineSize = std::max(lineSize, o->ActualHeight());
                ++inLine;
                break;
            case ListLayoutType::FlowVertical:
                // The same wrapping rule with the axes swapped: lineCount_ limits the items per
                // column, and the widest item sets the column's width.
                if (inLine > 0 && ((lineCount_ > 0 && inLine >= lineCount_) ||
                                   (lineCount_ == 0 && cursorY + o->ActualHeight() > viewH + 0.5f))) {
                    cursorX += lineSize + columnGap_;
                    cursorY = 0;
                    lineSize = 0;
                    inLine = 0;
                }
                o->SetXY(cursorX, cursorY);
                cursorY += o->ActualHeight() + lineGap_;
                lineSize = std::max(lineSize, o->ActualWidth());
                ++inLine;
                break;
        }
    }
    SetBoundsChangedFlag();
}

// Computes the content size of a virtual list from its records, since the children cover only the
// visible part. itemStarts_ must be current, which is why callers run ComputeStarts before
// EnsureBoundsCorrect.
Rect GList::ContentBounds() {
    if (!virtual_) return GComponent::ContentBounds();
    const int n = VirtualCount();
    if (n == 0) return {};
    if (layout_ == ListLayoutType::FlowHorizontal) {
        const int cols = GridColumns();
        // Rounds up to whole lines: 7 items in 3 columns make 3 lines, and with 50 high cells and
        // a gap of 10 the height is 170.
        const int lines = (n + cols - 1) / cols;
        return {0, 0, ViewWidth(), lines * itemSize_.y + (lines - 1) * lineGap_};
    }
    const float end = ItemPos(n - 1) + (Horizontal() ? items_[n - 1].size.x : items_[n - 1].size.y);
    return Horizontal() ? Rect{0, 0, end, ViewHeight()} : Rect{0, 0, ViewWidth(), end};
}

int GList::GridColumns() const {
    if (columnCount_ > 0) return columnCount_;
    const float w = itemSize_.x + columnGap_;
    // The last column needs no gap after it, so one gap is added to the width first: with a view
    // of 320, cells of 100 and a gap of 10, 330 / 110 gives 3 columns. At least one column is
    // returned, so callers can divide by the result.
    return std::max(1, static_cast<int>(std::floor((ViewWidth() + columnGap_) / (w > 0 ? w : 1))));
}

float GList::ItemPos(int index) const {
    if (index <= 0 || index > static_cast<int>(items_.size())) return 0;
    return itemStarts_.size() > static_cast<size_t>(index) ? itemStarts_[index] : 0;
}

// Builds running sums with one entry more than there are rows. Sizes 50 and 50 with a gap of 10
// give 0, 60, 120, so entry i + 1 minus the gap is the end of row i. Any change to a row's size
// makes the table stale until this runs again.
void GList::ComputeStarts() {
    const int n = VirtualCount();
    itemStarts_.assign(n + 1, 0);
    const float gap = Horizontal() ? columnGap_ : lineGap_;
    for (int i = 0; i < n; ++i)
        itemStarts_[i + 1] = itemStarts_[i] + (Horizontal() ? items_[i].size.x : items_[i].size.y) + gap;
}

Rect GList::ItemRect(int v) const {
    if (layout_ == ListLayoutType::FlowHorizontal) {
        const int cols = GridColumns();
        const int line = v / cols, col = v % cols;
        return {col * (itemSize_.x + columnGap_), line * (itemSize_.y + lineGap_), itemSize_.x, itemSize_.y};
    }
    const Vec2 s = items_[v].size;
    if (Horizontal()) return {ItemPos(v), 0, s.x, s.y};
    return {0, ItemPos(v), s.x, s.y};
}

void GList::HandleScroll() {
    // RefreshPass can itself move the pane, so scroll events that arrive during a refresh are
    // ignored.
    if (virtual_ && !refreshing_) RefreshVirtual(false);
}

// Moves the position by whole cycles back into the middle copies. As every copy looks alike, the
// jump does not show. It is skipped during a drag or movement, which would otherwise be disturbed.
void GList::LoopRecenter() {
    if (!loop_ || numItems_ == 0 || !scrollPane_ || scrollPane_->IsDragging() || scrollPane_->IsMoving())
        return;
    ComputeStarts();
    const bool horizontal = Horizontal();
    float cycle = 0;
    if (layout_ == ListLayoutType::FlowHorizontal) {
        const int cols = GridColumns();
        // A cycle of items need not fill whole lines.
        cycle = static_cast<float>(numItems_) / static_cast<float>(cols) * (itemSize_.y + lineGap_);
    } else {
        // The start of the second copy is the length of one cycle, including the gap after its
        // last item.
        cycle = itemStarts_[numItems_];
    }
    if (cycle <= 0) return;
    float pos = horizontal ? scrollPane_->PosX() : scrollPane_->PosY();
    // Keep the position inside the middle copies so both directions have room.
    const float low = cycle, high = cycle * (LOOP_COPIES - 2);
    bool moved = false;
    // With a cycle of 300, a position of 50 becomes 350, which shows the same items with a full
    // copy before them.
    while (pos < low) {
        pos += cycle;
        moved = true;
    }
    while (pos >= high + cycle) {
        pos -= cycle;
        moved = true;
    }
    if (pos >= high) {
        pos -= cycle;
        moved = true;
    }
    if (!moved) return;
    // The content size is brought up to date before the new position is written. The position is
    // assigned directly to the pane's field, so the refresh below has to be called by hand.
    SetBoundsChangedFlag();
    EnsureBoundsCorrect();
    if (horizontal)
        scrollPane_->posX_ = pos;
    else
        scrollPane_->posY_ = pos;
    RefreshVirtual(false);
}

void GList::RefreshVirtual(bool forceRender) {
    // The refreshing_ test blocks nested refreshes started from a renderer or a scroll event,
    // which would change children_ and items_ under the running pass.
    if (!virtual_ || !scrollPane_ || refreshing_) return;
    refreshing_ = true;
    // A renderer may set the item count (a paging list loads more at its last
    // row, or clears itself). The items the pass was walking may be gone then,
    // so the pass stops after that call and a new one starts on the new count.
    for (int restart = 0;; ++restart) {
        countChanged_ = false;
        RefreshPass(forceRender);
        if (!countChanged_) break;
        // Bounds the restarts, so a renderer that changes the count each time ends in a logged
        // error rather than an endless loop.
        if (restart == MAX_COUNT_RESTARTS) {
            engine::LogError("UI: list '" + Name() +
                             "': its item renderer changes the item count on every refresh");
            break;
        }
        // After a count change the same cell may stand for another row, so the next pass renders
        // every visible one again.
        forceRender = true;
    }
    refreshing_ = false;
}

void GList::RefreshPass(bool forceRender) {
    const bool horizontal = Horizontal();
    const int n = VirtualCount();
    // Remembers which rows were rendered across the repeated passes below, so that a forced
    // refresh does not call the renderer again for a row already done.
    std::vector<bool> rendered(n, false);
    bool stickBottom = false;
    {
        ComputeStarts();
        SetBoundsChangedFlag();
        const float overlapBefore = horizontal ? scrollPane_->OverlapWidth() : scrollPane_->OverlapHeight();
        const float posBefore = horizontal ? scrollPane_->PosX() : scrollPane_->PosY();
        // Notes whether the view rests at the very end, within half a pixel. If so, the loop below
        // keeps it at the end while measured sizes replace estimates and the content length
        // changes.
        stickBottom = overlapBefore > 0 && posBefore >= overlapBefore - 0.5f;
    }
    int first = 0, last = -1;
    bool stopped = false;
    // Rendering may show that a cell's size differs from its estimate, which shifts later rows and
    // changes the visible range. The range is then worked out again, at most four times; usually
    // no size changes and the loop ends early.
    for (int pass = 0; pass < 4 && !stopped; ++pass) {
        ComputeStarts();
        SetBoundsChangedFlag();
        EnsureBoundsCorrect();
        if (stickBottom) {
            const float overlap = horizontal ? scrollPane_->OverlapWidth() : scrollPane_->OverlapHeight();
            if (horizontal)
                scrollPane_->posX_ = overlap;
            else
                scrollPane_->posY_ = overlap;
        }
        const float pos = horizontal ? scrollPane_->PosX() : scrollPane_->PosY();
        const float view = horizontal ? ViewWidth() : ViewHeight();
        // The items that overlap [pos, pos + view).
        first = 0;
        last = -1;
        if (layout_ == ListLayoutType::FlowHorizontal) {
            const int cols = GridColumns();
            const float lineH = itemSize_.y + lineGap_;
            const int firstLine = std::max(0, static_cast<int>(std::floor(pos / lineH)));
            const int lastLine = static_cast<int>(std::floor((pos + view - 0.01f) / lineH));
            first = std::min(n, firstLine * cols);
            last = std::min(n - 1, (lastLine + 1) * cols - 1);
        } else {
            while (first < n && itemStarts_[first + 1] - (horizontal ? columnGap_ : lineGap_) <= pos) ++first;
            // The search above skipped rows that end at or before the position. For rows of 50
            // with a gap of 10, position 55 and view 100, row 0 ends at 50 and is skipped; rows 1
            // and 2 start at 60 and 120, before 155, so the range is 1 to 2.
            last = first - 1;
            while (last + 1 < n && itemStarts_[last + 1] < pos + view) ++last;
            // A position beyond the last row still keeps that row, so a non-empty list does not
            // lose all its cells.
            if (n > 0 && first >= n) {
                first = n - 1;
                last = n - 1;
            }
        }
        // Cells leaving the view go back to the pool.
        for (int i = 0; i < n; ++i)
            if (items_[i].obj && (i < first || i > last)) {
                // Done before new cells are fetched, so that a cell scrolled out at one edge can
                // be reused at the other in the same pass.
                ReturnToPool(items_[i].obj);
                items_[i].obj.reset();
            }
        bool sizeChanged = false;
        for (int i = first; i <= last; ++i) {
            VirtualItem& item = items_[i];
            const int index = loop_ ? i % numItems_ : i;
            const std::string url = ItemUrl(index);
            // A provider may now name another template for this row, and the old cell cannot take
            // that form, so it is exchanged.
            if (item.obj && itemProvider && item.obj->ResourceURL() != url) {
                ReturnToPool(item.obj);
                item.obj.reset();
            }
            bool fresh = false;
            if (!item.obj) {
                item.obj = GetFromPool(url);
                if (!item.obj) continue;
                // The cell is attached by hand rather than through AddChild, so the stage change
                // has to be passed on here as well. Its place in children_ is provisional; the
                // order is fixed after the loop.
                if (item.obj->Parent() != this) {
                    item.obj->SetParentInternal(this);
                    children_.push_back(item.obj);
                    if (OnStage()) item.obj->HandleStageChanged(true);
                }
                fresh = true;
            }
            if (autoResizeItem_) {
                if (!horizontal && layout_ == ListLayoutType::SingleColumn) item.obj->SetWidth(ViewWidth());
                if (horizontal && layout_ == ListLayoutType::SingleRow) item.obj->SetHeight(ViewHeight());
            }
            if ((fresh || forceRender) && !rendered[i]) {
                rendered[i] = true;
                // Pooled cells come back deselected, so the row's stored state is restored first
                // and the renderer already sees it.
                SetSelectedOnItem(item.obj.get(), item.selected);
                if (itemRenderer) itemRenderer(index, item.obj.get());
                // `item` may point into storage the renderer resized.
                if (countChanged_ || static_cast<int>(items_.size()) != n) {
                    stopped = true;
                    break;
                }
            }
            // Unscaled: a cell's scale (a zoom effect) is drawn over its place, it does not move the others.
            const Vec2 size{item.obj->Width(), item.obj->Height()};
            // Only a difference along the scroll axis moves other rows and calls for another pass.
            // In a grid the measured size does not affect positions at all.
            if (layout_ != ListLayoutType::FlowHorizontal &&
                (horizontal ? size.x : size.y) != (horizontal ? item.size.x : item.size.y))
                sizeChanged = true;
            item.size = size;
            item.measured = true;
            if (loop_) {
                // Every copy of an item has the same size.
                for (int c = index; c < n; c += numItems_) items_[c].size = size;
            }
        }
        if (!sizeChanged) break;
    }
    // Children in item order, placed (over the items as they stand now).
    const int count = static_cast<int>(items_.size());
    // A stopped pass may leave items_ with a different length, so the starts are rebuilt before
    // ItemRect reads them, and the loops below also check against count.
    if (stopped) ComputeStarts();
    std::vector<std::shared_ptr<GObject>> ordered;
    // Cells were appended in the order they were fetched, so after scrolling backwards an earlier
    // row may come last. Sorting them by row restores the order that ChildIndexToItemIndex relies
    // on.
    for (int i = first; i <= last && i < count; ++i)
        if (i >= 0 && items_[i].obj) ordered.push_back(items_[i].obj);
    // Cells made by the renderer outside the list's control stay after them.
    for (auto& c : children_)
        if (std::find(ordered.begin(), ordered.end(), c) == ordered.end()) ordered.push_back(c);
    children_ = std::move(ordered);
    firstIndex_ = std::max(0, first);
    for (int i = first; i <= last && i < count; ++i) {
        if (i < 0 || !items_[i].obj) continue;
        const Rect r = ItemRect(i);
        items_[i].obj->SetXY(r.x, r.y);
    }
    SetBoundsChangedFlag();
    EnsureBoundsCorrect();
}

// --- selection and clicks -----------------------------------------------------

void GList::SetSelectedOnItem(GObject* item, bool selected) {
    if (auto* b = dynamic_cast<GButton*>(item)) {
        if (b->Mode() == ButtonMode::Common) return;
        b->SetSelected(selected);
    }
}

bool GList::ItemSelected(GObject* item) const {
    auto* b = dynamic_cast<GButton*>(item);
    return b && b->Selected();
}

int GList::SelectedIndex() const {
    if (virtual_) {
        // Checking the first copy is enough in a loop, because AddSelection and RemoveSelection
        // write the flag to all copies.
        for (int i = 0; i < numItems_; ++i)
            if (items_[i].selected) return i;
        return -1;
    }
    for (int i = 0; i < NumChildren(); ++i)
        if (ItemSelected(children_[i].get())) return i;
    // Children that are not buttons cannot hold a selected state, so for them lastSelected_ is the
    // only record.
    return lastSelected_ >= 0 && lastSelected_ < NumChildren() &&
                   !dynamic_cast<GButton*>(children_[lastSelected_].get())
               ? lastSelected_
               : -1;
}

// A negative index simply clears the selection.
void GList::SetSelectedIndex(int index) {
    ClearSelection();
    if (index >= 0) AddSelection(index);
}

std::vector<int> GList::GetSelection() const {
    std::vector<int> out;
    if (virtual_) {
        for (int i = 0; i < numItems_; ++i)
            if (items_[i].selected) out.push_back(i);
    } else {
        for (int i = 0; i < NumChildren(); ++i)
            if (ItemSelected(children_[i].get()) ||
                (i == lastSelected_ && !dynamic_cast<GButton*>(children_[i].get())))
                out.push_back(i);
    }
    return out;
}

void GList::AddSelection(int index, bool scrollItToView) {
    if (selectionMode_ == ListSelectionMode::None || index < 0 || index >= NumItems()) return;
    if (selectionMode_ == ListSelectionMode::Single) ClearSelection();
    lastSelected_ = index;
    if (virtual_) {
        // Marks each copy of a looping item: with 5 items, index 2 touches records 2, 7, 12 and so
        // on. Without looping the break ends it after one. Rows out of view keep just the flag,
        // which RefreshPass applies when they get a cell.
        for (int c = index; c < VirtualCount(); c += std::max(1, numItems_)) {
            items_[c].selected = true;
            if (items_[c].obj) SetSelectedOnItem(items_[c].obj.get(), true);
            if (!loop_) break;
        }
    } else {
        SetSelectedOnItem(children_[index].get(), true);
    }
    if (scrollItToView) ScrollToView(index);
}

void GList::RemoveSelection(int index) {
    if (index < 0 || index >= NumItems()) return;
    if (virtual_) {
        for (int c = index; c < VirtualCount(); c += std::max(1, numItems_)) {
            items_[c].selected = false;
            if (items_[c].obj) SetSelectedOnItem(items_[c].obj.get(), false);
            if (!loop_) break;
        }
    } else {
        SetSelectedOnItem(children_[index].get(), false);
    }
    if (lastSelected_ == index) lastSelected_ = -1;
}

void GList::ClearSelection() {
    if (virtual_) {
        for (auto& i : items_) {
            i.selected = false;
            if (i.obj) SetSelectedOnItem(i.obj.get(), false);
        }
    } else {
        for (auto& c : children_) SetSelectedOnItem(c.get(), false);
    }
    lastSelected_ = -1;
}

void GList::SelectAll() {
    for (int i = 0; i < NumItems(); ++i) AddSelection(i);
}

void GList::HandleItemClick(GObject* item, EventContext& context) {
    const int child = GetChildIndex(item);
    const int index = ChildIndexToItemIndex(child);
    // An object that is not a child yields -1 and changes no selection, yet onClickItem is still
    // raised below. Multiple mode toggles the item, while single mode selects it again even if it
    // was selected.
    if (index >= 0 && selectionMode_ != ListSelectionMode::None) {
        if (selectionMode_ == ListSelectionMode::Multiple) {
            const auto sel = GetSelection();
            if (std::find(sel.begin(), sel.end(), index) != sel.end())
                RemoveSelection(index);
            else
                AddSelection(index);
        } else {
            SetSelectedIndex(index);
        }
    }
    // A copy is changed, so the caller's context keeps its own sender and data.
    EventContext itemContext = context;
    itemContext.sender = this;
    itemContext.data = item;
    onClickItem.Call(itemContext);
}

void GList::ScrollToView(int itemIndex, bool animated, bool setFirst) {
    if (!scrollPane_ || itemIndex < 0 || itemIndex >= NumItems()) return;
    Rect r;
    if (virtual_) {
        // The target row may have no cell, so its place comes from the records, and the starts
        // must be fresh for that.
        ComputeStarts();
        int v = itemIndex;
        if (loop_) {
            // The copy nearest the current position.
            const float pos = Horizontal() ? scrollPane_->PosX() : scrollPane_->PosY();
            float best = 1e30f;
            // Tries every copy of the item and keeps the one whose start is closest, which avoids
            // a long scroll across the copies.
            for (int c = itemIndex; c < VirtualCount(); c += numItems_) {
                const Rect cr = ItemRect(c);
                const float d = std::fabs((Horizontal() ? cr.x : cr.y) - pos);
                if (d < best) {
                    best = d;
                    v = c;
                }
            }
        }
        r = ItemRect(v);
    } else {
        GObject* c = GetChildAt(itemIndex);
        r = {c->X(), c->Y(), c->ActualWidth(), c->ActualHeight()};
    }
    scrollPane_->ScrollToView(r, animated, setFirst);
}

// Sizes the list along its scroll axis to show the first itemCount items, or all of them if
// negative. Three rows of 50 with a gap of 10 reach 170, and margins of 5 on both ends make 180.
// minSize applies to the total including margins.
void GList::ResizeToFit(int itemCount, float minSize) {
    EnsureBoundsCorrect();
    const int count = itemCount < 0 ? NumItems() : std::min(itemCount, NumItems());
    float extent = 0;
    if (count > 0) {
        if (virtual_) {
            ComputeStarts();
            const Rect r = ItemRect(count - 1);
            extent = Horizontal() ? r.Right() : r.Bottom();
        } else {
            LayoutChildren();
            for (int i = 0; i < count; ++i) {
                GObject* c = children_[i].get();
                if (!c->InternalVisible()) continue;
                extent =
                    std::max(extent, Horizontal() ? c->X() + c->ActualWidth() : c->Y() + c->ActualHeight());
            }
        }
    }
    if (Horizontal())
        SetWidth(std::max(minSize, extent + margin_.left + margin_.right));
    else
        SetHeight(std::max(minSize, extent + margin_.top + margin_.bottom));
}

void GList::HandleDispose() {
    for (auto& [url, objs] : pool_)
        for (auto& o : objs) o->Dispose();
    pool_.clear();
    // Drops the records' references to the cells; cells in view are also held by children_, which
    // is left to the base class.
    items_.clear();
    GComponent::HandleDispose();
}

void GList::SetupBeforeAdd(const nlohmann::json& desc) {
    GComponent::SetupBeforeAdd(desc);
    ConstructFromDesc(desc);
}

void GList::ConstructFromDesc(const nlohmann::json& desc) {
    if (!desc.is_object()) return;
    underConstruct_ = true;
    const std::string layout = DescReader::String(desc, "layout", "column");
    // An unknown name falls back to a single column. The layout must be read before the overflow
    // settings, because Horizontal() picks the default scroll direction there.
    layout_ = layout == "row"              ? ListLayoutType::SingleRow
              : layout == "flowHorizontal" ? ListLayoutType::FlowHorizontal
              : layout == "flowVertical"   ? ListLayoutType::FlowVertical
                                           : ListLayoutType::SingleColumn;
    lineGap_ = DescReader::Float(desc, "lineGap", lineGap_);
    columnGap_ = DescReader::Float(desc, "columnGap", columnGap_);
    columnCount_ = DescReader::Int(desc, "columnCount", columnCount_);
    lineCount_ = DescReader::Int(desc, "lineCount", lineCount_);
    align_ = ParseAlign(DescReader::String(desc, "align", ""), align_);
    verticalAlign_ = ParseVertAlign(DescReader::String(desc, "valign", ""), verticalAlign_);
    autoResizeItem_ = DescReader::Bool(desc, "autoResizeItem", autoResizeItem_);
    const std::string selection = DescReader::String(desc, "selectionMode", "single");
    selectionMode_ = selection == "multiple" ? ListSelectionMode::Multiple
                     : selection == "none"   ? ListSelectionMode::None
                                             : ListSelectionMode::Single;
    defaultItem_ = DescReader::String(desc, "defaultItem", defaultItem_);
    if (!defaultItem_.empty() && defaultItem_.rfind("ui://", 0) != 0 && !contextPackage_.empty())
        defaultItem_ = "ui://" + contextPackage_ + "/" + defaultItem_;
    opaque_ = DescReader::Bool(desc, "opaque", true);
    if (float margin[4]; DescReader::Numbers(desc, "margin", margin, 4))
        margin_ = {margin[0], margin[1], margin[2], margin[3]};
    const std::string overflow = DescReader::String(desc, "overflow", "scroll");
    if (overflow == "scroll") {
        const std::string scroll =
            DescReader::String(desc, "scroll", Horizontal() ? "horizontal" : "vertical");
        SetupOverflow(OverflowType::Scroll, scroll == "horizontal" ? ScrollType::Horizontal
                                            : scroll == "both"     ? ScrollType::Both
                                                                   : ScrollType::Vertical);
        // The pane is used without a check because SetupOverflow was just called with the Scroll
        // type.
        scrollPane_->SetPageMode(DescReader::Bool(desc, "pageMode", false));
        scrollPane_->SetBouncebackEffect(DescReader::Bool(desc, "bounce", scrollPane_->BouncebackEffect()));
        scrollPane_->SetDecelerationRate(
            DescReader::Float(desc, "decelerationRate", scrollPane_->DecelerationRate()));
        // Pull-to-refresh parts: {"header": "PullHeader", "footer": "PullFooter"}.
        for (const char* key : {"header", "footer"}) {
            std::string url = DescReader::String(desc, key, "");
            if (url.empty()) continue;
            if (url.rfind("ui://", 0) != 0 && !contextPackage_.empty())
                url = "ui://" + contextPackage_ + "/" + url;
            // A header or footer has to be a GComponent; when creation fails or gives another kind
            // of object, it is skipped.
            auto part = std::dynamic_pointer_cast<GComponent>(UIPackage::CreateObjectFromURL(url));
            if (!part) continue;
            if (key[0] == 'h')
                scrollPane_->SetHeader(part);
            else
                scrollPane_->SetFooter(part);
        }
    } else {
        SetupOverflow(overflow == "hidden" ? OverflowType::Hidden : OverflowType::Visible);
    }
    // Authored items: {"items": [{"url": "...", "title": "..."}]} or a count of default items.
    if (const nlohmann::json* items = DescReader::Array(desc, "items")) {
        for (auto& i : *items) {
            std::string url = DescReader::String(i, "url", "");
            if (!url.empty() && url.rfind("ui://", 0) != 0 && !contextPackage_.empty())
                url = "ui://" + contextPackage_ + "/" + url;
            GObject* obj = AddItemFromPool(url);
            if (obj && i.is_object()) {
                // Only keys that are present are applied, so the template's own name, title and
                // icon stay otherwise.
                if (i.contains("name")) obj->SetName(DescReader::String(i, "name", obj->Name()));
                if (i.contains("title")) obj->SetText(DescReader::String(i, "title", obj->Text()));
                if (i.contains("icon")) obj->SetIcon(DescReader::String(i, "icon", obj->Icon()));
            }
        }
    }
    underConstruct_ = false;
    LayoutChildren();
}

}  // namespace gui
