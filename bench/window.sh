#!/usr/bin/env bash
# Measures the desktop program in real runs under Xvfb and openbox:
#   - start-up: from the start to the first visible window (five starts);
#   - memory before the Colors page is shown (the program and its helpers);
#   - File to file of a 40 MB and a 200 MB source: the peak resident memory
#     (VmHWM) and, during the 200 MB run, how long the interface thread takes
#     to answer for the clipboard it owns (its longest busy stretch);
#   - Clip to clip of a 40 MB source: resident memory after it;
#   - Ctrl+Q during a 200 MB run: the time to the end of the process, and
#     that the old output and no temporary is left;
#   - memory with the preview shown (browser engine and its helpers).
# Uses build/ (bash scripts/test.sh or scripts/setup.sh builds it).
set -euo pipefail
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
program=$root/build/app/tessivohtml
# shellcheck source=../scripts/packages.sh
source "$root/scripts/packages.sh"
ensure_packages xvfb openbox xdotool xclip python3-xlib x11-utils
probe=$root/bench/window_probe.py
work=$(mktemp -d "${BENCH_WORK:-/tmp}/tessivo-window.XXXXXX")
pids=()
cleanup() {
  for pid in "${pids[@]}"; do kill "$pid" 2>/dev/null || true; done
  wait 2>/dev/null || true
  rm -rf "$work"
}
trap cleanup EXIT

export HOME=$work/home XDG_CONFIG_HOME=$work/config XDG_RUNTIME_DIR=$work/run
mkdir -p "$HOME/Documents" "$XDG_RUNTIME_DIR" && chmod 700 "$XDG_RUNTIME_DIR"
unset QT_QPA_PLATFORM WAYLAND_DISPLAY SESSION_MANAGER
exec 9> "$work/displayfd"
Xvfb -displayfd 9 -screen 0 1280x900x24 -nolisten tcp > /dev/null 2>&1 &
pids+=($!)
for _ in $(seq 100); do [ -s "$work/displayfd" ] && break; sleep 0.05; done
export DISPLAY=:$(head -n1 "$work/displayfd")
openbox > /dev/null 2>&1 &
pids+=($!)
sleep 0.5
title='TessivoHTML - PAS to HTML Converter'

rss_kb() { awk '/^VmRSS/ {print $2}' "/proc/$1/status"; }
hwm_kb() { awk '/^VmHWM/ {print $2}' "/proc/$1/status"; }
# The program and every process below it (the browser engine's helpers).
family_rss_mb() {
  local pids_all
  pids_all=$(pgrep -P "$1" | tr '\n' ' ')
  local total=$(( $(rss_kb "$1") ))
  for p in $pids_all $(for c in $pids_all; do pgrep -P "$c"; done); do
    [ -r "/proc/$p/status" ] && total=$(( total + $(rss_kb "$p") ))
  done
  echo $(( total / 1024 ))
}

start_window() {
  "$program" --new-instance "$@" 2>> "$work/stderr.log" &
  app=$!
  window=$(timeout 20 xdotool search --sync --onlyvisible --name "^$title\$" | head -n1)
  xdotool windowactivate --sync "$window"
}

echo "== start-up to the first visible window"
for _ in 1 2 3 4 5; do
  "$probe" mapped "$title" 20 > "$work/mapped" &
  watcher=$!
  sleep 0.2
  "$program" --new-instance 2>> "$work/stderr.log" &
  app=$!
  wait "$watcher" || true
  kill "$app"; wait "$app" 2>/dev/null || true
  # The probe starts 0.2 s before the program.
  awk '{printf "  %.0f ms\n", $1 - 200}' "$work/mapped"
done

# Sources: sample.pas repeated to the size.
make_source() {
  python3 - "$root/tests/data/sample.pas" "$1" "$2" <<'PY'
import sys
sample = open(sys.argv[1], 'rb').read()
size = int(sys.argv[3]) << 20
with open(sys.argv[2], 'wb') as out:
    out.write(sample * (size // len(sample) + 1))
PY
}
make_source "$work/s40.pas" 40
make_source "$work/s200.pas" 200

set_paths() {
  xdotool key --window "$window" ctrl+1 alt+s ctrl+a
  xdotool type --window "$window" "$1"
  xdotool key --window "$window" alt+o ctrl+a
  xdotool type --window "$window" "$2"
}

wait_for_run() {
  # The status field says how it ended; the process's CPU falls idle.
  local before after
  sleep 0.3
  while true; do
    before=$(awk '{print $14+$15}' "/proc/$app/stat")
    sleep 0.3
    after=$(awk '{print $14+$15}' "/proc/$app/stat")
    [ "$before" = "$after" ] && break
  done
}

echo "== memory before the Colors page is shown"
start_window
sleep 2
echo "  program and helpers: $(family_rss_mb "$app") MB resident ($(pgrep -P "$app" | wc -l) helper processes)"

for size in 40 200; do
  kill "$app"; wait "$app" 2>/dev/null || true
  start_window
  # The clipboard holds this window's small page, so a probe can ask it.
  printf 'begin end.' | xclip -selection clipboard
  source=$work/s$size.pas
  set_paths "$source" "$work/out$size.html"
  sleep 0.5
  before=$(rss_kb "$app")
  xdotool key --window "$window" ctrl+F9
  sleep 1
  xdotool key --window "$window" F9
  if [ "$size" = 200 ]; then "$probe" clipboard 4 > "$work/latency" & latency=$!; fi
  wait_for_run
  [ "$size" = 200 ] && wait "$latency"
  page=$(stat -c %s "$work/out$size.html")
  src=$(stat -c %s "$source")
  limit=$(( (2 * (src + page) + 200 * 1024 * 1024) / 1024 / 1024 ))
  echo "== File to file, $(( src / 1024 / 1024 )) MB source, $(( page / 1024 / 1024 )) MB page"
  echo "  resident before $(( before / 1024 )) MB, peak $(( $(hwm_kb "$app") / 1024 )) MB (limit 2 x (source + page) + 200 MB = $limit MB)"
  [ "$size" = 200 ] && echo "  clipboard answers during the run: $(cat "$work/latency")"
done

echo "== Clip to clip of a 40 MB source"
kill "$app"; wait "$app" 2>/dev/null || true
start_window
xclip -selection clipboard -i "$work/s40.pas" &
holder=$!
sleep 1
xdotool windowactivate --sync "$window"
before=$(rss_kb "$app")
xdotool key --window "$window" ctrl+F9
wait_for_run
kill "$holder" 2>/dev/null || true
echo "  resident before $(( before / 1024 )) MB, after $(( $(rss_kb "$app") / 1024 )) MB (the clipboard holds the page and its listing), peak $(( $(hwm_kb "$app") / 1024 )) MB"

echo "== Ctrl+Q during a 200 MB run"
kill "$app"; wait "$app" 2>/dev/null || true
printf 'old' > "$work/quit.html"
start_window
set_paths "$work/s200.pas" "$work/quit.html"
xdotool key --window "$window" F9
# Yes to the overwrite question, then the run goes on for a second or so.
sleep 0.5
xdotool key Return
sleep 0.3
stamp=$(date +%s%N)
xdotool key --window "$window" ctrl+q
wait "$app" 2>/dev/null || true
echo "  ended $(( ($(date +%s%N) - stamp) / 1000000 )) ms after the key; output now: $(head -c 20 "$work/quit.html" | tr -c '[:print:]' '.')"
echo "  files in the folder: $(ls -A "$work" | grep -c '^\.tessivo' || true) temporaries"

echo "== memory with the preview shown"
start_window
xdotool key --window "$window" ctrl+3
sleep 4
echo "  program and helpers: $(family_rss_mb "$app") MB resident ($(pgrep -P "$app" | wc -l) helper processes)"
kill "$app"; wait "$app" 2>/dev/null || true
