// A short line over the picture (where a file resumed, say), white on a
// dark strip, shown for a few seconds.
#pragma once

#include <chrono>
#include <string>

#include "platform/vcl/Controls.h"

namespace player {

class TPictureNote : public vcl::TCustomControl {
public:
    explicit TPictureNote(vcl::TComponent* owner);
    std::string ClassName() const override { return "TPictureNote"; }

    // Shows `text` at the top left of the parent until `seconds` have passed.
    void ShowFor(const std::string& text, std::chrono::seconds seconds);
    // Hides the note once its time is over; the owner's ticker calls it.
    void Tick();
    const std::string& Text() const { return text_; }

protected:
    void Paint() override;

private:
    std::string text_;
    std::chrono::steady_clock::time_point until_{};
};

}  // namespace player
