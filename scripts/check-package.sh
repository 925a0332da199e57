#!/usr/bin/env bash
# Checks the built package as a site gets it:
#   - lintian reports no error, and no warning that docs/packaging.md does not list;
#   - the example station unit and the push's service and timer pass systemd-analyze verify
#     (where that command exists);
#   - `man -l` of each man page shows its program's usage;
#   - the demo site installed by `cmake --install` keeps its operator file private;
#   - the package tests of velp_tests extract the package into a temporary root, make a site
#     there and start a station on it.
# Nothing is installed on this machine; everything is written in a temporary directory.
#
#   scripts/check-package.sh PACKAGE_BUILD_DIR VELP_TESTS
set -euo pipefail
cd "$(dirname "$0")/.."
dir=$1
tests=$2
deb=$(ls -t "$dir"/velp_*.deb 2>/dev/null | head -1)
if [ -z "$deb" ]; then
  echo "check-package: no velp_*.deb in $dir (make package builds it)" >&2
  exit 1
fi
tmp=$(mktemp -d /tmp/velp-package.XXXXXX)
trap 'rm -rf "$tmp"' EXIT
bad=0

# Lintian: errors fail; a warning must be listed with its reason in docs/packaging.md.
lintian --no-tag-display-limit "$deb" >"$tmp/lintian.txt" 2>&1 || true
if grep -q '^E: ' "$tmp/lintian.txt"; then
  echo "check-package: lintian reports errors:" >&2
  grep '^E: ' "$tmp/lintian.txt" >&2
  bad=1
fi
while read -r tag; do
  if ! grep -q "\`$tag\`" docs/packaging.md; then
    echo "check-package: lintian warning $tag is not listed in docs/packaging.md:" >&2
    grep "^W: [^ ]* $tag" "$tmp/lintian.txt" >&2
    bad=1
  fi
done < <(sed -n 's/^W: [^ ]* \([^ ]*\).*/\1/p' "$tmp/lintian.txt" | sort -u)
echo "lintian: $(grep -c '^E: ' "$tmp/lintian.txt" || true) errors," \
     "$(grep -c '^W: ' "$tmp/lintian.txt" || true) warnings (each listed in docs/packaging.md)"

# The example units, run against the programs and man pages of the extracted package.
dpkg-deb -x "$deb" "$tmp/root"
if command -v systemd-analyze >/dev/null 2>&1; then
  mkdir -p "$tmp/units"
  for unit in velp-station@.service velpsync@.service velpsync@.timer; do
    sed "s|/usr/bin/|$tmp/root/usr/bin/|g" "$tmp/root/usr/share/doc/velp/examples/$unit" \
      >"$tmp/units/$unit"
  done
  for instance in velp-station@tty1.service velpsync@velp.service velpsync@velp.timer; do
    if ! MANPATH=$tmp/root/usr/share/man systemd-analyze verify \
        "$tmp/units/$instance" >"$tmp/verify.txt" 2>&1; then
      echo "check-package: systemd-analyze verify refuses the example unit $instance:" >&2
      cat "$tmp/verify.txt" >&2
      bad=1
    else
      echo "systemd-analyze verify: $instance passes"
    fi
  done
fi

# Each man page shows its program's usage.
for page in "$tmp"/root/usr/share/man/man1/*.1.gz; do
  program=$(basename "$page" .1.gz)
  if ! MANWIDTH=80 man -l "$page" 2>/dev/null | grep -A1 '^SYNOPSIS' | grep -q "$program"; then
    echo "check-package: man -l $page shows no usage of $program" >&2
    bad=1
  fi
done
echo "man pages: $(ls "$tmp"/root/usr/share/man/man1 | wc -l), each with its usage"

# The demo site installed with `cmake --install`: its operator file is readable by its owner
# only.
cmake --install "$dir" --prefix "$tmp/demo" --component demo >/dev/null
mode=$(stat -c %a "$tmp/demo/share/velp/demo/PASSWORD.DAT")
if [ "$mode" != 600 ]; then
  echo "check-package: the installed demo's PASSWORD.DAT has mode $mode, not 600" >&2
  bad=1
fi

VELP_PACKAGE_DEB=$(realpath "$deb") "$tests" --gtest_filter='PackageDeb*' --gtest_brief=1 || bad=1
exit $bad
