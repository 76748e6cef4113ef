#!/usr/bin/env bash
# Runs the quillmoor executable with a table of flag sets and checks the exit
# code and, for runs that start, the frame count it logs.
set -u
app=$1
[ -x "$app" ] || { echo "FAIL: no executable at $app"; exit 1; }
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
failures=0

# expected-exit | expected log text ("-" for none) | flags
cases=(
  "0|stopped after 5 frames|--headless --frames 5"
  "0|stopped after 3 frames|--headless --frames=3"
  "0|stopped after 0 frames|--headless --frames 0"
  "0|stopped after 60 frames|--headless --seconds 1"
  "0|stopped after 6 frames|--headless --frames 6 --seconds 10"
  "0|-|--help"
  "0|-|-h"
  "0|stopped after|--headless --wall-seconds 0.5"
  "2|-|--wall-seconds 1 --seconds 2"
  "2|-|--wall-seconds soon"
  "2|-|--frames"
  "2|-|--frames -1"
  "2|-|--frames 2x"
  "2|-|--seconds abc"
  "2|-|--headless=yes"
  "2|-|--no-such-flag"
  "2|-|--frame-log"
)

n=0
for c in "${cases[@]}"; do
  IFS='|' read -r want text flags <<<"$c"
  n=$((n + 1))
  dir="$work/run$n"
  # shellcheck disable=SC2086
  "$app" --data-dir "$dir" $flags >"$work/out$n" 2>&1
  got=$?
  if [ "$got" != "$want" ]; then
    echo "FAIL: quillmoor $flags exited $got, expected $want"; cat "$work/out$n"; failures=$((failures + 1)); continue
  fi
  if [ "$text" != "-" ]; then
    if ! grep -q "$text" "$dir/quillmoor.log"; then
      echo "FAIL: quillmoor $flags: log lacks '$text'"; cat "$dir/quillmoor.log"; failures=$((failures + 1))
    fi
    [ -f "$dir/preferences.db" ] || { echo "FAIL: quillmoor $flags made no preferences store"; failures=$((failures + 1)); }
  fi
done

# The frame log has one line per frame: time, work, drew, home drawn, processor time.
"$app" --data-dir "$work/framelog" --headless --frames 4 --frame-log "$work/frames.txt" >/dev/null 2>&1
lines="$(grep -cE '^[0-9.]+ [0-9.]+ [01] [01] [0-9.]+$' "$work/frames.txt" 2>/dev/null || true)"
[ "$lines" = 4 ] || { echo "FAIL: --frame-log wrote ${lines:-no} well-formed lines for 4 frames"; failures=$((failures + 1)); }

# Both spellings of the help print the usage.
for flag in --help -h; do
  "$app" "$flag" >"$work/help.txt" 2>&1
  grep -q "^usage: quillmoor" "$work/help.txt" || { echo "FAIL: quillmoor $flag printed no usage"; failures=$((failures + 1)); }
  grep -q -- "--wall-seconds S" "$work/help.txt" || { echo "FAIL: quillmoor $flag lacks --wall-seconds"; failures=$((failures + 1)); }
done

# A paced run ends after real seconds, not after virtual ones.
start=$(date +%s%N)
"$app" --headless --wall-seconds 1 --data-dir "$work/paced" >/dev/null 2>&1
elapsed_ms=$(( ($(date +%s%N) - start) / 1000000 ))
if [ "$elapsed_ms" -lt 1000 ]; then
  echo "FAIL: --wall-seconds 1 ended after ${elapsed_ms} ms"; failures=$((failures + 1))
fi

# A data directory that cannot be made or written stops the app at once: one
# line naming it, a non-zero exit, nothing else run.
: >"$work/a-file"
for bad in "$work/a-file/data" "/proc/quillmoor-no-such-dir"; do
  "$app" --headless --frames 600 --data-dir "$bad" >"$work/bad.out" 2>"$work/bad.err"
  got=$?
  lines=$(grep -c "" "$work/bad.err")
  if [ "$got" = 0 ] || [ "$lines" != 1 ] || ! grep -q "$bad" "$work/bad.err"; then
    echo "FAIL: unusable data directory $bad: exit $got, stderr:"; cat "$work/bad.err"; failures=$((failures + 1))
  fi
done

# Without a sound card the app runs silent, with one warning and no raw
# driver lines on stderr (ALSA probes loudly when it finds no card).
# The sound driver's own libraries keep what they allocate, so leak checks are off for this run.
ASAN_OPTIONS="${ASAN_OPTIONS:+$ASAN_OPTIONS:}detect_leaks=0" SDL_AUDIODRIVER=alsa "$app" --frames 3 --data-dir "$work/sound" >/dev/null 2>"$work/sound.err"
got=$?
if [ "$got" != 0 ] || grep -q "ALSA lib" "$work/sound.err"; then
  echo "FAIL: opening audio printed driver lines or failed ($got):"; cat "$work/sound.err"; failures=$((failures + 1))
fi

# --log puts the log where asked.
"$app" --headless --frames 2 --data-dir "$work/logged" --log "$work/custom.log" >/dev/null 2>&1
grep -q "stopped after 2 frames" "$work/custom.log" || { echo "FAIL: --log file not written"; failures=$((failures + 1)); }

# A real-time run ends cleanly on SIGTERM.
"$app" --headless --data-dir "$work/live" >/dev/null 2>&1 &
pid=$!
for _ in $(seq 1 200); do
  grep -q "start scene running" "$work/live/quillmoor.log" 2>/dev/null && break
  kill -0 "$pid" 2>/dev/null || break
  sleep 0.05
done
kill -TERM "$pid"
wait "$pid"
got=$?
[ "$got" = 0 ] || { echo "FAIL: real-time run ended with $got on SIGTERM"; failures=$((failures + 1)); }

[ "$failures" = 0 ] && echo "all quillmoor flag cases passed"
exit "$failures"
