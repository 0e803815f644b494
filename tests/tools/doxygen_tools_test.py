#!/usr/bin/env python3
"""The two helpers of the docs target: the filter that hands the headers'
// comments to Doxygen, and the reader of Doxygen's warnings that decides
what fails the target.

    doxygen_tools_test.py SOURCE_DIR
"""
import os
import subprocess
import sys
import tempfile
import unittest

SOURCE_DIR = os.path.abspath(sys.argv.pop(1) if len(sys.argv) > 1 else os.path.join(os.path.dirname(__file__), "../.."))
TOOLS = os.path.join(SOURCE_DIR, "tools")


class FilterTest(unittest.TestCase):
    HEADER = """// What the file is for.
#pragma once

namespace n {

// A section note, not about one member.

// The class.
class C : public B {
public:
    // Documents Play.
    void Play();
    void Stop();  // documents Stop
    const char* Text() const { return "a // b"; }
protected:
    void Hidden();  // kept out
    struct Inner {
        int x;
    };
private:
    int y;  // kept out too
public:
    void Shown();  // back in the reference
};

}  // namespace n
"""
    EXPECTED = """/** @file */ /// What the file is for.
#pragma once

namespace n {

// A section note, not about one member.

/// The class.
class C : public B {
public:
    /// Documents Play.
    void Play();
    void Stop();  ///< documents Stop
    const char* Text() const { return "a // b"; }
protected: /** @cond */
    void Hidden();  ///< kept out
    struct Inner {
        int x;
    };
private:
    int y;  ///< kept out too
/** @endcond */ public:
    void Shown();  ///< back in the reference
};

}  // namespace n
"""

    def test_comments_become_documentation_and_the_non_public_parts_are_left_out(self):
        with tempfile.NamedTemporaryFile("w", suffix=".h", delete=False) as f:
            f.write(self.HEADER)
        try:
            out = subprocess.run([sys.executable, os.path.join(TOOLS, "doxygen_filter.py"), f.name],
                                 capture_output=True, text=True, check=True).stdout
        finally:
            os.unlink(f.name)
        self.assertEqual(out, self.EXPECTED)
        self.assertEqual(out.count("\n"), self.HEADER.count("\n"))  # warnings keep their line numbers


class WarningsTest(unittest.TestCase):
    def verdict(self, lines):
        with tempfile.TemporaryDirectory() as d:
            log = os.path.join(d, "warnings.log")
            with open(log, "w") as f:
                f.write("\n".join(lines) + "\n")
            r = subprocess.run([sys.executable, os.path.join(TOOLS, "doxygen_warnings.py"), log, "/src",
                                "mplayer2", "orvpellax", "-mplayer2/mci"], capture_output=True, text=True)
            return r.returncode, r.stdout

    CASES = [
        # (warning, fails the docs)
        ("/src/orvpellax/KorvelMediaPlayer.h:70: warning: Member Planted() (function) of class "
         "orvpellax::TKorvelMediaPlayer is not documented.", True),
        ("/src/mplayer2/Types.h:3: warning: Compound mplayer2::X is not documented.", True),
        ("/src/platform/vcl/Forms.h:12: warning: Member Run() (function) of class vcl::TApplication "
         "is not documented.", False),
        ("/src/mplayer2/mci/Mci.h:40: warning: Member MCI_OPEN (variable) of namespace mci is not documented.", False),
        ("/src/platform/vcl/Forms.h:12: warning: unable to resolve reference to 'Nowhere' for \\ref command", True),
        ("/src/orvpellaxtra/X.h:1: warning: Member A (variable) of namespace x is not documented.", False),
    ]

    def test_table(self):
        for warning, fails in self.CASES:
            with self.subTest(warning=warning):
                code, out = self.verdict([warning])
                self.assertEqual(code, 1 if fails else 0, out)
                if fails:
                    self.assertIn(warning, out)

    def test_follow_up_lines_stay_with_their_warning(self):
        code, out = self.verdict([
            "/src/orvpellax/Types.h:5: warning: argument 'x' of command @param is not found",
            "  parameter 'y'",
            "/src/platform/win/Rect.h:1: warning: Member R (variable) of namespace win is not documented.",
        ])
        self.assertEqual(code, 1)
        self.assertIn("  parameter 'y'", out)
        self.assertNotIn("Rect.h", out)

    def test_an_empty_log_passes(self):
        self.assertEqual(self.verdict([])[0], 0)


if __name__ == "__main__":
    unittest.main()
