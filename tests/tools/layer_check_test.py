#!/usr/bin/env python3
"""The layer check on the tree itself (which must pass) and on small trees
with one planted include each, which it must refuse, or let through where
the include is allowed.

    layer_check_test.py SOURCE_DIR
"""
import os
import subprocess
import sys
import tempfile
import unittest

SOURCE_DIR = os.path.abspath(sys.argv.pop(1) if len(sys.argv) > 1 else os.path.join(os.path.dirname(__file__), "../.."))
CHECK = os.path.join(SOURCE_DIR, "tools", "layer_check.py")


def run_check(root):
    return subprocess.run([sys.executable, CHECK, root], capture_output=True, text=True)


class LayerCheckTest(unittest.TestCase):
    def test_the_tree_passes(self):
        result = run_check(SOURCE_DIR)
        self.assertEqual(result.returncode, 0, result.stdout + result.stderr)

    # (file planted, include line, what the report must say; None: allowed)
    CASES = [
        ("platform/win/Window.cpp", '#include "platform/vcl/Forms.h"', "platform/win may not include platform/vcl"),
        ("platform/vcl/Controls.cpp", '#include "mplayer2/MPlayer2.h"', "platform/vcl may not include mplayer2"),
        ("mplayer2/CustomMediaPlayer.cpp", '#include "platform/mci/engine/MediaSession.h"',
         "mplayer2 may not include platform/mci"),
        ("orvpellax/KorvelMediaPlayer.h", '#include "platform/present/Presenter.h"',
         "orvpellax may not include platform/present"),
        ("package/Pellax.cpp", '#include "apps/player/PlayerForm.h"', "package may not include apps"),
        ("platform/mci/drivers/Driver2.cpp", '#  include "orvpellax/OrvPellax.h"',
         "platform/mci may not include orvpellax"),
        ("platform/mci/engine/Gst.cpp", '#include "platform/mci/drivers/VideoDriver.h"',
         "platform/mci/engine may not include a driver"),
        ("platform/mciapi/Mci.h", '#include "platform/vcl/Forms.h"', "platform/mciapi may not include platform/vcl"),
        ("platform/mciapi/Mci.h", '#include "mplayer2/Types.h"', "platform/mciapi may not include mplayer2"),
        ("platform/mci/engine/Pcm.cpp", '#include "platform/mci/Service.h"',
         "platform/mci/engine may not include the service's hub"),
        ("platform/mci/formats/CueSheet.h", '#include "platform/mci/Service.h"',
         "platform/mci/formats may not include the service's hub"),
        ("platform/mci/transport/TransportCore.cpp", '#include "platform/mci/Service.h"',
         "platform/mci/transport may not include the service's hub"),
        ("platform/mci/transport/TransportCore.cpp", "#include <gst/gst.h>",
         "platform/mci/transport may not include GStreamer"),
        ("platform/mci/transport/Medium.h", "#include <glib.h>", "platform/mci/transport may not include GStreamer"),
        ("platform/vcl/Graphics.cpp", "#include <gst/gst.h>", "GStreamer belongs to platform/mci, not platform/vcl"),
        ("mplayer2/Types.h", "#include <glib.h>", "GStreamer belongs to platform/mci, not mplayer2"),
        ("platform/vcl/Forms.cpp", "#include <SDL2/SDL.h>", "SDL belongs to platform/present, not platform/vcl"),
        ("platform/mci/engine/Pcm.cpp", "#include <png.h>", "libpng belongs to platform/win, not platform/mci"),
        # Allowed: below the layer, the library's own system header, and
        # anything in programs and tests.
        ("platform/mci/Service.cpp", '#include "platform/mci/drivers/BuiltinDrivers.h"', None),
        ("platform/mci/engine/Gst.cpp", "#include <gst/gst.h>", None),
        ("platform/mci/drivers/VideoDriver.cpp", '#include "platform/mci/Service.h"', None),
        ("platform/mci/engine/Pcm.cpp", '#include "platform/mci/Settings.h"', None),
        ("platform/mci/transport/TransportCore.cpp", '#include "platform/mci/Waker.h"', None),
        ("orvpellax/KorvelMediaPlayer.cpp", '#include "platform/mciapi/Mci.h"', None),
        ("platform/mci/Driver.h", '#include "platform/mciapi/Mci.h"', None),
        ("platform/present/Presenter.cpp", "#include <SDL.h>", None),
        ("apps/player/main.cpp", '#include "platform/mci/engine/Gst.h"', None),
        ("tests/support/MediaFiles.cpp", "#include <gst/gst.h>", None),
    ]

    def test_planted_includes(self):
        for path, line, expected in self.CASES:
            with self.subTest(path=path, line=line), tempfile.TemporaryDirectory() as root:
                os.makedirs(os.path.join(root, os.path.dirname(path)))
                with open(os.path.join(root, path), "w") as f:
                    f.write("// planted\n#pragma once\n" + line + "\n")
                result = run_check(root)
                if expected is None:
                    self.assertEqual(result.returncode, 0, result.stdout)
                else:
                    self.assertEqual(result.returncode, 1, result.stdout)
                    self.assertIn(f"{path}:3: {line.strip()}: {expected}", result.stdout)

    def test_an_include_relative_to_the_file_is_checked_where_it_leads(self):
        with tempfile.TemporaryDirectory() as root:
            for name, text in [("platform/vcl/Forms.h", "#pragma once\n"),
                               ("platform/win/Local.h", "#pragma once\n"),
                               ("platform/win/Window.cpp", '#include "Local.h"\n#include "../vcl/Forms.h"\n')]:
                os.makedirs(os.path.join(root, os.path.dirname(name)), exist_ok=True)
                with open(os.path.join(root, name), "w") as f:
                    f.write(text)
            result = run_check(root)
            self.assertEqual(result.returncode, 1)
            self.assertEqual(result.stdout.splitlines(),
                             ['platform/win/Window.cpp:2: #include "../vcl/Forms.h": platform/win may not include platform/vcl'])


if __name__ == "__main__":
    unittest.main()
