#pragma once
// Shows a picture (or a component) addressed by URL:
//   "ui://Package/Item"   a package image, movie clip or component
//   "resources://Path"    a file under the assets' "resources" folder (extension optional)
//   "localimage:PATH"     a file on disk (absolute, or relative to the data directory)
//   any other text        a file path
// The content is fitted by the fill mode and aligned inside the loader;
// auto-size makes the loader take the content's size.
#include <memory>
#include <string>

#include "gui/GObject.h"

namespace gui {

class NTexture;
class GComponent;

class GLoader : public GObject {
public:
    const char* TypeName() const override { return "GLoader"; }
    const std::string& Url() const { return url_; }
    void SetUrl(const std::string& url);
    std::string Icon() const override { return url_; }
    void SetIcon(const std::string& url) override { SetUrl(url); }

    // Shows a texture loaded elsewhere (network images); clears the URL.
    void SetTexture(std::shared_ptr<NTexture> texture);
    const std::shared_ptr<NTexture>& Texture() const { return texture_; }
    // The component shown for a "ui://" component item, or nullptr.
    GComponent* Component() const { return component_.get(); }

    FillType Fill() const { return fill_; }
    void SetFill(FillType fill);
    AlignType Align() const { return align_; }
    void SetAlign(AlignType align);
    VertAlignType VerticalAlign() const { return verticalAlign_; }
    void SetVerticalAlign(VertAlignType align);
    bool AutoSize() const { return autoSize_; }
    void SetAutoSize(bool autoSize);
    bool ShrinkOnly() const { return shrinkOnly_; }
    void SetShrinkOnly(bool shrinkOnly);
    Color GetColor() const override { return color_; }
    void SetColor(Color color) override {
        color_ = color;
        Invalidate();
    }
    // Where the content is drawn, in local coordinates.
    const Rect& ContentRect() const { return contentRect_; }
    // Resolves a non-"ui://" URL to a file path ("" when it cannot).
    static std::string ResolvePath(const std::string& url);

    GObject* HitTest(Vec2 local) override;
    void Draw(Painter& painter, const Matrix& parent, float parentAlpha) override;
    void SetupBeforeAdd(const nlohmann::json& desc) override;

    // Fired after a URL or texture was shown (or failed: then the loader is empty).
    EventListener onLoaded;

protected:
    void HandleSizeChanged() override;
    void HandleDispose() override;

private:
    void Load();
    void Clear();
    void UpdateLayout();

    std::string url_;
    std::shared_ptr<NTexture> texture_;
    Rect scale9_;
    std::shared_ptr<GComponent> component_;
    FillType fill_ = FillType::None;
    AlignType align_ = AlignType::Left;
    VertAlignType verticalAlign_ = VertAlignType::Top;
    bool autoSize_ = false;
    bool shrinkOnly_ = false;
    Color color_;
    Rect contentRect_;
    bool updating_ = false;
};

}  // namespace gui
