# The start shared by the shell fixtures (sourced with the runtime as $1):
# $moruka is the runtime as an absolute path; the fixture runs in a fresh
# folder, $work, removed when it exits. $long_text is script lines that make
# A a 20000-byte text.
moruka=$(realpath "$1")
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cd "$work" || exit 1
long_text='A=「」
2000回
  A=A&「0123456789」
ここまで'
