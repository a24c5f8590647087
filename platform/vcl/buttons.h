// The bitmap button: a push button with a glyph left of its caption.
#pragma once

#include <memory>

#include "platform/vcl/stdctrls.h"

namespace scribpak {

class TBitBtn : public TButton {
public:
    explicit TBitBtn(TComponent* owner);

    static const TClassInfo& ClassInfo();
    const TClassInfo& ClassType() const override { return ClassInfo(); }

    // The glyph: NumGlyphs images side by side (normal, disabled, ...); its bottom-left pixel's
    // colour is drawn as transparent.
    TBitmap* Glyph() const { return glyph_.get(); }
    void setGlyph(TBitmap* v) { glyph_->Assign(v); }
    int NumGlyphs() const { return numGlyphs_; }
    // From 1 to 4; EInvalidOperation otherwise.
    void setNumGlyphs(int v);

private:
    std::unique_ptr<TBitmap> glyph_;
    int numGlyphs_ = 1;
};

}  // namespace scribpak
