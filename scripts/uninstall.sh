#!/usr/bin/env bash
# Removes what the last `make install` installed: the files its manifest
# lists, then the folders of ours (…/lib/moruka, …/include/moruka) when they
# are left empty. Folders shared with other programs (bin, lib) stay.
set -eu
manifest=${1:-build/install_manifest.txt}
[ -f "$manifest" ] || { echo "uninstall: no $manifest (nothing was installed from this build)" >&2; exit 1; }
while IFS= read -r file || [ -n "$file" ]; do
  [ -n "$file" ] || continue
  if [ -e "$file" ] || [ -L "$file" ]; then rm -f -- "$file" && echo "removed $file"; fi
  case $(dirname -- "$file") in
    */lib/moruka | */include/moruka) rmdir --ignore-fail-on-non-empty -- "$(dirname -- "$file")" 2>/dev/null || true ;;
  esac
done <"$manifest"
