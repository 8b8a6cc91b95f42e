#!/usr/bin/env bash
# starts_under_x.sh PROGRAM GAME_DIR: starts the real program on an X server in each back end, checks what it
# reports, and closes it as a desktop would (a termination request), expecting a clean exit.
set -uo pipefail
exe=$1
content=$2
command -v Xvfb >/dev/null 2>&1 || { echo "no Xvfb: skipped"; exit 77; }

work=$(mktemp -d)
xpid=""
cleanup() {
  [ -n "$xpid" ] && kill "$xpid" 2>/dev/null
  rm -rf "$work"
}
trap cleanup EXIT

display=""
for n in $(seq 140 199); do
  if [ ! -e "/tmp/.X$n-lock" ] && [ ! -e "/tmp/.X11-unix/X$n" ]; then display=$n; break; fi
done
[ -n "$display" ] || { echo "no free display: skipped"; exit 77; }
Xvfb ":$display" -screen 0 1024x768x24 -nolisten tcp >/dev/null 2>&1 &
xpid=$!
for _ in $(seq 50); do [ -e "/tmp/.X11-unix/X$display" ] && break; sleep 0.1; done
[ -e "/tmp/.X11-unix/X$display" ] || { echo "Xvfb did not start: skipped"; exit 77; }

mkdir -p "$work/rt"
chmod 700 "$work/rt"
status=0
for d3d in 0 1; do
  game="$work/game$d3d"
  cp -R "$content" "$game"
  printf 'Direct3D=%d\r\nWindow=1\r\nBpp=0\r\nVSync=2\r\nReserved=0\r\nFPS=1\r\nGame=0\r\n' "$d3d" > "$game/System.ini"
  (cd "$game" && DISPLAY=":$display" SDL_VIDEODRIVER=x11 SDL_AUDIODRIVER=dummy XDG_RUNTIME_DIR="$work/rt" \
     ASAN_OPTIONS=detect_leaks=0 exec "$exe") &
  pid=$!
  # Up once the display part of the report is written; then let it run some frames.
  for _ in $(seq 200); do grep -q '^Bpp : ' "$game/Report.txt" 2>/dev/null && break; sleep 0.1; done
  sleep 1
  kill -TERM "$pid" 2>/dev/null
  rc=0
  for _ in $(seq 100); do kill -0 "$pid" 2>/dev/null || break; sleep 0.1; done
  if kill -0 "$pid" 2>/dev/null; then
    echo "back end $d3d: still running after the close request"
    kill -KILL "$pid"
    rc=1
  fi
  wait "$pid" || rc=$?
  echo "--- back end $d3d: exit $rc"
  cat "$game/Report.txt"
  [ "$rc" -eq 0 ] || status=1
  for want in 'App : ver 411' 'Mode : Window' 'Bpp : 32'; do
    grep -qx "$want" "$game/Report.txt" || { echo "missing: $want"; status=1; }
  done
  if [ "$d3d" -eq 1 ]; then
    grep -q '^Device HAL' "$game/Report.txt" || { echo "missing: the Direct3D device line"; status=1; }
  fi
done

# Last, as it ends the server: when the X server goes away, the library ends the program (status 1);
# it must not crash on its way out.
game="$work/game_lost"
cp -R "$content" "$game"
printf 'Direct3D=1\r\nWindow=1\r\nBpp=0\r\nVSync=2\r\nReserved=0\r\nFPS=1\r\nGame=0\r\n' > "$game/System.ini"
(cd "$game" && DISPLAY=":$display" SDL_VIDEODRIVER=x11 SDL_AUDIODRIVER=dummy XDG_RUNTIME_DIR="$work/rt" \
   ASAN_OPTIONS=detect_leaks=0 exec "$exe") &
pid=$!
for _ in $(seq 200); do grep -q '^Bpp : ' "$game/Report.txt" 2>/dev/null && break; sleep 0.1; done
sleep 1
kill "$xpid"
wait "$xpid" 2>/dev/null
xpid=""
rc=0
for _ in $(seq 100); do kill -0 "$pid" 2>/dev/null || break; sleep 0.1; done
if kill -0 "$pid" 2>/dev/null; then
  echo "X server gone: still running"
  kill -KILL "$pid"
fi
wait "$pid" || rc=$?
echo "--- X server gone: exit $rc"
if [ "$rc" -eq 0 ] || [ "$rc" -ge 128 ]; then echo "X server gone: expected exit status 1"; status=1; fi
exit $status
