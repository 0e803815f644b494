#!/usr/bin/env bash
# Builds the Debian packages from an installed build tree, as Debian's own
# tools would lay them out:
#   libpellax1         the shared libraries (shlibs, symbols, ldconfig trigger)
#   libpellax-dev      headers, the CMake package, pellax.pc, the .so links
#                      and the programs an application's build runs
#   pellax-tools       the player and the designer, with desktop files and icons
#   libpellax-doc      the API reference in HTML
#   *-dbgsym           the debug symbols split off the stripped binaries
#
#   build-debs.sh BUILD_DIR OUT_DIR
#
# Each package is staged with `cmake --install --component` into a folder
# of its own; binaries are stripped there, their debug information going to
# /usr/lib/debug/.build-id of the -dbgsym package; dpkg-shlibdeps names the
# library dependencies and dpkg-gensymbols writes the symbols file.
set -euo pipefail
build=$(cd "$1" && pwd)
mkdir -p "$2"
out=$(cd "$2" && pwd)
# VERSION, MULTIARCH, SRC: written by cmake/PellaxPackaging.cmake.
# shellcheck disable=SC1091
. "$build/sdk/debian/package.env"
arch=$(dpkg --print-architecture)
maintainer="Pellax developers <dev@pellax.invalid>"
work=$(mktemp -d "${TMPDIR:-/tmp}/pellax-debs.XXXXXX")
trap 'rm -rf "$work"' EXIT

# dpkg-shlibdeps and dpkg-gensymbols work in a source tree: a control file
# naming the packages, and the shlibs of the library package for the
# packages that link it.
src=$work/src
mkdir -p "$src/debian"
{
  printf 'Source: pellax\nMaintainer: %s\n\n' "$maintainer"
  for p in libpellax1 libpellax-dev pellax-tools; do printf 'Package: %s\nArchitecture: any\n\n' "$p"; done
} >"$src/debian/control"

stage() {  # COMPONENT PACKAGE
  local root=$work/$2
  DESTDIR=$root cmake --install "$build" --component "$1" --prefix /usr >"$work/$2.install.log"
  local doc=$root/usr/share/doc/$2
  mkdir -p "$doc"
  install -m 644 "$SRC/cmake/debian/copyright" "$doc/copyright"
  gzip -9n <"$build/sdk/debian/changelog" >"$doc/changelog.gz"
  if [ -d "$root/usr/share/man" ]; then
    find "$root/usr/share/man" -type f -name '*.[0-9]' -exec gzip -9n {} +
  fi
}

# Strips every ELF file of PACKAGE and keeps its debug information in
# PACKAGE-dbgsym; prints the build ids.
split_debug() {
  local root=$work/$1 dbg=$work/$1-dbgsym f kind id dir
  while IFS= read -r -d '' f; do
    kind=$(file -b "$f")
    case "$kind" in ELF*) ;; *) continue ;; esac
    id=$(readelf -n "$f" | sed -n 's/.*Build ID: \([0-9a-f]*\).*/\1/p')
    [ -n "$id" ] || { echo "build-debs: $f has no build id" >&2; exit 1; }
    dir=$dbg/usr/lib/debug/.build-id/${id:0:2}
    mkdir -p "$dir"
    objcopy --only-keep-debug --compress-debug-sections "$f" "$dir/${id:2}.debug"
    chmod 644 "$dir/${id:2}.debug"
    case "$kind" in
      *"shared object"*) strip --remove-section=.comment --remove-section=.note --strip-unneeded "$f"; chmod 644 "$f" ;;
      *) strip --remove-section=.comment --remove-section=.note "$f"; chmod 755 "$f" ;;
    esac
    objcopy --add-gnu-debuglink="$dir/${id:2}.debug" "$f"
    printf '%s ' "$id"
  done < <(find "$root" -type f -print0 | sort -z)
}

# shlibs:Depends of the ELF files of PACKAGE (excluding the package itself
# and EXCLUDE, a package named otherwise).
shlib_depends() {  # PACKAGE [EXCLUDE]
  local files
  mapfile -d '' files < <(find "$work/$1" -type f \( -perm -u+x -o -name '*.so*' \) -print0)
  [ "${#files[@]}" -gt 0 ] || return 0
  (cd "$src" && dpkg-shlibdeps -O -x"$1" ${2:+-x"$2"} -l"$work/libpellax1/usr/lib/$MULTIARCH" "${files[@]}" 2>"$work/$1.shlibdeps.log") |
    sed -n 's/^shlibs:Depends=//p'
}

# Writes DEBIAN/control, md5sums and the permissions, then the .deb.
finish() {  # PACKAGE ARCH SECTION DEPENDS EXTRA-FIELDS DESCRIPTION
  local pkg=$1 root=$work/$1
  mkdir -p "$root/DEBIAN"
  find "$root" -type d -exec chmod 755 {} +
  find "$root" -type f ! -perm -u+x -exec chmod 644 {} +
  local size
  size=$(du -k -s --apparent-size --exclude=DEBIAN "$root" | cut -f1)
  {
    printf 'Package: %s\nSource: pellax\nVersion: %s\nArchitecture: %s\n' "$pkg" "$VERSION" "$2"
    printf 'Maintainer: %s\nInstalled-Size: %s\n' "$maintainer" "$size"
    [ -n "$4" ] && printf 'Depends: %s\n' "$4"
    [ -n "$5" ] && printf '%s\n' "$5"
    printf 'Section: %s\nPriority: optional\n' "$3"
    printf 'Description: %s\n' "$6"
  } >"$root/DEBIAN/control"
  (cd "$root" && find . -type f ! -path './DEBIAN/*' -printf '%P\0' | sort -z | xargs -0 -r md5sum) >"$root/DEBIAN/md5sums"
  chmod 644 "$root"/DEBIAN/*
  dpkg-deb --root-owner-group -Zxz --build "$root" "$out/${pkg}_${VERSION}_$2.deb" >/dev/null
  echo "$out/${pkg}_${VERSION}_$2.deb"
}

dbgsym() {  # PACKAGE BUILD-IDS
  [ -n "$2" ] || return 0
  mkdir -p "$work/$1-dbgsym/usr/share/doc"
  ln -s "$1" "$work/$1-dbgsym/usr/share/doc/$1-dbgsym"
  finish "$1-dbgsym" "$arch" debug "$1 (= $VERSION)" \
    "Multi-Arch: same
Auto-Built-Package: debug-symbols
Build-Ids: ${2% }" \
    "debug symbols for $1"
}

summary="media transport bar and fitted video player components"

# --- libpellax1 ---
stage Runtime libpellax1
lib_ids=$(split_debug libpellax1)
mkdir -p "$work/libpellax1/DEBIAN"
for so in "$work/libpellax1/usr/lib/$MULTIARCH"/*.so.*; do
  [ -L "$so" ] && continue
  soname=$(readelf -d "$so" | sed -n 's/.*(SONAME).*\[\(.*\)\.so\.\([0-9]*\)\]/\1 \2/p')
  echo "$soname libpellax1 (>= $VERSION)"
done | sort >"$work/libpellax1/DEBIAN/shlibs"
cp "$work/libpellax1/DEBIAN/shlibs" "$src/debian/shlibs.local"
(cd "$src" && dpkg-gensymbols -q -plibpellax1 -v"$VERSION" -P"$work/libpellax1" -O"$work/libpellax1/DEBIAN/symbols" \
  -e"$work/libpellax1/usr/lib/$MULTIARCH/*.so.*" >/dev/null)
echo "activate-noawait ldconfig" >"$work/libpellax1/DEBIAN/triggers"
finish libpellax1 "$arch" libs "$(shlib_depends libpellax1), gstreamer1.0-plugins-base, gstreamer1.0-plugins-good, fonts-dejavu-core" \
  "Multi-Arch: same
Recommends: gstreamer1.0-plugins-bad, gstreamer1.0-libav, timgm6mb-soundfont" \
  "$summary
 The units MPlayer2 (TCustomMediaPlayer, a bar of nine transport buttons
 driving audio and video devices) and OrvPellax (TKorvelMediaPlayer, video
 fitted in any container) in the package library Pellax, with the platform
 they stand on: window system, class library, media control service on
 GStreamer and the screen presenter on SDL2."
dbgsym libpellax1 "$lib_ids"

# --- libpellax-dev (the form compiler too) ---
stage Development libpellax-dev
dev_ids=$(split_debug libpellax-dev)
dev_depends="libpellax1 (= $VERSION)"
extra=$(shlib_depends libpellax-dev libpellax1)
[ -n "$extra" ] && dev_depends="$dev_depends, $extra"
finish libpellax-dev "$arch" libdevel "$dev_depends" "Suggests: cmake, pkg-config, libpellax-doc" \
  "$summary (development files)
 What an application needs to build against Pellax: the public headers,
 included as <pellax/...>, the CMake package (find_package(Pellax)), the
 pkg-config file pellax.pc and the libraries' development links."
dbgsym libpellax-dev "$dev_ids"

# --- pellax-tools ---
stage Tools pellax-tools
tools_ids=$(split_debug pellax-tools)
finish pellax-tools "$arch" video "$(shlib_depends pellax-tools)" "" \
  "media player and form designer built on Pellax
 The player plays audio and video files in a window with a position bar, the
 transport bar and a volume bar. The designer lays out forms of the
 components of Pellax packages and saves them as form files."
dbgsym pellax-tools "$tools_ids"

# --- libpellax-doc ---
stage Documentation libpellax-doc
html=$work/libpellax-doc/usr/share/doc/libpellax-doc/html
[ -f "$html/index.html" ] || { echo "build-debs: no API reference in $build/docs/html (build the docs target)" >&2; exit 1; }
# The reference's pages use the system's jQuery.
if [ -f "$html/jquery.js" ]; then
  rm "$html/jquery.js"
  ln -s ../../../javascript/jquery/jquery.js "$html/jquery.js"
fi
mkdir -p "$work/libpellax-doc/usr/share/doc-base"
cat >"$work/libpellax-doc/usr/share/doc-base/libpellax-doc.pellax-api" <<'DOCBASE'
Document: pellax-api
Title: Pellax API reference
Author: Pellax developers
Abstract: The classes and functions of the Pellax components and of the
 platform they stand on, with a first program and its build.
Section: Programming/C++

Format: HTML
Index: /usr/share/doc/libpellax-doc/html/index.html
Files: /usr/share/doc/libpellax-doc/html/*.html
DOCBASE
finish libpellax-doc all doc "libjs-jquery" "Multi-Arch: foreign" \
  "$summary (API reference)
 The API reference of the public headers of Pellax in HTML, with a first
 program and its build, under /usr/share/doc/libpellax-doc/html."
