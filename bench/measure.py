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

MEDIA_SECONDS = 10.0
FPS = 30
TARGETS = 5  # seek targets a round (the harness's and the peers' five frames)
OPENS = 3    # opens a round


KEPT_MARK = "## Fixes"

COLUMNS = """## What each column does

- **ours**: for rows 1 and 4, `pellax_player --headless --play --until-end` (the player program: a form with
  a 640 x 480 container panel and the fitted player's bar, null audio output, the bar's own click on Play),
  the whole process from start to exit; for rows 2, 3, 5 and 6, `bench/pellax_harness` (the same form and
  fitted player on the real video device), timed from the call on the component (`Open`, `Position` :=,
  `Step`) to the new frame drawn into the panel's pixels.
- **bare pipeline**: `bench/gst_peer`: playbin with `videoconvert ! videoscale ! capsfilter(BGRx, the
  destination size) ! appsink` and a clocked `fakesink` for audio, nothing else; real-time clock. Open =
  building the pipeline to its preroll sample; seek = flushing accurate seek to the preroll sample; step
  = a step event of the same number of frames to the video sink.
- **Qt 6 player**: `bench/qt_peer`: QMediaPlayer offscreen, its default media backend, no audio output,
  a QVideoSink whose every frame is converted to a 32-bit RGB QImage and scaled (smooth) to the
  destination size; open = setSource and pause to the first frame; seek = paused setPosition to the next
  frame; step = a paused setPosition as far (it has no frame step).
- **floor**: ffmpeg decoding the clip and scaling (bilinear) to the destination size in bgr0, to a null
  output, as fast as it can (not at real-time clock).
- Row 1: user + system CPU seconds of the whole process (wait4), divided by the 10 s of media. Row 4: its
  peak resident set. Both on every core of the machine, as a user's process would run.
- Row 5: frames not drawn (of the 300) in real-time 1080p30 playback under `taskset -c 0,1`.
- Row 6: a thread posts the press and release of the bar's Pause button at random gaps of 8-30 ms while
  1080p plays; the figure is from the post to the bar's OnClick handler (which keeps the button from
  acting, so playback goes on).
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


def run_usage(cmd, env=None):
    """Runs cmd and returns (stdout, user+sys CPU seconds, peak RSS in MiB)
    of that child alone (wait4), its pipes drained by threads meanwhile."""
    full_env = dict(os.environ)
    if env:
        full_env.update(env)
    p = subprocess.Popen(cmd, stdout=subprocess.PIPE, stderr=subprocess.PIPE, env=full_env, text=True)
    res = {}

    def reader(stream, key):
        res[key] = stream.read()

    threads = [threading.Thread(target=reader, args=(p.stdout, "out")),
               threading.Thread(target=reader, args=(p.stderr, "err"))]
    for t in threads:
        t.start()
    _, status, usage = os.wait4(p.pid, 0)
    for t in threads:
        t.join()
    p.returncode = os.waitstatus_to_exitcode(status)
    if p.returncode != 0:
        raise CannotMeasure("failed (%d): %s\n%s" % (p.returncode, " ".join(cmd), res.get("err", "")[-2000:]))
    return res["out"], usage.ru_utime + usage.ru_stime, usage.ru_maxrss / 1024.0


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
    args = ap.parse_args()
    runs = max(5, args.runs)
    b = args.build
    player = os.path.join(b, "apps/player/pellax_player")
    harness = os.path.join(b, "bench/pellax_harness")
    gst = os.path.join(b, "bench/gst_peer")
    qt = os.path.join(b, "bench/qt_peer")
    micro = os.path.join(b, "bench/bench_micro")
    have_qt = os.path.exists(qt)
    clips = {"720p30": os.path.join(b, "clips/clip720p30.mp4"), "1080p30": os.path.join(b, "clips/clip1080p30.mp4")}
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

    # The picture's destination size in the 640 x 480 panel: every peer
    # scales to exactly this.
    dest = {}
    for name, clip in clips.items():
        out = run([harness, "dest", clip])
        w, h = values(out, "dest")[0], float(out.split()[2])
        dest[name] = (int(w), int(h))
    print("destination sizes:", dest, flush=True)

    # 1 and 4: playback cost and peak memory, whole processes.
    for name, clip in clips.items():
        w, h = dest[name]
        cpu = {"ours": [], "bare": [], "qt": [], "ffmpeg": []}
        rss = {"ours": [], "bare": [], "qt": []}
        for _ in range(runs):
            out, c, m = run_usage([player, "--headless", "--play", "--until-end", "--size", "640x516", clip],
                                  env=null_audio)
            if frames_drawn(out) < FPS * MEDIA_SECONDS * 0.5:
                raise CannotMeasure("our player drew only %d frames" % frames_drawn(out))
            cpu["ours"].append(c / MEDIA_SECONDS)
            rss["ours"].append(m)
            out, c, m = run_usage([gst, "play", clip, str(w), str(h)])
            cpu["bare"].append(c / MEDIA_SECONDS)
            rss["bare"].append(m)
            if have_qt:
                out, c, m = run_usage([qt, "play", clip, str(w), str(h)], env=qt_env)
                cpu["qt"].append(c / MEDIA_SECONDS)
                rss["qt"].append(m)
            out, c, m = run_usage(["ffmpeg", "-nostdin", "-loglevel", "error", "-i", clip, "-vf",
                                   "scale=%d:%d:flags=bilinear" % (w, h), "-pix_fmt", "bgr0", "-f", "null", "-"])
            cpu["ffmpeg"].append(c / MEDIA_SECONDS)
        r = ratio(cpu["ours"], cpu["bare"])
        rq = ratio(cpu["qt"], cpu["bare"])
        add("1 playback CPU-s per media s", name + " ours vs bare", fmt(cpu["ours"], "", 3), "bare pipeline",
            fmt(cpu["bare"], "", 3), r, "<= 1.05", r is not None and r <= 1.05)
        add("1 playback CPU-s per media s", name + " ours vs Qt", fmt(cpu["ours"], "", 3), "Qt 6 player",
            fmt(cpu["qt"], "", 3), ratio(cpu["ours"], cpu["qt"]), "clearly below Qt",
            (ratio(cpu["ours"], cpu["qt"]) or 9) < 0.9 if have_qt else None)
        add("1 playback CPU-s per media s", name + " Qt vs bare", fmt(cpu["qt"], "", 3), "bare pipeline",
            fmt(cpu["bare"], "", 3), rq, "", None)
        add("1 playback CPU-s per media s", name + " floor: ffmpeg as fast as it can", fmt(cpu["ffmpeg"], "", 3),
            "bare pipeline", fmt(cpu["bare"], "", 3), ratio(cpu["ffmpeg"], cpu["bare"]), "", None)
        diff = statistics.median(rss["ours"]) - statistics.median(rss["bare"])
        add("4 peak RSS", name, fmt(rss["ours"], " MiB", 1), "bare pipeline", fmt(rss["bare"], " MiB", 1),
            "%+.1f MiB" % diff, "<= bare + 15 MiB", diff <= 15)
        if have_qt:
            add("4 peak RSS", name + " (Qt, for reference)", fmt(rss["qt"], " MiB", 1), "bare pipeline",
                fmt(rss["bare"], " MiB", 1), "%+.1f MiB" % (statistics.median(rss["qt"]) -
                                                            statistics.median(rss["bare"])), "", None)

    # 2 and 3: latencies. A run of a program is one process: an untimed
    # warm-up (the first open or seek in a process loads and primes the
    # engine), then a round whose mean is that run's figure: OPENS opens, or
    # seeks and steps over the same five frames in turn, so that every
    # round costs alike. The programs take turns run by run, so that the
    # machine's noise falls on every column alike.
    def latency_rows(name, row, label, target, cmds, key, peer_names):
        got = {who: [] for who in cmds}
        for _ in range(runs):
            for who, (cmd, env) in cmds.items():
                got[who].append(statistics.mean(values(run(cmd, env=env), key)))
        ours = got.pop("ours")
        for who, vals in got.items():
            r = ratio(ours, vals)
            is_bare = who == "bare"
            add(row, " ".join(x for x in (name, label, "ours vs " + ("bare" if is_bare else "Qt")) if x), fmt(ours, " ms", 1),
                peer_names[who], fmt(vals, " ms", 1), r, "<= %.1f" % target if is_bare else "",
                (r <= target) if is_bare else None)

    for name, clip in clips.items():
        w, h = dest[name]
        size = [str(w), str(h)]
        cmds = {"ours": ([harness, "open", clip, str(OPENS)], None),
                "bare": ([gst, "open", clip] + size + [str(OPENS)], None)}
        if have_qt:
            cmds["qt"] = ([qt, "open", clip] + size + [str(OPENS)], qt_env)
        latency_rows(name, "2 open to first frame", "", 1.2, cmds, "open_ms",
                     {"bare": "bare pipeline (preroll)", "qt": "Qt 6 player"})

        n = str(TARGETS)
        cmds = {"ours": ([harness, "seek", clip, n], None),
                "bare": ([gst, "seek", clip] + size + [n, str(FPS)], None)}
        if have_qt:
            cmds["qt"] = ([qt, "seek", clip] + size + [n, str(FPS)], qt_env)
        latency_rows(name, "3 paused accurate seek", "", 1.2, cmds, "seek_ms",
                     {"bare": "bare pipeline", "qt": "Qt 6 player"})

        # The bar's Step moves StepFrames, a tenth of the length; a step of
        # one frame is the frame-by-frame case. The peers move as far.
        bar_step = int(values(run([harness, "step", clip, "1"]), "step_frames")[0])
        for k, what in ((bar_step, " (the bar's StepFrames)"), (1, "")):
            cmds = {"ours": ([harness, "step", clip, n, str(k)], None),
                    "bare": ([gst, "step", clip] + size + [n, str(FPS), str(k)], None)}
            if have_qt:
                cmds["qt"] = ([qt, "step", clip] + size + [n, str(FPS), str(k)], qt_env)
            latency_rows(name, "3 paused step", "step of %d frame%s%s" % (k, "" if k == 1 else "s", what), 1.2,
                         cmds, "step_ms", {"bare": "bare pipeline (step event)", "qt": "Qt 6 player (a seek)"})

    # 5: real-time 1080p30 on two cores.
    clip = clips["1080p30"]
    w, h = dest["1080p30"]
    cores = "0,1"
    expected = int(FPS * MEDIA_SECONDS)
    ours_drop, bare_drop = [], []
    for _ in range(runs):
        ours_drop.append(expected - values(run(["taskset", "-c", cores, harness, "play", clip]), "frames")[0])
        bare_drop.append(expected - values(run(["taskset", "-c", cores, gst, "play", clip, str(w), str(h)]),
                                           "frames")[0])
    add("5 frames not drawn, 1080p30 on 2 cores", "of %d" % expected, fmt(ours_drop, "", 0), "bare pipeline",
        fmt(bare_drop, "", 0), "-", "0", statistics.median(ours_drop) <= 0 and max(ours_drop) <= 0)

    # 6: input to handler while 1080p plays.
    p50s, p99s, counts = [], [], []
    for _ in range(runs):
        lat = sorted(values(run([harness, "resp", clip]), "resp_ms"))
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

    # The table.
    stamp = datetime.datetime.now().strftime("%Y-%m-%d %H:%M")
    header = ["row", "case", "ours: median (min-max)", "peer", "peer: median (min-max)", "ratio", "target", "met"]
    lines = ["| " + " | ".join(header) + " |", "|" + "---|" * len(header)]
    for r in rows:
        lines.append("| " + " | ".join(str(x) for x in r) + " |")
    text = ["# Benchmark results", "",
            "Run of `bench/run.sh` on %s." % stamp, "",
            "Machine: " + machine_line(), "",
            "Clips: H.264 + AAC, 10 s, 30 fps, made by ffmpeg; picture fitted into a 640 x 480 panel, "
            "which gives a destination of %s; every peer scales to exactly that size in 32-bit BGRx/RGB." %
            ", ".join("%s %dx%d" % (k, v[0], v[1]) for k, v in dest.items()),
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
