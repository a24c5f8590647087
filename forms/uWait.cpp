#include "forms/uWait.h"

#include <string_view>

#include "forms/designed.h"
#include "platform/rtl/formfile.h"

namespace scribpak {

Tracked<TfWait> fWait;

namespace {

// The window's design, as the form designer stored it.
constexpr std::string_view kDesign = R"(object fWait: TfWait
  Left = 281
  Top = 155
  BorderIcons = [biHelp]
  BorderStyle = bsDialog
  Caption = #27491#22312#36827#34892#25171#21360
  ClientHeight = 133
  ClientWidth = 359
  Color = clBtnFace
  Font.Charset = DEFAULT_CHARSET
  Font.Color = clWindowText
  Font.Height = -11
  Font.Name = 'MS Sans Serif'
  Font.Style = []
  OldCreateOrder = True
  Position = poScreenCenter
  OnCreate = FormCreate
  PixelsPerInch = 96
  TextHeight = 13
  object Panel1: TPanel
    Left = 5
    Top = 3
    Width = 350
    Height = 123
    BevelInner = bvRaised
    BevelOuter = bvLowered
    TabOrder = 0
    object Label1: TLabel
      Left = 50
      Top = 24
      Width = 85
      Height = 16
      Caption = #27491#22312#36827#34892#25171#21360
      Font.Charset = DEFAULT_CHARSET
      Font.Color = clWindowText
      Font.Height = -13
      Font.Name = 'MS Sans Serif'
      Font.Style = [fsBold]
      ParentFont = False
    end
    object jd: TGauge
      Left = 12
      Top = 79
      Width = 333
      Height = 29
      BackColor = clInfoBk
      ForeColor = clFuchsia
      Progress = 0
    end
    object jd2: TGauge
      Left = 12
      Top = 68
      Width = 333
      Height = 12
      BackColor = clInfoBk
      Font.Charset = DEFAULT_CHARSET
      Font.Color = clWindowText
      Font.Height = -8
      Font.Name = 'MS Sans Serif'
      Font.Style = []
      ForeColor = clFuchsia
      ParentFont = False
      Progress = 0
    end
    object BitBtn1: TBitBtn
      Left = 216
      Top = 8
      Width = 102
      Height = 49
      Caption = #21462#28040
      Font.Charset = DEFAULT_CHARSET
      Font.Color = clWindowText
      Font.Height = -12
      Font.Name = 'MS Sans Serif'
      Font.Style = [fsBold]
      ParentFont = False
      TabOrder = 0
      OnClick = BitBtn1Click
      Glyph.Data = {
        424D760100000000000076000000280000002000000010000000010004000000
        0000000100000000000000000000100000000000000000000000000080000080
        00000080800080000000800080008080000080808000C0C0C0000000FF0000FF
        000000FFFF00FF000000FF00FF00FFFF0000FFFFFF0037333333333333333733
        333333333333C37733377733333373773337773333333CC373CCC33333333773
        737773333333333C3C333333333333373733333333333333C373777777773333
        737377777777333C3C7FFFFFFFF73337377FFFFFFFF733C73C7F000FFFF73377
        377F777FFFF733C37C3FFFFFFFF73373773FFFFFFFF7333CC33F000000F73337
        733F777777F73333333FFFFFFFF73333333FFFFFFFF73333333F0000FFF73333
        333F7777FFF73333333FFFFFFFF73333333FFFFFFFF73333333F000000F73333
        333F777777F73333333FFFFFFFF73333333FFFFFFFF73333333F000000F73333
        333F777777F73333333FFFFFFFF33333333FFFFFFFF3}
      NumGlyphs = 2
    end
  end
end
)";

// Form files can name the window and the controls of its design.
[[maybe_unused]] const bool registered =
    (RegisterClass(TfWait::ClassInfo()), RegisterClass(TPanel::ClassInfo()),
     RegisterClass(TLabel::ClassInfo()), RegisterClass(TGauge::ClassInfo()),
     RegisterClass(TBitBtn::ClassInfo()), true);

}  // namespace

TfWait::TfWait(TComponent* owner) : TForm(owner) { ReadComponentTextInto(kDesign, *this); }

const TClassInfo& TfWait::ClassInfo() {
    static const TClassInfo info = TClassBuilder<TfWait, TForm>("TfWait")
        .Method("FormCreate", &TfWait::FormCreate)
        .Method("BitBtn1Click", &TfWait::BitBtn1Click);
    return info;
}

// The fields are bound before the creation event runs, as the handlers may use them.
void TfWait::Loaded() {
    Panel1 = DesignedComponent<TPanel>(*this, "Panel1");
    Label1 = DesignedComponent<TLabel>(*this, "Label1");
    jd = DesignedComponent<TGauge>(*this, "jd");
    BitBtn1 = DesignedComponent<TBitBtn>(*this, "BitBtn1");
    jd2 = DesignedComponent<TGauge>(*this, "jd2");
    TForm::Loaded();
}

void TfWait::FormCreate(TObject* /*Sender*/) { cancelled = false; }

void TfWait::BitBtn1Click(TObject* /*Sender*/) { cancelled = true; }

}  // namespace scribpak
