// What a file says about itself beyond its sound and pictures: the title,
// artist and album of its tags and the cover art it carries, read with
// GStreamer's discoverer; and a control that shows them where an audio
// file would otherwise leave a black rectangle.
#pragma once

#include <string>

#include "platform/vcl/Controls.h"
#include "platform/vcl/Graphics.h"

namespace player {

struct MediaInfo {
    std::string title, artist, album;
    vcl::TBitmap cover;  // empty when the file carries none
    bool Empty() const { return title.empty() && artist.empty() && album.empty() && cover.Empty(); }
};

// Reads the tags of `path` (waiting a few seconds at most). Nothing found,
// or a file GStreamer cannot read, gives an empty MediaInfo.
void ReadMediaInfo(const std::string& path, MediaInfo& info);

// The cover fitted into the upper part, the tags in lines below it, on
// black; the file's name stands in for a missing title.
class TMediaInfoView : public vcl::TCustomControl {
public:
    explicit TMediaInfoView(vcl::TComponent* owner);
    std::string ClassName() const override { return "TMediaInfoView"; }

    // Shows `path`'s tags (read now).
    void ShowFile(const std::string& path);
    const MediaInfo& Info() const { return info_; }
    // Where the cover is drawn, in client coordinates (empty without one).
    vcl::TRect CoverRect() const;

protected:
    void Paint() override;

private:
    // The height of the tags' lines as painted.
    int TextBlockHeight();

    MediaInfo info_;
    int textHeight_ = 0;  // as of the last paint
    std::string name_;
};

}  // namespace player
