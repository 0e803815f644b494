#!/usr/bin/env bash
# Seeds of fuzz_formats: cue sheets of both kinds of file, with pregaps and
# several tracks to a file; a format 1 MIDI file with a tempo change and a
# format 0 one in SMPTE time; WAVE headers written by GStreamer (PCM and
# float, an odd-sized data chunk) and by ffmpeg (with a LIST chunk); an
# MPEG program stream made by ffmpeg.
set -euo pipefail
out="$1/fuzz_formats"
mkdir -p "$out"
cat >"$out/binary.cue" <<'CUE'
REM a disc in one file
FILE "disc image.bin" BINARY
  TRACK 01 AUDIO
    INDEX 01 00:00:00
  TRACK 02 AUDIO
    INDEX 00 00:00:50
    INDEX 01 00:01:00
  TRACK 03 AUDIO
    INDEX 01 00:02:10
CUE
cat >"$out/waves.cue" <<'CUE'
PERFORMER "Someone"
TITLE "Some songs"
FILE one.wav WAVE
  TRACK 1 AUDIO
    TITLE "first"
    INDEX 00 00:00:00
    INDEX 01 00:00:20
FILE two.flac WAVE
  TRACK 2 AUDIO
    PREGAP 00:02:00
    INDEX 01 00:00:00
  TRACK 3 AUDIO
    INDEX 01 00:30:00
CUE
# Format 1, 96 ticks a quarter: a tempo track with two tempos, a piano track
# with running status and a system exclusive message (which ends it).
printf 'MThd\x00\x00\x00\x06\x00\x01\x00\x02\x00\x60' >"$out/song.mid"
printf 'MTrk\x00\x00\x00\x13\x00\xff\x51\x03\x07\xa1\x20\x81\x40\xff\x51\x03\x03\xd0\x90\x00\xff\x2f\x00' >>"$out/song.mid"
printf 'MTrk\x00\x00\x00\x1b\x00\xc0\x00\x00\x90\x3c\x64\x30\x3c\x00\x00\xf0\x03\x7e\x09\xf7\x30\x90\x3e\x64\x30\x3e\x00\x00\xff\x2f\x00' >>"$out/song.mid"
# Format 0, 25 frames a second of 40 ticks.
printf 'MThd\x00\x00\x00\x06\x00\x00\x00\x01\xe7\x28MTrk\x00\x00\x00\x0c\x00\x90\x40\x50\x8b\x68\x40\x00\x00\xff\x2f\x00' >"$out/smpte.mid"
gst() { gst-launch-1.0 -q "$@" >/dev/null; }
gst audiotestsrc num-buffers=1 samplesperbuffer=101 ! audio/x-raw,format=S24LE,rate=8000,channels=1 ! wavenc \
  ! filesink location="$out/odd24.wav"
gst audiotestsrc num-buffers=1 samplesperbuffer=64 ! audio/x-raw,format=F32LE,rate=11025,channels=2 ! wavenc \
  ! filesink location="$out/float.wav"
if command -v ffmpeg >/dev/null; then
  ffmpeg -v quiet -f lavfi -i "sine=frequency=440:duration=0.01" -metadata title=tone -c:a pcm_s16le \
    "$out/ffmpeg.wav" </dev/null || true
  # A program stream of a few pictures with B pictures and sound.
  ffmpeg -v quiet -f lavfi -i "testsrc=size=64x48:rate=25:duration=0.5" -f lavfi -i "sine=duration=0.5" \
    -c:v mpeg2video -g 6 -bf 2 -c:a mp2 -f vob "$out/pictures.vob" </dev/null || true
fi
exit 0
