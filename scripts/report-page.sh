#!/usr/bin/env bash
# Makes the manual's pictures of the report's page: an evening rung on a copy of the demo site
# (build/demo/velp_demo_evening), its page written by velpreport --html, and screenshots of it
# in headless Chromium: the whole page 1000 pixels wide (docs/report-page.png) and its top as
# a phone shows it, 360x760 (docs/report-page-phone.png). Everything is made in a temporary
# directory, removed at the end; the browser runs with a new profile and home there, resolves
# no host name and, where a network namespace can be made, has no network at all. Run it after
# `make build`.
set -euo pipefail
cd "$(dirname "$0")/.."
root=$PWD
build=${VELP_BUILD_DIR:-$root/build}
chromium=${VELP_CHROMIUM:-$(command -v chromium || true)}

if [ ! -x "$build/demo/velp_demo_evening" ] || [ ! -d "$build/demo-site" ] ||
   [ ! -x "$build/bin/velpreport" ]; then
  echo "report-page.sh: the build is not there: run \"make build\" first" >&2
  exit 1
fi
if [ -z "$chromium" ]; then
  echo "report-page.sh: no chromium on PATH (scripts/install-deps.sh installs it)" >&2
  exit 1
fi

tmp=$(mktemp -d /tmp/velp-report-page-XXXXXX)
trap 'rm -rf "$tmp"' EXIT
cp -R "$build/demo-site" "$tmp/site"
(
  cd "$tmp/site"
  env -u VELP_DRIVE_C -u VELP_DRIVE_G "$build/demo/velp_demo_evening" .
  env -u VELP_DRIVE_C -u VELP_DRIVE_G "$build/bin/velpreport" --html "$tmp/page.html" tapes
)

# A network namespace of its own: root makes one directly, a user inside a user namespace that
# keeps its own numbers, so the browser's own sandbox still works (root runs without it).
sandbox=()
if [ "$(id -u)" -eq 0 ]; then
  isolate=(unshare --net --)
  sandbox=(--no-sandbox)
else
  isolate=(unshare --user --net --map-user="$(id -u)" --map-group="$(id -g)" --)
fi
"${isolate[@]}" true 2>/dev/null || isolate=()

mkdir -p "$tmp/home"
shot() {  # WIDTH HEIGHT FILE
  rm -rf "$tmp/profile"
  HOME="$tmp/home" XDG_CONFIG_HOME="$tmp/home/.config" XDG_CACHE_HOME="$tmp/home/.cache" \
    TMPDIR="$tmp" ${isolate[@]+"${isolate[@]}"} "$chromium" --headless --disable-gpu \
    --disable-quic --no-first-run --disable-background-networking --disable-component-update \
    --disable-sync --disable-extensions --disable-breakpad --no-default-browser-check \
    --host-resolver-rules="MAP * ~NOTFOUND" --hide-scrollbars --force-device-scale-factor=1 \
    --user-data-dir="$tmp/profile" ${sandbox[@]+"${sandbox[@]}"} --window-size="$1,$2" \
    --screenshot="$tmp/shot.png" "file://$tmp/page.html" >"$tmp/chromium.log" 2>&1 || {
    cat "$tmp/chromium.log" >&2
    exit 1
  }
  cp "$tmp/shot.png" "$3"
  echo "report-page.sh: $3"
}
shot 1000 3200 docs/report-page.png
shot 360 760 docs/report-page-phone.png
