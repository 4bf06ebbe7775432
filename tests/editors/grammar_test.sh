#!/usr/bin/env bash
# The editor grammar under VS Code's tokenizer (see grammar_test.js); skipped
# (77) without node or the npm packages, saying which is missing.
set -u
here=$(realpath "$(dirname "$0")")
root=$(realpath "$here/../..")
command -v node >/dev/null || { echo "skipped: node is not installed (Debian: nodejs)"; exit 77; }
exec node "$here/grammar_test.js" "$root/editors/vscode" "$root/docs/guide.md" "$root/examples"
