#include "forms/uAbout.h"

#include <string_view>

#include "forms/designed.h"
#include "platform/rtl/formfile.h"

namespace scribpak {

TAboutBox* AboutBox = nullptr;

namespace {

// The box's design, as the form designer stored it.
constexpr std::string_view kDesign = R"(object AboutBox: TAboutBox
  Left = 226
  Top = 133
  BorderStyle = bsDialog
  Caption = 'Scribix '
  ClientHeight = 129
  ClientWidth = 298
  Color = clBtnFace
  Font.Charset = DEFAULT_CHARSET
  Font.Color = clWindowText
  Font.Height = -11
  Font.Name = 'MS Sans Serif'
  Font.Style = []
  Position = poScreenCenter
  PixelsPerInch = 96
  TextHeight = 13
  object Panel1: TPanel
    Left = 8
    Top = 8
    Width = 281
    Height = 65
    BevelInner = bvRaised
    BevelOuter = bvLowered
    Caption = 'Scribix'
    Font.Charset = DEFAULT_CHARSET
    Font.Color = clWindowText
    Font.Height = -27
    Font.Name = 'MS Sans Serif'
    Font.Style = [fsBold]
    ParentColor = True
    ParentFont = False
    TabOrder = 0
  end
  object OKButton: TButton
    Left = 119
    Top = 92
    Width = 75
    Height = 25
    Caption = #30830#23450
    Default = True
    ModalResult = 1
    TabOrder = 1
  end
end
)";

// Form files can name the box and the controls of its design.
[[maybe_unused]] const bool registered =
    (RegisterClass(TAboutBox::ClassInfo()), RegisterClass(TPanel::ClassInfo()),
     RegisterClass(TButton::ClassInfo()), true);

}  // namespace

TAboutBox::TAboutBox(TComponent* owner) : TForm(owner) { ReadComponentTextInto(kDesign, *this); }

const TClassInfo& TAboutBox::ClassInfo() {
    static const TClassInfo info = TClassBuilder<TAboutBox, TForm>("TAboutBox");
    return info;
}

void TAboutBox::Loaded() {
    Panel1 = DesignedComponent<TPanel>(*this, "Panel1");
    OKButton = DesignedComponent<TButton>(*this, "OKButton");
    TForm::Loaded();
}

}  // namespace scribpak
