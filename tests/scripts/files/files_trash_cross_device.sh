#!/usr/bin/env bash
# ファイル削除 with the trash on another file system copies, then removes the
# original. When the original cannot go (its folder is immutable), the trash
# keeps no copy of a file and no entry without its info file; a file that
# can go leaves its copy and its info. Skipped where the trash cannot be put
# on another file system or the immutable flag cannot be set.
set -u
. "$(dirname "$0")/../robust/fixture.bash"
shm=$(mktemp -d /dev/shm/moruka-trash.XXXXXX 2>/dev/null) || exit 77
cleanup() { chattr -i "$work/ro" 2>/dev/null; rm -rf "$shm" "$work"; }
trap cleanup EXIT
[ "$(stat -c %d "$shm")" != "$(stat -c %d "$work")" ] || exit 77
export HOME="$work/home" XDG_DATA_HOME="$shm"
mkdir -p ro rw "$HOME"
printf keep >ro/kept.txt
printf gone >rw/gone.txt
chattr +i ro 2>/dev/null || exit 77
printf '「ro/kept.txt」をファイル削除\n「rw/gone.txt」をファイル削除\n「done」を表示\n' >del.mrk
fail=0
out=$(QT_QPA_PLATFORM=offscreen "$moruka" --console del.mrk 2>&1)
[ "$out" = done ] || { echo "output: $out"; fail=1; }
[ "$(cat ro/kept.txt)" = keep ] || { echo "the file that could not go changed"; fail=1; }
[ -e rw/gone.txt ] && { echo "rw/gone.txt was not removed"; fail=1; }
files=$(cd "$shm/Trash/files" && ls | sort | tr '\n' ' ')
infos=$(cd "$shm/Trash/info" && ls | sort | tr '\n' ' ')
[ "$files" = "gone.txt " ] || { echo "trash files: $files"; fail=1; }
[ "$infos" = "gone.txt.trashinfo " ] || { echo "trash info: $infos"; fail=1; }
[ "$(cat "$shm/Trash/files/gone.txt" 2>/dev/null)" = gone ] || { echo "the trashed copy differs"; fail=1; }
exit $fail
