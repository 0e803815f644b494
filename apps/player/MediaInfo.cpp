// Tags and cover art through GStreamer.
#include "apps/player/MediaInfo.h"

#include <gst/app/gstappsink.h>
#include <gst/app/gstappsrc.h>
#include <gst/gst.h>
#include <gst/pbutils/pbutils.h>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <vector>

#include "platform/win/Text.h"

namespace player {
namespace {

// Fills a MediaInfo from a file and paints it. ShowFile runs ReadMediaInfo, which asks the
// discoverer for tags, copies the strings through TagString and passes an image, if there is one,
// to DecodeCover; the view is then invalidated. The reading is synchronous, so the caller waits
// for it. Paint measures the text, gets the picture's place from CoverRect and draws the lines
// under it; measuring comes first because CoverRect reads the stored text height.
std::string TagString(const GstTagList* tags, const char* tag) {
    gchar* value = nullptr;
    if (!tags || !gst_tag_list_get_string(tags, tag, &value) || !value) return {};
    std::string s = value;
    g_free(value);
    return s;
}

// The picture in `sample` (an encoded image) decoded to BGRA.
void DecodeCover(GstSample* sample, vcl::TBitmap& out) {
    // The buffer and the caps belong to `sample`, which the caller holds, so neither is released
    // here.
    GstBuffer* encoded = gst_sample_get_buffer(sample);
    GstCaps* caps = gst_sample_get_caps(sample);
    if (!encoded || !caps) return;
    GError* error = nullptr;
    GstElement* pipeline = gst_parse_launch(
        "appsrc name=src ! decodebin ! videoconvert ! video/x-raw,format=BGRA ! appsink name=sink", &error);
    if (error) g_error_free(error);
    if (!pipeline) return;
    GstElement* src = gst_bin_get_by_name(GST_BIN(pipeline), "src");
    GstElement* sink = gst_bin_get_by_name(GST_BIN(pipeline), "sink");
    // The caps tell decodebin which image format the pushed bytes are in.
    gst_app_src_set_caps(GST_APP_SRC(src), caps);
    gst_element_set_state(pipeline, GST_STATE_PLAYING);
    // The push takes over one reference; the extra one keeps the sample's own buffer alive.
    gst_app_src_push_buffer(GST_APP_SRC(src), gst_buffer_ref(encoded));
    // The image is a single buffer, and ending the stream lets the decoder finish without waiting
    // for more.
    gst_app_src_end_of_stream(GST_APP_SRC(src));
    // Gives null on a timeout or when the stream ends without a picture; `out` then stays as the
    // caller passed it.
    if (GstSample* decoded = gst_app_sink_try_pull_sample(GST_APP_SINK(sink), 3 * GST_SECOND)) {
        GstStructure* s = gst_caps_get_structure(gst_sample_get_caps(decoded), 0);
        int width = 0, height = 0;
        gst_structure_get_int(s, "width", &width);
        gst_structure_get_int(s, "height", &height);
        GstMapInfo map;
        GstBuffer* pixels = gst_sample_get_buffer(decoded);
        // The limit also keeps the arithmetic in range: 8192 x 8192 is 67108864 pixels, which fits
        // the int loop below.
        if (width > 0 && height > 0 && width <= 8192 && height <= 8192 && pixels &&
            gst_buffer_map(pixels, &map, GST_MAP_READ)) {
            // Rows are padded to a multiple of four bytes, which BGRA already is.
            const std::size_t row = static_cast<std::size_t>(width) * 4;
            // A buffer too short for all its rows is not copied, so the reads below stay inside
            // the mapping.
            if (map.size >= row * height) {
                out.SetSize(width, height);
                auto* dest = reinterpret_cast<unsigned char*>(out.GetHandle()->Data());
                for (int y = 0; y < height; ++y) std::memcpy(dest + row * y, map.data + row * y, row);
                // An opaque picture: the alpha of a cover is not ours to show.
                for (int i = 0; i < width * height; ++i) out.GetHandle()->Data()[i] |= 0xFF000000u;
            }
            gst_buffer_unmap(pixels, &map);
        }
        gst_sample_unref(decoded);
    }
    // A pipeline must be back in the NULL state before its last reference goes.
    gst_element_set_state(pipeline, GST_STATE_NULL);
    gst_object_unref(src);
    gst_object_unref(sink);
    gst_object_unref(pipeline);
}

}  // namespace

void ReadMediaInfo(const std::string& path, MediaInfo& info) {
    // Cleared first, so that each early return below leaves an empty result and not the previous
    // file's tags.
    info.title.clear();
    info.artist.clear();
    info.album.clear();
    info.cover.SetHandle(nullptr);
    if (!gst_is_initialized()) gst_init(nullptr, nullptr);
    GError* error = nullptr;
    gchar* uri = gst_filename_to_uri(path.c_str(), &error);
    if (!uri) {
        if (error) g_error_free(error);
        return;
    }
    GstDiscoverer* discoverer = gst_discoverer_new(5 * GST_SECOND, &error);
    if (!discoverer) {
        if (error) g_error_free(error);
        g_free(uri);
        return;
    }
    GstDiscovererInfo* found = gst_discoverer_discover_uri(discoverer, uri, &error);
    // An error and a result are handled apart, because the discoverer can report both.
    if (error) g_error_free(error);
    if (found) {
        // The tag list belongs to `found`, so everything taken from it is copied or used before
        // `found` is released.
        const GstTagList* tags = gst_discoverer_info_get_tags(found);
        info.title = TagString(tags, GST_TAG_TITLE);
        info.artist = TagString(tags, GST_TAG_ARTIST);
        info.album = TagString(tags, GST_TAG_ALBUM);
        GstSample* image = nullptr;
        // A full image is preferred; the preview image is asked for only without one.
        if (tags && (gst_tag_list_get_sample(tags, GST_TAG_IMAGE, &image) ||
                     gst_tag_list_get_sample(tags, GST_TAG_PREVIEW_IMAGE, &image))) {
            DecodeCover(image, info.cover);
            gst_sample_unref(image);
        }
        gst_discoverer_info_unref(found);
    }
    g_object_unref(discoverer);
    g_free(uri);
}

TMediaInfoView::TMediaInfoView(vcl::TComponent* owner) : vcl::TCustomControl(owner) {
    SetColor(vcl::clBlack);
}

void TMediaInfoView::ShowFile(const std::string& path) {
    ReadMediaInfo(path, info_);
    // Kept for Paint, which shows it when the title is empty.
    name_ = std::filesystem::path(path).filename().string();
    Invalidate();
}

namespace {

// The title's lines are this much taller than the artist's and album's.
constexpr int kTitleFontHeight = 22;
constexpr int kGap = 12;  // between the cover and the text

}  // namespace

// Adds up the same lines Paint draws: the title always counts, as the file name replaces a missing
// one, while empty artist and album lines take no room. The 6 and 4 must match the spacing passed
// to Paint's `line`, or the block is no longer centred.
int TMediaInfoView::TextBlockHeight() {
    vcl::TCanvas& c = Canvas();
    const int base = c.Font().GetHeight();
    c.Font().SetHeight(kTitleFontHeight);
    int h = c.TextHeight("Ag") + 6;
    // Put back before the smaller lines are measured, and because Paint reads this height as its
    // base afterwards.
    c.Font().SetHeight(base);
    const int line = c.TextHeight("Ag") + 4;
    if (!info_.artist.empty()) h += line;
    if (!info_.album.empty()) h += line;
    return h;
}

vcl::TRect TMediaInfoView::CoverRect() const {
    // Also guards the divisions by the cover's width and height below.
    if (info_.cover.Empty()) return vcl::TRect{};
    // The upper two thirds less a margin, the picture's shape kept; the
    // cover and the text under it are centred as one block.
    const int areaW = std::max(0, GetWidth() - 20), areaH = std::max(0, GetHeight() * 2 / 3 - 20);
    const int w0 = info_.cover.GetWidth(), h0 = info_.cover.GetHeight();
    // Fits the width first, then the height if that is too tall. In a 640 x 480 view the area is
    // 620 x 300: a 500 x 500 cover first becomes 620 x 620, then 300 x 300. The products are
    // 64-bit so that they cannot overflow an int.
    int w = areaW, h = static_cast<int>(static_cast<long long>(areaW) * h0 / w0);
    if (h > areaH) {
        h = areaH;
        w = static_cast<int>(static_cast<long long>(areaH) * w0 / h0);
    }
    const int block = h + kGap + textHeight_;
    // With 60 pixels of text that block is 300 + 12 + 60 = 372 high, so top is 54 and left 170. A
    // block too tall to centre still starts 10 pixels down.
    const int left = (GetWidth() - w) / 2, top = std::max(10, (GetHeight() - block) / 2);
    return vcl::TRect{left, top, left + w, top + h};
}

void TMediaInfoView::Paint() {
    vcl::TCanvas& c = Canvas();
    textHeight_ = TextBlockHeight();
    c.Brush().SetColor(vcl::clBlack);
    c.FillRect(ClientRect());
    const vcl::TRect cover = CoverRect();
    if (!info_.cover.Empty()) c.StretchDraw(cover, info_.cover);
    c.Font().SetColor(vcl::clWhite);
    // Text is drawn without a filled background; the solid style is restored at the end.
    c.Brush().SetStyle(vcl::bsClear);
    const int base = c.Font().GetHeight();
    int y = info_.cover.Empty() ? (GetHeight() - textHeight_) / 2 : cover.Bottom + kGap;
    auto line = [&](const std::string& text, int height, int extra) {
        c.Font().SetHeight(height);
        c.TextOut((GetWidth() - c.TextWidth(text)) / 2, y, text);
        // Moves on by the height of "Ag", not of the text itself, as TextBlockHeight measured it.
        y += c.TextHeight("Ag") + extra;
    };
    // The title larger, the artist and the album under it.
    line(info_.title.empty() ? name_ : info_.title, kTitleFontHeight, 6);
    if (!info_.artist.empty()) line(info_.artist, base, 4);
    if (!info_.album.empty()) line(info_.album, base, 4);
    c.Font().SetHeight(base);
    c.Brush().SetStyle(vcl::bsSolid);
}

}  // namespace player
