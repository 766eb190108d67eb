#!/usr/bin/env bash
# Starts or stops the X server the X11-labelled tests share: Xvfb on a free display
# (1600x1000x24) with openbox as the EWMH window manager.
#   xserver.sh start DIR   writes DIR/display (":N") once the window manager runs
#   xserver.sh stop DIR
set -euo pipefail
cmd=${1:?start|stop}
dir=${2:?state folder}

# A run that was interrupted leaves its files behind, and by the next start their process
# numbers may be other processes': only a process of the program the file names is ended.
stop() {
  local f program pid
  for f in wm.pid:openbox xvfb.pid:Xvfb; do
    program=${f#*:}
    f=${f%:*}
    if [[ -f "$dir/$f" ]]; then
      pid=$(cat "$dir/$f")
      if [[ "$(cat "/proc/$pid/comm" 2>/dev/null)" == "$program" ]]; then
        kill "$pid" 2>/dev/null || true
      fi
      rm -f "$dir/$f"
    fi
  done
  rm -f "$dir/display" "$dir/displayno"
}

case "$cmd" in
start)
  mkdir -p "$dir"
  stop
  : >"$dir/displayno"
  setsid Xvfb -displayfd 3 -screen 0 1600x1000x24 -nolisten tcp -noreset +extension Composite \
    3>"$dir/displayno" </dev/null >"$dir/xvfb.log" 2>&1 &
  echo $! >"$dir/xvfb.pid"
  for _ in $(seq 600); do [[ -s "$dir/displayno" ]] && break; sleep 0.05; done
  [[ -s "$dir/displayno" ]] || { echo "Xvfb did not start:" >&2; cat "$dir/xvfb.log" >&2; exit 1; }
  display=":$(tr -d '[:space:]' <"$dir/displayno")"
  export DISPLAY=$display
  mkdir -p "$dir/home"
  HOME="$dir/home" setsid openbox </dev/null >"$dir/wm.log" 2>&1 &
  echo $! >"$dir/wm.pid"
  for _ in $(seq 600); do
    xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q "window id" && break
    sleep 0.05
  done
  xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q "window id" ||
    { echo "openbox did not start:" >&2; cat "$dir/wm.log" >&2; exit 1; }
  echo "$display" >"$dir/display"
  echo "X server $display with openbox"
  ;;
stop) stop ;;
*) echo "usage: xserver.sh start|stop DIR" >&2; exit 2 ;;
esac
