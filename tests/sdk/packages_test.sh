#!/usr/bin/env bash
# The Debian packages as a machine gets them: built from the build tree
# (the deb target), then their contents, their control data and, where
# lintian is installed, lintian's verdict (no error or warning). Without
# lintian the rest is checked and the test reports itself skipped (77).
#
#   packages_test.sh BUILD_DIR
set -euo pipefail
build=$(cd "$1" && pwd)
work=$(mktemp -d "${TMPDIR:-/tmp}/pellax-debs-test.XXXXXX")
trap 'rm -rf "$work"' EXIT

fail() {
  echo "FAIL: $*" >&2
  exit 1
}

cmake --build "$build" --target deb >"$work/deb.log" 2>&1 || { cat "$work/deb.log"; fail "the deb target"; }
debs=$build/packages
. "$build/sdk/debian/package.env"
arch=$(dpkg --print-architecture)
lib=usr/lib/$MULTIARCH

deb_of() { echo "$debs/${1}_${VERSION}_${2:-$arch}.deb"; }
for p in libpellax1 libpellax1-dbgsym libpellax-dev libpellax-dev-dbgsym pellax-tools pellax-tools-dbgsym; do
  [ -f "$(deb_of $p)" ] || fail "no package $p"
done
[ -f "$(deb_of libpellax-doc all)" ] || fail "no package libpellax-doc"

# What each package holds (a few files that must be there, and files that
# must be elsewhere).
contents() { dpkg-deb -c "$1" | awk '{print $6}' | sed 's|^\./|/|'; }
expect() {  # PACKAGE-FILE PATH... (a leading ! : must not be there)
  local deb=$1 listing
  shift
  listing=$(contents "$deb")
  for path in "$@"; do
    case "$path" in
      "!"*) grep -qE "^${path:1}" <<<"$listing" && fail "$(basename "$deb") holds ${path:1}" ;;
      *) grep -qxF "$path" <<<"$listing" || fail "$(basename "$deb") lacks $path" ;;
    esac
  done
  return 0
}
expect "$(deb_of libpellax1)" /$lib/libpellax-win.so.1.1.2 /$lib/libpellax-vcl.so.1 /$lib/libPellax.so.$VERSION \
  /$lib/pellax/libPellax.so /usr/share/doc/libpellax1/copyright /usr/share/doc/libpellax1/changelog.gz \
  '!/usr/lib/lib' '!/usr/include' '!/usr/bin' "!/$lib/[^/]*\.so$"
expect "$(deb_of libpellax-dev)" /usr/include/pellax/Pellax.h /usr/include/pellax/Version.h \
  /usr/include/pellax/vcl/Forms.h /$lib/cmake/Pellax/PellaxConfig.cmake /$lib/pkgconfig/pellax.pc \
  /$lib/libpellax-vcl.so /$lib/cmake/Pellax/PellaxForms.cmake /usr/bin/pellax-formc \
  /usr/share/man/man1/pellax-formc.1.gz /usr/share/doc/libpellax-dev/copyright "!/$lib/.*\.so\.1"
expect "$(deb_of pellax-tools)" /usr/bin/pellax_player /usr/bin/pellax-designer \
  /usr/share/applications/pellax-player.desktop /usr/share/applications/pellax-designer.desktop \
  /usr/share/icons/hicolor/scalable/apps/pellax-player.svg /usr/share/man/man1/pellax_player.1.gz \
  /usr/share/man/man1/pellax-designer.1.gz /usr/share/doc/pellax-tools/copyright "!/usr/lib/"
expect "$(deb_of libpellax-doc all)" /usr/share/doc/libpellax-doc/html/index.html /usr/share/doc/libpellax-doc/copyright

# A consumer's build needs the libraries and nothing of the platform's
# own development files.
dev_depends=$(dpkg-deb -f "$(deb_of libpellax-dev)" Depends)
grep -q "^libpellax1 (= $VERSION)" <<<"$dev_depends" || fail "libpellax-dev does not depend on this libpellax1: $dev_depends"
grep -qE -- '-dev\b' <<<"$dev_depends" && fail "libpellax-dev depends on development packages: $dev_depends"
grep -q "libpellax1 (>= $VERSION)" <<<"$(dpkg-deb -f "$(deb_of pellax-tools)" Depends)" ||
  fail "pellax-tools does not depend on libpellax1"

# The library package's control data: shlibs and symbols for every
# library, the ldconfig trigger and no maintainer scripts.
dpkg-deb -e "$(deb_of libpellax1)" "$work/control"
for name in libpellax-win libpellax-vcl libpellax-mci libpellax-present libPellax; do
  grep -qx "$name 1 libpellax1 (>= $VERSION)" "$work/control/shlibs" || fail "shlibs lacks $name"
  grep -q "^$name.so.1 libpellax1 #MINVER#" "$work/control/symbols" || fail "symbols lacks $name"
done
grep -q '^ _ZN3vcl5TFormC1EPNS_10TComponentE@Base' "$work/control/symbols" || fail "symbols lacks vcl::TForm::TForm"
grep -qx "activate-noawait ldconfig" "$work/control/triggers" || fail "no ldconfig trigger"
for script in preinst postinst prerm postrm; do
  [ -e "$work/control/$script" ] && fail "libpellax1 has a $script"
done

# Stripped binaries, their debug information in the -dbgsym package under
# their build ids.
for p in libpellax1 libpellax-dev pellax-tools; do
  mkdir -p "$work/$p" "$work/$p-dbgsym"
  dpkg-deb -x "$(deb_of $p)" "$work/$p"
  dpkg-deb -x "$(deb_of $p-dbgsym)" "$work/$p-dbgsym"
  while IFS= read -r -d '' f; do
    file -b "$f" | grep -q '^ELF' || continue
    readelf -S "$f" | grep -qE '\.debug_|\.symtab' && fail "$f is not stripped"
    id=$(readelf -n "$f" | sed -n 's/.*Build ID: \([0-9a-f]*\).*/\1/p')
    debug=$work/$p-dbgsym/usr/lib/debug/.build-id/${id:0:2}/${id:2}.debug
    [ -f "$debug" ] || fail "no debug file for $f"
    readelf -S "$debug" | grep -q '\.debug_info' || fail "$debug holds no debug information"
    grep -q "${id}" <<<"$(dpkg-deb -f "$(deb_of $p-dbgsym)" Build-Ids)" || fail "$p-dbgsym does not list $id"
  done < <(find "$work/$p" -type f -print0)
done
echo "packages: contents, control data and stripping as expected"

if ! command -v lintian >/dev/null; then
  echo "lintian is not installed: its check is skipped"
  exit 77
fi
lintian --fail-on error,warning \
  "$debs"/*.deb >"$work/lintian.log" 2>&1 || { cat "$work/lintian.log"; fail "lintian"; }
grep -E '^[EW]: ' "$work/lintian.log" && fail "lintian reports errors or warnings"
echo "lintian: no errors or warnings"
echo PASS
