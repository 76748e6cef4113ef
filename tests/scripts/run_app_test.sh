#!/usr/bin/env bash
# scripts/run-app against a build folder holding the real development service
# and a stand-in app that records how it was started: the app must only ever
# meet run-app's own service, and a taken port must fail clearly.
set -u
run_app=$1
service=$2
work=$(mktemp -d)
foreign_pid=
trap '[ -n "$foreign_pid" ] && kill "$foreign_pid" 2>/dev/null; rm -rf "$work"' EXIT
failures=0
fail() { echo "FAIL: $*"; failures=$((failures + 1)); }

build="$work/build"
mkdir -p "$build/tools/devservice" "$build/src/main"
ln -s "$service" "$build/tools/devservice/qm_devservice"
cat >"$build/src/main/quillmoor" <<'STUB'
#!/usr/bin/env bash
# Records its flags and the service it was given, and whether that one answers as ours.
{
  echo "args: $*"
  echo "url: $QM_SERVER_URL_PRODUCTION"
  port=${QM_SERVER_URL_PRODUCTION##*:}
  if exec 3<>"/dev/tcp/127.0.0.1/$port"; then
    printf 'GET /__control/faults HTTP/1.0\r\n\r\n' >&3
    grep -q '"errno":0' <&3 && echo "answers: yes"
  fi
} >"$(dirname "$0")/started.txt"
STUB
chmod +x "$build/src/main/quillmoor"
export XDG_DATA_HOME="$work/xdg"
export DISPLAY=stand-in  # the stand-in needs no X server

free_port() {
  local p
  for _ in $(seq 1 50); do
    p=$((20000 + RANDOM % 30000))
    if ! (exec 3<>"/dev/tcp/127.0.0.1/$p") 2>/dev/null; then echo "$p"; return; fi
  done
}

# A free port: the app starts against run-app's own service, with the flags given.
port=$(free_port)
bash "$run_app" "$build" "$port" "$work/data" --headless --frames 1 >"$work/out1" 2>&1
got=$?
started="$build/src/main/started.txt"
if [ "$got" != 0 ] || [ ! -f "$started" ]; then
  fail "run-app on a free port exited $got without starting the app"; cat "$work/out1"
else
  grep -qx "args: --data-dir $work/data --headless --frames 1" "$started" || fail "app flags: $(head -1 "$started")"
  grep -qx "url: http://127.0.0.1:$port" "$started" || fail "service: $(sed -n 2p "$started")"
  grep -qx "answers: yes" "$started" || fail "the app's service did not answer"
  [ -d "$XDG_DATA_HOME/quillmoor-devservice" ] || fail "the service's state is not kept outside the build folder"
fi
rm -f "$started"

# No data directory given: the app keeps its own default.
bash "$run_app" "$build" "$port" "" >"$work/out2" 2>&1 || fail "run-app without a data directory failed"
grep -qx "args: " "$started" 2>/dev/null || fail "without a data directory the app got: $(head -1 "$started" 2>/dev/null)"
rm -f "$started"

# The port taken by another program (here another service): run-app stops,
# says which port and how to pick another, and the app never starts.
"$service" --port "$port" --content "$build/devcontent" --state "$work/foreign" --quiet 2>/dev/null &
foreign_pid=$!
for _ in $(seq 1 100); do (exec 3<>"/dev/tcp/127.0.0.1/$port") 2>/dev/null && break; sleep 0.1; done
bash "$run_app" "$build" "$port" "$work/data" >"$work/out3" 2>&1
got=$?
[ "$got" != 0 ] || fail "run-app on a taken port exited 0"
[ ! -f "$started" ] || fail "the app was started against the program on the taken port"
grep -q "port $port is taken" "$work/out3" || fail "no word of the taken port: $(cat "$work/out3")"
grep -q "DEV_PORT=" "$work/out3" || fail "no word of DEV_PORT"

[ "$failures" = 0 ] && echo "run-app cases passed"
exit "$failures"
