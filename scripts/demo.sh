#!/usr/bin/env bash
# Starts a station on the demo site. The site is copied from build/demo-site to ./demo-site on
# first use and kept between runs (its tape, tabs and printouts live there); `make demo-reset`
# removes it so the next start begins afresh.
set -euo pipefail
cd "$(dirname "$0")/.."
root=$PWD
build=${VELP_BUILD_DIR:-$root/build}
site=$root/demo-site

if [ ! -d "$build/demo-site" ]; then
  echo "The demo site is not built: run \"make build\". It makes:" >&2
  echo "  $build/demo-site" >&2
  exit 1
fi
if [ ! -d "$site" ]; then
  cp -R "$build/demo-site" "$site"
  touch "$site/.made"
  echo "Made the demo site (\"make demo-reset\" removes it):"
  echo "  $site"
elif [ -e "$site/.made" ] && [ -n "$(find "$build/demo-site" -newer "$site/.made" -print -quit)" ]; then
  echo "The built demo site has changed since this one was made:"
  echo "  $site"
  echo "\"make demo-reset\" starts from the new one (and drops today's tape and tabs)."
fi

# Drive C is the site directory: the tapes (C:\TAPES\) and the tab files (c:\PROD\) live in it.
# The printers and the cash drawer are spool files there: CHECKPRN.TXT, KITCHEN.TXT,
# ORDERS.TXT and DRAWER.TXT.
export VELP_DRIVE_C="$site"
export VELP_DEVICE_TIMEOUT="${VELP_DEVICE_TIMEOUT:-5}"
export VELP_SUPPORT_PHONE="${VELP_SUPPORT_PHONE:-555-0100 (demo desk)}"

problems=0
if [ ! -t 0 ] || [ ! -t 1 ]; then
  echo "The station needs a terminal: run \"make demo\" in a terminal window." >&2
  problems=1
fi
if [ -z "${TERM:-}" ] || [ "$TERM" = dumb ]; then
  echo "TERM is \"${TERM:-}\": set it to your terminal's type" \
       "(for example xterm-256color)." >&2
  problems=1
elif command -v infocmp >/dev/null 2>&1 && ! infocmp "$TERM" >/dev/null 2>&1; then
  echo "This system has no terminal description for TERM=$TERM;" >&2
  echo "try TERM=xterm-256color." >&2
  problems=1
fi
if [ "$problems" -eq 0 ]; then
  size=$(stty size 2>/dev/null || echo "0 0")
  rows=${size% *}
  cols=${size#* }
  if [ "${rows:-0}" -lt 25 ] || [ "${cols:-0}" -lt 80 ]; then
    echo "The terminal is ${cols}x${rows}; the station needs at least 80x25." >&2
    echo "Make the window larger (the station waits until it is)." >&2
  fi
fi
case "${LANG:-}${LC_ALL:-}${LC_CTYPE:-}" in
  *UTF-8*|*utf8*|*UTF8*|*utf-8*) ;;
  *) export LC_CTYPE=C.UTF-8 ;;  # the screen's box characters need a UTF-8 locale
esac

for program in velparse velppos; do
  if [ ! -x "$build/bin/$program" ]; then
    if [ "$program" = velppos ]; then
      echo "The station is not built yet; this is missing:" >&2
      echo "  $build/bin/velppos" >&2
    else
      echo "The setup parser is not built yet; this is missing:" >&2
      echo "  $build/bin/velparse" >&2
    fi
    problems=1
  fi
done
[ "$problems" -eq 0 ] || exit 1

if [ -n "${TMUX:-}" ]; then
  echo "Inside tmux: \"set -sg escape-time 25\" makes Esc answer at once." >&2
fi
echo "Operators: 1 Maria (level 1, password boss1), 2 Sam (level 2, shift2),"
echo "3 Alex (level 3, pour3). Shift+F1 shows the keys, Shift+F2 leaves."
sleep 2
cd "$site"
exec "$build/bin/velparse" velppos
