# shellcheck shell=bash
# Helpers shared by run.sh and instructions.sh (sourced from bench/).
MORUKA=${MORUKA:-../build/moruka}
# The interpreter itself, not a launcher script in front of it (pyenv's shim).
PYTHON=${PYTHON:-$(python3 -c 'import sys; print(sys.executable)')}
PROGRAMS=${PROGRAMS:-"a_loop b_append c_calls d_csv e_replace f_sort g_dict h_regex i_fib j_array"}

# Sets CMD to the command that runs a program, by its file's language.
# shellcheck disable=SC2034  # CMD is read by the scripts that source this
command_for() {
  case $1 in
    *.mrk) CMD=("$MORUKA" --console "$1") ;;
    *.py) CMD=("$PYTHON" "$1") ;;
    *.lua) CMD=(lua5.4 "$1") ;;
    *.tcl) CMD=(tclsh8.6 "$1") ;;
  esac
}

# A job's Moruka programs: JOB.mrk, then its variants JOB.v2.mrk, JOB.v3.mrk …
moruka_forms() { ls programs/"$1".mrk programs/"$1".v*.mrk 2>/dev/null; }

# A form's name: "base" for JOB.mrk, "v2" for JOB.v2.mrk.
form_name() {
  local f
  f=$(basename "$1" .mrk)
  f=${f#"$2"}
  f=${f#.}
  echo "${f:-base}"
}

# a ÷ b, or "-" when either is missing or b is 0.
ratio() { awk -v a="$1" -v b="$2" 'BEGIN { if (b + 0 > 0 && a != "failed" && a != "") printf "%.2f", a / b; else printf "-" }'; }

# Succeeds when a is more than b ("" is none yet; a failure is more than anything).
more_than() { [ "$1" = failed ] || { [ "$2" != failed ] && awk -v a="$1" -v b="$2" 'BEGIN { exit !(b == "" || a + 0 > b + 0) }'; }; }
