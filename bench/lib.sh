# Shared by the benchmark scripts that launch the app; sourced, not run.

# Stops the script unless every argument is an executable file.
require_built() {
  local f
  for f in "$@"; do
    [ -x "$f" ] || { echo "missing $f: build it first (make bench builds build/release)" >&2; exit 1; }
  done
}

# Stops the script unless every argument is a command on the PATH.
require_tools() {
  local t
  for t in "$@"; do
    command -v "$t" >/dev/null || { echo "needs $t on the PATH (scripts/setup installs it)" >&2; exit 1; }
  done
}

# Starts the development service ($1) on a free loopback port with its content
# and state under $2, sets service_pid for the caller's cleanup, waits until it
# takes connections and points the app's service and push addresses at it.
start_devservice() {
  local service="$1" work="$2" port
  port="$(python3 -c 'import socket; s = socket.socket(); s.bind(("127.0.0.1", 0)); print(s.getsockname()[1])')"
  "$service" --port "$port" --content "$work/content" --state "$work/state" --quiet &
  service_pid=$!
  for _ in $(seq 1 600); do
    if (exec 3<>"/dev/tcp/127.0.0.1/$port") 2>/dev/null; then break; fi
    kill -0 "$service_pid" 2>/dev/null || { echo "the development service did not start" >&2; exit 1; }
    sleep 0.05
  done
  local key
  for key in PRODUCTION TEST DEVELOPMENT; do export "QM_SERVER_URL_$key=http://127.0.0.1:$port"; done
  export QM_PUSH_URL="http://127.0.0.1:$port"
}

# Starts an X server of the script's own on the first free display number from
# $1 on, sets xvfb_pid for the caller's cleanup, waits for its socket and points
# SDL at it (sound on the dummy driver).
start_xvfb() {
  display_number="$1"
  while [ -e "/tmp/.X11-unix/X$display_number" ] || [ -e "/tmp/.X$display_number-lock" ]; do
    display_number=$((display_number + 1))
  done
  Xvfb ":$display_number" -screen 0 1280x1024x24 -nolisten tcp >/dev/null 2>&1 &
  xvfb_pid=$!
  for _ in $(seq 1 200); do
    [ -e "/tmp/.X11-unix/X$display_number" ] && break
    sleep 0.05
  done
  export DISPLAY=":$display_number" SDL_VIDEODRIVER=x11 SDL_AUDIODRIVER=dummy
}
