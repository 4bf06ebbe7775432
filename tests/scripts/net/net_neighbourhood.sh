#!/usr/bin/env bash
# The network neighbourhood against daemons this test starts privately: a
# D-Bus system bus and an Avahi daemon on a socket in the test's folder, a
# computer "pc1" announced as a file server; an SMB server on the loopback
# with a Japanese share, a plain one and a hidden one. Without any of them
# the words give the empty text at once.
set -u
. "$(dirname "$0")/../robust/fixture.bash"
[ "$(id -u)" -eq 0 ] || { echo "skipped: the daemons need root (smbd binds port 445)"; exit 77; }
for tool in dbus-daemon avahi-daemon avahi-publish smbd; do
  command -v $tool >/dev/null || { echo "skipped: $tool is not installed (scripts/install-deps.sh)"; exit 77; }
done
[ -e /run/avahi-daemon/pid ] && { echo "skipped: an Avahi daemon runs on this machine"; exit 77; }
fail=0
pids=()
stop_all() {
  kill "${pids[@]}" 2>/dev/null
  wait 2>/dev/null
  rm -rf "$work"
}
trap stop_all EXIT

check() {  # check WHAT SCRIPT EXPECTED: the script's standard output (the console shows CR LF as LF)
  printf '%s\n' "$2" >run.mrk
  got=$("$moruka" --console run.mrk 2>&1)
  [ "$got" = "$3" ] || { printf '%s:\n  expected [%s]\n  got      [%s]\n' "$1" "$3" "$got"; fail=1; }
}
script='「[{ネットワークドメイン列挙}]」を表示
ネットワークコンピューター列挙
「[{それ}]」を表示
「local」のネットワークコンピューター列挙ドメイン付き
「[{それ}]」を表示
「127.0.0.1」の共有フォルダ列挙
「[{それ}]」を表示'

# Nothing to ask: every word gives the empty text.
export DBUS_SYSTEM_BUS_ADDRESS=unix:path=$work/bus
check "without daemons" "$script" "$(printf '[]\n[]\n[]\n[]')"

cat >bus.conf <<CONF
<!DOCTYPE busconfig PUBLIC "-//freedesktop//DTD D-Bus Bus Configuration 1.0//EN"
 "http://www.freedesktop.org/standards/dbus/1.0/busconfig.dtd">
<busconfig>
  <type>system</type>
  <listen>unix:path=$work/bus</listen>
  <auth>EXTERNAL</auth>
  <policy context="default">
    <allow user="*"/><allow own="*"/><allow send_destination="*"/><allow receive_sender="*"/>
  </policy>
</busconfig>
CONF
printf '[server]\nuse-ipv4=yes\nuse-ipv6=no\n[wide-area]\nenable-wide-area=no\n[publish]\npublish-workstation=no\n' >avahi.conf
dbus-daemon --config-file="$work/bus.conf" --nofork --nopidfile 2>/dev/null &
pids+=($!)
for _ in $(seq 50); do [ -S bus ] && break; sleep 0.1; done
avahi-daemon -f "$work/avahi.conf" --no-drop-root --no-chroot --no-rlimits >avahi.log 2>&1 &
pids+=($!)
for _ in $(seq 50); do grep -q "startup complete" avahi.log && break; sleep 0.1; done
avahi-publish -a pc1.local 192.0.2.77 >/dev/null 2>&1 &
pids+=($!)
avahi-publish -s -H pc1.local PC1 _smb._tcp 445 >/dev/null 2>&1 &
pids+=($!)

mkdir -p smb/{lock,state,cache,pid,private,ncalrpc,log} share
cat >smb.conf <<CONF
[global]
  workgroup = TESTGROUP
  netbios name = TESTPC
  interfaces = lo
  bind interfaces only = yes
  smb ports = 445
  lock directory = $work/smb/lock
  state directory = $work/smb/state
  cache directory = $work/smb/cache
  pid directory = $work/smb/pid
  private dir = $work/smb/private
  ncalrpc dir = $work/smb/ncalrpc
  log file = $work/smb/log/%m.log
  map to guest = Bad User
  server role = standalone server
  multicast dns register = no
  load printers = no
  printcap name = /dev/null
[公開]
  path = $work/share
  guest ok = yes
[docs]
  path = $work/share
  guest ok = yes
[hidden$]
  path = $work/share
  guest ok = yes
CONF
setsid smbd -F --no-process-group --configfile="$work/smb.conf" >smbd.log 2>&1 &
pids+=($!)
for _ in $(seq 100); do (exec 3<>/dev/tcp/127.0.0.1/445) 2>/dev/null && break; sleep 0.1; done
sleep 1  # the announcements settle

check "with the daemons" "$script" "$(printf '[local\n]\n[\\\\pc1\n]\n[local\\\\pc1\n]\n[\\\\127.0.0.1\\公開\n\\\\127.0.0.1\\docs\n]')"
exit $fail
