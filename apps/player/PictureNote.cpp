// TPictureNote: sized to its text, painted in its own Paint only.
#include "apps/player/PictureNote.h"

#include "platform/vcl/Graphics.h"

namespace player {

// Shows a line of text until a deadline. ShowFor sets text, size and deadline, replacing those of
// a note still showing; Tick hides the note at the first call past the deadline.
TPictureNote::TPictureNote(vcl::TComponent* owner) : vcl::TCustomControl(owner) {
    SetColor(0x202020);
    SetVisible(false);
}

void TPictureNote::ShowFor(const std::string& text, std::chrono::seconds seconds) {
    text_ = text;
    until_ = std::chrono::steady_clock::now() + seconds;
    vcl::TCanvas& c = Canvas();
    // The padding matches Paint's text offset: 8 pixels left and right, 5 above and below.
    SetBounds(8, 8, c.TextWidth(text_) + 16, c.TextHeight("Ag") + 10);
    Invalidate();
    Show();
}

void TPictureNote::Tick() {
    if (GetVisible() && std::chrono::steady_clock::now() >= until_) Hide();
}

void TPictureNote::Paint() {
    vcl::TCanvas& c = Canvas();
    c.Brush().SetColor(GetColor());
    c.FillRect(ClientRect());
    c.Font().SetColor(vcl::clWhite);
    c.Brush().SetStyle(vcl::bsClear);
    c.TextOut(8, 5, text_);
    c.Brush().SetStyle(vcl::bsSolid);
}

}  // namespace player
