#!/usr/bin/env bash
# moruka --dap with the Python client beside this file: breakpoints, steps,
# variables, evaluation, pause during 待つ, output events, broken frames.
set -u
moruka=$(realpath "$1")
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
export HOME="$tmp" QT_QPA_PLATFORM=offscreen
python3 "$(dirname "$0")/dap_client.py" "$moruka" "$tmp"
