#!/usr/bin/env python3
"""Runs every comparison of bench/run.sh side by side, prints one table and
writes it, with the date and the machine line, to bench/RESULTS.md.

Each row runs at least --runs times, interleaved with its peers so that the
machine's noise falls on every column alike; a row reports the median and
the spread (min-max) and the ratio of the medians. A slow figure never
fails the run: only a program that cannot measure does."""

import argparse
import datetime
import json
import os
import platform
import statistics
import subprocess
import sys
import tempfile
import threading
import time

MEDIA_SECONDS = 10.0
FPS = 30
TARGETS = 5  # seek targets a round (the harness's and the peers' five frames)
OPENS = 3    # opens a round


KEPT_MARK = "## Fixes"

COLUMNS = """## What each column does

- **ours**: for rows 1 and 4, `pellax_player --play --until-end --size 1950x1143` (the player program: a
  form with a container panel and the fitted player's bar, null audio output, the bar's own click on
  Play), the whole process from start to exit; headless with `--headless`, else in its window on the
  private X server. For rows 2, 3, 5 and 6, `bench/pellax_harness --size 1950x1143` (the same form and
  fitted player on the real video device, headless), timed from the call on the component (`Open`,
  `Position` :=, `Step`) to the new frame drawn into the panel's pixels.
- **bare pipeline**: `bench/gst_peer`: playbin (video and audio, as the player asks) with `videoscale !
  videoconvert ! capsfilter(BGRx, the destination size) ! appsink` set up as ours (two buffers, clocked, QoS
  on, frames later than a frame period dropped) and a clocked `fakesink` for audio, nothing else. Open =
  building the pipeline to its preroll sample; seek = flushing accurate seek to the preroll sample; step
  = a step event of the same number of frames to the video sink.
- **gst-play-1.0 (ximagesink)**: GStreamer's own command-line player, its video sink
  `videoscale ! videoconvert ! caps(the destination size) ! ximagesink` (as ours; ximagesink does not scale),
  audio into a clocked `fakesink`.
- **mpv**: headless `--vo=null --ao=null` with a bilinear scale to the destination size in bgr0 (the same
  work as the others); windowed `--vo=x11 --ao=null` in a window of the destination size.
- **Qt 6 player**: `bench/qt_peer`: QMediaPlayer offscreen, its default media backend, no audio output,
  a QVideoSink whose every frame is converted to a 32-bit RGB QImage and scaled (smooth) to the
  destination size; open = setSource and pause to the first frame; seek = paused setPosition to the next
  frame; step = a paused setPosition as far (it has no frame step).
- **floor**: ffmpeg decoding the clip and scaling (bilinear) to the destination size in bgr0, to a null
  output, as fast as it can (not at real-time clock).
- Windowed rows: a private `Xvfb` (2048 x 1280, depth 24) on a display number below 10, so that every
  program (SDL, ximagesink, mpv) uses the shared-memory images of a local display.
- Row 1: user + system CPU seconds of the whole process (wait4), divided by the 10 s of media. Row 4:
  its peak resident set, and the resident set 4 s after its start (in the steady part of the play; a
  start-up spike of a peer does not count). Both on every core of the machine, as a user's process runs.
- Row 5: real-time play under `taskset -c 0,1`: frames not drawn (of the 300), of them those dropped for
  lateness (by the sink or the decoder, from their QoS messages) and, ours, those a newer frame replaced
  before the UI thread drew them; and the end of the play after the clip's length (ours from the click on
  Play to the end notice; the peer's from its set_state(PLAYING) to EOS).
- Row 6: a thread posts the press and release of the bar's Pause button at random gaps of 8-30 ms while
  1080p plays; the figure is from the post to the bar's OnClick handler (which keeps the button from
  acting, so playback goes on).
- Row 8: `bench/pellax_harness back` on 10 s clips (H.264 + AAC, 30 fps) with a key frame every 30 or
  every 250 frames and none between, 720p in a 1310 x 783 form and 1080p in the full-size one: from a
  paused seek, a one-frame Step, a one-frame Back onto the frame stepped from (kept), then 30 one-frame
  Backs in a row (their mean), five rounds a run; each timed from the call to the new frame drawn. The
  bare pipeline's figure is `bench/gst_peer back`: from a paused frame, a flushing accurate seek to the
  frame before, to its preroll sample. The peak is the device's kept frames (64 MiB cap, the default).
- Row 7: Google Benchmark, real time per iteration: one full Paint of the nine-button bar; one
  OrvPOnResizeDisplay (the fit and its MCI_PUT, on a device that answers at once); one PostMessage and
  its dispatch.
"""


class CannotMeasure(Exception):
    pass


def run(cmd, env=None, timeout=180):
    """Runs cmd and returns its standard output."""
    full_env = dict(os.environ)
    if env:
        full_env.update(env)
    p = subprocess.Popen(cmd, stdout=subprocess.PIPE, stderr=subprocess.PIPE, env=full_env, text=True)
    try:
        out, err = p.communicate(timeout=timeout)
    except subprocess.TimeoutExpired:
        p.kill()
        p.communicate()
        raise CannotMeasure("timed out: " + " ".join(cmd))
    if p.returncode != 0:
        raise CannotMeasure("failed (%d): %s\n%s" % (p.returncode, " ".join(cmd), err[-2000:]))
    return out


def rss_mib(pid):
    """The resident set of a running process in MiB, or None."""
    try:
        with open("/proc/%d/status" % pid) as f:
            for line in f:
                if line.startswith("VmRSS:"):
                    return int(line.split()[1]) / 1024.0
    except OSError:
        pass
    return None


def run_usage(cmd, env=None, steady_at=None):
    """Runs cmd and returns (stdout, user+sys CPU seconds, peak RSS in MiB,
    RSS in MiB `steady_at` seconds after the start or None) of that child
    alone (wait4), its pipes drained by threads meanwhile."""
    full_env = dict(os.environ)
    if env:
        full_env.update(env)
    p = subprocess.Popen(cmd, stdout=subprocess.PIPE, stderr=subprocess.PIPE, env=full_env, text=True)
    res = {}

    def reader(stream, key):
        res[key] = stream.read()

    def sampler():
        time.sleep(steady_at)
        res["steady"] = rss_mib(p.pid)

    threads = [threading.Thread(target=reader, args=(p.stdout, "out")),
               threading.Thread(target=reader, args=(p.stderr, "err"))]
    if steady_at is not None:
        threads.append(threading.Thread(target=sampler))
    for t in threads:
        t.start()
    _, status, usage = os.wait4(p.pid, 0)
    for t in threads:
        t.join()
    p.returncode = os.waitstatus_to_exitcode(status)
    if p.returncode != 0:
        raise CannotMeasure("failed (%d): %s\n%s" % (p.returncode, " ".join(cmd), res.get("err", "")[-2000:]))
    return res["out"], usage.ru_utime + usage.ru_stime, usage.ru_maxrss / 1024.0, res.get("steady")


class XServer:
    """A private Xvfb on a display number below 10 (so that every client
    takes the shared-memory path, as on a desktop), large enough for the
    full-size window."""

    def __init__(self, size="2048x1280x24"):
        self.proc = None
        for n in range(9, 0, -1):
            if os.path.exists("/tmp/.X%d-lock" % n) or os.path.exists("/tmp/.X11-unix/X%d" % n):
                continue
            proc = subprocess.Popen(["Xvfb", ":%d" % n, "-screen", "0", size, "-nolisten", "tcp"],
                                    stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
            for _ in range(50):
                if os.path.exists("/tmp/.X11-unix/X%d" % n) or proc.poll() is not None:
                    break
                time.sleep(0.1)
            if proc.poll() is None and os.path.exists("/tmp/.X11-unix/X%d" % n):
                self.proc = proc
                self.display = ":%d" % n
                return
            proc.kill()
            proc.wait()
        raise CannotMeasure("no free X display number below 10 for Xvfb")

    def close(self):
        if self.proc:
            self.proc.terminate()
            self.proc.wait()
            self.proc = None


def values(out, key):
    v = [float(line.split()[1]) for line in out.splitlines() if line.startswith(key + " ")]
    if not v:
        raise CannotMeasure("no %s in the output:\n%s" % (key, out[-1000:]))
    return v


def frames_drawn(out):
    for line in out.splitlines():
        if line.startswith("frames drawn:"):
            return int(line.split(":")[1].split(";")[0])
    raise CannotMeasure("no frame count in the player's output")


def fmt(vals, unit="", digits=2):
    if not vals:
        return "not measured"
    m = statistics.median(vals)
    return "%.*f%s (%.*f-%.*f)" % (digits, m, unit, digits, min(vals), digits, max(vals))


def ratio(a, b):
    if not a or not b:
        return None
    return statistics.median(a) / statistics.median(b)


def fratio(r):
    return "-" if r is None else "%.2fx" % r


def machine_line():
    model = "unknown CPU"
    try:
        with open("/proc/cpuinfo") as f:
            for line in f:
                if line.startswith("model name"):
                    model = line.split(":", 1)[1].strip()
                    break
    except OSError:
        pass
    mem = ""
    try:
        with open("/proc/meminfo") as f:
            kb = int(f.readline().split()[1])
            mem = ", %.0f GiB RAM" % (kb / 1024 / 1024)
    except (OSError, ValueError, IndexError):
        pass
    return "%d cores, %s%s, %s %s" % (os.cpu_count() or 0, model, mem, platform.system(), platform.release())


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("--build", required=True)
    ap.add_argument("--out", required=True)
    ap.add_argument("--runs", type=int, default=5)
    ap.add_argument("--smoke", action="store_true", help="one run a row, to try the script; writes nothing")
    ap.add_argument("--back-only", action="store_true",
                    help="row 8 alone, printed; writes nothing, as a part of the table would replace the whole")
    args = ap.parse_args()
    runs = 1 if args.smoke else max(5, args.runs)
    b = args.build
    player = os.path.join(b, "apps/player/pellax_player")
    harness = os.path.join(b, "bench/pellax_harness")
    gst = os.path.join(b, "bench/gst_peer")
    qt = os.path.join(b, "bench/qt_peer")
    micro = os.path.join(b, "bench/bench_micro")
    have_qt = os.path.exists(qt)
    clips = {"1080p30": os.path.join(b, "clips/clip1080p30.mp4"), "4K30": os.path.join(b, "clips/clip2160p30.mp4")}
    null_audio = {"PELLAX_AUDIO": "null"}
    # Qt wants a private runtime folder (0700); mkdtemp makes one.
    qt_env = {"QT_QPA_PLATFORM": "offscreen", "XDG_RUNTIME_DIR": tempfile.mkdtemp(prefix="pellax-bench-")}
    rows = []      # (row, case, ours, peer name, peer, ratio, target, met)
    notes = []

    def add(row, case, ours, peer_name, peer, r, target="", met=None):
        mark = "" if met is None else ("yes" if met else "NO")
        rows.append((row, case, ours, peer_name, peer, fratio(r) if isinstance(r, (float, type(None))) else r,
                     target, mark))
        print(" | ".join(str(x) for x in rows[-1]), flush=True)

    # The player's form at full size: the picture fitted into its panel
    # comes out at 1920 x 1085, the nearest the fit gives to 1920 x 1080.
    form = (1950, 1143)
    size_arg = "%dx%d" % form
    # 8: one-frame Step and Back while paused, on clips with a key frame
    # every 30 and every 250 frames, each fitted at about its own size; our
    # Back beside our Step, and beside the bare pipeline's accurate seek to
    # the frame before (what a Back costs without kept frames).
    def back_rows():
        back_clips = {"720p30": ("clip720p30g%d.mp4", (1310, 783)), "1080p30": ("clip1080p30g%d.mp4", form)}
        for name, (pattern, form_size) in back_clips.items():
            fsize = ["--size", "%dx%d" % form_size]
            for gop in (30, 250):
                clip = os.path.join(b, "clips", pattern % gop)
                out = run([harness] + fsize + ["dest", clip])
                w, h = int(values(out, "dest")[0]), int(float(out.split()[2]))
                got = {"step": [], "back": [], "back30": [], "peak": [], "bare": []}
                for _ in range(runs):
                    out = run([harness] + fsize + ["back", clip, str(TARGETS)])
                    for key in ("step", "back", "back30"):
                        got[key].append(statistics.mean(values(out, key + "_ms")))
                    got["peak"].append(values(out, "ring_peak_mib")[0])
                    out = run([gst, "back", clip, str(w), str(h), str(TARGETS), str(FPS)])
                    got["bare"].append(statistics.mean(values(out, "back_ms")))
                row = "8 paused one-frame Back, %s GOP %d to %dx%d" % (name, gop, w, h)
                r = ratio(got["back"], got["step"])
                add(row, "Back onto a kept frame vs our Step", fmt(got["back"], " ms", 1), "ours: one-frame Step",
                    fmt(got["step"], " ms", 1), r, "<= 1.2", r is not None and r <= 1.2)
                r = ratio(got["back30"], got["step"])
                strict = name == "1080p30" and gop == 250
                add(row, "30 Backs in a row (mean) vs our Step", fmt(got["back30"], " ms", 1), "ours: one-frame Step",
                    fmt(got["step"], " ms", 1), r, "<= 2" if strict else "",
                    (r is not None and r <= 2.0) if strict else None)
                add(row, "Back onto a kept frame vs the bare pipeline", fmt(got["back"], " ms", 1),
                    "bare pipeline (accurate seek to the frame before)", fmt(got["bare"], " ms", 1),
                    ratio(got["back"], got["bare"]), "", None)
                add(row, "30 Backs in a row (mean) vs the bare pipeline", fmt(got["back30"], " ms", 1),
                    "bare pipeline (accurate seek to the frame before)", fmt(got["bare"], " ms", 1),
                    ratio(got["back30"], got["bare"]), "", None)
                add(row, "frames kept for stepping, peak", fmt(got["peak"], " MiB", 1), "", "", "-", "<= 64 MiB",
                    max(got["peak"]) <= 64.0)

    if args.back_only:
        back_rows()
        return 0

    dest = {}
    for name, clip in clips.items():
        out = run([harness, "--size", size_arg, "dest", clip])
        w, h = values(out, "dest")[0], float(out.split()[2])
        dest[name] = (int(w), int(h))
    print("destination sizes:", dest, flush=True)

    def cpu_rss_rows(name, label, cmds, bare, peers, target_bare, below):
        """Row 1 (CPU-s per media second) and row 4 (peak and steady RSS)
        for the programs of `cmds` (who -> (cmd, env)), run in turn."""
        cpu = {who: [] for who in cmds}
        peak = {who: [] for who in cmds}
        steady = {who: [] for who in cmds}
        for _ in range(runs):
            for who, (cmd, env) in cmds.items():
                out, c, m, st = run_usage(cmd, env=env, steady_at=4.0)
                if who == "ours" and frames_drawn(out) < FPS * MEDIA_SECONDS * 0.5:
                    raise CannotMeasure("our player drew only %d frames" % frames_drawn(out))
                cpu[who].append(c / MEDIA_SECONDS)
                peak[who].append(m)
                if st is not None:
                    steady[who].append(st)
        row1 = "1 playback CPU-s per media s, " + label
        for who, peer_name in peers.items():
            if not cpu.get(who):
                continue
            r = ratio(cpu["ours"], cpu[who])
            if who == bare:
                add(row1, name + " ours vs " + peer_name, fmt(cpu["ours"], "", 3), peer_name, fmt(cpu[who], "", 3),
                    r, "<= %.2f" % target_bare, r is not None and r <= target_bare)
            elif who in below:
                add(row1, name + " ours vs " + peer_name, fmt(cpu["ours"], "", 3), peer_name, fmt(cpu[who], "", 3),
                    r, "< 1", r is not None and r < 1.0)
            else:
                add(row1, name + " " + peer_name + " (for reference)", fmt(cpu[who], "", 3), peers[bare],
                    fmt(cpu[bare], "", 3), ratio(cpu[who], cpu[bare]), "", None)
        row4 = "4 RSS, " + label
        d_peak = statistics.median(peak["ours"]) - statistics.median(peak[bare])
        add(row4, name + " peak", fmt(peak["ours"], " MiB", 1), peers[bare], fmt(peak[bare], " MiB", 1),
            "%+.1f MiB" % d_peak, "", None)
        if steady["ours"] and steady[bare]:
            d = statistics.median(steady["ours"]) - statistics.median(steady[bare])
            add(row4, name + " steady, 4 s into the play", fmt(steady["ours"], " MiB", 1), peers[bare],
                fmt(steady[bare], " MiB", 1), "%+.1f MiB" % d, "<= bare + 15 MiB", d <= 15)
        for who in cmds:
            if who in ("ours", bare) or not steady[who]:
                continue
            add(row4, name + " steady, " + peers[who] + " (for reference)", fmt(steady[who], " MiB", 1),
                peers[bare], fmt(steady[bare], " MiB", 1),
                "%+.1f MiB" % (statistics.median(steady[who]) - statistics.median(steady[bare])), "", None)
        return cpu

    # 1 and 4, headless: whole processes, on every core of the machine.
    for name, clip in clips.items():
        w, h = dest[name]
        cmds = {"ours": ([player, "--headless", "--play", "--until-end", "--size", size_arg, clip], null_audio),
                "bare": ([gst, "play", clip, str(w), str(h)], None),
                "mpv": (["mpv", "--no-config", "--really-quiet", "--vo=null", "--ao=null",
                         "--vf=lavfi=[scale=%d:%d:flags=bilinear,format=bgr0]" % (w, h), clip], None)}
        if have_qt:
            cmds["qt"] = ([qt, "play", clip, str(w), str(h)], qt_env)
        cmds["ffmpeg"] = (["ffmpeg", "-nostdin", "-loglevel", "error", "-i", clip, "-vf",
                           "scale=%d:%d:flags=bilinear" % (w, h), "-pix_fmt", "bgr0", "-f", "null", "-"], None)
        cpu_rss_rows(name + " to %dx%d" % (w, h), "headless", cmds, "bare",
                     {"bare": "bare pipeline", "mpv": "mpv", "qt": "Qt 6 player",
                      "ffmpeg": "floor: ffmpeg as fast as it can"}, 1.05, ("mpv",))

    # 1 and 4, windowed on a private X server: our player in its window,
    # gst-play-1.0 into ximagesink and mpv into its x11 output, all at
    # the same picture size.
    xserver = XServer()
    try:
        xenv = {"DISPLAY": xserver.display}
        xenv_audio = dict(xenv, **null_audio)
        for name, clip in clips.items():
            w, h = dest[name]
            cmds = {"ours": ([player, "--play", "--until-end", "--size", size_arg, clip], xenv_audio),
                    "gstplay": (["gst-play-1.0", "--no-interactive", "-q", "--videosink",
                                 "videoscale ! videoconvert ! video/x-raw,width=%d,height=%d ! ximagesink" % (w, h),
                                 "--audiosink", "fakesink sync=true", clip], xenv),
                    "mpv": (["mpv", "--no-config", "--really-quiet", "--vo=x11", "--ao=null",
                             "--geometry=%dx%d+0+0" % (w, h), clip], xenv)}
            cpu_rss_rows(name + " to %dx%d" % (w, h), "windowed (Xvfb %s)" % xserver.display, cmds, "gstplay",
                         {"gstplay": "gst-play-1.0 (ximagesink)", "mpv": "mpv (x11)"}, 1.05, ("mpv",))
    finally:
        xserver.close()

    # 2 and 3: latencies at full size. A run of a program is one process:
    # an untimed warm-up (the first open or seek in a process loads and
    # primes the engine), then a round whose mean is that run's figure:
    # OPENS opens, or seeks and steps over the same five frames in turn, so
    # that every round costs alike. The programs take turns run by run, so
    # that the machine's noise falls on every column alike.
    def latency_rows(name, row, label, target, cmds, key, peer_names):
        got = {who: [] for who in cmds}
        for _ in range(runs):
            for who, (cmd, env) in cmds.items():
                got[who].append(statistics.mean(values(run(cmd, env=env), key)))
        ours = got.pop("ours")
        for who, vals in got.items():
            r = ratio(ours, vals)
            is_bare = who == "bare"
            add(row, " ".join(x for x in (name, label, "ours vs " + ("bare" if is_bare else "Qt")) if x),
                fmt(ours, " ms", 1), peer_names[who], fmt(vals, " ms", 1), r,
                "<= %.1f" % target if is_bare and target else "", (r <= target) if is_bare and target else None)

    hsize = ["--size", size_arg]
    for name, clip in clips.items():
        w, h = dest[name]
        size = [str(w), str(h)]
        cmds = {"ours": ([harness] + hsize + ["open", clip, str(OPENS)], None),
                "bare": ([gst, "open", clip] + size + [str(OPENS)], None)}
        if have_qt:
            cmds["qt"] = ([qt, "open", clip] + size + [str(OPENS)], qt_env)
        latency_rows(name, "2 open to first frame", "", 1.1, cmds, "open_ms",
                     {"bare": "bare pipeline (preroll)", "qt": "Qt 6 player"})

        n = str(TARGETS)
        cmds = {"ours": ([harness] + hsize + ["seek", clip, n], None),
                "bare": ([gst, "seek", clip] + size + [n, str(FPS)], None)}
        if have_qt:
            cmds["qt"] = ([qt, "seek", clip] + size + [n, str(FPS)], qt_env)
        latency_rows(name, "3 paused accurate seek", "", 1.2, cmds, "seek_ms",
                     {"bare": "bare pipeline", "qt": "Qt 6 player"})

        # The bar's Step moves StepFrames, a tenth of the length; a step of
        # one frame is the frame-by-frame case. The peers move as far.
        bar_step = int(values(run([harness] + hsize + ["step", clip, "1"]), "step_frames")[0])
        for k, what, target in ((bar_step, " (the bar's StepFrames)", 1.2), (1, "", 1.1)):
            cmds = {"ours": ([harness] + hsize + ["step", clip, n, str(k)], None),
                    "bare": ([gst, "step", clip] + size + [n, str(FPS), str(k)], None)}
            if have_qt:
                cmds["qt"] = ([qt, "step", clip] + size + [n, str(FPS), str(k)], qt_env)
            latency_rows(name, "3 paused step", "step of %d frame%s%s" % (k, "" if k == 1 else "s", what), target,
                         cmds, "step_ms", {"bare": "bare pipeline (step event)", "qt": "Qt 6 player (a seek)"})

    # 5: real-time play at full size on two cores: frames not drawn, of
    # them late (dropped by the sink or the decoder) and, ours only, replaced
    # before the UI thread drew them; and how late after the clip's length
    # the play ended.
    cores = "0,1"
    expected = int(FPS * MEDIA_SECONDS)
    period_ms = 1000.0 / FPS
    for name, clip in clips.items():
        w, h = dest[name]
        got = {"ours": {"missed": [], "late": [], "dropped": [], "end": []},
               "bare": {"missed": [], "late": [], "dropped": [], "end": []}}
        for _ in range(runs):
            for who, cmd in (("ours", [harness] + hsize + ["play", clip]),
                             ("bare", [gst, "play", clip, str(w), str(h)])):
                out = run(["taskset", "-c", cores] + cmd)
                g = got[who]
                g["missed"].append(expected - values(out, "frames")[0])
                g["late"].append(values(out, "late")[0])
                g["dropped"].append(values(out, "dropped")[0] if who == "ours" else 0)
                g["end"].append(values(out, "end_late_ms")[0])
        row = "5 real time on 2 cores, " + name + " to %dx%d" % (w, h)
        o, bb = got["ours"], got["bare"]
        add(row, "frames not drawn, of %d" % expected, fmt(o["missed"], "", 0), "bare pipeline",
            fmt(bb["missed"], "", 0), "-", "0" if name == "4K30" else "", (max(o["missed"]) <= 0)
            if name == "4K30" else None)
        add(row, "of them late", fmt(o["late"], "", 0), "bare pipeline", fmt(bb["late"], "", 0), "-",
            "0" if name == "4K30" else "", (max(o["late"]) <= 0) if name == "4K30" else None)
        add(row, "of them replaced before drawn", fmt(o["dropped"], "", 0), "bare pipeline", "-", "-",
            "0" if name == "4K30" else "", (max(o["dropped"]) <= 0) if name == "4K30" else None)
        add(row, "end of the play after its length (from the Play click; the peer's from PLAYING)",
            fmt(o["end"], " ms", 1), "bare pipeline", fmt(bb["end"], " ms", 1), "-",
            "<= %.1f ms" % period_ms if name == "4K30" else "",
            (statistics.median(o["end"]) <= period_ms) if name == "4K30" else None)

    # 6: input to handler while 1080p plays at full size.
    clip = clips["1080p30"]
    p50s, p99s, counts = [], [], []
    for _ in range(runs):
        lat = sorted(values(run([harness] + hsize + ["resp", clip]), "resp_ms"))
        p50s.append(lat[len(lat) // 2])
        p99s.append(lat[min(len(lat) - 1, int(len(lat) * 0.99))])
        counts.append(len(lat))
    add("6 input to handler, 1080p playing", "p50 (%d events a run)" % statistics.median(counts),
        fmt(p50s, " ms", 3), "", "", "-", "", None)
    add("6 input to handler, 1080p playing", "p99", fmt(p99s, " ms", 3), "", "", "-", "<= 5 ms",
        statistics.median(p99s) <= 5.0)

    # 7: micro benchmarks.
    out = run([micro, "--benchmark_repetitions=%d" % runs, "--benchmark_format=json",
               "--benchmark_min_time=0.2"], timeout=300)
    data = json.loads(out)
    per = {}
    for bm in data["benchmarks"]:
        if bm.get("run_type") == "iteration":
            per.setdefault(bm["run_name"], []).append(bm["real_time"] if bm["time_unit"] == "ns"
                                                       else bm["real_time"] * {"us": 1e3, "ms": 1e6}[bm["time_unit"]])
    for nm, vals in per.items():
        add("7 micro", nm, fmt([v / 1000 for v in vals], " us", 3), "", "", "-", "", None)

    back_rows()

    # The table.
    stamp = datetime.datetime.now().strftime("%Y-%m-%d %H:%M")
    header = ["row", "case", "ours: median (min-max)", "peer", "peer: median (min-max)", "ratio", "target", "met"]
    lines = ["| " + " | ".join(header) + " |", "|" + "---|" * len(header)]
    for r in rows:
        lines.append("| " + " | ".join(str(x) for x in r) + " |")
    text = ["# Benchmark results", "",
            "Run of `bench/run.sh` on %s." % stamp, "",
            "Machine: " + machine_line(), "",
            "Clips: H.264 + AAC, 10 s, 30 fps, made by ffmpeg; picture fitted into the panel of a %d x %d "
            "player form, which gives a destination of %s; every peer scales to exactly that size in 32-bit "
            "BGRx/RGB." % (form[0], form[1], ", ".join("%s %dx%d" % (k, v[0], v[1]) for k, v in dest.items())),
            "%d runs a row, interleaved with the peers; ratio = our median / the peer's median." % runs, ""]
    text += lines
    text += [""] + notes + [""] + [COLUMNS]
    table = "\n".join(text) + "\n"
    print()
    print(table)
    # The hand-written record of what the figures led to stays below the
    # generated part.
    kept = ""
    try:
        with open(args.out) as f:
            old = f.read()
        if KEPT_MARK in old:
            kept = old[old.index(KEPT_MARK):]
    except OSError:
        pass
    if args.smoke:
        return 0
    with open(args.out, "w") as f:
        f.write(table + ("\n" + kept if kept else ""))
    if not have_qt:
        print("bench: the Qt peer was not built; its figures are missing", file=sys.stderr)
        return 3
    return 0


if __name__ == "__main__":
    try:
        sys.exit(main())
    except CannotMeasure as e:
        print("bench: cannot measure: %s" % e, file=sys.stderr)
        sys.exit(1)
