#!/usr/bin/env bash
# Checks the .deb that `scripts/build.sh package` made, as a user would meet it: lintian, the
# menu entry and the metainfo; then installs it, runs the installed program with no display,
# reads its manual page and removes it again, with every package it brought in, so that the
# machine's packages are as they were.
#   scripts/check-package.sh [BUILD_DIR]
set -euo pipefail
cd "$(dirname "$0")/.."
build=${1:-build}
version=$(sed -n 's/^CMAKE_PROJECT_VERSION:STATIC=//p' "$build/CMakeCache.txt")
deb=$PWD/$build/tagprint_${version}_$(dpkg --print-architecture).deb
if [ ! -f "$deb" ]; then
  echo "no package at $deb: run scripts/build.sh package first" >&2
  exit 1
fi
sudo=""
[ "$(id -u)" = 0 ] || sudo=sudo
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
installed() { dpkg-query -W -f='${db:Status-Abbrev} ${binary:Package}\n' | awk '$1 == "ii" { print $2 }' | sort; }
apt() {
  $sudo env DEBIAN_FRONTEND=noninteractive \
    apt-get -y -q -o DPkg::Lock::Timeout=600 -o Dpkg::Use-Pty=0 "$@"
}
fail() { echo "check-package: $*" >&2; exit 1; }

echo "== $deb"
dpkg-deb --field "$deb" Package Version Depends Recommends
dpkg-deb --contents "$deb" | awk '{ print $1, $6 }'

echo "== lintian"
lintian --fail-on error --display-info "$deb"

echo "== menu entry and metainfo"
dpkg-deb -x "$deb" "$work/root"
desktop=("$work"/root/usr/share/applications/*.desktop)
metainfo=("$work"/root/usr/share/metainfo/*.metainfo.xml)
# The validator exits 0 on hints; a clean entry prints nothing at all.
out=$(desktop-file-validate "${desktop[@]}" 2>&1) || fail "desktop-file-validate: $out"
[ -z "$out" ] || fail "desktop-file-validate: $out"
appstreamcli validate --no-net --explain "${metainfo[@]}"
appstreamcli validate-tree --no-net "$work/root"

echo "== install"
if installed | grep -x 'tagprint\(:.*\)\?' >/dev/null; then
  fail "tagprint is installed on this machine already; remove it first (apt-get purge tagprint)"
fi
installed > "$work/before"
cleanup() {
  set +e
  echo "== remove"
  installed > "$work/after"
  mapfile -t added < <(comm -13 "$work/before" "$work/after")
  ((${#added[@]})) && apt purge "${added[@]}"
  installed > "$work/after"
  if ! cmp -s "$work/before" "$work/after"; then
    echo "check-package: the installed packages differ from before:" >&2
    diff "$work/before" "$work/after" >&2
    rm -rf "$work"
    exit 1
  fi
  rm -rf "$work"
  echo "check-package: removed; the installed packages are as before"
}
trap cleanup EXIT
apt install "$deb"
comm -13 "$work/before" <(installed) | sed 's/^/installed: /'

echo "== the installed program"
[ "$(command -v tagprint)" = /usr/bin/tagprint ] || fail "tagprint is not /usr/bin/tagprint"
# A user's first run: a fresh home folder, no display, nothing pointing the log elsewhere.
home=$work/home
mkdir -p "$home" "$work/run"
chmod 700 "$work/run"
run() { env -i PATH=/usr/bin:/bin HOME="$home" XDG_RUNTIME_DIR="$work/run" LANG=C.UTF-8 "$@"; }
answer=$(run /usr/bin/tagprint --version)
[ "$answer" = "tagprint $version" ] || fail "--version says \"$answer\", not \"tagprint $version\""
echo "$answer"
run /usr/bin/tagprint --print --pdf "$work/sheet.pdf" --kind Scalloped
pages=$(pdfinfo "$work/sheet.pdf" | awk '/^Pages:/ { print $2 }')
[ "$pages" = 1 ] || fail "the sheet has ${pages:-no} pages"
log="$home/.local/state/tagprint/_~Quorvel.Txt"
[ -s "$log" ] || fail "no log at $log"
head -n 3 "$log" | tr -d '\r'
# The window's part (widgets, printer support), which --help-all loads for Qt's options.
for part in tagprint-files.so tagprint-gui.so tagprint-pdf.so; do
  [ -f "/usr/lib/$(dpkg-architecture -qDEB_HOST_MULTIARCH)/tagprint/$part" ] || fail "no $part"
done
# Read whole before it is searched: grep -q leaves at its first match, and the rest of the
# help written after that would end the program with a broken pipe.
help=$(run /usr/bin/tagprint --help-all)
grep -q -e '-platform' <<< "$help" || fail "--help-all lists no Qt options"

echo "== man tagprint"
page=$(run env MANWIDTH=80 man -P cat tagprint 2> "$work/man.err") || fail "man: $(cat "$work/man.err")"
for word in TAGPRINT --print --version --pdf --svg --dxf TAGPRINT_DRIVE_C XDG_STATE_HOME; do
  grep -q -e "$word" <<< "$page" || fail "the manual page lacks $word"
done
[ ! -s "$work/man.err" ] || fail "man: $(cat "$work/man.err")"
head -n 4 <<< "$page"
echo "check-package: all checks passed"
