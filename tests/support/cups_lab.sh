#!/bin/bash
# A private CUPS scheduler with three virtual IPP Everywhere printers, on
# loopback only, for the printing tests. It never touches the machine's own
# print system and stops exactly the processes it started.
#   cups_lab.sh up DIR     start (a leftover lab recorded in DIR is stopped first)
#   cups_lab.sh down DIR   stop what "up" started, by the process ids it recorded
# Clients then use CUPS_SERVER=localhost:$CUPS_PORT.
#   LabA (default): A4, Letter, A5 + custom 76.2-215.9 x 76.2-355.6 mm, margins L3 R4 T5 B6 mm, 600 dpi, PDF
#   LabB:           A4, Letter only, margins 4.23 mm, 300 dpi, PWG raster only
#   LabC:           A4, Letter + custom 100-215.9 x 140-355.6 mm, margins 5 mm, 203/406 dpi, PDF
# Received documents land in DIR/out/A|B|C/ with their job attributes in a .env file.
set -u
CUPS_PORT=${CUPS_PORT:-18631}
IPP_PORT0=${IPP_PORT0:-18500}  # LabA=+1, LabB=+2, LabC=+3

lab_check_tools() {
  local c
  for c in cupsd lpadmin lpstat ippeveprinter ipptool avahi-daemon dbus-daemon dbus-send; do
    command -v $c >/dev/null || { echo "cups_lab: $c is missing; run scripts/install-deps.sh" >&2; return 1; }
  done
}

# Filters run as user lp: every folder above the lab must let others through.
lab_traversable() {
  local d=$1
  while [ "$d" != / ]; do
    [ $(( 0$(stat -c %a "$d" | sed 's/^\(.*\)\(.\)$/\2/') & 1 )) = 1 ] || return 1
    d=$(dirname "$d")
  done
}

# The folder the lab really lives in: DIR itself, or a private one under /tmp
# (named in DIR/location) when lp could not reach DIR.
lab_home() {
  if [ -f "$1/location" ]; then cat "$1/location"; else echo "$1"; fi
}

gen_attrs() {
  local out=$1 model=$2 sizes=$3 custom=$4 res=$6 defres=$7 formats=$8 ml mr mt mb n w h xr yr
  read -r ml mr mt mb <<<"$5"
  local mg="MEMBER integer media-left-margin $ml MEMBER integer media-right-margin $mr MEMBER integer media-top-margin $mt MEMBER integer media-bottom-margin $mb"
  local names="" cols="" msz="" def_name="" def_col=""
  for s in $sizes; do
    IFS=: read -r n w h <<<"$s"
    local col="{ MEMBER collection media-size { MEMBER integer x-dimension $w MEMBER integer y-dimension $h } MEMBER keyword media-size-name $n $mg MEMBER keyword media-source main MEMBER keyword media-type stationery }"
    [ -z "$def_name" ] && def_name=$n def_col=$col
    names+="${names:+,}$n" cols+="${cols:+,
  }$col" msz+="${msz:+,
  }{ MEMBER integer x-dimension $w MEMBER integer y-dimension $h }"
  done
  if [ -n "$custom" ]; then
    IFS=: read -r xr yr <<<"$custom"
    mm() { awk -v v="$1" 'BEGIN { printf "%g", v / 100 }'; }
    names+=",custom_min_$(mm ${xr%-*})x$(mm ${yr%-*})mm,custom_max_$(mm ${xr#*-})x$(mm ${yr#*-})mm"
    cols+=",
  { MEMBER collection media-size { MEMBER rangeOfInteger x-dimension $xr MEMBER rangeOfInteger y-dimension $yr } $mg }"
    msz+=",
  { MEMBER rangeOfInteger x-dimension $xr MEMBER rangeOfInteger y-dimension $yr }"
  fi
  cat > "$out" <<EOF
# ippeveprinter -a attributes: $model
ATTR text printer-make-and-model "$model"
ATTR mimeMediaType document-format-supported $formats
ATTR boolean color-supported false
ATTR integer copies-default 1
ATTR rangeOfInteger copies-supported 1-99
ATTR enum finishings-default 3
ATTR enum finishings-supported 3
ATTR keyword media-default $def_name
ATTR keyword media-supported $names
ATTR keyword media-ready $def_name
ATTR keyword media-source-supported main
ATTR keyword media-type-supported stationery
ATTR integer media-left-margin-supported $ml
ATTR integer media-right-margin-supported $mr
ATTR integer media-top-margin-supported $mt
ATTR integer media-bottom-margin-supported $mb
ATTR collection media-col-default $def_col
ATTR collection media-col-ready $def_col
ATTR collection media-col-database $cols
ATTR collection media-size-supported $msz
ATTR enum orientation-requested-default 3
ATTR enum orientation-requested-supported 3,4,5,6
ATTR keyword output-bin-default face-down
ATTR keyword output-bin-supported face-down
ATTR keyword overrides-supported pages,document-numbers,media,media-col,orientation-requested
ATTR boolean page-ranges-supported true
ATTR integer pages-per-minute 10
ATTR keyword print-color-mode-default monochrome
ATTR keyword print-color-mode-supported monochrome
ATTR enum print-quality-default 4
ATTR enum print-quality-supported 3,4,5
ATTR keyword print-scaling-default auto
ATTR keyword print-scaling-supported auto,auto-fit,fill,fit,none
ATTR resolution printer-resolution-default $defres
ATTR resolution printer-resolution-supported $res
ATTR resolution pwg-raster-document-resolution-supported $res
ATTR keyword pwg-raster-document-sheet-back normal
ATTR keyword pwg-raster-document-type-supported black_1,sgray_8
ATTR keyword sides-default one-sided
ATTR keyword sides-supported one-sided
EOF
}

lab_queue_ready() {  # lab_queue_ready SECONDS P : the scheduler's queue LabP as the tests need it
  lab_wait "$1" sh -c "ipptool -T 2 -tv ipp://127.0.0.1:$CUPS_PORT/printers/Lab$2 get-printer-attributes.test \
    | grep -c -e 'media-col-database (' -e 'printer-state (enum) = idle' -e 'accepting-jobs (boolean) = true' \
      -e 'document-format-supported (1setOf mimeMediaType) = .*application/pdf' \
    | grep -qx 4"
}

lab_wait() {  # lab_wait SECONDS COMMAND... : retry every 0.1 s
  local end=$((SECONDS + $1)); shift
  until "$@" >/dev/null 2>&1; do
    [ $SECONDS -ge $end ] && { echo "cups_lab: timeout waiting for: $*" >&2; return 1; }
    sleep 0.1
  done
}

lab_start() {  # lab_start NAME LOG COMMAND... : in the background, its id kept in $LAB/pids/NAME
  local name=$1 log=$2; shift 2
  "$@" </dev/null >"$log" 2>&1 &
  echo $! > "$LAB/pids/$name"
}

lab_up() {
  local dir=$1
  lab_check_tools || return 1
  mkdir -p "$dir"
  dir=$(cd "$dir" && pwd)
  lab_down "$dir"
  LAB=$dir
  if ! lab_traversable "$dir"; then
    LAB=$(mktemp -d /tmp/velmora-cups-lab.XXXXXX)
    echo "$LAB" > "$dir/location"
  fi
  mkdir -p "$LAB"/{etc/ppd,spool/tmp,cache,state,log,bus,pids,attrs,out/A,out/B,out/C}
  rm -f "$LAB"/out/*/*
  chmod 755 "$LAB"

  cat > "$LAB/etc/cups-files.conf" <<EOT
ServerRoot $LAB/etc
RequestRoot $LAB/spool
TempDir $LAB/spool/tmp
CacheDir $LAB/cache
StateDir $LAB/state
AccessLog $LAB/log/access_log
ErrorLog $LAB/log/error_log
PageLog $LAB/log/page_log
Printcap $LAB/state/printcap
SystemGroup root
User lp
Group lp
FileDevice No
EOT
  cat > "$LAB/etc/cupsd.conf" <<EOT
Listen 127.0.0.1:$CUPS_PORT
LogLevel ${CUPS_LOGLEVEL:-warn}
MaxLogSize 0
Browsing No
BrowseLocalProtocols none
DefaultAuthType None
DefaultShared No
ErrorPolicy abort-job
WebInterface No
<Location />
  Order allow,deny
  Allow from 127.0.0.1
</Location>
<Policy default>
  JobPrivateAccess all
  JobPrivateValues none
  SubscriptionPrivateAccess all
  SubscriptionPrivateValues none
  <Limit All>
    Order deny,allow
  </Limit>
</Policy>
EOT

  # ippeveprinter as packaged aborts without an Avahi daemon: a private D-Bus
  # and an Avahi allowed on no interface, so that it never sends a packet.
  # Avahi keeps its pid file and socket in /run/avahi-daemon, one per
  # machine: in a mount namespace of its own ours leaves any other alone.
  local dbus_env=() private_run=()
  if unshare --mount --propagation private true 2>/dev/null; then
    mkdir -p /run/avahi-daemon
    private_run=(unshare --mount --propagation private sh -c \
      'mount -t tmpfs -o mode=755 velmora-cups-lab /run/avahi-daemon && exec "$0" "$@"')
  fi
  if [ ${#private_run[@]} = 0 ] && avahi-daemon -c 2>/dev/null; then
    echo "cups_lab: using the avahi-daemon already running" >&2
  else
    cat > "$LAB/bus/bus.conf" <<EOT
<!DOCTYPE busconfig PUBLIC "-//freedesktop//DTD D-Bus Bus Configuration 1.0//EN"
 "http://www.freedesktop.org/standards/dbus/1.0/busconfig.dtd">
<busconfig>
  <type>system</type>
  <listen>unix:path=$LAB/bus/system_bus_socket</listen>
  <auth>EXTERNAL</auth>
  <policy context="default">
    <allow user="*"/> <allow own="*"/>
    <allow send_destination="*" eavesdrop="true"/> <allow receive_sender="*"/> <allow eavesdrop="true"/>
  </policy>
</busconfig>
EOT
    cat > "$LAB/bus/avahi-daemon.conf" <<EOT
[server]
use-ipv4=yes
use-ipv6=no
allow-interfaces=cupslab-none0
enable-dbus=yes
[wide-area]
enable-wide-area=no
[publish]
publish-addresses=no
publish-hinfo=no
publish-workstation=no
publish-domain=no
EOT
    local bus=unix:path=$LAB/bus/system_bus_socket
    dbus_env=(env DBUS_SYSTEM_BUS_ADDRESS=$bus)
    lab_start dbus "$LAB/log/dbus.log" dbus-daemon --config-file="$LAB/bus/bus.conf" --nofork --nopidfile
    lab_wait 10 test -S "$LAB/bus/system_bus_socket" || return 1
    lab_start avahi "$LAB/log/avahi.log" "${dbus_env[@]}" "${private_run[@]}" avahi-daemon -f "$LAB/bus/avahi-daemon.conf" \
      --no-drop-root --no-chroot --no-rlimits --no-proc-title
    lab_wait 10 sh -c "dbus-send --bus=$bus --reply-timeout=1000 --print-reply --dest=org.freedesktop.DBus / \
      org.freedesktop.DBus.NameHasOwner string:org.freedesktop.Avahi | grep -q 'boolean true'" || return 1
  fi

  lab_start cupsd "$LAB/log/cupsd.out" cupsd -f -c "$LAB/etc/cupsd.conf" -s "$LAB/etc/cups-files.conf"

  cat > "$LAB/attrs/record-job.sh" <<'EOT'
#!/bin/sh
# ippeveprinter -c hook: $1 is the received document; job attributes arrive as IPP_* variables
env | grep -E '^(IPP_|CONTENT_TYPE=)' | sort > "$1.env"
EOT
  chmod +x "$LAB/attrs/record-job.sh"
  gen_attrs "$LAB/attrs/A.conf" "Lab Printer A (custom sizes)" \
    "iso_a4_210x297mm:21000:29700 na_letter_8.5x11in:21590:27940 iso_a5_148x210mm:14800:21000" \
    "7620-21590:7620-35560" "300 400 500 600" 300dpi,600dpi 600dpi application/pdf,image/pwg-raster,application/octet-stream
  gen_attrs "$LAB/attrs/B.conf" "Lab Printer B (A4 and Letter only)" \
    "iso_a4_210x297mm:21000:29700 na_letter_8.5x11in:21590:27940" \
    "" "423 423 423 423" 300dpi 300dpi image/pwg-raster,application/octet-stream
  gen_attrs "$LAB/attrs/C.conf" "Lab Printer C (custom, min height 140 mm)" \
    "iso_a4_210x297mm:21000:29700 na_letter_8.5x11in:21590:27940" \
    "10000-21590:14000-35560" "500 500 500 500" 203dpi,406dpi 203dpi application/pdf,image/pwg-raster,application/octet-stream
  local i=0 p
  for p in A B C; do
    i=$((i + 1))
    # -n localhost: with -n 127.0.0.1 it cannot open its (mandatory) IPv6 listener
    lab_start ipp$p "$LAB/log/ipp$p.log" "${dbus_env[@]}" ippeveprinter -n localhost -p $((IPP_PORT0 + i)) \
      -a "$LAB/attrs/$p.conf" -d "$LAB/out/$p" -k -c "$LAB/attrs/record-job.sh" Lab$p
  done

  lab_wait 20 sh -c "lpstat -h 127.0.0.1:$CUPS_PORT -r | grep -q 'scheduler is running'" || return 1
  i=0
  for p in A B C; do
    i=$((i + 1))
    lab_wait 20 sh -c "ipptool -T 2 -tv ipp://127.0.0.1:$((IPP_PORT0 + i))/ipp/print get-printer-attributes.test | grep -q media-col-database" || return 1
    lpadmin -h 127.0.0.1:$CUPS_PORT -p Lab$p -E -v ipp://127.0.0.1:$((IPP_PORT0 + i))/ipp/print -m everywhere || return 1
  done
  lpadmin -h 127.0.0.1:$CUPS_PORT -d LabA || return 1
  # The tests start only once the scheduler itself shows every queue idle,
  # accepting, with its papers and taking PDF, as a client will read them. A
  # queue the scheduler set up without its conversion from PDF (seen now and
  # then on a loaded machine, for good) is added once more.
  i=0
  for p in A B C; do
    i=$((i + 1))
    lab_queue_ready 15 $p && continue
    echo "cups_lab: Lab$p does not take PDF yet; adding it again" >&2
    lpadmin -h 127.0.0.1:$CUPS_PORT -x Lab$p || return 1
    lpadmin -h 127.0.0.1:$CUPS_PORT -p Lab$p -E -v ipp://127.0.0.1:$((IPP_PORT0 + i))/ipp/print -m everywhere || return 1
    [ $p = A ] && { lpadmin -h 127.0.0.1:$CUPS_PORT -d LabA || return 1; }
    lab_queue_ready 20 $p || return 1
  done
  echo "localhost:$CUPS_PORT" > "$dir/server"
  echo "cups_lab: up in $LAB, CUPS_SERVER=localhost:$CUPS_PORT"
}

lab_down() {
  local dir=$1 lab n pid
  [ -d "$dir" ] || return 0
  lab=$(lab_home "$dir")
  rm -f "$dir/server"
  for n in ippA ippB ippC cupsd avahi dbus; do  # reverse start order
    [ -f "$lab/pids/$n" ] || continue
    pid=$(cat "$lab/pids/$n")
    # Only a process still running the program we started is ours to stop.
    if [ -r /proc/$pid/cmdline ] && tr '\0' ' ' </proc/$pid/cmdline | grep -q "$lab"; then
      kill "$pid" 2>/dev/null
      for _ in $(seq 50); do  # up to 5 s; a zombie counts as gone
        kill -0 "$pid" 2>/dev/null || break
        grep -qs '^State:.*Z' /proc/$pid/status && break
        sleep 0.1
      done
      kill -0 "$pid" 2>/dev/null && ! grep -qs '^State:.*Z' /proc/$pid/status && kill -9 "$pid" 2>/dev/null
      wait "$pid" 2>/dev/null || true
    fi
    rm -f "$lab/pids/$n"
  done
  if [ "$lab" != "$dir" ]; then
    rm -rf "$lab" "$dir/location"
  fi
  return 0
}

case ${1:-} in
  up)
    [ -n "${2:-}" ] || { echo "usage: $0 up|down DIR" >&2; exit 2; }
    # The scheduler now and then dies (a segfault) or leaves a queue without
    # its PDF filters while the queues are set up on a loaded machine: a
    # start that did not come up is tried once more from nothing.
    if ! lab_up "$2"; then
      echo "cups_lab: start failed; logs in $(lab_home "$2")/log; starting once more" >&2
      lab_down "$2"
      rm -rf "$(lab_home "$2")"
      lab_up "$2" || { echo "cups_lab: start failed; logs in $(lab_home "$2")/log" >&2; lab_down "$2"; exit 1; }
    fi ;;
  down)
    [ -n "${2:-}" ] || { echo "usage: $0 up|down DIR" >&2; exit 2; }
    lab_down "$2" ;;
  *) echo "usage: $0 up|down DIR" >&2; exit 2 ;;
esac
