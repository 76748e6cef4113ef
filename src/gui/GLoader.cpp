/*
 * Turns a URL or a ready texture into content and works out the rectangle it is drawn in. Load
 * drops the old content, picks the source by the URL's prefix, then runs UpdateLayout and fires
 * onLoaded, whether or not anything was found. At most one of texture_ and component_ is set at a
 * time. The setters for fill, alignment and auto-size only rerun UpdateLayout, and Draw reads the
 * contentRect_ it left behind.
 */
#include "gui/GLoader.h"

#include <algorithm>
#include <filesystem>
#include <nlohmann/json.hpp>

#include "engine/Log.h"
#include "engine/Settings.h"
#include "gui/DescReader.h"
#include "gui/GComponent.h"
#include "gui/GImage.h"
#include "gui/NTexture.h"
#include "gui/Painter.h"
#include "gui/UIPackage.h"

namespace gui {
namespace fs = std::filesystem;

namespace {
const char* RESOURCES_PREFIX = "resources://";
const char* LOCAL_IMAGE_PREFIX = "localimage:";

std::string FirstExisting(const std::string& base) {
    std::error_code ec;
    if (fs::is_regular_file(base, ec)) return base;
    for (const char* ext : {".png", ".jpg", ".jpeg"})
        if (fs::is_regular_file(base + ext, ec)) return base + ext;
    return {};
}

// Empty or unknown text gives the fallback, so a description without a fill keeps the current
// mode.
FillType ParseFill(const std::string& text, FillType fallback) {
    if (text == "none") return FillType::None;
    if (text == "scale") return FillType::Scale;
    if (text == "scaleMatchHeight") return FillType::ScaleMatchHeight;
    if (text == "scaleMatchWidth") return FillType::ScaleMatchWidth;
    if (text == "scaleFree") return FillType::ScaleFree;
    if (text == "scaleNoBorder") return FillType::ScaleNoBorder;
    return fallback;
}
}  // namespace

std::string GLoader::ResolvePath(const std::string& url) {
    if (url.empty() || url.rfind("ui://", 0) == 0) return {};
    if (url.rfind(RESOURCES_PREFIX, 0) == 0)
        return FirstExisting(engine::AssetsDir() + "/resources/" +
                             url.substr(std::string(RESOURCES_PREFIX).size()));
    if (url.rfind(LOCAL_IMAGE_PREFIX, 0) == 0) {
        const std::string path = url.substr(std::string(LOCAL_IMAGE_PREFIX).size());
        if (fs::path(path).is_absolute()) return FirstExisting(path);
        return FirstExisting(engine::DataDir() + "/" + path);
    }
    if (fs::path(url).is_absolute()) return FirstExisting(url);
    // A relative path is tried against the process's working directory first and under the assets
    // folder second.
    std::string found = FirstExisting(url);
    if (found.empty()) found = FirstExisting(engine::AssetsDir() + "/" + url);
    return found;
}

void GLoader::SetUrl(const std::string& url) {
    // The same URL is skipped only while it shows something, so one that failed before is tried
    // again. A skipped call does not fire onLoaded.
    if (url == url_ && (texture_ || component_)) return;
    url_ = url;
    Load();
}

void GLoader::SetTexture(std::shared_ptr<NTexture> texture) {
    Clear();
    // If the old URL stayed, a later SetUrl with it would see a texture, take it as already loaded
    // and leave this one showing.
    url_.clear();
    texture_ = std::move(texture);
    UpdateLayout();
    onLoaded.Call(this);
}

void GLoader::Clear() {
    texture_.reset();
    // Loading from a file never sets scale9_, so a grid left by an earlier package image would
    // distort the next picture.
    scale9_ = {};
    if (component_) {
        component_->Dispose();
        component_.reset();
    }
}

void GLoader::Load() {
    Clear();
    if (!url_.empty()) {
        if (url_.rfind("ui://", 0) == 0) {
            const PackageItem* item = UIPackage::GetItemByURL(url_);
            if (!item) {
                engine::LogWarning("UI: loader '" + Name() + "' cannot find " + url_);
            } else if (item->type == PackageItemType::Component) {
                // The cast leaves component_ null when the item does not create a GComponent; the
                // loader is then empty.
                component_ = std::dynamic_pointer_cast<GComponent>(UIPackage::CreateFromItem(*item));
            } else {
                texture_ = item->Texture();
                scale9_ = {item->scale9[0], item->scale9[1], item->scale9[2], item->scale9[3]};
            }
        } else {
            const std::string path = ResolvePath(url_);
            if (path.empty())
                engine::LogWarning("UI: loader '" + Name() + "' cannot find picture " + url_);
            else
                texture_ = NTexture::FromFile(path);
        }
    }
    // Laying out before the event gives listeners a contentRect_ that fits the new content, or an
    // empty one after a failure.
    UpdateLayout();
    onLoaded.Call(this);
}

void GLoader::SetFill(FillType fill) {
    fill_ = fill;
    UpdateLayout();
}
void GLoader::SetAlign(AlignType align) {
    align_ = align;
    UpdateLayout();
}
void GLoader::SetVerticalAlign(VertAlignType align) {
    verticalAlign_ = align;
    UpdateLayout();
}
void GLoader::SetAutoSize(bool autoSize) {
    autoSize_ = autoSize;
    UpdateLayout();
}
void GLoader::SetShrinkOnly(bool shrinkOnly) {
    shrinkOnly_ = shrinkOnly;
    UpdateLayout();
}

void GLoader::HandleSizeChanged() {
    // The auto-size branch of UpdateLayout calls SetSize, which comes back here; the flag keeps
    // the layout from entering itself.
    if (!updating_) UpdateLayout();
}

void GLoader::HandleDispose() {
    Clear();
}

// Example: a 200x100 picture in a 100x100 loader. Scale takes min(0.5, 1) = 0.5 and draws 100x50;
// Middle then puts it at y = 25. ScaleNoBorder takes max = 1 and draws 200x100; Center puts it at
// x = -50, so it sticks out on both sides.
void GLoader::UpdateLayout() {
    Invalidate();
    float cw = 0, ch = 0;
    if (texture_) {
        cw = static_cast<float>(texture_->Width());
        ch = static_cast<float>(texture_->Height());
    } else if (component_) {
        cw = component_->Width();
        ch = component_->Height();
    } else {
        contentRect_ = {};
        return;
    }
    // With auto-size the fill mode, alignment and shrinkOnly_ play no part: content and loader
    // have the same size.
    if (autoSize_) {
        updating_ = true;
        SetSize(cw, ch);
        updating_ = false;
        contentRect_ = {0, 0, cw, ch};
        return;
    }
    const float w = Width(), h = Height();
    float sx = 1, sy = 1;
    // Content without width or height keeps the scale 1, which avoids dividing by zero.
    if (cw > 0 && ch > 0) {
        switch (fill_) {
            case FillType::None:
                break;
            case FillType::Scale:
                sx = sy = std::min(w / cw, h / ch);
                break;
            case FillType::ScaleMatchHeight:
                sx = sy = h / ch;
                break;
            case FillType::ScaleMatchWidth:
                sx = sy = w / cw;
                break;
            case FillType::ScaleFree:
                sx = w / cw;
                sy = h / ch;
                break;
            case FillType::ScaleNoBorder:
                sx = sy = std::max(w / cw, h / ch);
                break;
        }
        // The cap works on each axis by itself, so with ScaleFree one axis may shrink while the
        // other stays at 1.
        if (shrinkOnly_) {
            sx = std::min(sx, 1.0f);
            sy = std::min(sy, 1.0f);
        }
    }
    const float dw = cw * sx, dh = ch * sy;
    float x = 0, y = 0;
    if (align_ == AlignType::Center) x = (w - dw) / 2;
    if (align_ == AlignType::Right) x = w - dw;
    if (verticalAlign_ == VertAlignType::Middle) y = (h - dh) / 2;
    if (verticalAlign_ == VertAlignType::Bottom) y = h - dh;
    contentRect_ = {x, y, dw, dh};
}

GObject* GLoader::HitTest(Vec2 local) {
    return GObject::HitTest(local);
}

void GLoader::Draw(Painter& painter, const Matrix& parent, float parentAlpha) {
    const float alpha = parentAlpha * Alpha();
    if (alpha <= 0) return;
    const Matrix m = parent * LocalMatrix();
    if (texture_) {
        DrawTextureIn(painter, *texture_, scale9_, contentRect_, m, color_, alpha, Grayed());
    } else if (component_ && component_->Width() > 0 && component_->Height() > 0) {
        // The component keeps its own size and is stretched by the matrix instead: one 200 wide in
        // a contentRect_ 100 wide is drawn at x scale 0.5.
        const Matrix place{contentRect_.width / component_->Width(),
                           0,
                           0,
                           contentRect_.height / component_->Height(),
                           contentRect_.x,
                           contentRect_.y};
        component_->Draw(painter, m * place, alpha);
    }
}

void GLoader::SetupBeforeAdd(const nlohmann::json& desc) {
    GObject::SetupBeforeAdd(desc);
    if (!desc.is_object()) return;
    updating_ = true;
    // These fields are written directly, since each setter would run the layout. They come before
    // the URL so that Load already lays out with them.
    fill_ = ParseFill(DescReader::String(desc, "fill", ""), fill_);
    align_ = ParseAlign(DescReader::String(desc, "align", ""), align_);
    verticalAlign_ = ParseVertAlign(DescReader::String(desc, "valign", ""), verticalAlign_);
    autoSize_ = DescReader::Bool(desc, "autoSize", autoSize_);
    shrinkOnly_ = DescReader::Bool(desc, "shrinkOnly", shrinkOnly_);
    color_ = Color::FromHex(DescReader::String(desc, "color", ""), color_);
    updating_ = false;
    const std::string url = DescReader::String(desc, "url", "");
    if (!url.empty())
        SetUrl(url);
    else
        UpdateLayout();
}

}  // namespace gui
