// Saving as WAV in the background; see WavSaver.h.
#include "platform/mci/engine/WavSaver.h"

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <vector>

#include <unistd.h>

#include "platform/mci/Settings.h"
#include "platform/mci/Waker.h"
#include "platform/mci/engine/Pcm.h"
#include "platform/win/FileWriter.h"

namespace mci {

namespace {

// A decoder that sends nothing for this long is given up.
constexpr std::chrono::seconds kStall{30};
// What is gathered before one write to the disk.
constexpr std::size_t kChunkBytes = 1 << 20;

// Only a full disk and an oversized file have MCI codes of their own here; a write that fails for
// another reason becomes MCIERR_FILE_NOT_SAVED.
MCIERROR ErrorOf(const win::FileWriteError& error) {
    switch (error.kind) {
    case win::FileWriteError::Kind::NoSpace: return MCIERR_DISK_FULL;
    case win::FileWriteError::Kind::TooLarge: return MCIERR_FILE_TOO_LARGE;
    default: return MCIERR_FILE_NOT_SAVED;
    }
}

}  // namespace

WavSaver::~WavSaver() { Cancel(); }

// Cancel comes first because assigning to a std::thread that is still joinable ends the process,
// and because the old worker may still be using the fields reset here. cancel_ is cleared after
// that join, so the old worker cannot miss its stop.
void WavSaver::Start(const std::string& source, const std::string& target, std::int64_t expectedFrames) {
    Cancel();
    cancel_ = false;
    done_ = false;
    written_ = 0;
    result_ = 0;
    detail_.clear();
    // std::thread copies both strings for Run, so the caller's may go away at once.
    worker_ = std::thread(&WavSaver::Run, this, source, target, expectedFrames);
}

// Blocks until Run has returned, which also sets done_ after a cancel. With no worker it only sets
// the flag, which the next Start clears.
void WavSaver::Cancel() {
    cancel_ = true;
    Join();
}

void WavSaver::Join() {
    if (worker_.joinable()) worker_.join();
}

void WavSaver::Run(std::string source, std::string target, std::int64_t expectedFrames) {
    win::FileWriter writer;
    std::vector<char> chunk;
    chunk.reserve(kChunkBytes);
    int rate = 0, channels = 0;
    std::uint64_t dataBytes = 0;
    bool tooLarge = false;
    // An empty chunk counts as written. The chunk is cleared even when the write fails, since the
    // whole file is abandoned then.
    const auto flush = [&] {
        if (chunk.empty()) return true;
        const bool ok = writer.Write(chunk.data(), chunk.size());
        chunk.clear();
        return ok;
    };

    AudioStreamSink sink;
    sink.format = [&](int r, int ch) {
        rate = r;
        channels = ch;
        // The target is opened only once the audio format is known, so a source that gives none
        // never gets that far.
        if (!writer.Open(target, win::FileWriter::Options{0666, true})) return false;
        // The sizes in the header are put right once the length is known.
        const std::string header = WavHeader16(rate, channels, 0);
        // A sample takes 2 bytes: 7938000 stereo frames (three minutes at 44100 Hz) come to
        // 31752000 bytes. A negative length counts as 0.
        const std::uint64_t expected =
            static_cast<std::uint64_t>(std::max<std::int64_t>(expectedFrames, 0)) * 2 * static_cast<unsigned>(ch);
        return writer.Reserve(header.size() + std::min(expected, kMaxWavDataBytes)) && writer.Write(header);
    };
    sink.samples = [&](const std::int16_t* samples, std::size_t frames) {
        const std::size_t bytes = frames * 2 * static_cast<std::size_t>(channels);
        // Tested before anything is added, so dataBytes never passes the limit and the final
        // header can state it. The flag tells this refusal from a failed write.
        if (dataBytes + bytes > kMaxWavDataBytes) {
            tooLarge = true;
            return false;
        }
        const char* at = reinterpret_cast<const char*>(samples);
        chunk.insert(chunk.end(), at, at + bytes);
        dataBytes += bytes;
        // Counts frames taken into the chunk, so it can run ahead of what has been handed to the
        // writer.
        written_.fetch_add(static_cast<std::int64_t>(frames), std::memory_order_relaxed);
        return chunk.size() < kChunkBytes || flush();
    };
    MCIERROR result = DecodeAudioStream(source, sink, kStall, std::chrono::milliseconds::zero(), &cancel_);

    const std::int64_t frames = written_.load(std::memory_order_relaxed);
    // Cancelling outranks whatever the decoder returned. A Cancel that comes after this test no
    // longer stops the save; it waits while the last branch commits the file.
    if (cancel_) {
        result = MCIERR_FILE_NOT_SAVED;
        DebugLog("not saved: the save of " + source + " to " + target + " was cancelled");
    } else if (result) {
        // The decoder's error stands.
    } else if (tooLarge) {
        DebugLog("not saved: " + source + " decodes to more than a WAV file holds");
        detail_ = target + " would hold more than " + win::FormatBytes(kMaxWavDataBytes) +
                  " of audio, the most a WAV file holds";
        result = MCIERR_FILE_TOO_LARGE;
    } else if (writer.Error()) {
        result = ErrorOf(writer.Error());
        detail_ = writer.Error().Text(target);
        DebugLog("not saved: " + detail_);
    } else if (channels == 0) {
        DebugLog("not saved: " + source + " gave no audio");
        result = MCIERR_FILE_NOT_SAVED;
    } else if (frames + rate / 100 < expectedFrames) {
        // A decoder that stops early must not leave a shorter file that
        // passes for the whole: 10 ms of slack for a compressed file's
        // estimated length.
        DebugLog("not saved: " + source + " decoded to " + std::to_string(frames) + " of " +
                 std::to_string(expectedFrames) + " sample frames");
        // At 44100 Hz the slack is 441 frames: with 1000000 expected, 999559 pass and 999558 end
        // here.
        result = MCIERR_FILE_NOT_SAVED;
    } else {
        const std::string header = WavHeader16(rate, channels, dataBytes);
        bool ok = flush();
        // Overwrites the placeholder header at offset 0, so both headers must have the same
        // length. A short write counts as a failure too.
        if (ok && ::pwrite(writer.Descriptor(), header.data(), header.size(), 0) != static_cast<ssize_t>(header.size())) {
            DebugLog(std::string("not saved: the header could not be written: ") + std::strerror(errno));
            ok = false;
        }
        ok = ok && writer.Commit();
        if (!ok) {
            // pwrite goes past the writer, so its failure may leave writer.Error() unset; the
            // general code is used then and detail_ stays empty.
            result = writer.Error() ? ErrorOf(writer.Error()) : MCIERR_FILE_NOT_SAVED;
            if (writer.Error()) detail_ = writer.Error().Text(target);
            if (!detail_.empty()) DebugLog("not saved: " + detail_);
        }
    }
    if (result) writer.Abandon();
    result_ = result;
    // result_ and detail_ are plain fields, so they must be set before this release store, which
    // pairs with the acquire in Done(). Waking comes last, so that the UI thread finds done_
    // already true.
    done_.store(true, std::memory_order_release);
    Waker::Wake();
}

}  // namespace mci
