// The component palette: a strip of tabs, one per palette page that the
// loaded packages registered, over the buttons of the page shown, each
// with its class's palette bitmap (its bottom-left pixel's colour drawn
// transparent), a picture drawn for each of the class library's standard
// controls, or else the start of the class's name. A click on
// a button chooses its class for the next click on the form; a second
// click takes the choice back. Each button's hint is its class's name.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "platform/vcl/Controls.h"

namespace vcl {
class TCanvas;
}

namespace designer {

// A picture of a standard control drawn in the 22 x 22 square at (x, y),
// as its palette button shows it; false for a class it has none of.
bool DrawStandardPicture(vcl::TCanvas& canvas, const std::string& className, int x, int y);

class TPaletteBar : public vcl::TCustomControl {
public:
    static constexpr int kTabHeight = 20;
    static constexpr int kButton = 30;

    explicit TPaletteBar(vcl::TComponent* owner);
    std::string ClassName() const override { return "TPaletteBar"; }

    // Reads the pages again (after a package came or went).
    void Reload();
    const std::vector<std::string>& Pages() const { return pages_; }
    int Page() const { return page_; }
    void SetPage(int page);
    // The classes of the page shown, in their order.
    std::vector<std::string> Classes() const;
    // The chosen class, or empty.
    const std::string& Chosen() const { return chosen_; }
    void ClearChoice();
    // Where a page's tab and a button of the page shown lie (for tests).
    vcl::TRect TabRect(int page);
    vcl::TRect ButtonRect(int index) const;

    std::function<void(const std::string&)> OnChoose;
    // A button dragged and let go elsewhere: the class and where the
    // pointer let go, in this control's coordinates.
    std::function<void(const std::string&, vcl::TPoint)> OnDrop;

protected:
    // CM_HINTSHOW: the hint of the button under the pointer.
    void Dispatch(vcl::TMessage& message) override;
    void Paint() override;
    void MouseDown(vcl::TMouseButton button, vcl::TShiftState shift, int x, int y) override;
    void MouseUp(vcl::TMouseButton button, vcl::TShiftState shift, int x, int y) override;

private:
    std::vector<std::string> pages_;
    int page_ = 0;
    std::string chosen_;
    std::string pressed_;  // the class whose button the pointer went down on
};

}  // namespace designer
