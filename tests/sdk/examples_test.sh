#!/usr/bin/env bash
# An application's view of the SDK: installs the built tree (no rebuild)
# into a temporary prefix, then builds every example of examples/ from a
# copy outside the tree against that prefix alone, with CMake and, for
# audio_bar, with pkg-config alone, and runs each headless to its first
# frame (first sound for the audio player).
#
#   examples_test.sh SOURCE_DIR BUILD_DIR LIBDIR
# LIBDIR: the libraries' folder under the prefix (lib/x86_64-linux-gnu).
set -euo pipefail
src=$(cd "$1" && pwd)
build=$(cd "$2" && pwd)
libdir=$3
work=$(mktemp -d "${TMPDIR:-/tmp}/pellax-sdk.XXXXXX")
trap 'rm -rf "$work"' EXIT
prefix=$work/prefix
jobs=${SDK_TEST_JOBS:-2}

fail() {
  echo "FAIL: $*" >&2
  exit 1
}

cmake --install "$build" --prefix "$prefix" >"$work/install.log" || { cat "$work/install.log"; fail "install"; }

# Nothing installed points back into the source or the build tree: not the
# CMake package or pkg-config files, not a library's or program's RUNPATH.
if hits=$(grep -rIl -e "$src" -e "$build" "$prefix"); then
  fail "installed files name the source or build tree: $hits"
fi
for f in "$prefix/$libdir"/*.so.* "$prefix"/bin/*; do
  [ -L "$f" ] && continue
  runpath=$(readelf -d "$f" | sed -n 's/.*(RUNPATH).*\[\(.*\)\]/\1/p')
  case "$runpath" in
    *"$build"*|*"$src"*) fail "$f has RUNPATH $runpath" ;;
  esac
done
# The service's internals (and with them GStreamer's headers) stay private.
for internal in mci/engine mci/drivers mci/Notifier.h; do
  [ -e "$prefix/include/pellax/$internal" ] && fail "internal header installed: $internal"
done

# Every installed header compiles alone with nothing but the include root,
# and includes only the standard library's headers and other installed
# headers as <pellax/...>: no header that stayed behind, no library of
# the platform's own (GStreamer, SDL, libpng, FreeType), none of whose
# types either.
headers=$(cd "$prefix/include" && find pellax -name '*.h' | sort)
[ -n "$headers" ] || fail "no headers installed"
for h in $headers; do
  while read -r inc; do
    case "$inc" in
      "<pellax/"*">") [ -f "$prefix/include/${inc:1:-1}" ] || fail "$h includes $inc, which is not installed" ;;
      "<"*"/"*|"<"*".h>"|"\""*) fail "$h includes $inc" ;;
    esac
  done < <(sed -n 's/^[[:space:]]*#[[:space:]]*include[[:space:]]*\([<"][^>"]*[>"]\).*/\1/p' "$prefix/include/$h")
done
if hits=$(grep -lE '\b(Gst[A-Z][A-Za-z]*|SDL_[A-Za-z]+|png_[a-z]+|FT_[A-Z][A-Za-z]*)\b' $(sed "s|^|$prefix/include/|" <<<"$headers")); then
  fail "installed headers name the platform's libraries' types: $hits"
fi
# shellcheck disable=SC2016
printf '%s\n' $headers | xargs -P "$jobs" -I{} sh -c \
  'printf "#include <%s>\n" "$1" | c++ -std=c++20 -fsyntax-only -Wall -Wextra -Werror -I"$2/include" -x c++ - ||
     { echo "in $1"; exit 255; }' sh {} "$prefix" >"$work/headers.log" 2>&1 ||
  { cat "$work/headers.log"; fail "an installed header does not compile alone"; }
echo "headers: $(wc -w <<<"$headers") compile alone"

# The installed designer loads the installed package module where a
# designer finds it.
"$prefix/bin/pellax-designer" "$prefix/$libdir/pellax/libPellax.so" --add TKorvelMediaPlayer --png "$work/design.png" \
  >"$work/designer.log" 2>&1 || { cat "$work/designer.log"; fail "the designer did not load the installed package"; }
[ -s "$work/design.png" ] || fail "the designer wrote no picture"

# Media the examples play.
gst-launch-1.0 -q videotestsrc num-buffers=90 ! video/x-raw,width=320,height=240,framerate=30/1 ! jpegenc \
  ! avimux name=mux ! filesink location="$work/clip.avi" \
  audiotestsrc num-buffers=130 freq=440 ! audioconvert ! audio/x-raw,format=S16LE,channels=2,rate=44100 ! mux.
gst-launch-1.0 -q audiotestsrc num-buffers=130 freq=440 ! audioconvert ! wavenc ! filesink location="$work/tone.wav"

# The package's version and components: what it has is found, what it
# lacks is refused.
mkdir -p "$work/version"
cat >"$work/version/CMakeLists.txt" <<'CMAKE'
cmake_minimum_required(VERSION 3.25)
project(version_check CXX)
find_package(Pellax ${WANT} REQUIRED COMPONENTS ${COMPONENTS})
CMAKE
find_case() {
  local want=$1 components=$2 expect=$3 got=found
  rm -rf "$work/version/build"
  cmake -S "$work/version" -B "$work/version/build" -DCMAKE_PREFIX_PATH="$prefix" \
    -DWANT="$want" -DCOMPONENTS="$components" >"$work/version/log" 2>&1 || got=refused
  [ "$got" = "$expect" ] || { cat "$work/version/log"; fail "find_package(Pellax $want COMPONENTS $components): $got"; }
}
find_case 1.0 "MPlayer2;OrvPellax;Present;Win;Vcl;Mci" found
find_case 1.1 "MPlayer2" found
find_case 2.0 "MPlayer2" refused
find_case 1.1 "MPlayer2;Tuner" refused

# The form compiler on every form file of the tree: each header compiles
# on its own and its class, made, reads its form and finds every
# component it declares.
formc=$prefix/bin/pellax-formc
mkdir -p "$work/forms"
mapfile -t forms < <(cd "$src" && git ls-files '*.txt' 2>/dev/null | while read -r f; do
  head -1 "$f" | grep -qE '^(object|inherited) [A-Za-z_][A-Za-z0-9_]*: T' && echo "$f"; done)
[ "${#forms[@]}" -ge 3 ] || fail "fewer form files found than the tree has: ${forms[*]}"
compile_form() {  # FORM-FILE HEADER-NAME -> builds and runs a program that makes the form
  local form=$1 name=$2 dir=$work/forms/$2
  mkdir -p "$dir"
  "$formc" "$form" -o "$dir/$name.h" 2>"$dir/formc.log" || { cat "$dir/formc.log"; fail "pellax-formc $form"; }
  local cls members
  cls=$(sed -n 's/^class \([A-Za-z_0-9]*\) : public vcl::TForm {$/\1/p' "$dir/$name.h")
  [ -n "$cls" ] || fail "$form: no form class in its header"
  members=$(sed -n 's/^    [A-Za-z_:0-9]*\* \([A-Za-z_0-9]*\) = nullptr;$/\1/p' "$dir/$name.h")
  {
    echo "#include \"$name.h\""
    echo "#include <cstdio>"
    echo "int main() {"
    echo "    $cls form(nullptr);"
    for m in $members; do echo "    if (!form.$m) { std::puts(\"no $m\"); return 1; }"; done
    echo "    std::puts(\"$cls: $(wc -w <<<"$members") components\");"
    echo "}"
  } >"$dir/main.cpp"
  # shellcheck disable=SC2046
  c++ -std=c++20 -Wall -Wextra -Werror -I"$prefix/include" -I"$dir" "$dir/main.cpp" -o "$dir/form" \
    -L"$prefix/$libdir" -Wl,-rpath,"$prefix/$libdir" -lpellax-present -lPellax -lpellax-mci -lpellax-vcl -lpellax-win \
    2>"$dir/build.log" || { cat "$dir/build.log"; fail "$form: its header does not compile"; }
  PELLAX_HEADLESS=1 "$dir/form" || fail "$form: the class does not read its form"
}
for form in "${forms[@]}"; do
  compile_form "$src/$form" "$(basename "$form" .txt)"
done
# A component renamed in the form file renames its member: the new name
# compiles, the old one no longer does.
sed 's/^    object Player: TKorvelMediaPlayer$/    object Movie: TKorvelMediaPlayer/' \
  "$src/examples/video_from_form/VideoForm.txt" >"$work/forms/Renamed.txt"
grep -q 'object Movie:' "$work/forms/Renamed.txt" || fail "the renaming case found no player to rename"
compile_form "$work/forms/Renamed.txt" Renamed
grep -q '^    orvpellax::TKorvelMediaPlayer\* Movie = nullptr;$' "$work/forms/Renamed/Renamed.h" || fail "no member Movie"
printf '#include "Renamed.h"\nvoid f(TVideoForm& form) { (void)form.Player; }\n' >"$work/forms/old_name.cpp"
if c++ -std=c++20 -fsyntax-only -I"$prefix/include" -I"$work/forms/Renamed" "$work/forms/old_name.cpp" 2>/dev/null; then
  fail "the renamed form's class still has a member Player"
fi
# A form that cannot become a class stops the build, saying why (with its
# line where the reader found the fault), and leaves no header.
formc_refuses() {  # NAME EXPECTED-MESSAGE FORM-TEXT
  printf '%s' "$3" >"$work/forms/$1.txt"
  if "$formc" "$work/forms/$1.txt" -o "$work/forms/$1.h" 2>"$work/forms/$1.log"; then
    fail "pellax-formc accepted $1"
  fi
  grep -qF -- "$2" "$work/forms/$1.log" || { cat "$work/forms/$1.log"; fail "$1: not said: $2"; }
  [ ! -e "$work/forms/$1.h" ] || fail "pellax-formc wrote a header for $1"
}
formc_refuses UnknownClass "UnknownClass.txt:2: " $'object F: TF\n  object B: TNoSuchClass\n  end\nend\n'
formc_refuses Keyword "the component delete cannot be a member's name" \
  $'object F: TF\n  object delete: TButton\n  end\nend\n'
formc_refuses TwoTypes "TwoTypes.txt:4: Form file line 4, property OnClick: expected a method of type TNotifyEvent" \
  $'object F: TF\n  OnClose = Changed\n  object B: TButton\n    OnClick = Changed\n  end\nend\n'
formc_refuses MethodAsComponent "the method B has the name of a component" \
  $'object F: TF\n  object B: TButton\n    OnClick = B\n  end\nend\n'
echo "forms: ${#forms[@]} form files of the tree compiled, a renamed component renamed"

# An application that uses nothing but the SDK configures where none of
# the platform's own libraries can be found, and runs.
cp -r "$src/tests/sdk/consumer" "$work/consumer"
cmake -S "$work/consumer" -B "$work/consumer/build" -G Ninja -DCMAKE_PREFIX_PATH="$prefix" \
  -DCMAKE_FIND_USE_PACKAGE_REGISTRY=OFF -DCMAKE_DISABLE_FIND_PACKAGE_SDL2=ON -DCMAKE_DISABLE_FIND_PACKAGE_PNG=ON \
  -DCMAKE_DISABLE_FIND_PACKAGE_Freetype=ON -DCMAKE_DISABLE_FIND_PACKAGE_PkgConfig=ON \
  >"$work/consumer.log" 2>&1 || { cat "$work/consumer.log"; fail "consumer: configure"; }
ninja -C "$work/consumer/build" >>"$work/consumer.log" 2>&1 || { cat "$work/consumer.log"; fail "consumer: build"; }
"$work/consumer/build/consumer" || fail "consumer"

# The examples' copies: an application outside the tree.
cp -r "$src/examples" "$work/examples"

run() {
  local name=$1 program=$2 media=$3 expect=$4
  local out
  out=$(timeout 60 "$program" --headless "$media" 2>&1) || { echo "$out"; fail "$name exited with $?"; }
  grep -qx "$expect" <<<"$out" || { echo "$out"; fail "$name: no '$expect'"; }
  echo "$name: $expect"
}

for example in video_in_code video_from_form audio_bar controls_form; do
  dir=$work/examples/$example
  cmake -S "$dir" -B "$dir/build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
    -DCMAKE_PREFIX_PATH="$prefix" -DCMAKE_FIND_USE_PACKAGE_REGISTRY=OFF \
    >"$dir/configure.log" 2>&1 || { cat "$dir/configure.log"; fail "$example: configure"; }
  grep -qx "Pellax_DIR:PATH=$prefix/$libdir/cmake/Pellax" "$dir/build/CMakeCache.txt" ||
    fail "$example: Pellax found elsewhere than in $prefix: $(grep Pellax_DIR "$dir/build/CMakeCache.txt")"
  ninja -C "$dir/build" -j"$jobs" >"$dir/build.log" 2>&1 || { cat "$dir/build.log"; fail "$example: build"; }
  if grep -q -e "$src" -e "$build" "$dir/build/build.ninja"; then
    fail "$example: its build reaches into the source or build tree"
  fi
done
run video_in_code "$work/examples/video_in_code/build/video_in_code" "$work/clip.avi" "first frame drawn"
run video_from_form "$work/examples/video_from_form/build/video_from_form" "$work/clip.avi" "first frame drawn"
run audio_bar "$work/examples/audio_bar/build/audio_bar" "$work/tone.wav" "first sound played"
# The form of standard controls, driven by clicks: the overridden OnClick
# handlers answer.
controls_expect="greet: 'Hello, world.'
shout: 'Hello, world.'
greet: 'Hello, world!'
clear: ''
greet: 'Hello, nobody!'"
controls() {
  local out
  out=$(timeout 60 "$1" --headless 2>&1) || { echo "$out"; fail "$2 exited with $?"; }
  [ "$out" = "$controls_expect" ] || { echo "$out"; fail "$2: the handlers did not answer as expected"; }
  echo "$2: the buttons' handlers answered"
}
controls "$work/examples/controls_form/build/controls_form" controls_form
# A form file changed after a build: the next build compiles it again.
sed -i "s/Caption = 'Greet'/Caption = 'Say hello'/" "$work/examples/controls_form/GreetForm.txt"
ninja -C "$work/examples/controls_form/build" >"$work/rebuild.log" 2>&1 || { cat "$work/rebuild.log"; fail "controls_form: rebuild"; }
grep -q "Say hello" "$work/examples/controls_form/build/pellax_forms/controls_form/GreetForm.h" ||
  fail "controls_form: the changed form file was not compiled again"

# The audio player once more, built with pkg-config alone. The prefix is
# not the system's, so the loader is told where its libraries are.
# Only our own .pc file is there: pellax.pc requires nothing else.
export PKG_CONFIG_LIBDIR=$prefix/$libdir/pkgconfig
flags=$(pkg-config --cflags --libs pellax)
case "$flags" in *"$src"*|*"$build"*) fail "pkg-config points into the tree: $flags" ;; esac
# shellcheck disable=SC2086
c++ -std=c++20 -O1 "$work/examples/audio_bar/main.cpp" -o "$work/audio_bar_pc" $flags ||
  fail "audio_bar: build with pkg-config"
LD_LIBRARY_PATH=$prefix/$libdir run "audio_bar (pkg-config)" "$work/audio_bar_pc" "$work/tone.wav" "first sound played"
# The form example with its Makefile: pkg-config names the form compiler.
cp -r "$src/examples/controls_form" "$work/controls_make"
make -C "$work/controls_make" >"$work/make.log" 2>&1 || { cat "$work/make.log"; fail "controls_form: make"; }
LD_LIBRARY_PATH=$prefix/$libdir controls "$work/controls_make/controls_form" "controls_form (make)"
echo "PASS"
