#!/usr/bin/env bash
# The demo: installs what is missing, builds, starts a local reference
# installation (a processing server, two stations, the user service) on
# loopback with a demo workload, all in a temporary folder, and opens the
# console connected to that server with a settings profile of its own.
# Closing the console stops the installation. Arguments go to ravelin.
set -euo pipefail
cd "$(dirname "$0")/.."
./scripts/install-deps.sh
if [ -z "${DISPLAY:-}" ] && [ -z "${WAYLAND_DISPLAY:-}" ] && [ -z "${QT_QPA_PLATFORM:-}" ]; then
  echo "run-demo: the console needs a display; without one run it as" >&2
  echo "  xvfb-run -a -s \"-screen 0 1280x800x24\" ./scripts/run-demo.sh" >&2
  exit 1
fi
build_dir=${RAVELIN_BUILD_DIR:-build}
cmake -S . -B "$build_dir" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build "$build_dir" --target ravelin docuvaned
bin="$(cd "$build_dir/bin" && pwd)"

demo=$(mktemp -d "${TMPDIR:-/tmp}/ravelin-demo.XXXXXX")
pids=()
stop_installation() {
  for pid in "${pids[@]}"; do kill "$pid" 2>/dev/null || true; done
  for pid in "${pids[@]}"; do wait "$pid" 2>/dev/null || true; done
  rm -rf "$demo"
}
trap stop_installation EXIT
trap 'exit 130' INT TERM

# name, subcommand and options; the daemon's output goes to <name>.log.
start_daemon() {
  local name=$1
  shift
  "$bin/docuvaned" "$@" --log-level warning >"$demo/$name.log" 2>&1 &
  pids+=($!)
}
# The port a daemon wrote into its port file.
wait_for_port() {
  for _ in $(seq 100); do
    if [ -s "$demo/$1.port" ]; then cat "$demo/$1.port"; return 0; fi
    sleep 0.1
  done
  echo "run-demo: $1 did not start:" >&2
  cat "$demo/$1.log" >&2
  exit 1
}

# The projects: hot folders under $demo/in, results under $demo/out (relative to this file).
cat >"$demo/office.json" <<'JSON'
{"scan_interval_millis": 300, "settle_millis": 500,
 "projects": [
  {"name": "Invoices", "hot_folder": "in/Invoices", "output_folder": "out/Invoices", "processor": "pdf", "task_type": 6},
  {"name": "Letters", "hot_folder": "in/Letters", "output_folder": "out/Letters", "processor": "text", "task_type": 7},
  {"name": "Scanned Letters", "hot_folder": "in/Scanned Letters", "output_folder": "out/Scanned Letters",
   "processor": "ocr", "languages": ["deu", "eng"], "min_confidence": 80, "task_type": 4},
  {"name": "Test Batch", "hot_folder": "in/Test Batch", "output_folder": "out/Test Batch", "processor": "pdf",
   "task_type": 6, "test_project": true},
  {"name": "Archive", "hot_folder": "in/Archive", "output_folder": "out/Archive", "processor": "pdf",
   "task_type": 12, "enabled": false}]}
JSON
start_daemon station-a station --listen 127.0.0.1:0 --port-file "$demo/station-a.port" --name "Station A" \
  --executors 2 --config "$demo/office.json"
start_daemon station-b station --listen 127.0.0.1:0 --port-file "$demo/station-b.port" --name "Station B" \
  --executors 4 --config "$demo/office.json"
port_a=$(wait_for_port station-a)
port_b=$(wait_for_port station-b)
start_daemon server server --listen 127.0.0.1:0 --port-file "$demo/server.port" --name "Demo Office" \
  --config "$demo/office.json" --data "$demo/data" \
  --station "127.0.0.1:$port_a" --station "127.0.0.1:$port_b"
server="127.0.0.1:$(wait_for_port server)"
# Sample documents (drawn by docuvaned, nothing downloaded) flow into the hot folders.
"$bin/docuvaned" make-samples "$demo/samples" --batches 6 >/dev/null
# Scans of known text become searchable PDFs (the faded copy with warnings);
# their tasks are queued before the synthetic workload's.
mv "$demo/samples/scans/"* "$demo/in/Scanned Letters/"
sleep 1.5
(
  cd "$demo/samples"
  for file in images/single-page.png images/tiny-stamp.png images/damaged.jpg; do
    mv "$file" "$demo/in/Invoices/"; sleep 1
  done
  mv text/* "$demo/in/Letters/"
  for batch in images/scan-batch-*; do sleep 3; mv "$batch" "$demo/in/Invoices/"; done
) &
pids+=($!)
# The user service where the console's user mode looks: $XDG_RUNTIME_DIR/docuvane.
mkdir -m 700 "$demo/runtime" "$demo/runtime/docuvane"
start_daemon user user-service --socket "$demo/runtime/docuvane/user-service.sock"

# Work for the stations: a few short tasks that fail, urgent short ones, then
# long scans with warnings, so that the lists show every state within seconds.
# The long scans go in at low priority: the hot folders' tasks pass them.
"$bin/docuvaned" workload --server "$server" --count 3 --pages 5 --page-millis 300 --error-rate 20 \
  --outcome fail --priority low --batch "Damaged originals" --name "Damaged original" >/dev/null
"$bin/docuvaned" workload --server "$server" --count 40 --pages 10 --page-millis 300 --info-rate 20 \
  --outcome succeed --priority high --batch "Urgent letters" --name "Urgent letter" >/dev/null
"$bin/docuvaned" workload --server "$server" --count 120 --pages 60 --page-millis 400 --warning-rate 10 \
  --error-rate 2 --outcome warnings --priority low --batch "Morning scans" --name "Morning scan" >/dev/null
for _ in $(seq 50); do [ -S "$demo/runtime/docuvane/user-service.sock" ] && break; sleep 0.1; done
"$bin/docuvaned" workload --user-socket "$demo/runtime/docuvane/user-service.sock" --count 5 --pages 30 \
  --page-millis 500 >/dev/null || true

# A settings profile of the demo's own, remembering the demo server.
export XDG_CONFIG_HOME="$demo/config" XDG_CONFIG_DIRS="$demo/config-installation" XDG_RUNTIME_DIR="$demo/runtime"
mkdir -p "$XDG_CONFIG_HOME/Veltrix/Docuvane" "$XDG_CONFIG_DIRS"
printf '[ServerMonitor]\nServerList\\0=%s\nServerList\\LastAddedServer=%s\n' "$server" "$server" \
  >"$XDG_CONFIG_HOME/Veltrix/Docuvane/10.0.ini"

echo "run-demo: server $server, stations 127.0.0.1:$port_a and 127.0.0.1:$port_b, files in $demo"
status=0
"$bin/ravelin" "$@" || status=$?
exit $status
