#!/usr/bin/env bash
# moruka --dap launching a window run (on a virtual X display): a pause
# reaches it while it waits in its event loop. Skipped (77) without Xvfb.
set -u
command -v xvfb-run >/dev/null || { echo "no xvfb-run"; exit 77; }
moruka=$(realpath "$1")
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
export HOME="$tmp"
unset QT_QPA_PLATFORM
xvfb-run -a -s "-screen 0 1024x768x24" python3 "$(dirname "$0")/dap_client.py" "$moruka" "$tmp" window
