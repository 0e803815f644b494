// Registration of the class library's own classes with their published
// properties.
#include "platform/vcl/StdClasses.h"

#include "platform/vcl/Dialogs.h"
#include "platform/vcl/Edit.h"
#include "platform/vcl/ExtCtrls.h"
#include "platform/vcl/Forms.h"
#include "platform/vcl/RangeControl.h"

namespace vcl {
namespace published {

// Tells the registry what the library's classes publish: each class with its parent, and each
// property with its name, accessors and, where given, a default, a range or a rule for when it is
// stored. The tables give enumerators, colours and cursors the names that properties use.
// RegisterStandardClasses works from the root down, so that a parent registered here comes before
// its descendants, and ends by calling the functions that other controls define in their own
// sources.
const TEnumInfo AlignInfo{"TAlign", {"alNone", "alTop", "alBottom", "alLeft", "alRight", "alClient"}};
// The names come without values, so their order is what ties them to the enumerators and has to
// follow the enumeration: here taRightJustify stands before taCenter.
const TEnumInfo AlignmentInfo{"TAlignment", {"taLeftJustify", "taRightJustify", "taCenter"}};
const TEnumInfo BevelCutInfo{"TBevelCut", {"bvNone", "bvLowered", "bvRaised", "bvSpace"}};
const TEnumInfo BorderStyleInfo{"TBorderStyle", {"bsNone", "bsSingle"}};
const TEnumInfo AnchorKindInfo{"TAnchorKind", {"akLeft", "akTop", "akRight", "akBottom"}};

// Values are paired with names here, because colours are not numbered in a row. ColorToRGB takes a
// colour with the top bit set for a system colour, which is negative as a signed number; that is
// why the Color properties accept everything from INT_MIN to INT_MAX.
const TIdentMap ColorIdents{{
    {clBlack, "clBlack"},
    {clMaroon, "clMaroon"},
    {clGreen, "clGreen"},
    {clOlive, "clOlive"},
    {clNavy, "clNavy"},
    {clPurple, "clPurple"},
    {clTeal, "clTeal"},
    {clGray, "clGray"},
    {clSilver, "clSilver"},
    {clRed, "clRed"},
    {clLime, "clLime"},
    {clYellow, "clYellow"},
    {clBlue, "clBlue"},
    {clFuchsia, "clFuchsia"},
    {clAqua, "clAqua"},
    {clWhite, "clWhite"},
    {clNone, "clNone"},
    {clScrollBar, "clScrollBar"},
    {clBackground, "clBackground"},
    {clActiveCaption, "clActiveCaption"},
    {clInactiveCaption, "clInactiveCaption"},
    {clMenu, "clMenu"},
    {clWindow, "clWindow"},
    {clWindowFrame, "clWindowFrame"},
    {clMenuText, "clMenuText"},
    {clWindowText, "clWindowText"},
    {clCaptionText, "clCaptionText"},
    {clActiveBorder, "clActiveBorder"},
    {clInactiveBorder, "clInactiveBorder"},
    {clAppWorkSpace, "clAppWorkSpace"},
    {clHighlight, "clHighlight"},
    {clHighlightText, "clHighlightText"},
    {clBtnFace, "clBtnFace"},
    {clBtnShadow, "clBtnShadow"},
    {clGrayText, "clGrayText"},
    {clBtnText, "clBtnText"},
    {clInactiveCaptionText, "clInactiveCaptionText"},
    {clBtnHighlight, "clBtnHighlight"},
    {cl3DDkShadow, "cl3DDkShadow"},
    {cl3DLight, "cl3DLight"},
    {clInfoText, "clInfoText"},
    {clInfoBk, "clInfoBk"},
}};

// Cursor properties accept any number from -32768 to 32767; these are the ones that have a name.
const TIdentMap CursorIdents{{
    {crDefault, "crDefault"},
    {crNone, "crNone"},
    {crArrow, "crArrow"},
    {crCross, "crCross"},
    {crIBeam, "crIBeam"},
    {crHourGlass, "crHourGlass"},
    {crHandPoint, "crHandPoint"},
    {crSizeAll, "crSizeAll"},
}};

// A control aligned to a side is anchored to that side and to the two next to it, and alClient to
// all four. The Anchors helper compares with this result: a panel with alTop and the anchors left,
// top and right stores no Anchors, while the same anchors with alNone are stored, since they
// differ from left and top.
TAnchors AnchorsOfAlign(TAlign align) {
    switch (align) {
        case alTop: return {akLeft, akTop, akRight};
        case alBottom: return {akLeft, akRight, akBottom};
        case alLeft: return {akLeft, akTop, akBottom};
        case alRight: return {akRight, akTop, akBottom};
        case alClient: return {akLeft, akTop, akRight, akBottom};
        case alNone: break;
    }
    // Reached for alNone, and for a value outside the enumeration.
    return {akLeft, akTop};
}

// StdClasses.h does not declare this table, so as a namespace-level const it is visible in this
// source alone. TFont's Style below uses it.
const TEnumInfo FontStyleInfo{"TFontStyle", {"fsBold"}};

// The standard controls register themselves in their own sources.
void RegisterTimer();
void RegisterLabel();
void RegisterTrackBar();
void RegisterButton();
void RegisterCheckBox();
void RegisterScrollBar();
void RegisterListBox();
void RegisterScrollBox();
void RegisterSplitter();

}  // namespace published

// Called by the registry on its first use.
void RegisterStandardClasses() {
    using namespace published;

    // The root is the one class registered without a parent. Those that follow name theirs as the
    // second template argument, and a new class belongs below the line of its parent.
    RegisterRootClass<TPersistent>("TPersistent");

    RegisterClass<TSizeConstraints, TPersistent>("TSizeConstraints")
        .Integer("MaxHeight", &TSizeConstraints::MaxHeight, &TSizeConstraints::MaxHeight, 0, "TConstraintSize", 0)
        .Integer("MaxWidth", &TSizeConstraints::MaxWidth, &TSizeConstraints::MaxWidth, 0, "TConstraintSize", 0)
        .Integer("MinHeight", &TSizeConstraints::MinHeight, &TSizeConstraints::MinHeight, 0, "TConstraintSize", 0)
        .Integer("MinWidth", &TSizeConstraints::MinWidth, &TSizeConstraints::MinWidth, 0, "TConstraintSize", 0);

    // Name is the object's header in a form file, never a line of its own.
    RegisterClass<TComponent, TPersistent>("TComponent")
        .String("Name", &TComponent::GetName, &TComponent::SetName)
        .Stored([](TComponent&) { return false; })
        .Integer("Tag", &TComponent::GetTag, &TComponent::SetTag, 0, "Longint");

    // Left, Top, Width and Height declare no default: always stored.
    RegisterClass<TControl, TComponent>("TControl")
        .Integer("Left", &TControl::GetLeft, &TControl::SetLeft)
        .Integer("Top", &TControl::GetTop, &TControl::SetTop)
        .Integer("Width", &TControl::GetWidth, &TControl::SetWidth)
        .Integer("Height", &TControl::GetHeight, &TControl::SetHeight)
        .Integer("Cursor", &TControl::GetCursor, &TControl::SetCursor, crDefault, "TCursor", -32768, 32767,
                 &CursorIdents)
        .String("Hint", &TControl::GetHint, &TControl::SetHint)
        .Integer("HelpContext", &TControl::GetHelpContext, &TControl::SetHelpContext, 0, "THelpContext");

    // String takes no default, so Name has a rule of its own instead: it is stored when it differs
    // from the name that a newly made TFont has. A change of that initial name therefore also
    // changes which fonts store theirs.
    RegisterClass<TFont, TPersistent>("TFont")
        .Integer("Color", &TFont::GetColor, &TFont::SetColor, clWindowText, "TColor", INT_MIN, INT_MAX, &ColorIdents)
        .Integer("Height", &TFont::GetHeight, &TFont::SetHeight, 13, "Integer")
        .String("Name", &TFont::GetName, &TFont::SetName)
        .Stored([](TFont& f) { return f.GetName() != TFont().GetName(); })
        .SetOf<TFontStyles>("Style", "TFontStyles", FontStyleInfo, &TFont::GetStyle, &TFont::SetStyle, TFontStyles{});

    // These four add no properties. They are links in the chain through which the classes below
    // reach what TControl and TComponent publish: TEdit, for one, goes through TCustomControl and
    // TWinControl.
    RegisterClass<TWinControl, TControl>("TWinControl");
    RegisterClass<TGraphicControl, TControl>("TGraphicControl");
    RegisterClass<TCustomControl, TWinControl>("TCustomControl");
    RegisterClass<TCustomRangeControl, TCustomControl>("TCustomRangeControl");
    // Menus and dialogs descend from TComponent directly, so they publish Name and Tag but none of
    // TControl's properties, such as Left or Hint.
    RegisterClass<TPopupMenu, TComponent>("TPopupMenu")
        .Event("OnPopup", "TNotifyEvent", &TPopupMenu::OnPopup);
    RegisterClass<TMenuItem, TComponent>("TMenuItem")
        .String("Caption", &TMenuItem::GetCaption, &TMenuItem::SetCaption)
        .Boolean("Checked", &TMenuItem::GetChecked, &TMenuItem::SetChecked, false)
        .Boolean("Enabled", &TMenuItem::GetEnabled, &TMenuItem::SetEnabled, true)
        .Integer("ShortCut", &TMenuItem::GetShortCut, &TMenuItem::SetShortCut, 0, "TShortCut", 0, 0xFFFF)
        .Boolean("Visible", &TMenuItem::GetVisible, &TMenuItem::SetVisible, true)
        .Event("OnClick", "TNotifyEvent", &TMenuItem::OnClick);

    RegisterClass<TOpenDialog, TComponent>("TOpenDialog")
        .String("DefaultExt", &TOpenDialog::GetDefaultExt, &TOpenDialog::SetDefaultExt)
        .String("FileName", &TOpenDialog::GetFileName, &TOpenDialog::SetFileName)
        .String("Filter", &TOpenDialog::GetFilter, &TOpenDialog::SetFilter)
        .Integer("FilterIndex", &TOpenDialog::GetFilterIndex, &TOpenDialog::SetFilterIndex, 1, "Integer")
        .String("InitialDir", &TOpenDialog::GetInitialDir, &TOpenDialog::SetInitialDir)
        .String("Title", &TOpenDialog::GetTitle, &TOpenDialog::SetTitle)
        .Event("OnClose", "TNotifyEvent", &TOpenDialog::OnClose)
        .Event("OnShow", "TNotifyEvent", &TOpenDialog::OnShow);
    RegisterClass<TSaveDialog, TOpenDialog>("TSaveDialog")
        .Boolean("OverwritePrompt", &TSaveDialog::GetOverwritePrompt, &TSaveDialog::SetOverwritePrompt, true);

    // The builder is kept in a variable because helpers such as Anchors and Color take it by
    // reference and return nothing, so they cannot stand in a chain of calls.
    auto edit = RegisterClass<TEdit, TCustomControl>("TEdit");
    Anchors(edit);
    // TControl already publishes Cursor, with crDefault as its default. Publishing it again gives
    // TEdit a default of crIBeam, which has to be the cursor a new edit starts with.
    edit.Integer("Cursor", &TControl::GetCursor, &TControl::SetCursor, crIBeam, "TCursor", -32768, 32767,
                 &CursorIdents);
    // Replaces the helper's own default, clBtnFace, which the panel and the form keep.
    Color(edit, clWindow);
    Enabled(edit);
    edit.Integer("MaxLength", &TEdit::GetMaxLength, &TEdit::SetMaxLength, 0, "Integer", 0)
        .Boolean("ReadOnly", &TEdit::GetReadOnly, &TEdit::SetReadOnly, false);
    PopupMenu(edit);
    ShowHint(edit);
    TabOrder(edit);
    // An edit is a tab stop by default; the helper's default, used for the panel, is false.
    TabStop(edit, true);
    edit.String("Text", &TEdit::GetText, &TEdit::SetText);
    Visible(edit);
    edit.Event("OnChange", "TNotifyEvent", &TEdit::OnChange)
        .Event("OnClick", "TNotifyEvent", &TControl::OnClick)
        .Event("OnDblClick", "TNotifyEvent", &TControl::OnDblClick);
    // FocusEvents hands back something to chain on, unlike the helpers in StdClasses.h, so the
    // mouse events can follow it directly.
    FocusEvents(edit)
        .Event("OnMouseDown", "TMouseEvent", &TControl::OnMouseDown)
        .Event("OnMouseMove", "TMouseMoveEvent", &TControl::OnMouseMove)
        .Event("OnMouseUp", "TMouseEvent", &TControl::OnMouseUp);

    auto panel = RegisterClass<TPanel, TCustomControl>("TPanel");
    Align(panel);
    panel.Enum<TAlignment>("Alignment", AlignmentInfo, &TPanel::GetAlignment, &TPanel::SetAlignment, taCenter);
    Anchors(panel);
    // Together the defaults describe a panel with one raised bevel, 1 wide, and no border.
    // BevelWidth starts at 1 and BorderWidth at 0, so a bevel is removed with bvNone and not with
    // a width of 0.
    panel.Enum<TBevelCut>("BevelInner", BevelCutInfo, &TPanel::GetBevelInner, &TPanel::SetBevelInner, bvNone)
        .Enum<TBevelCut>("BevelOuter", BevelCutInfo, &TPanel::GetBevelOuter, &TPanel::SetBevelOuter, bvRaised)
        .Integer("BevelWidth", &TPanel::GetBevelWidth, &TPanel::SetBevelWidth, 1, "TBevelWidth", 1, 32767)
        .Integer("BorderWidth", &TPanel::GetBorderWidth, &TPanel::SetBorderWidth, 0, "TBorderWidth", 0, 32767)
        .Enum<TBorderStyle>("BorderStyle", BorderStyleInfo, &TPanel::GetBorderStyle, &TPanel::SetBorderStyle,
                            bsNone);
    Caption(panel);
    Color(panel);
    Constraints(panel);
    Enabled(panel);
    ParentShowHint(panel);
    PopupMenu(panel);
    ShowHint(panel);
    TabOrder(panel);
    TabStop(panel);
    Visible(panel);
    // The events are members of TControl and TWinControl, but a class offers just those it names.
    // OnContextPopup, for example, is listed for the panel and not for the form.
    panel.Event("OnCanResize", "TCanResizeEvent", &TControl::OnCanResize)
        .Event("OnClick", "TNotifyEvent", &TControl::OnClick)
        .Event("OnContextPopup", "TContextPopupEvent", &TControl::OnContextPopup)
        .Event("OnDblClick", "TNotifyEvent", &TControl::OnDblClick)
        .Event("OnEnter", "TNotifyEvent", &TWinControl::OnEnter)
        .Event("OnExit", "TNotifyEvent", &TWinControl::OnExit)
        .Event("OnMouseDown", "TMouseEvent", &TControl::OnMouseDown)
        .Event("OnMouseMove", "TMouseMoveEvent", &TControl::OnMouseMove)
        .Event("OnMouseUp", "TMouseEvent", &TControl::OnMouseUp)
        .Event("OnResize", "TNotifyEvent", &TControl::OnResize);

    // A form's visibility is the application's business, not its file's.
    auto form = RegisterClass<TForm, TCustomControl>("TForm");
    // The type is TWinControl, so a graphic control such as TSplitter, which has no window to take
    // the focus, does not qualify.
    form.Reference<TWinControl>("ActiveControl", "TWinControl", &TForm::GetActiveControl, &TForm::SetActiveControl);
    Caption(form);
    Color(form);
    Constraints(form);
    Enabled(form);
    form.Boolean("KeyPreview", &TForm::GetKeyPreview, &TForm::SetKeyPreview, false);
    PopupMenu(form);
    ShowHint(form);
    form.Event("OnCanResize", "TCanResizeEvent", &TControl::OnCanResize)
        .Event("OnClick", "TNotifyEvent", &TControl::OnClick)
        .Event("OnClose", "TCloseEvent", &TForm::OnClose)
        .Event("OnDblClick", "TNotifyEvent", &TControl::OnDblClick)
        .Event("OnDestroy", "TNotifyEvent", &TForm::OnDestroy)
        .Event("OnDropFiles", "TDropFilesEvent", &TForm::OnDropFiles)
        .Event("OnKeyDown", "TKeyEvent", &TWinControl::OnKeyDown)
        .Event("OnKeyUp", "TKeyEvent", &TWinControl::OnKeyUp)
        .Event("OnMouseDown", "TMouseEvent", &TControl::OnMouseDown)
        .Event("OnMouseMove", "TMouseMoveEvent", &TControl::OnMouseMove)
        .Event("OnMouseUp", "TMouseEvent", &TControl::OnMouseUp)
        .Event("OnResize", "TNotifyEvent", &TControl::OnResize)
        .Event("OnShow", "TNotifyEvent", &TForm::OnShow);

    // These are declared by hand above, not in a header. A further control needs three things: a
    // function in vcl::published in its own source, its declaration above and its call here.
    // Without the call the program still builds, but the class stays unregistered.
    // RegisterSplitter in Splitter.cpp is an example.
    RegisterTimer();
    RegisterLabel();
    RegisterTrackBar();
    RegisterButton();
    RegisterCheckBox();
    RegisterScrollBar();
    RegisterListBox();
    RegisterScrollBox();
    RegisterSplitter();
}

}  // namespace vcl
