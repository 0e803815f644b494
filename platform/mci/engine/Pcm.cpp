// PCM audio in memory; see Pcm.h.
#include "platform/mci/engine/Pcm.h"

#include <gst/app/gstappsink.h>
#include <gst/audio/audio.h>

#include <algorithm>
#include <bit>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>

#include "platform/mci/engine/Gst.h"
#include "platform/mci/engine/MediaSession.h"
#include "platform/mci/engine/RiffSource.h"
#include "platform/mci/formats/MpegAudioHeader.h"
#include "platform/mci/Settings.h"
#include "platform/win/FileWriter.h"

namespace mci {

namespace {

// Decodes audio files to interleaved 16-bit PCM through a GStreamer pipeline and writes such
// samples as WAV files. DecodeAudioStream pulls buffers on the calling thread and passes them to
// two callbacks; DecodeAudioFile supplies callbacks that gather everything in one vector. The
// format callback has to run first, because the channel count it stores sizes each later copy.
// WriteWavFile puts the header from WavHeader16 in front of the samples and commits both through
// one file writer.
void Put16(std::string& out, std::uint16_t v) {
    out += static_cast<char>(v & 0xFF);
    out += static_cast<char>(v >> 8);
}
// Low byte first, whatever the machine's own order: 44100 (0xAC44) becomes 44 AC 00 00.
void Put32(std::string& out, std::uint32_t v) {
    for (int shift = 0; shift < 32; shift += 8) out += static_cast<char>((v >> shift) & 0xFF);
}

}  // namespace

MCIERROR DecodeAudioStream(const std::string& path, const AudioStreamSink& target, std::chrono::milliseconds stall,
                           std::chrono::milliseconds timeout, const std::atomic<bool>* cancel) {
    EnsureGstInit();
    ElementRef pipeline(GST_ELEMENT(gst_object_ref_sink(gst_pipeline_new("decode"))));
    ElementRef source = MakeElement("uridecodebin");
    ElementRef convert = MakeElement("audioconvert");
    ElementRef resample = MakeElement("audioresample");
    ElementRef filter = MakeElement("capsfilter");
    ElementRef sink = MakeElement("appsink");
    if (!source || !convert || !resample || !filter || !sink) return MCIERR_CANNOT_LOAD_DRIVER;
    std::error_code ec;
    std::string uri = RiffUri(path);
    if (uri.empty()) uri = FileUri(std::filesystem::absolute(path, ec).string());
    if (uri.empty()) return MCIERR_FILE_NOT_FOUND;
    // Neither rate nor channels is named, so the converters keep the file's own and change only
    // the sample format and layout.
    CapsRef caps(gst_caps_new_simple("audio/x-raw", "format", G_TYPE_STRING, "S16LE", "layout", G_TYPE_STRING,
                                     "interleaved", nullptr));
    g_object_set(source.get(), "uri", uri.c_str(), "caps", CapsRef(gst_caps_from_string("audio/x-raw")).get(), nullptr);
    g_object_set(filter.get(), "caps", caps.get(), nullptr);
    // The sink holds a few buffers and then holds up the decoder: a long
    // file is never in memory as a whole.
    g_object_set(sink.get(), "sync", FALSE, "max-buffers", 8u, "drop", FALSE, nullptr);
    gst_bin_add_many(GST_BIN(pipeline.get()), source.get(), convert.get(), resample.get(), filter.get(), sink.get(),
                     nullptr);
    gst_element_link_many(convert.get(), resample.get(), filter.get(), sink.get(), nullptr);
    // The decoded audio pad appears once the file has been read.
    g_signal_connect(source.get(), "pad-added", G_CALLBACK(+[](GstElement*, GstPad* pad, gpointer target) {
                         PadRef sinkPad(gst_element_get_static_pad(GST_ELEMENT(target), "sink"));
                         // The converter has a single input: the first pad gets it, and pads of
                         // further audio streams stay unlinked.
                         if (!gst_pad_is_linked(sinkPad.get())) gst_pad_link(pad, sinkPad.get());
                     }),
                     convert.get());
    const auto began = std::chrono::steady_clock::now();
    // Two clocks run: this one starts again with each sample for `stall`, while `began` stays
    // fixed for `timeout`.
    auto lastCame = began;
    gst_element_set_state(pipeline.get(), GST_STATE_PLAYING);

    // MPEG audio with a LAME tag decodes to whole frames; what the device
    // plays of it is known from the tag.
    MpegAudioHeader mpeg;
    const bool tagged = ReadMpegAudioHeader(path, mpeg) && mpeg.SkipStart() > 0;

    BusRef bus(gst_element_get_bus(pipeline.get()));
    MCIERROR result = 0;
    bool formatKnown = false;
    int channels = 0;
    std::uint64_t skip = 0;                   // frames still to drop at the start
    std::uint64_t left = UINT64_MAX;          // frames still to hand on
    for (;;) {
        if (cancel && cancel->load(std::memory_order_relaxed)) break;
        const auto now = std::chrono::steady_clock::now();
        if (now - lastCame >= stall || (timeout.count() > 0 && now - began >= timeout)) {
            result = MCIERR_DEVICE_NOT_READY;
            break;
        }
        // Errors are looked for before each pull, so a failed decode ends here even while samples
        // are still queued.
        if (MessageRef msg{gst_bus_pop_filtered(bus.get(), GST_MESSAGE_ERROR)}) {
            const ParsedError e = ParseError(msg.get());
            DebugLog("cannot decode " + path + ": " + e.Text());
            result = OpenErrorFor(e.error.get());
            break;
        }
        // The short wait lets the loop look at cancel, the time limits and the bus again while no
        // sample comes.
        SampleRef sample(gst_app_sink_try_pull_sample(GST_APP_SINK(sink.get()), 50 * GST_MSECOND));
        if (!sample) {
            // A null sample means either that the wait ran out or that the stream ended; only the
            // latter leaves the loop, with result 0.
            if (gst_app_sink_is_eos(GST_APP_SINK(sink.get()))) break;
            continue;
        }
        lastCame = std::chrono::steady_clock::now();
        if (!formatKnown) {
            GstAudioInfo info;
            if (!gst_audio_info_from_caps(&info, gst_sample_get_caps(sample.get())) || GST_AUDIO_INFO_CHANNELS(&info) <= 0)
                continue;
            channels = GST_AUDIO_INFO_CHANNELS(&info);
            const int rate = GST_AUDIO_INFO_RATE(&info);
            formatKnown = true;
            // The tag counts frames at its own rate, so its numbers are used only when the decoded
            // rate is the same; otherwise all frames are handed on.
            if (tagged && static_cast<int>(mpeg.rate) == rate) {
                skip = mpeg.SkipStart();
                if (mpeg.Whole()) left = mpeg.Samples();
            }
            if (target.format && !target.format(rate, channels)) break;
        }
        BufferMap map(gst_sample_get_buffer(sample.get()));
        if (!map.ok()) continue;
        const auto* data = reinterpret_cast<const std::int16_t*>(map.data());
        // Two bytes a sample: 4608 bytes of stereo are 1152 frames.
        std::uint64_t frames = map.size() / 2 / static_cast<std::size_t>(channels);
        // The start to drop may span buffers: with 2000 to skip and buffers of 1152 frames, the
        // first goes whole and the second loses 848, handing on 304.
        const std::uint64_t dropped = std::min(skip, frames);
        skip -= dropped;
        data += dropped * static_cast<std::uint64_t>(channels);
        // `left` counts only frames handed on, so the dropped start comes off before the limit
        // applies.
        frames = std::min(frames - dropped, left);
        left -= frames;
        if (frames > 0 && target.samples && !target.samples(data, static_cast<std::size_t>(frames))) break;
        // Ends without waiting for the end of the stream, as what follows is padding.
        if (left == 0) break;
    }
    // Every way out of the loop leads here: the pipeline must be back in NULL, its streaming
    // threads stopped, before the references are released.
    gst_element_set_state(pipeline.get(), GST_STATE_NULL);
    return result;
}

// After a failure `out` keeps the samples that came before it. Rate and channels hold their old
// values until the first readable sample.
MCIERROR DecodeAudioFile(const std::string& path, PcmAudio& out, std::chrono::milliseconds timeout) {
    out.samples.clear();
    AudioStreamSink sink;
    sink.format = [&out](int rate, int channels) {
        out.rate = rate;
        out.channels = channels;
        return true;
    };
    sink.samples = [&out](const std::int16_t* samples, std::size_t frames) {
        out.samples.insert(out.samples.end(), samples, samples + frames * static_cast<std::size_t>(out.channels));
        return true;
    };
    // The same limit serves as stall and as total. Zero does not mean unlimited here: a stall of
    // zero is reached on the first turn.
    return DecodeAudioStream(path, sink, timeout, timeout);
}

std::string WavHeader16(int rate, int channels, std::uint64_t dataBytes) {
    std::string header;
    header += "RIFF";
    // Counts what follows the first 8 bytes: 36 of header plus the data, so 176400 bytes of audio
    // give 176436. The sum must fit 32 bits, which kMaxWavDataBytes ensures for WriteWavFile.
    Put32(header, static_cast<std::uint32_t>(36 + dataBytes));
    header += "WAVEfmt ";
    Put32(header, 16);
    Put16(header, 1);  // PCM
    Put16(header, static_cast<std::uint16_t>(channels));
    Put32(header, static_cast<std::uint32_t>(rate));
    // Bytes per second, then bytes per frame: 44100 Hz stereo gives 176400 and 4.
    Put32(header, static_cast<std::uint32_t>(rate * 2 * channels));
    Put16(header, static_cast<std::uint16_t>(2 * channels));
    Put16(header, 16);
    header += "data";
    Put32(header, static_cast<std::uint32_t>(dataBytes));
    return header;
}

bool WriteWavFile(const std::string& path, const PcmAudio& audio, unsigned mode, win::FileWriteError* error) {
    const std::uint64_t dataBytes = static_cast<std::uint64_t>(audio.samples.size()) * 2;
    // Checked before a writer exists, so a refusal never touches the path. Empty samples pass and
    // make a file of just the 44-byte header.
    if (dataBytes > kMaxWavDataBytes || audio.channels <= 0 || audio.rate <= 0) {
        if (error) *error = win::FileWriteError{win::FileWriteError::Kind::TooLarge, EFBIG};
        return false;
    }
    const std::string header = WavHeader16(audio.rate, audio.channels, dataBytes);
    // The samples are little-endian 16-bit already on the machines we run on.
    static_assert(std::endian::native == std::endian::little);
    win::FileWriter writer;
    // The first step that fails skips the rest, so Commit runs only once header and samples are
    // both written.
    const bool ok = writer.Open(path, win::FileWriter::Options{mode, true}) &&
                    writer.Reserve(header.size() + dataBytes) && writer.Write(header) &&
                    writer.Write(audio.samples.data(), static_cast<std::size_t>(dataBytes)) && writer.Commit();
    if (!ok) DebugLog("not saved: " + writer.Error().Text(path));
    if (error) *error = writer.Error();
    return ok;
}

}  // namespace mci
