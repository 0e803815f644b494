// The published interface of the class library's own classes: the type
// information of its enumerations and named values, and the standard
// properties that control classes publish or republish.
//
// Every component publishes Name (stored as the object's header, not as a
// line) and Tag; every control adds Left, Top, Width, Height, Cursor, Hint
// and HelpContext. These nine are what every windowed control publishes.
// Everything else a class chooses to publish, with the helpers below.
#pragma once

#include "platform/vcl/Controls.h"
#include "platform/vcl/Menus.h"
#include "platform/vcl/TypeInfo.h"

namespace vcl::published {

extern const TEnumInfo AlignInfo;        // TAlign
extern const TEnumInfo AlignmentInfo;    // TAlignment
extern const TEnumInfo BevelCutInfo;     // TBevelCut
extern const TEnumInfo BorderStyleInfo;  // TBorderStyle
extern const TEnumInfo AnchorKindInfo;   // TAnchorKind, the element of TAnchors
extern const TIdentMap ColorIdents;      // clBlack .. clInfoBk
extern const TIdentMap CursorIdents;     // crDefault .. crHandPoint

// The anchors that an alignment implies; Anchors is stored only when it
// differs from them.
TAnchors AnchorsOfAlign(TAlign align);

template <typename C>
void Align(TClassBuilder<C>& b) {
    b.template Enum<TAlign>("Align", AlignInfo, &TControl::GetAlign, &TControl::SetAlign, alNone);
}
template <typename C>
void Anchors(TClassBuilder<C>& b) {
    b.template SetOf<TAnchors>("Anchors", "TAnchors", AnchorKindInfo, &TControl::GetAnchors, &TControl::SetAnchors,
                               TAnchors{akLeft, akTop})
        .Stored([](TControl& c) { return c.GetAnchors() != AnchorsOfAlign(c.GetAlign()); });
}
template <typename C>
void Color(TClassBuilder<C>& b, TColor def = clBtnFace) {
    b.Integer("Color", &TControl::GetColor, &TControl::SetColor, def, "TColor", INT_MIN, INT_MAX, &ColorIdents);
}
template <typename C>
void Constraints(TClassBuilder<C>& b) {
    b.template Persistent<TSizeConstraints>("Constraints", "TSizeConstraints",
                                            [](TControl& c) -> TSizeConstraints& { return c.Constraints(); });
}
template <typename C>
void Enabled(TClassBuilder<C>& b) {
    b.Boolean("Enabled", &TControl::GetEnabled, &TControl::SetEnabled, true);
}
template <typename C>
void Visible(TClassBuilder<C>& b) {
    b.Boolean("Visible", &TControl::GetVisible, &TControl::SetVisible, true);
}
template <typename C>
void ParentShowHint(TClassBuilder<C>& b) {
    b.Boolean("ParentShowHint", &TControl::GetParentShowHint, &TControl::SetParentShowHint, true);
}
template <typename C>
void ShowHint(TClassBuilder<C>& b) {
    // Stored only when it is the control's own choice, not its parent's.
    b.Boolean("ShowHint", &TControl::GetShowHint, &TControl::SetShowHint).Stored([](TControl& c) {
        return !c.GetParentShowHint();
    });
}
template <typename C>
void PopupMenu(TClassBuilder<C>& b) {
    b.template Reference<TPopupMenu>("PopupMenu", "TPopupMenu", &TControl::GetPopupMenu, &TControl::SetPopupMenu);
}
template <typename C>
void TabOrder(TClassBuilder<C>& b) {
    b.Integer("TabOrder", &TWinControl::GetTabOrder, &TWinControl::SetTabOrder, -1, "TTabOrder", -1, 32767);
}
template <typename C>
void TabStop(TClassBuilder<C>& b, bool def = false) {
    b.Boolean("TabStop", &TWinControl::GetTabStop, &TWinControl::SetTabStop, def);
}
template <typename C>
void Caption(TClassBuilder<C>& b) {
    b.String("Caption", &TControl::GetCaption, &TControl::SetCaption);
}

}  // namespace vcl::published
