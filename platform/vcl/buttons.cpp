#include "platform/vcl/buttons.h"

namespace scribpak {

TBitBtn::TBitBtn(TComponent* owner) : TButton(owner), glyph_(std::make_unique<TBitmap>()) {
    glyph_->OnChange = [this] { Invalidate(); };
}

const TClassInfo& TBitBtn::ClassInfo() {
    static const TClassInfo info = TClassBuilder<TBitBtn, TButton>("TBitBtn")
        .Property("Glyph", &TBitBtn::Glyph, &TBitBtn::setGlyph)
        .Property("NumGlyphs", &TBitBtn::NumGlyphs, &TBitBtn::setNumGlyphs).Default(1);
    return info;
}

void TBitBtn::setNumGlyphs(int v) {
    if (v < 1 || v > 4)
        throw EInvalidOperation::Utf8("NumGlyphs must be from 1 to 4, not " + std::to_string(v));
    SetLook(numGlyphs_, v);
}

}  // namespace scribpak
