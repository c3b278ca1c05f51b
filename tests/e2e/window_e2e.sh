#!/usr/bin/env bash
# The program under a real X server and window manager, driven as a user
# drives it: start, F9, a drop (through the XDND protocol, as a file manager
# drops), a second `tessivohtml FILE` handed to the running window, SIGTERM,
# and the settings file read back. Starts its own Xvfb and openbox.
#
#   window_e2e.sh PROGRAM CLI [TRACER]
#
# With TRACER (a preloaded library logging a save's calls), the window's
# first save is checked to flush the page, then name it, then flush its folder.
# With KEEP_E2E set, the screenshots it takes are copied to /tmp.
set -euo pipefail
program=$1
cli=$2
tracer=${3:-}
here=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
# shellcheck source=../../scripts/packages.sh
source "$here/../../scripts/packages.sh"
ensure_packages xvfb openbox xdotool python3-xlib x11-utils poppler-utils imagemagick

work=$(mktemp -d)
pids=()
cleanup() {
  for pid in "${pids[@]}"; do kill "$pid" 2>/dev/null || true; done
  wait 2>/dev/null || true
  [ -n "${KEEP_E2E:-}" ] && cp "$work"/*.png /tmp/ 2>/dev/null; rm -rf "$work"
}
trap cleanup EXIT
fail() { echo "FAIL: $*" >&2; exit 1; }

# A session of its own: settings, runtime folder and documents under $work.
export HOME=$work/home XDG_CONFIG_HOME=$work/config XDG_RUNTIME_DIR=$work/run XDG_DATA_HOME=$work/data
mkdir -p "$HOME/Documents" "$XDG_CONFIG_HOME" "$XDG_RUNTIME_DIR" "$XDG_DATA_HOME"
chmod 700 "$XDG_RUNTIME_DIR"
unset QT_QPA_PLATFORM WAYLAND_DISPLAY SESSION_MANAGER
exec 9> "$work/displayfd"
Xvfb -displayfd 9 -screen 0 1280x900x24 -nolisten tcp > "$work/xvfb.log" 2>&1 &
pids+=($!)
for _ in $(seq 100); do [ -s "$work/displayfd" ] && break; sleep 0.05; done
export DISPLAY=:$(head -n1 "$work/displayfd")
openbox > "$work/openbox.log" 2>&1 &
pids+=($!)
sleep 0.5

settings=$XDG_CONFIG_HOME/Mirtavel/TessivoHTML.conf
printf 'program A;\r\nbegin\r\n  WriteLn(%s);\r\nend.\r\n' "'a'" > "$work/a.pas"
printf 'unit B;\r\ninterface\r\nimplementation\r\nend.\r\n' > "$work/b.pas"
printf 'unit Dropped;\r\nend.\r\n' > "$work/dropped.pas"

if [ -n "$tracer" ]; then
  LD_PRELOAD=$tracer TESSIVO_TRACE=$work/trace "$program" 2> "$work/stderr.log" &
else
  "$program" 2> "$work/stderr.log" &
fi
app=$!
pids+=($app)
window=$(timeout 20 xdotool search --sync --onlyvisible --name '^TessivoHTML - PAS to HTML Converter$' | head -n1)
[ -n "$window" ] || fail "no window appeared"
xdotool windowactivate --sync "$window"

# F9 on a source typed into the Source field, where the focus starts.
xdotool key --window "$window" ctrl+a
xdotool type --window "$window" "$work/a.pas"
xdotool key --window "$window" alt+o ctrl+a
xdotool type --window "$window" "$work/a.pas.html"
xdotool key --window "$window" F9
for _ in $(seq 100); do [ -s "$work/a.pas.html" ] && break; sleep 0.05; done
body_start=$'<H1><CENTER>My Custom Heading</CENTER></H1>\r\n\r\n<P>I can freely enter any information that will appear at the top of the\r\npage.</P>\r\n\r\n<HR>'
body_end=$'<HR>\r\nPut your <B>Custom Footer</B> in here, and <FONT COLOR="RED"><STRONG>Enjoy !</STRONG></FONT>'
"$cli" --title 'Howdy !!! Greetings from TessivoHTML :-)' --body-start "$body_start" --body-end "$body_end" \
  "$work/a.pas" -o "$work/a.expected.html"
cmp "$work/a.pas.html" "$work/a.expected.html" || fail "F9 wrote another page than the converter"
echo "ok: F9 wrote the page"
if [ -n "$tracer" ]; then
  # The page's data reaches the disk before it has its name, and its folder
  # after: a durable save, as the converter's own.
  order=$(/usr/bin/python3 - "$work/trace" "$work/a.pas.html" "$work" <<'PY'
import sys
trace, target, folder = sys.argv[1:4]
calls = [line.split() for line in open(trace) if line.strip()]
named = next((i for i, c in enumerate(calls) if c[0] in ('link', 'rename') and c[-1] == target), None)
if named is None:
    sys.exit('the page was never given its name')
source = calls[named][1]
if calls[named][0] == 'rename':
    linked = next((i for i, c in enumerate(calls[:named]) if c[0] == 'link' and c[-1] == source), None)
    if linked is None:
        sys.exit('the temporary name is not that of an unnamed file')
    source = calls[linked][1]
fd = source.rsplit('/', 1)[-1]
if not any(c[0] == 'fsync' and c[1] == fd for c in calls[:named]):
    sys.exit('the page was named before its data was flushed')
if not any(c[0] == 'fsync' and len(c) > 2 and c[2] == folder for c in calls[named:]):
    sys.exit('its folder was not flushed after the name')
print('flushed, named, folder flushed')
PY
) || fail "the window's save: $order"
  echo "ok: the window's save: $order"
fi

# A drop that proposes a move, from a source offering copy, move and link.
answer=$(/usr/bin/python3 "$here/xdnd_drop.py" "$window" move "$work/dropped.pas") || fail "drop refused: $answer"
[ "$answer" = "accepted=copy finished=copy" ] || fail "drop answered $answer, not a copy"
[ -f "$work/dropped.pas" ] || fail "the dropped file is gone"
xdotool key --window "$window" F9
for _ in $(seq 100); do [ -s "$work/dropped.pas.html" ] && break; sleep 0.05; done
[ -s "$work/dropped.pas.html" ] || fail "the drop did not make the file the source with FILE.html as output"
echo "ok: drop taken as a copy, the dropped file became the source"

# A second start hands its file to the running window and ends.
start=$(date +%s%N)
timeout 10 "$program" "$work/b.pas" || fail "the second start failed"
echo "ok: second start ended after $(( ($(date +%s%N) - start) / 1000000 )) ms"
[ "$(xdotool search --onlyvisible --name '^TessivoHTML - PAS to HTML Converter$' | wc -l)" -eq 1 ] ||
  fail "a second window opened"
xdotool windowactivate --sync "$window"
xdotool key --window "$window" F9
for _ in $(seq 100); do [ -s "$work/b.pas.html" ] && break; sleep 0.05; done
[ -s "$work/b.pas.html" ] || fail "the handed-over file did not become the source"
echo "ok: the running window took the file"

# A start without files opens a window of its own, its frame 32 pixels right
# of and below the running one's, so that the running window's title shows.
frame_of() {
  local x y extents
  x=$(xwininfo -id "$1" | awk '/Absolute upper-left X/ {print $NF}')
  y=$(xwininfo -id "$1" | awk '/Absolute upper-left Y/ {print $NF}')
  extents=$(xprop -id "$1" _NET_FRAME_EXTENTS | sed 's/.*= //; s/,//g')
  read -r left _ top _ <<< "$extents"
  echo "$((x - left)) $((y - top))"
}
"$program" 2>> "$work/stderr.log" &
other=$!
pids+=($other)
second=
for _ in $(seq 100); do
  second=$(xdotool search --onlyvisible --name '^TessivoHTML - PAS to HTML Converter$' | grep -vx "$window" | head -n1 || true)
  [ -n "$second" ] && [ -n "$(xprop -id "$second" _NET_FRAME_EXTENTS 2>/dev/null | grep '=')" ] && break
  sleep 0.05
done
[ -n "$second" ] || fail "no second window appeared"
sleep 0.3
read -r x1 y1 <<< "$(frame_of "$window")"
read -r x2 y2 <<< "$(frame_of "$second")"
[ "$((x2 - x1))" -eq 32 ] && [ "$((y2 - y1))" -eq 32 ] ||
  fail "the second window's frame is at ($x2, $y2), the first's at ($x1, $y1): not 32 pixels right and down"
kill -TERM "$other"
wait "$other" || true
echo "ok: a second window opened 32 pixels right of and below the first"

# In German the failures are German: F9 on a missing source in a window of
# its own shows the error box of that language.
# (Settings of its own: the first window's are checked at the end.)
LANG=de_DE.UTF-8 LANGUAGE= LC_ALL= XDG_CONFIG_HOME=$work/config-de "$program" --new-instance 2>> "$work/stderr.log" &
german=$!
pids+=($german)
deutsch=$(timeout 20 xdotool search --sync --onlyvisible --name '^TessivoHTML - PAS-zu-HTML-Umwandler$' | head -n1)
[ -n "$deutsch" ] || fail "no German window appeared"
xdotool windowactivate --sync "$deutsch"
xdotool key --window "$deutsch" ctrl+a
xdotool type --window "$deutsch" "$work/fehlt.pas"
xdotool key --window "$deutsch" alt+z ctrl+a
xdotool type --window "$deutsch" "$work/neu.html"
xdotool key --window "$deutsch" F9
box=
for _ in $(seq 100); do
  box=$(xdotool search --onlyvisible --name '^Fehler$' | head -n1 || true)
  [ -n "$box" ] && break
  sleep 0.05
done
[ -n "$box" ] || fail "no German error box appeared"
sleep 0.3
import -window root "$work/german-error.png"
xdotool key Return
kill -TERM "$german"
wait "$german" || true
echo "ok: a German window says what failed in German"

# File > Make a site from a folder...: the site of a small tree; then a bigger
# tree into the same folder, stopped with Esc as soon as it has begun, which
# leaves the first site as it was and nothing staged beside it.
mkdir -p "$work/tree/app" "$work/big"
printf 'unit Shapes;\r\ninterface\r\nimplementation\r\nend.\r\n' > "$work/tree/shapes.pas"
printf 'program Viewer;\r\nuses Shapes;\r\nbegin\r\nend.\r\n' > "$work/tree/app/viewer.lpr"
/usr/bin/python3 - "$work/big" <<'PY'
import sys
line = b'procedure P; begin Value := Value + 12345; end; { comment }\r\n'
for i in range(150):
    open(f'{sys.argv[1]}/unit{i}.pas', 'wb').write(b'unit Unit%d;\r\ninterface\r\nimplementation\r\n' % i + line * 3000 + b'end.\r\n')
PY
make_site() {
  xdotool key --window "$window" alt+f Down Down Down Return
  local dialog=
  for _ in $(seq 100); do
    dialog=$(xdotool search --onlyvisible --name '^Make a site from a folder$' | head -n1 || true)
    [ -n "$dialog" ] && break
    sleep 0.05
  done
  [ -n "$dialog" ] || fail "File > Make a site from a folder... showed no dialog"
  # The dialog has the keyboard: the keys go to it, not sent to a window.
  # On a loaded machine it may be shown before the window manager makes it
  # the active window.
  for _ in $(seq 100); do [ "$(xdotool getactivewindow 2>/dev/null)" = "$dialog" ] && break; sleep 0.05; done
  sleep 0.2
  xdotool key ctrl+a
  xdotool type "$1"
  xdotool key Tab Tab ctrl+a
  xdotool type "$work/site"
  xdotool key Return
}
digests() { (cd "$work/site" && find . -type f -exec md5sum {} + | sort); }
make_site "$work/tree"
for _ in $(seq 600); do [ -s "$work/site/symbols.html" ] && break; sleep 0.05; done
[ -s "$work/site/app/viewer.lpr.html" ] && [ -s "$work/site/index.html" ] || fail "the site was not made: $(ls -R "$work/site" 2>&1)"
sleep 0.5
first=$(digests)
make_site "$work/big"
# Yes to replacing the site, then Esc once the build has begun.
sleep 0.3
xdotool key Return
for _ in $(seq 200); do ls -d "$work"/.site.tessivo-* > /dev/null 2>&1 && break; sleep 0.01; done
xdotool key --window "$window" Escape
for _ in $(seq 100); do ls -d "$work"/.site.tessivo-* > /dev/null 2>&1 || break; sleep 0.05; done
[ "$(digests)" = "$first" ] || fail "the stopped build changed the site"
if ls -d "$work"/.site.tessivo-* > /dev/null 2>&1; then fail "the stopped build left its staged pages"; fi
echo "ok: a folder became a site; a stopped build left it as it was"

# File > Export as PDF... of the result (the site's index): the file dialog
# takes the name, and the PDF reads back with the index's names in it.
xdotool key --window "$window" alt+f Down Down Down Down Down Return
sleep 1
xdotool key ctrl+a
xdotool type "$work/index.pdf"
xdotool key Return
for _ in $(seq 200); do [ -s "$work/index.pdf" ] && break; sleep 0.05; done
pdftotext "$work/index.pdf" - | grep -q 'viewer.lpr' || fail "the PDF does not hold the index: $(pdftotext "$work/index.pdf" - 2>&1 | head -5)"
echo "ok: Export as PDF wrote the result as the browser prints it"

# Ctrl+F: the find bar over the preview takes the keyboard, even once the
# browser has started and loaded the page.
xdotool key --window "$window" ctrl+f
sleep 2
xdotool type --window "$window" "Number"
sleep 1
import -window root "$work/find.png"

# The Colors page starts the browser engine; its start-up reports stay quiet.
# The window is maximised first: showing the browser keeps the same window,
# in the same state, as the window manager sees it.
/usr/bin/python3 - "$window" <<'PY'
import sys
from Xlib import X, display, protocol
d = display.Display()
window = d.create_resource_object('window', int(sys.argv[1]))
state = d.intern_atom('_NET_WM_STATE')
names = [d.intern_atom(n) for n in ('_NET_WM_STATE_MAXIMIZED_VERT', '_NET_WM_STATE_MAXIMIZED_HORZ')]
event = protocol.event.ClientMessage(window=window, client_type=state, data=(32, [1, names[0], names[1], 1, 0]))
d.screen().root.send_event(event, event_mask=X.SubstructureRedirectMask | X.SubstructureNotifyMask)
d.flush()
PY
wm_state() { xprop -id "$1" _NET_WM_STATE 2>/dev/null | sed 's/.*= *//'; }
for _ in $(seq 200); do [[ "$(wm_state "$window")" == *MAXIMIZED_HORZ* ]] && break; sleep 0.05; done
state_before=$(wm_state "$window")
[[ "$state_before" == *_NET_WM_STATE_MAXIMIZED_VERT* && "$state_before" == *_NET_WM_STATE_MAXIMIZED_HORZ* ]] ||
  fail "the window manager did not maximise the window: $state_before"
xdotool key --window "$window" ctrl+3
sleep 2
now=$(xdotool search --onlyvisible --name '^TessivoHTML - PAS to HTML Converter$')
[ "$now" = "$window" ] || fail "the Colors page made another window: $window before, $now after"
[ "$(wm_state "$window")" = "$state_before" ] || fail "the window's state changed: $state_before, then $(wm_state "$window")"
echo "ok: the Colors page kept window $window and its state ($state_before)"

# A scheme exported (Schemes > Export to a file...), changed (Ocean picked),
# imported back (Schemes > Import a file...): the stored scheme is the file's.
# The Schemes button's command of that letter, its file dialog answered with FILE.
scheme_command() {
  xdotool key --window "$window" alt+m
  sleep 0.3
  xdotool key "$1"
  sleep 1
  xdotool key ctrl+a
  xdotool type "$2"
  xdotool key Return
}
xdotool key --window "$window" alt+s Down
sleep 0.3
scheme_command e "$work/exported.ini"
for _ in $(seq 100); do [ -s "$work/exported.ini" ] && break; sleep 0.05; done
grep -q '^\[Highlight\]$' "$work/exported.ini" || fail "no scheme was exported: $(cat "$work/exported.ini" 2>&1)"
xdotool key --window "$window" alt+s End
sleep 0.3
scheme_command i "$work/exported.ini"
sleep 1
[ -s "$XDG_DATA_HOME/Mirtavel/TessivoHTML/schemes/exported.ini" ] || fail "the imported scheme was not kept among the saved ones"
echo "ok: a scheme exported, changed and imported"

# SIGTERM: the settings are saved, the instance folder goes, the program ends.
kill -TERM "$app"
status=0
wait "$app" || status=$?
[ "$status" -eq 143 ] || fail "the program ended with status $status, not by SIGTERM"
[ -z "$(ls -A "$XDG_RUNTIME_DIR")" ] || fail "left in the runtime folder: $(ls -A "$XDG_RUNTIME_DIR")"
grep -qx "Input.Text=$work/b.pas" "$settings" || fail "the source was not saved: $(cat "$settings")"
grep -qx "Output.Text=$work/b.pas.html" "$settings" || fail "the output was not saved"
grep -q '^Geometry=' "$settings" || fail "the placement was not saved"
grep -qx 'Maximized=true' "$settings" || fail "the maximised state was not saved: $(grep Maximized= "$settings")"
while read -r record; do
  [ "$record" = "[Highlight]" ] && continue
  grep -qxF "$record" "$settings" || fail "the imported scheme is not the stored one: $record"
done < "$work/exported.ini"
grep -qx "Files=$work/b.pas, $work/dropped.pas, $work/a.pas" "$settings" || fail "recent sources: $(grep Files= "$settings")"
if grep -q 'qt.webenginecontext' "$work/stderr.log"; then fail "the browser engine was not quiet"; fi
echo "ok: SIGTERM saved the settings and cleaned up"
echo "1 passed, 0 failed"
