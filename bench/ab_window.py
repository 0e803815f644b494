#!/usr/bin/env python3
"""Two builds of the player side by side in a window, with gst-play-1.0
beside them: a check of a change to the windowed path before the next full
bench/run.sh. Each program plays the clip to its end on a private Xvfb in
turn, round after round; the figures are user + system CPU seconds of the
program and of the X server over its run, medians of the rounds.

  [taskset -c CORES] python3 bench/ab_window.py BEFORE_BUILD AFTER_BUILD CLIP [--rounds N] [--first after]
"""

import argparse
import os
import statistics
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import measure  # noqa: E402


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("before")
    ap.add_argument("after")
    ap.add_argument("clip")
    ap.add_argument("--rounds", type=int, default=5)
    ap.add_argument("--form", default="1950x1173", help="the player's --size")
    ap.add_argument("--first", choices=("before", "after"), default="before")
    args = ap.parse_args()
    x = measure.XServer()
    env = {"DISPLAY": x.display}
    player_env = dict(env, PELLAX_AUDIO="null")

    def player(build):
        return ([os.path.join(build, "apps/player/pellax_player"), "--play", "--until-end", "--size", args.form,
                 args.clip], player_env)

    order = ("before", "after") if args.first == "before" else ("after", "before")
    progs = {k: player(getattr(args, k)) for k in order}
    size = None
    got = {k: {"program": [], "server": []} for k in list(progs) + ["gst-play"]}
    try:
        for _ in range(args.rounds):
            for k, (cmd, e) in progs.items():
                u = measure.run_usage(cmd, env=e, server=x)
                drawn = measure.player_stats(u.out)["size"]
                if size is not None and drawn != size:
                    raise measure.CannotMeasure("%s drew at %dx%d, an earlier run at %dx%d" % (k, *drawn, *size))
                size = drawn
                got[k]["program"].append(u.cpu)
                got[k]["server"].append(u.server_cpu)
                print(k, "%.3f %.3f" % (u.cpu, u.server_cpu), flush=True)
            u = measure.run_usage(["gst-play-1.0", "--no-interactive", "-q", "--videosink",
                                   "videoscale ! videoconvert ! video/x-raw,width=%d,height=%d ! ximagesink" % size,
                                   "--audiosink", "fakesink sync=true", args.clip], env=env, server=x)
            got["gst-play"]["program"].append(u.cpu)
            got["gst-play"]["server"].append(u.server_cpu)
            print("gst-play", "%.3f %.3f" % (u.cpu, u.server_cpu), flush=True)
    finally:
        x.close()
    together = {k: [a + b for a, b in zip(g["program"], g["server"])] for k, g in got.items()}
    print("at %dx%d, %d rounds, %s first:" % (size[0], size[1], args.rounds, args.first))
    for k, g in got.items():
        print("%-9s program %.3f  X server %.3f  together %.3f CPU-s (%.3f-%.3f)" % (
            k, statistics.median(g["program"]), statistics.median(g["server"]), statistics.median(together[k]),
            min(together[k]), max(together[k])))
    for k in order:
        print("%s / gst-play, X server counted: %.3fx" % (
            k, statistics.median(together[k]) / statistics.median(together["gst-play"])))
    return 0


if __name__ == "__main__":
    try:
        sys.exit(main())
    except measure.CannotMeasure as e:
        print("ab_window: cannot measure: %s" % e, file=sys.stderr)
        sys.exit(1)
