#!/usr/bin/env bash
# Seeds of fuzz_media and fuzz_mci. The media seeds are small files that
# GStreamer writes: a WAV tone, an AVI and a Matroska clip of a few frames.
# The command seeds are fixed byte strings (bash's generator with a fixed
# seed), so that every run starts from the same corpus.
set -euo pipefail
out="$1"
mkdir -p "$out/fuzz_media" "$out/fuzz_mci"
gst() { gst-launch-1.0 -q "$@" >/dev/null; }
gst audiotestsrc num-buffers=4 samplesperbuffer=1024 ! audio/x-raw,rate=22050,channels=1 ! wavenc \
  ! filesink location="$out/fuzz_media/tone.wav"
gst videotestsrc num-buffers=5 ! video/x-raw,width=32,height=24,framerate=25/1 ! jpegenc ! avimux \
  ! filesink location="$out/fuzz_media/clip.avi"
gst videotestsrc num-buffers=5 ! video/x-raw,width=32,height=24,framerate=25/1 ! jpegenc ! matroskamux \
  ! filesink location="$out/fuzz_media/clip.mkv"
gst videotestsrc num-buffers=3 ! video/x-raw,width=32,height=24,framerate=25/1 ! jpegenc ! avimux name=m \
  ! filesink location="$out/fuzz_media/av.avi" audiotestsrc num-buffers=3 ! audio/x-raw,rate=8000,channels=1 ! m.
RANDOM=2718
for n in 1 2 3 4 5 6 7 8; do
  bytes=""
  for _ in $(seq 1 $((40 + n * 12))); do bytes+=$(printf '\\x%02x' $((RANDOM % 256))); done
  printf "$bytes" >"$out/fuzz_mci/seed$n"
done
