#!/usr/bin/env python3
"""Runs every comparison of bench/run.sh side by side, prints one table and
writes it, with the date, the machine, the cores and their load, to
bench/RESULTS.md.

Each row runs at least --runs times, interleaved with its peers so that the
machine's noise falls on every column alike; a row reports the median and
the spread (min-max) and the ratio of the medians. A slow figure never
fails the run: only a program that cannot measure does."""

import argparse
import datetime
import json
import os
import platform
import re
import statistics
import subprocess
import sys
import tempfile
import threading
import time

FPS = 30
TARGETS = 5  # seek targets a round (the harness's and the peers' five frames)
OPENS = 3    # opens a round


KEPT_MARK = "## Fixes"

COLUMNS = """## What each column does

- **ours**: for rows 1 and 4, `pellax_player --play --until-end --size 1950x1173` (the player program: a
  form with a container panel, the fitted player's bar and the position bar, null audio output, the bar's
  own click on Play), the whole process from start to exit; headless with `--headless`, else in its window
  on the private X server. Its picture is fitted to the size printed in the header, read from the
  player's own statistics line ("last drawn at"), and every run must draw at that size. For rows 2, 3, 5
  (headless), 6 and 8, `bench/pellax_harness --size 1950x1143` (a form with the panel and the fitted
  player's bar alone, on the real video device, headless; its `dest` reads the size its first frame was
  drawn at), timed from the call on the component (`Open`, `Position` :=, `Step`, `Back`) to the new frame
  drawn into the panel's pixels. Every peer of a row gets the size ours drew in it.
- **bare pipeline**: `bench/gst_peer`: playbin (video and audio, as the player asks) with `videoscale !
  videoconvert ! capsfilter(BGRx, the destination size) ! appsink` set up as ours (two buffers, clocked, QoS
  on, frames later than a frame period dropped) and a clocked `fakesink` for audio, nothing else. Open =
  building the pipeline to its preroll sample; seek = flushing accurate seek to the preroll sample; step
  = a step event of the same number of frames to the video sink. In row 5's windowed part, `gst_peer xplay`:
  the same pipeline with `ximagesink` in place of the appsink; its frames drawn are the sink's own count.
- **gst-play-1.0 (ximagesink)**: GStreamer's own command-line player, its video sink
  `videoscale ! videoconvert ! caps(the destination size) ! ximagesink` (as ours; ximagesink does not scale),
  audio into a clocked `fakesink`.
- **mpv**: headless `--vo=null --ao=null` with a bilinear scale to the destination size in bgr0 (the same
  work as the others); windowed `--vo=x11 --ao=null --sws-scaler=bilinear` in a window of the destination
  size (its software scaler, bilinear as everyone's, instead of its default lanczos).
- **Qt 6 player**: `bench/qt_peer`: QMediaPlayer offscreen, its default media backend, no audio output,
  a QVideoSink whose every frame is converted to a 32-bit RGB QImage and scaled (smooth) to the
  destination size; open = setSource and pause to the first frame; seek = paused setPosition to the next
  frame; step = a paused setPosition as far (it has no frame step).
- **floor**: ffmpeg decoding the clip and scaling (bilinear) to the destination size in bgr0, to a null
  output, as fast as it can (not at real-time clock).
- Cores: bench/run.sh runs every program on the cores it was itself given (`taskset -c 10-14 bash
  bench/run.sh`); row 5 takes the first two of them.
- Windowed rows: a private `Xvfb` (2048 x 1280, depth 24) on a display number below 10, so that every
  program (SDL, ximagesink, mpv) uses the shared-memory images of a local display. The server's user +
  system CPU over each run (from /proc) is added to the program's: what we send it (a sub-rectangle of a
  wider window, the position bar's strip) costs it more than ximagesink's whole images.
- Row 1: user + system CPU seconds of the whole process (wait4), divided by the clip's length. Row 4:
  its peak resident set, and the resident set 10 s into the 25 s play (every queue and the frames kept
  for stepping have filled by then; a start-up spike of a peer does not count); ours also less the frames
  the video device keeps for stepping back (the player's statistics line, at its end; the ring's cap is
  64 MiB), which the target is set beside.
- Row 5: real-time play of the 4K clip on the first two of the cores given, headless (the harness, and the
  bare pipeline) and in a window (the player, and the bare pipeline into ximagesink, each on an X server
  of its own pinned to the same two cores, whose CPU is counted); alone, and with a second play (the bare
  pipeline, 1080p) running on the same two cores the whole time. Frames not drawn (of the clip's), of them
  those dropped for lateness (by the sink or the decoder, from their QoS messages) and, ours, those a
  newer frame replaced before the UI thread drew them; CPU-s per media second; and the busy share of the
  two cores over the run from /proc/stat (everything on them: the program, its X server, the play beside
  it and whatever else the machine ran there), the load the row was measured under.
- Row 6: a thread posts the press and release of the bar's Pause button at random gaps of 8-30 ms while
  the 10 s 1080p clip plays; the figure is from the post to the bar's OnClick handler (which keeps the
  button from acting, so playback goes on).
- Row 7: Google Benchmark, real time per iteration: one full Paint of the nine-button bar; one
  OrvPOnResizeDisplay (the fit and its MCI_PUT, on a device that answers at once); one PostMessage and
  its dispatch.
- Row 8: `bench/pellax_harness back` on 10 s clips (H.264 + AAC, 30 fps) with a key frame every 30 or
  every 250 frames and none between, 720p in a 1310 x 783 form and 1080p in the full-size one: from a
  paused seek, a one-frame Step, a one-frame Back onto the frame stepped from (kept), then 30 one-frame
  Backs in a row (their mean, and the slowest of them), then a seek 40 frames away from anything kept and
  a cold Back from there; five rounds a run, each timed from the call to the new frame drawn. The bare
  pipeline's figures are `bench/gst_peer back`: from a paused frame, a flushing accurate seek to the
  frame before, to its preroll sample, at the frames of the 30 Backs and of the cold Back. The peak is
  the device's kept frames (64 MiB cap, the default).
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


TICK = os.sysconf("SC_CLK_TCK")


def process_cpu(pid):
    """User + system CPU seconds a running process has spent so far."""
    with open("/proc/%d/stat" % pid) as f:
        fields = f.read().rsplit(")", 1)[1].split()
    return (int(fields[11]) + int(fields[12])) / TICK


def cores_busy(cores):
    """Busy and total CPU seconds of `cores` since boot (from /proc/stat)."""
    busy = total = 0.0
    with open("/proc/stat") as f:
        for line in f:
            name = line.split(" ", 1)[0]
            if not name.startswith("cpu") or name == "cpu" or int(name[3:]) not in cores:
                continue
            v = [int(x) for x in line.split()[1:9]]
            total += sum(v)
            busy += sum(v) - v[3] - v[4]
    return busy / TICK, total / TICK


class Usage:
    """What one run of a program cost: its output, user + system CPU
    seconds (wait4), those of the X server meanwhile, peak RSS and the RSS
    at `steady_at` seconds (MiB), and the busy share of the cores watched."""
    out = ""
    cpu = 0.0
    server_cpu = 0.0
    peak = 0.0
    steady = None
    cores_load = None


def run_usage(cmd, env=None, steady_at=None, server=None, watch=None):
    """Runs cmd, its pipes drained by threads meanwhile; `server` an
    XServer whose CPU is counted over the run, `watch` cores whose busy
    share over the run is read. A run whose X server ended under it is run
    again, once, on a new server."""
    if server:
        server.ensure()
        try:
            return run_usage_once(cmd, env, steady_at, server, watch)
        except CannotMeasure:
            if not server.ensure():
                raise
            return run_usage_once(cmd, env, steady_at, server, watch)
    return run_usage_once(cmd, env, steady_at, server, watch)


def run_usage_once(cmd, env, steady_at, server, watch):
    full_env = dict(os.environ)
    if env:
        full_env.update(env)
    before_server = server.cpu() if server else 0.0
    before_cores = cores_busy(watch) if watch else None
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
    u = Usage()
    u.out = res["out"]
    u.cpu = usage.ru_utime + usage.ru_stime
    u.peak = usage.ru_maxrss / 1024.0
    u.steady = res.get("steady")
    if server:
        # The server goes on drawing what the client sent for a moment.
        time.sleep(0.2)
        u.server_cpu = server.cpu() - before_server
    if watch:
        b1, t1 = cores_busy(watch)
        u.cores_load = (b1 - before_cores[0]) / max(1e-9, t1 - before_cores[1])
    return u


class Beside:
    """A second program run over and over, until closed: the load beside a
    measured run."""

    def __init__(self, cmd):
        self.cmd = cmd
        self.stop = threading.Event()
        self.proc = None
        self.lock = threading.Lock()
        self.thread = threading.Thread(target=self.loop)
        self.thread.start()
        # Its start-up is not the measured run's load.
        time.sleep(1.0)

    def loop(self):
        while not self.stop.is_set():
            with self.lock:
                if self.stop.is_set():
                    return
                self.proc = subprocess.Popen(self.cmd, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
            self.proc.wait()

    def close(self):
        self.stop.set()
        with self.lock:
            if self.proc and self.proc.poll() is None:
                self.proc.terminate()
        self.thread.join()


class XServer:
    """A private Xvfb on a display number below 10 (so that every client
    takes the shared-memory path, as on a desktop), large enough for the
    full-size window; under `taskset -c cores` when given."""

    restarts = 0

    def __init__(self, size="2048x1280x24", cores=None):
        self.proc = None
        self.size = size
        self.pin = ["taskset", "-c", ",".join(str(c) for c in cores)] if cores else []
        for n in range(9, 0, -1):
            if os.path.exists("/tmp/.X%d-lock" % n) or os.path.exists("/tmp/.X11-unix/X%d" % n):
                continue
            if self.start(n):
                return
        raise CannotMeasure("no free X display number below 10 for Xvfb")

    def start(self, n):
        proc = subprocess.Popen(self.pin + ["Xvfb", ":%d" % n, "-screen", "0", self.size, "-nolisten", "tcp"],
                                stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        for _ in range(50):
            if os.path.exists("/tmp/.X11-unix/X%d" % n) or proc.poll() is not None:
                break
            time.sleep(0.1)
        if proc.poll() is None and os.path.exists("/tmp/.X11-unix/X%d" % n):
            self.proc = proc
            self.display = ":%d" % n
            return True
        proc.kill()
        proc.wait()
        return False

    def ensure(self):
        """Starts the server again on its display if it ended (its clients
        then fail); True if it had to."""
        if self.proc.poll() is None:
            return False
        n = int(self.display[1:])
        for stale in ("/tmp/.X%d-lock" % n, "/tmp/.X11-unix/X%d" % n):
            try:
                os.unlink(stale)
            except OSError:
                pass
        if not self.start(n):
            raise CannotMeasure("the X server on %s ended and did not start again" % self.display)
        XServer.restarts += 1
        return True

    def cpu(self):
        return process_cpu(self.proc.pid)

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


def player_stats(out):
    """The player's closing statistics line: frames drawn, late, dropped,
    the frames kept for stepping (MiB) and the size the last frame was
    drawn at."""
    m = re.search(r"frames drawn: (\d+); late: (\d+); dropped: (\d+);.*frames kept for stepping: (\d+) KiB.*"
                  r"last drawn at (\d+)x(\d+)", out)
    if not m:
        raise CannotMeasure("no statistics line in the player's output:\n" + out[-1000:])
    return {"drawn": int(m.group(1)), "late": int(m.group(2)), "dropped": int(m.group(3)),
            "ring": int(m.group(4)) / 1024.0, "size": (int(m.group(5)), int(m.group(6)))}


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
    ap.add_argument("--seconds", type=int, default=25, help="length of the playback clips run.sh made")
    ap.add_argument("--quick", "--smoke", action="store_true",
                    help="one run a row on short clips, to try a change; prints the table, writes nothing")
    ap.add_argument("--back-only", action="store_true",
                    help="row 8 alone, printed; writes nothing, as a part of the table would replace the whole")
    args = ap.parse_args()
    runs = 1 if args.quick else max(5, args.runs)
    seconds = float(args.seconds)
    b = args.build
    player = os.path.join(b, "apps/player/pellax_player")
    harness = os.path.join(b, "bench/pellax_harness")
    gst = os.path.join(b, "bench/gst_peer")
    qt = os.path.join(b, "bench/qt_peer")
    micro = os.path.join(b, "bench/bench_micro")
    have_qt = os.path.exists(qt)
    clips = {"1080p30": os.path.join(b, "clips/clip1080p30s%d.mp4" % args.seconds),
             "4K30": os.path.join(b, "clips/clip2160p30s%d.mp4" % args.seconds)}
    for c in clips.values():
        if not os.path.exists(c):
            raise CannotMeasure("no clip %s (bench/run.sh makes it)" % c)
    expected = int(FPS * seconds)
    # The RSS once every queue and the frames kept for stepping have filled.
    steady_at = min(10.0, seconds * 0.4)
    null_audio = {"PELLAX_AUDIO": "null"}
    # Qt wants a private runtime folder (0700); mkdtemp makes one.
    qt_env = {"QT_QPA_PLATFORM": "offscreen", "XDG_RUNTIME_DIR": tempfile.mkdtemp(prefix="pellax-bench-")}
    # Every run goes on the cores this script was given (taskset -c ... bench/run.sh).
    cores = sorted(os.sched_getaffinity(0))
    two = cores[:2]
    two_arg = ",".join(str(c) for c in two)
    load_at_start = os.getloadavg()
    rows = []      # (row, case, ours, peer name, peer, ratio, target, met)
    notes = []

    def add(row, case, ours, peer_name, peer, r, target="", met=None):
        mark = "" if met is None else ("yes" if met else "NO")
        rows.append((row, case, ours, peer_name, peer, fratio(r) if isinstance(r, (float, type(None))) else r,
                     target, mark))
        print(" | ".join(str(x) for x in rows[-1]), flush=True)

    # The player's form: a 1950 x 1173 window fits a 16:9 picture at
    # 1920 x 1085 above its bar and position bar; the harness's form, with
    # the fitted player's bar alone below its panel, gets the same picture at
    # 1950 x 1143. What each really drew is read from its statistics, and
    # every peer of a row is given that size.
    player_form = "1950x1173"
    hsize = ["--size", "1950x1143"]

    # 8: one-frame Step and Back while paused, on clips with a key frame
    # every 30 and every 250 frames, each fitted at about its own size; our
    # Back beside our Step, and beside the bare pipeline's accurate seek to
    # the frame before (what a Back costs without kept frames).
    def back_rows():
        back_clips = {"720p30": ("clip720p30g%d.mp4", ["--size", "1310x783"]), "1080p30": ("clip1080p30g%d.mp4", hsize)}
        for name, (pattern, fsize) in back_clips.items():
            for gop in (30, 250):
                clip = os.path.join(b, "clips", pattern % gop)
                out = run([harness] + fsize + ["dest", clip])
                w, h = int(values(out, "dest")[0]), int(float(out.split()[2]))
                got = {"step": [], "back": [], "back30": [], "back30_max": [], "cold_back": [], "peak": [],
                       "bare": [], "bare_cold": []}
                for _ in range(runs):
                    out = run([harness] + fsize + ["back", clip, str(TARGETS)])
                    for key in ("step", "back", "back30", "cold_back"):
                        got[key].append(statistics.mean(values(out, key + "_ms")))
                    got["back30_max"].append(max(values(out, "back30_max_ms")))
                    got["peak"].append(values(out, "ring_peak_mib")[0])
                    out = run([gst, "back", clip, str(w), str(h), str(TARGETS), str(FPS)])
                    got["bare"].append(statistics.mean(values(out, "back_ms")))
                    got["bare_cold"].append(statistics.mean(values(out, "cold_back_ms")))
                row = "8 paused one-frame Back, %s GOP %d to %dx%d" % (name, gop, w, h)
                step = fmt(got["step"], " ms", 1)
                r = ratio(got["back"], got["step"])
                add(row, "Back onto a kept frame vs our Step", fmt(got["back"], " ms", 1), "ours: one-frame Step",
                    step, r, "<= 1.2", r is not None and r <= 1.2)
                r = ratio(got["back30"], got["step"])
                strict = name == "1080p30" and gop == 250
                add(row, "30 Backs in a row (mean) vs our Step", fmt(got["back30"], " ms", 1), "ours: one-frame Step",
                    step, r, "<= 2" if strict else "", (r is not None and r <= 2.0) if strict else None)
                r = ratio(got["back30_max"], got["step"])
                add(row, "30 Backs in a row, the slowest (worst of a run) vs our Step",
                    fmt(got["back30_max"], " ms", 1), "ours: one-frame Step", step, r, "<= 3",
                    r is not None and r <= 3.0)
                r = ratio(got["cold_back"], got["bare_cold"])
                add(row, "cold Back (right after a seek, nothing kept) vs the bare pipeline",
                    fmt(got["cold_back"], " ms", 1), "bare pipeline (accurate seek to the frame before, same frames)",
                    fmt(got["bare_cold"], " ms", 1), r, "<= 1", r is not None and r <= 1.0)
                add(row, "30 Backs in a row (mean) vs the bare pipeline", fmt(got["back30"], " ms", 1),
                    "bare pipeline (accurate seek to the frame before)", fmt(got["bare"], " ms", 1),
                    ratio(got["back30"], got["bare"]), "", None)
                add(row, "frames kept for stepping, peak", fmt(got["peak"], " MiB", 1), "", "", "-", "<= 64 MiB",
                    max(got["peak"]) <= 64.0)

    if args.back_only:
        back_rows()
        return 0

    def same_size(who, size, want):
        if want is not None and size != want:
            raise CannotMeasure("%s drew at %dx%d, an earlier run at %dx%d" % (who, size[0], size[1], want[0], want[1]))
        return size

    def cpu_rss_rows(name, label, cmds, bare, peers, target_bare, below, server=None):
        """Row 1 (CPU-s per media second) and row 4 (peak and steady RSS)
        for the programs of `cmds` (who -> function of the destination size
        giving (cmd, env)), run in turn, ours first: the size it drew is the
        one every peer is given. With `server`, the X server's CPU over each
        run is counted with the program's."""
        cpu = {who: [] for who in cmds}
        own = {who: [] for who in cmds}
        peak = {who: [] for who in cmds}
        steady = {who: [] for who in cmds}
        ring = []
        size = None
        for _ in range(runs):
            for who, make in cmds.items():
                cmd, env = make(size)
                u = run_usage(cmd, env=env, steady_at=steady_at, server=server)
                if who == "ours":
                    st = player_stats(u.out)
                    if st["drawn"] < expected * 0.5:
                        raise CannotMeasure("our player drew only %d frames" % st["drawn"])
                    size = same_size("our player", st["size"], size)
                    ring.append(st["ring"])
                cpu[who].append((u.cpu + u.server_cpu) / seconds)
                own[who].append(u.cpu / seconds)
                peak[who].append(u.peak)
                if u.steady is not None:
                    steady[who].append(u.steady)
        case = "%s to %dx%d" % (name, size[0], size[1])
        row1 = "1 playback CPU-s per media s, " + label
        with_server = " (X server counted)" if server else ""
        for who, peer_name in peers.items():
            if not cpu.get(who):
                continue
            r = ratio(cpu["ours"], cpu[who])
            if who == bare:
                add(row1, case + " ours vs " + peer_name + with_server, fmt(cpu["ours"], "", 3), peer_name,
                    fmt(cpu[who], "", 3), r, "<= %.2f" % target_bare, r is not None and r <= target_bare)
                if server:
                    add(row1, case + " ours vs " + peer_name + ", the programs alone (for reference)",
                        fmt(own["ours"], "", 3), peer_name, fmt(own[who], "", 3), ratio(own["ours"], own[who]), "",
                        None)
                    add(row1, case + " the X server's share (for reference)",
                        fmt([a - o for a, o in zip(cpu["ours"], own["ours"])], "", 3), peer_name,
                        fmt([a - o for a, o in zip(cpu[who], own[who])], "", 3), "-", "", None)
            elif who in below:
                add(row1, case + " ours vs " + peer_name + with_server, fmt(cpu["ours"], "", 3), peer_name,
                    fmt(cpu[who], "", 3), r, "< 1", r is not None and r < 1.0)
            else:
                add(row1, case + " " + peer_name + " (for reference)", fmt(cpu[who], "", 3), peers[bare],
                    fmt(cpu[bare], "", 3), ratio(cpu[who], cpu[bare]), "", None)
        row4 = "4 RSS, " + label
        d_peak = statistics.median(peak["ours"]) - statistics.median(peak[bare])
        add(row4, case + " peak", fmt(peak["ours"], " MiB", 1), peers[bare], fmt(peak[bare], " MiB", 1),
            "%+.1f MiB" % d_peak, "", None)
        if steady["ours"] and steady[bare]:
            at = "%.0f s into the play" % steady_at
            d = statistics.median(steady["ours"]) - statistics.median(steady[bare])
            add(row4, case + " steady, " + at, fmt(steady["ours"], " MiB", 1), peers[bare],
                fmt(steady[bare], " MiB", 1), "%+.1f MiB" % d, "", None)
            add(row4, case + " frames kept for stepping (ours, at the end)", fmt(ring, " MiB", 1), "", "", "-",
                "<= 64 MiB", max(ring) <= 64.0)
            less = [st - rg for st, rg in zip(steady["ours"], ring)]
            d = statistics.median(less) - statistics.median(steady[bare])
            add(row4, case + " steady, " + at + ", less the frames kept for stepping", fmt(less, " MiB", 1),
                peers[bare], fmt(steady[bare], " MiB", 1), "%+.1f MiB" % d, "<= bare + 15 MiB", d <= 15)
        for who in cmds:
            if who in ("ours", bare) or not steady[who]:
                continue
            add(row4, case + " steady, " + peers[who] + " (for reference)", fmt(steady[who], " MiB", 1),
                peers[bare], fmt(steady[bare], " MiB", 1),
                "%+.1f MiB" % (statistics.median(steady[who]) - statistics.median(steady[bare])), "", None)
        return size

    drawn = {}
    # 1 and 4, headless: whole processes, on the cores given.
    for name, clip in clips.items():
        def cmds_for(clip):
            cmds = {"ours": lambda size: ([player, "--headless", "--play", "--until-end", "--size", player_form, clip],
                                          null_audio),
                    "bare": lambda size: ([gst, "play", clip, str(size[0]), str(size[1])], None),
                    "mpv": lambda size: (["mpv", "--no-config", "--really-quiet", "--vo=null", "--ao=null",
                                          "--vf=lavfi=[scale=%d:%d:flags=bilinear,format=bgr0]" % size, clip], None)}
            if have_qt:
                cmds["qt"] = lambda size: ([qt, "play", clip, str(size[0]), str(size[1])], qt_env)
            cmds["ffmpeg"] = lambda size: (["ffmpeg", "-nostdin", "-loglevel", "error", "-i", clip, "-vf",
                                            "scale=%d:%d:flags=bilinear" % size, "-pix_fmt", "bgr0", "-f", "null",
                                            "-"], None)
            return cmds
        drawn[name] = cpu_rss_rows(name, "headless", cmds_for(clip), "bare",
                                   {"bare": "bare pipeline", "mpv": "mpv", "qt": "Qt 6 player",
                                    "ffmpeg": "floor: ffmpeg as fast as it can"}, 1.05, ("mpv",))

    # 1 and 4, windowed on a private X server: our player in its window,
    # gst-play-1.0 into ximagesink and mpv into its x11 output, all at
    # the size ours drew, the server's CPU counted with each.
    wdrawn = {}
    xserver = XServer()
    try:
        xenv = {"DISPLAY": xserver.display}
        xenv_audio = dict(xenv, **null_audio)
        for name, clip in clips.items():
            def cmds_for(clip):
                return {"ours": lambda size: ([player, "--play", "--until-end", "--size", player_form, clip],
                                              xenv_audio),
                        "gstplay": lambda size: (["gst-play-1.0", "--no-interactive", "-q", "--videosink",
                                                  "videoscale ! videoconvert ! video/x-raw,width=%d,height=%d ! "
                                                  "ximagesink" % size, "--audiosink", "fakesink sync=true", clip],
                                                 xenv),
                        "mpv": lambda size: (["mpv", "--no-config", "--really-quiet", "--vo=x11", "--ao=null",
                                              "--sws-scaler=bilinear", "--geometry=%dx%d+0+0" % size, clip], xenv)}
            wdrawn[name] = cpu_rss_rows(name, "windowed (Xvfb %s)" % xserver.display, cmds_for(clip), "gstplay",
                                        {"gstplay": "gst-play-1.0 (ximagesink)", "mpv": "mpv (x11)"}, 1.05,
                                        ("mpv",), server=xserver)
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

    hdest = {}
    for name, clip in clips.items():
        out = run([harness] + hsize + ["dest", clip])
        w, h = int(values(out, "dest")[0]), int(float(out.split()[2]))
        hdest[name] = (w, h)
        if (w, h) != drawn[name]:
            notes.append("- The harness drew %s at %dx%d, the player at %dx%d: rows 2, 3, 5 and 6 of %s are at the "
                         "harness's size." % (name, w, h, drawn[name][0], drawn[name][1], name))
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

    # 5: real-time 4K play on two of the cores given: headless (the harness
    # against the bare pipeline) and in a window (the player against the
    # bare pipeline into ximagesink, each with an X server of its own on the
    # same two cores, its CPU counted), alone and with a second, 1080p play
    # running on the same two cores. Frames not drawn, of them late (dropped
    # by the sink or the decoder) and, ours only, replaced before the UI
    # thread drew them; the CPU; the busy share of the two cores over the run
    # (everything on them: the program, its X server, the play beside it and
    # whatever else the machine put there).
    pin = ["taskset", "-c", two_arg]
    clip = clips["4K30"]
    beside_clip = clips["1080p30"]
    w, h = hdest["4K30"]
    bw, bh = hdest["1080p30"]
    xserver = XServer(cores=two)
    try:
        xenv = {"DISPLAY": xserver.display}
        xenv_audio = dict(xenv, **null_audio)
        programs = (
            ("headless", "ours", pin + [harness] + hsize + ["play", clip], None, None),
            ("headless", "bare", pin + [gst, "play", clip, str(w), str(h)], None, None),
            ("windowed", "ours", pin + [player, "--play", "--until-end", "--size", player_form, clip], xenv_audio,
             xserver),
            ("windowed", "bare", pin + [gst, "xplay", clip, str(wdrawn["4K30"][0]), str(wdrawn["4K30"][1])], xenv,
             xserver))
        for beside in (False, True):
            got = {}
            for _ in range(runs):
                for kind, who, cmd, env, server in programs:
                    load = Beside(pin + [gst, "play", beside_clip, str(bw), str(bh)]) if beside else None
                    try:
                        u = run_usage(cmd, env=env, server=server, watch=two)
                    finally:
                        if load:
                            load.close()
                    g = got.setdefault((kind, who), {"missed": [], "late": [], "dropped": [], "end": [], "cpu": [],
                                                     "load": []})
                    if kind == "windowed" and who == "ours":
                        st = player_stats(u.out)
                        same_size("our player", st["size"], wdrawn["4K30"])
                        g["missed"].append(expected - st["drawn"])
                        g["late"].append(st["late"])
                        g["dropped"].append(st["dropped"])
                    else:
                        g["missed"].append(expected - values(u.out, "frames")[0])
                        g["late"].append(values(u.out, "late")[0])
                        g["dropped"].append(values(u.out, "dropped")[0] if who == "ours" else 0)
                        g["end"].append(values(u.out, "end_late_ms")[0])
                    g["cpu"].append((u.cpu + u.server_cpu) / seconds)
                    g["load"].append(100.0 * u.cores_load)
            for kind in ("headless", "windowed"):
                o, bb = got[(kind, "ours")], got[(kind, "bare")]
                peer = "bare pipeline" + (" into ximagesink" if kind == "windowed" else "")
                row = "5 real time on 2 cores (%s), 4K30 to %dx%d, %s%s" % (
                    two_arg, *(hdest["4K30"] if kind == "headless" else wdrawn["4K30"]), kind,
                    ", a 1080p play beside it" if beside else "")
                add(row, "frames not drawn, of %d" % expected, fmt(o["missed"], "", 0), peer,
                    fmt(bb["missed"], "", 0), "-", "0" + (", <= the peer's" if beside else ""),
                    max(o["missed"]) <= 0 or (beside and statistics.median(o["missed"]) <=
                                               statistics.median(bb["missed"])))
                add(row, "of them late", fmt(o["late"], "", 0), peer, fmt(bb["late"], "", 0), "-", "", None)
                add(row, "of them replaced before drawn", fmt(o["dropped"], "", 0), peer, "-", "-", "", None)
                r = ratio(o["cpu"], bb["cpu"])
                add(row, "CPU-s per media s" + (" (X server counted)" if kind == "windowed" else ""),
                    fmt(o["cpu"], "", 3), peer, fmt(bb["cpu"], "", 3), r, "", None)
                add(row, "busy share of the two cores over the run", fmt(o["load"], " %", 0), peer,
                    fmt(bb["load"], " %", 0), "-", "", None)
                if o["end"]:
                    add(row, "end of the play after its length (from the Play click; the peer's from PLAYING)",
                        fmt(o["end"], " ms", 1), peer, fmt(bb["end"], " ms", 1), "-", "", None)
    finally:
        xserver.close()

    # 6: input to handler while 1080p plays at full size.
    clip = os.path.join(b, "clips/clip1080p30g30.mp4")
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
    load_at_end = os.getloadavg()
    stamp = datetime.datetime.now(datetime.timezone.utc).strftime("%Y-%m-%d %H:%M UTC")
    header = ["row", "case", "ours: median (min-max)", "peer", "peer: median (min-max)", "ratio", "target", "met"]
    lines = ["| " + " | ".join(header) + " |", "|" + "---|" * len(header)]
    for r in rows:
        lines.append("| " + " | ".join(str(x) for x in r) + " |")
    text = ["# Benchmark results", "",
            "Run of `bench/run.sh` on %s%s." % (stamp, " (--quick: one run a row)" if args.quick else ""), "",
            "Machine: " + machine_line(), "",
            "Cores: every program ran on cores %s (the script's own, from `taskset`); row 5 on %s. Load average "
            "of the whole machine (shared with other work): %.1f / %.1f / %.1f at the start, %.1f / %.1f / %.1f "
            "at the end." % (compact(cores), two_arg, *load_at_start, *load_at_end), "",
            "Clips: H.264 + AAC, %d s, 30 fps, made by ffmpeg. Destination: the size our program drew, from its "
            "statistics (headless %s; windowed %s), given to every peer of the row, which scales to exactly that "
            "size in 32-bit BGRx/RGB." % (seconds, "; ".join("%s %dx%d" % (k, v[0], v[1]) for k, v in drawn.items()),
                                        "; ".join("%s %dx%d" % (k, v[0], v[1]) for k, v in wdrawn.items())),
            "%d runs a row, interleaved with the peers; ratio = our median / the peer's median." % runs, ""]
    text += lines
    if XServer.restarts:
        notes.append("- A private X server ended under a run %d time(s) in this run (not by this script): each "
                     "such run was made again on a new server." % XServer.restarts)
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
    if args.quick:
        return 0
    with open(args.out, "w") as f:
        f.write(table + ("\n" + kept if kept else ""))
    if not have_qt:
        print("bench: the Qt peer was not built; its figures are missing", file=sys.stderr)
        return 3
    return 0


def compact(cores):
    """10,11,12,14 -> 10-12,14."""
    out, start, prev = [], None, None
    for c in cores + [None]:
        if start is not None and (c is None or c != prev + 1):
            out.append(str(start) if start == prev else "%d-%d" % (start, prev))
            start = None
        if c is not None and start is None:
            start = c
        prev = c
    return ",".join(out)


if __name__ == "__main__":
    try:
        sys.exit(main())
    except CannotMeasure as e:
        print("bench: cannot measure: %s" % e, file=sys.stderr)
        sys.exit(1)
