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
  "2|-|--frames"
  "2|-|--frames -1"
  "2|-|--frames 2x"
  "2|-|--seconds abc"
  "2|-|--headless=yes"
  "2|-|--no-such-flag"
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
