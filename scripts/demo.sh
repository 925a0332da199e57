#!/usr/bin/env bash
# Starts a station on the demo site (made on first use in demo-site/).
set -euo pipefail
cd "$(dirname "$0")/.."
echo "The station is not built yet; the demo site comes with the site tools." >&2
exit 1
