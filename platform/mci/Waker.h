// How the engine's threads reach the UI thread. A streaming thread calls
// Wake(): it bumps a sequence number that a waiting command sleeps on, and
// posts one message to the service's hidden window, whose handler lets the
// devices take what was handed over. Nothing else crosses threads.
//
// Every entry point of the service that runs on a GStreamer streaming
// thread (or the thread that posts a bus message), and what it may do:
//
//   BusInbox::OnMessage            bus sync handler of every playback
//                                  pipeline (MediaSession, AudioPipeline):
//                                  queues the message under its lock, then
//                                  Wake()
//   MediaSession::OnPreroll,       appsink callbacks: pull the sample, read its
//   MediaSession::OnSample         geometry and time (HandOver), leave it in
//                                  the slot under frameLock_, Wake()
//   Recorder's bus sync handler    Wake() only (the recorder reads no bus
//                                  message; its samples carry its state)
//   Recorder::OnSample             appends the samples under lock_, Wake()
//   OnNullOutputBuffer             (AudioDevices.cpp) fakesink handoff of the
//                                  null output: CountAudio on atomics
//   OnOutputData                   (AudioDevices.cpp) buffer probe on the
//                                  system output's sink pad: the same
//   DecodeAudioStream's pad-added  (Pcm.cpp) links the decoded pad to the
//                                  converter of its own pipeline
//   WavSaver::Run                  the save's own worker thread: decodes into
//                                  its own file writer, sets the saver's
//                                  result, then its done flag, Wake()
//   OnPadAdded, OnBuffer           (Extent.cpp) the scan's pipeline: a sink
//                                  per stream, atomics of the scan
//   RiffSource's Create, DoSeek,   (RiffSource.cpp) the WAVE source's base
//   Start, Stop, Query             class calls them: they read the element's
//                                  file into buffers and keep its read
//                                  position, the element's own fields only
//
// None of them touches a driver, a window or the device table.
#pragma once

#include <chrono>
#include <cstdint>

namespace mci {

class Waker {
public:
    // Any thread.
    static void Wake();

    // UI thread. Creates the hidden service window if it is not there yet.
    static void EnsureWindow();
    static std::uint64_t Sequence();
    // Sleeps until the sequence differs from `seen` or `deadline` passes.
    static void WaitFor(std::uint64_t seen, std::chrono::steady_clock::time_point deadline);

    // Lets every open device take what the engine's threads handed over,
    // through the pump the service installed (nothing before it did). The
    // hidden window pumps with direct = false; a command waiting for the
    // engine with direct = true.
    static void Pump(bool direct);
    // The service's device table installs its pump here once.
    using PumpFunction = void (*)(bool direct);
    static void InstallPump(PumpFunction pump);
};

}  // namespace mci
