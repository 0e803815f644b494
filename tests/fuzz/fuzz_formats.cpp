// Feeds arbitrary bytes to the service's own readers of file formats,
// without the engine: a cue sheet (and the disc it lays out), a standard
// MIDI file (and the steady-tempo copy made of it), a WAVE header, and the
// index of an MPEG program stream's pictures.
// Each must refuse what it cannot read without reading out of bounds, and
// what it accepts must hold together: a disc's positions name its tracks,
// the copy of a song reads back as a song of the same length, a header's
// data lies inside the file, an index's entry points lie inside the file
// and its times are in order.
#include <sys/mman.h>
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

#include "platform/mci/formats/CdToc.h"
#include "platform/mci/formats/CueSheet.h"
#include "platform/mci/formats/MidiFile.h"
#include "platform/mci/formats/ProgramStreamIndex.h"
#include "platform/mci/formats/WavHeader.h"

namespace {

void CueSheetAndDisc(const std::uint8_t* data, std::size_t size) {
    mci::CueSheet sheet;
    std::string error;
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    if (!mci::ParseCueSheet(text, "/nonexistent", sheet, error)) return;
    // Every file a minute long.
    const std::vector<long> frames(sheet.files.size(), 60L * mci::kCdFramesPerSecond);
    mci::CdToc toc;
    std::vector<mci::CdImagePiece> pieces;
    if (!mci::LayOutImage(sheet, frames, toc, pieces, error)) return;
    std::string why;
    if (!toc.Valid(why)) std::abort();
    for (int t = 1; t <= toc.Tracks(); ++t) {
        const long start = toc.TrackStart(t);
        if (toc.TrackAt(start) != t || toc.TrackLength(t) <= 0) std::abort();
        long back = 0;
        const mci::DWORD packed = toc.EncodePosition(mci::MCI_FORMAT_TMSF, start);
        if (toc.Decode(mci::MCI_FORMAT_TMSF, packed, back) != 0 || back != start) std::abort();
    }
    long covered = 0;
    for (const mci::CdImagePiece& p : pieces) {
        if (p.file >= sheet.files.size() || p.count <= 0 || p.offset < 0 || p.offset + p.count > frames[p.file])
            std::abort();
        covered += p.count;
    }
    if (covered != toc.leadOut - toc.Start()) std::abort();
}

void MidiSong(const std::uint8_t* data, std::size_t size) {
    mci::MidiFile song;
    std::string error;
    if (song.Parse(std::vector<unsigned char>(data, data + size), error) != mci::MidiFile::Result::Ok) return;
    mci::MidiFile copy;
    if (copy.Parse(song.WithSteadyTempo(), error) != mci::MidiFile::Result::Ok) std::abort();
    // The copy's ticks are a tenth of a millisecond.
    const std::int64_t off = copy.DurationNs() - song.DurationNs();
    if (off < -100000 || off > 100000) std::abort();
}

void WaveHeader(const std::uint8_t* data, std::size_t size) {
    // The reader takes a path: the bytes go to a file in memory.
    static const int fd = memfd_create("fuzz.wav", MFD_CLOEXEC);
    if (fd < 0) std::abort();
    if (ftruncate(fd, 0) != 0 || pwrite(fd, data, size, 0) != static_cast<ssize_t>(size)) std::abort();
    mci::WavHeader header;
    if (!mci::ReadWavHeader("/proc/self/fd/" + std::to_string(fd), header)) return;
    if (header.channels == 0 || header.rate == 0 || header.bytesPerFrame == 0) std::abort();
    if (header.dataOffset > size || header.dataBytes > size - header.dataOffset) std::abort();
}

void ProgramStream(const std::uint8_t* data, std::size_t size) {
    static const int fd = memfd_create("fuzz.mpg", MFD_CLOEXEC);
    if (fd < 0) std::abort();
    if (ftruncate(fd, 0) != 0 || pwrite(fd, data, size, 0) != static_cast<ssize_t>(size)) std::abort();
    const mci::ProgramStreamIndex index = mci::ReadProgramStreamIndex("/proc/self/fd/" + std::to_string(fd));
    if (index.display.size() != index.pictures.size()) std::abort();
    for (std::size_t i = 1; i < index.display.size(); ++i)
        if (index.display[i] < index.display[i - 1]) std::abort();
    for (const mci::ProgramStreamIndex::Picture& p : index.pictures)
        if (p.entryPack >= size) std::abort();
    for (const int g : index.groups)
        if (g < 0 || static_cast<std::size_t>(g) >= index.pictures.size()) std::abort();
    if (!index.Usable()) return;
    // Every picture's time finds a group to decode it from, at or before it.
    for (const std::int64_t t : index.display) {
        const int entry = index.EntryFor(t);
        if (entry < 0 || static_cast<std::size_t>(entry) >= index.pictures.size()) std::abort();
    }
    if (index.End() < index.First()) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    CueSheetAndDisc(data, size);
    MidiSong(data, size);
    WaveHeader(data, size);
    ProgramStream(data, size);
    return 0;
}
