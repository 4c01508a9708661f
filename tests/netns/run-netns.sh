#!/usr/bin/env bash
# An installation across machines, simulated on this one: the processing
# server, three stations and a console-side client each in a network
# namespace of their own on one bridge, speaking TLS with certificates for
# their names. It checks that
#   (a) a partition between the server and one station in the middle of a
#       batch loses no file and runs none twice, a failed file has no result,
#       and the station comes back by itself when the partition heals;
#   (b) with 100 ms of delay each way between the console and the server, a
#       console refresh costs one round trip per list, not one per task (the
#       time it takes is printed, not judged);
#   (c) a station whose certificate does not match its name is refused, with
#       a cause one can read.
# Needs root, ip netns, nft, openssl, vde_switch and wirefilter; exits 77
# (skipped) with the reason when the machine does not allow it.
#   tests/netns/run-netns.sh build/bin
# Only namespaces this script creates carry traffic; they, their daemons and
# their files go when it ends, also on failure.
set -uo pipefail

bin=$(cd "${1:?usage: run-netns.sh BIN_DIR}" && pwd)
skip() {
    echo "SKIPPED: $*"
    exit 77
}
[ "$(id -u)" -eq 0 ] || skip "network namespaces need root"
for tool in ip nft openssl vde_switch wirefilter; do
    command -v "$tool" >/dev/null || skip "$tool is missing (scripts/install-deps.sh installs it)"
done
[ -x "$bin/docuvaned" ] && [ -x "$bin/ravelin-probe" ] || skip "docuvaned and ravelin-probe are not built in $bin"
[ -c /dev/net/tun ] || skip "no /dev/net/tun for the delay line"

id=rvl$$
hub=${id}hub
hosts=(srv st1 st2 st3 con)
declare -A address=([srv]=10.77.0.1 [st1]=10.77.0.11 [st2]=10.77.0.12 [st3]=10.77.0.13 [con]=10.77.0.20)
declare -A name=([srv]=server.ravelin.test [st1]=station1.ravelin.test [st2]=station2.ravelin.test
    [st3]=station3.ravelin.test [con]=console.ravelin.test)
ip netns add "$hub" 2>/dev/null || skip "this machine does not allow network namespaces"

work=$(mktemp -d /tmp/ravelin-netns.XXXXXX)
failed=0
# Every process this script started runs in one of its namespaces.
namespace_pids() {
    for ns in "$hub" "${hosts[@]/#/$id}"; do ip netns pids "$ns" 2>/dev/null; done
}
cleanup() {
    for pid in $(namespace_pids); do kill -TERM "$pid" 2>/dev/null; done
    for ((i = 0; i < 20; ++i)); do
        [ -z "$(namespace_pids)" ] && break
        sleep 0.1
    done
    for pid in $(namespace_pids); do kill -KILL "$pid" 2>/dev/null; done
    for host in "${hosts[@]}"; do
        ip netns del "$id$host" 2>/dev/null
        rm -rf "/etc/netns/$id$host"
    done
    ip netns del "$hub" 2>/dev/null
    if [ "$failed" -ne 0 ]; then
        for log in "$work"/*.log; do
            [ -f "$log" ] && { echo "--- $(basename "$log")"; tail -n 25 "$log"; }
        done
    fi
    rm -rf "$work"
}
trap cleanup EXIT
trap 'exit 1' INT TERM

fail() {
    echo "FAILED: $*"
    failed=1
}
in_ns() {
    local host=$1
    shift
    ip netns exec "$id$host" "$@"
}
# Waits up to $1 seconds (in tenths) for the command to succeed.
wait_for() {
    local tenths=$(($1 * 10))
    shift
    for ((i = 0; i < tenths; ++i)); do
        "$@" && return 0
        sleep 0.1
    done
    return 1
}
now_ms() { date +%s%3N; }

# --- the network: one bridge in a namespace of its own, a veth to each host.
ip -n "$hub" link add br0 type bridge
ip -n "$hub" link set br0 up
for host in "${hosts[@]}"; do
    ip netns add "$id$host"
    mkdir -p "/etc/netns/$id$host"
    {
        echo "127.0.0.1 localhost"
        for other in "${hosts[@]}"; do echo "${address[$other]} ${name[$other]}"; done
    } >"/etc/netns/$id$host/hosts"
    ip -n "$hub" link add "v-$host" type veth peer name eth0 netns "$id$host"
    ip -n "$hub" link set "v-$host" master br0 up
    ip -n "$id$host" addr add "${address[$host]}/24" dev eth0
    ip -n "$id$host" link set eth0 up
    ip -n "$id$host" link set lo up
done
for host in "${hosts[@]}"; do
    link_up() { ip -n "$id$host" link show eth0 | grep -q 'state UP'; }
    wait_for 5 link_up
done

# --- certificates: one CA, a certificate per name; station 3 gets another
# name than the one the server reaches it by.
pki=$work/pki
mkdir -p "$pki"
openssl req -x509 -newkey ec -pkeyopt ec_paramgen_curve:prime256v1 -nodes -keyout "$pki/ca.key" \
    -out "$pki/ca.pem" -days 2 -subj "/CN=Ravelin test CA" >"$work/openssl.log" 2>&1
certify() { # file, DNS name, extended key usage
    openssl req -newkey ec -pkeyopt ec_paramgen_curve:prime256v1 -nodes -keyout "$pki/$1.key" \
        -out "$pki/$1.csr" -subj "/CN=$2" >>"$work/openssl.log" 2>&1
    printf "subjectAltName=DNS:%s\nextendedKeyUsage=%s\n" "$2" "$3" >"$pki/$1.ext"
    openssl x509 -req -in "$pki/$1.csr" -CA "$pki/ca.pem" -CAkey "$pki/ca.key" -CAcreateserial -days 2 \
        -extfile "$pki/$1.ext" -out "$pki/$1.pem" >>"$work/openssl.log" 2>&1
    chmod 600 "$pki/$1.key"
}
certify server "${name[srv]}" serverAuth,clientAuth
certify st1 "${name[st1]}" serverAuth
certify st2 "${name[st2]}" serverAuth
certify st3 elsewhere.ravelin.test serverAuth
[ -s "$pki/st3.pem" ] || { fail "openssl made no certificates"; exit 1; }

# --- the installation: a hot folder whose tasks run a command that notes
# every run (the stations share the file system, as they must).
mkdir -p "$work/hot" "$work/out" "$work/data"
cat >"$work/run-task.sh" <<'EOF'
#!/bin/sh
# name, files...: note the run, work a while, write the result.
name=$1
shift
echo "start $name $RVL_STATION" >>"$RVL_RUNS"
sleep 0.5
cat "$@" >"$name.out"
echo "end $name $RVL_STATION" >>"$RVL_RUNS"
EOF
chmod +x "$work/run-task.sh"
cat >"$work/office.json" <<EOF
{"name": "Across", "scan_interval_millis": 100, "settle_millis": 300,
 "projects": [{"name": "Scans", "hot_folder": "$work/hot", "output_folder": "$work/out",
   "processor": "command", "task_type": 0, "timeout_seconds": 30,
   "command": ["$work/run-task.sh", "{name}", "{files}"]}]}
EOF
export RVL_RUNS=$work/runs.log
: >"$RVL_RUNS"

start_station() { # host
    ip netns exec "$id$1" env RVL_STATION="$1" "$bin/docuvaned" station --listen 0.0.0.0:47101 \
        --name "Station ${1#st}" --executors 2 --config "$work/office.json" --tls-cert "$pki/$1.pem" \
        --tls-key "$pki/$1.key" --tls-client-ca "$pki/ca.pem" >"$work/$1.log" 2>&1 &
}
for station in st1 st2 st3; do start_station "$station"; done
# The server tries its stations at once: let them listen first.
for station in st1 st2 st3; do
    listening() { in_ns "$station" ss -ltn | grep -q ':47101 '; }
    wait_for 15 listening || { fail "station $station does not listen"; exit 1; }
done
ip netns exec "$id"srv "$bin/docuvaned" server --listen 0.0.0.0:47100 --name Across --config "$work/office.json" \
    --data "$work/data" --tls-cert "$pki/server.pem" --tls-key "$pki/server.key" --station-ca "$pki/ca.pem" \
    --station-cert "$pki/server.pem" --station-key "$pki/server.key" \
    --station "${name[st1]}:47101" --station "${name[st2]}:47101" --station "${name[st3]}:47101" \
    >"$work/srv.log" 2>&1 &

probe() { # probe arguments...: the console's client, in its namespace
    in_ns con env XDG_CONFIG_HOME="$work/config" RAVELIN_REMOTING_CA_FILE="$pki/ca.pem" RAVELIN_REMOTING_CALL_TIMEOUT_MS=5000 \
        "$bin/ravelin-probe" "https://${name[srv]}" "$@" 2>&1
}
station_line() { # host: the station's line in the probe's list (named by its location)
    probe | grep -F " ${name[$1]}:47101 " | head -n 1
}
started() { station_line "$1" | grep -q ' started '; }
if ! wait_for 20 started st1 || ! wait_for 10 started st2; then
    fail "stations 1 and 2 did not start: $(probe | head -n 8 | tr "\n" ";")"
    exit 1
fi

# --- (c) the station whose certificate names another computer.
# Stopped, with the cause of the refusal (an automatic-start station is tried again and again).
st3_refused() { station_line st3 | grep -q ' stopped .*certificate'; }
wait_for 15 st3_refused
st3=$(station_line st3)
echo "(c) station 3: $st3"
if ! echo "$st3" | grep -q ' stopped '; then
    fail "(c) station 3 with a certificate for another name is not refused"
elif ! echo "$st3" | grep -qiE 'certificate|name|TLS|handshake|SSL'; then
    fail "(c) the refusal of station 3 does not say why: $st3"
fi

# --- (a) a batch, and a partition between the server and station 1 while it runs.
batch=24
for ((n = 1; n <= batch; ++n)); do
    printf 'page %d\n' "$n" >"$work/hot/.doc$n.part"
    mv "$work/hot/.doc$n.part" "$work/hot/doc$n.txt"
done
runs_of() { grep -c "^start .* $1\$" "$RVL_RUNS"; }
st1_ran() { grep -q ' st1$' "$RVL_RUNS"; }
wait_for 20 st1_ran || fail "(a) station 1 ran nothing of the batch"
partition_start=$(now_ms)
in_ns st1 nft -f - <<EOF
table inet ravelin_partition {
  chain in { type filter hook input priority 0; policy accept; ip saddr ${address[srv]} drop; }
  chain out { type filter hook output priority 0; policy accept; ip daddr ${address[srv]} drop; }
}
EOF
st1_lost() { ! started st1; }
wait_for 15 st1_lost
noticed_ms=$(($(now_ms) - partition_start))
echo "(a) partition noticed by the server after ${noticed_ms} ms: $(station_line st1)"
sleep 4
in_ns st1 nft delete table inet ravelin_partition
healed=$(now_ms)
if wait_for 30 started st1; then
    echo "(a) station 1 started again $(($(now_ms) - healed)) ms after the partition healed"
else
    fail "(a) station 1 did not come back by itself: $(station_line st1)"
fi
finished() {
    [ "$(find "$work/processed" "$work/failed" -maxdepth 1 -type f 2>/dev/null | wc -l)" -ge "$batch" ]
}
wait_for 60 finished || fail "(a) the batch did not finish: $(probe --quiet)"

# Every file once in processed/ or failed/, none left, each run at most once.
lost=0 twice=0 both=0 noresult=0
for ((n = 1; n <= batch; ++n)); do
    file=doc$n.txt
    # The file itself, or under the " (2)" name a second disposal would give it.
    count=$(find "$work/processed" "$work/failed" -maxdepth 1 -type f \( -name "$file" -o -name "doc$n (*).txt" \) \
        2>/dev/null | wc -l)
    [ "$count" -eq 0 ] && lost=$((lost + 1))
    [ "$count" -gt 1 ] && both=$((both + 1))
    runs=$(grep -c "^start $file " "$RVL_RUNS")
    [ "$runs" -gt 1 ] && twice=$((twice + 1))
    if [ -f "$work/processed/$file" ] && [ ! -f "$work/out/$file.out" ]; then noresult=$((noresult + 1)); fi
done
succeeded=$(find "$work/processed" -maxdepth 1 -type f 2>/dev/null | wc -l)
failedTasks=$(find "$work/failed" -maxdepth 1 -type f 2>/dev/null | wc -l)
echo "(a) $batch files: $succeeded processed, $failedTasks failed; runs: st1 $(runs_of st1), st2 $(runs_of st2), st3 $(runs_of st3)"
echo "(a) tasks: $(probe --quiet | grep '^tasks' | tail -n 1)"
# What became of the tasks the partition failed: a station that finished one
# anyway contradicts what the installation reports.
contradicted=0
for gone in $(find "$work/failed" -maxdepth 1 -type f -printf '%f\n' 2>/dev/null); do
    result=absent
    [ -f "$work/out/$gone.out" ] && result=written && contradicted=$((contradicted + 1))
    echo "(a) failed $gone: $(grep -c "^end $gone " "$RVL_RUNS") finished runs, result $result"
done
[ "$contradicted" -eq 0 ] || fail "(a) $contradicted failed files have a complete result in the output folder"
[ "$lost" -eq 0 ] || fail "(a) $lost files are neither processed nor failed"
[ "$both" -eq 0 ] || fail "(a) $both files were disposed of twice"
[ "$twice" -eq 0 ] || fail "(a) $twice files ran twice: $(sort "$RVL_RUNS" | uniq -c | sort -rn | head -n 5 | tr '\n' ';')"
[ "$noresult" -eq 0 ] || fail "(a) $noresult processed files have no result"
left=$(find "$work/hot" -type f | wc -l)
[ "$left" -eq 0 ] || fail "(a) $left files are left in the hot folder"

# --- (b) the console's refresh without and with 100 ms of delay each way.
refresh_line() { probe --watch 2 --quiet --timing | grep '^refresh:' | tail -n 1; }
plain=$(refresh_line)
# The recipe of a delay line: the console's veth on a bridge of its own with
# tap A of a VDE hub; wirefilter carries A's frames to tap B on the network's
# bridge after 100 ms, both ways.
ip -n "$hub" link add br-con type bridge
ip -n "$hub" link set br-con up
ip -n "$hub" link set v-con nomaster
ip -n "$hub" link set v-con master br-con up
ip netns exec "$hub" vde_switch --daemon --hub --tap tapa --sock "$work/vde" \
    </dev/null >"$work/vde.log" 2>&1
wait_for 5 ip -n "$hub" link show tapa >/dev/null 2>&1
ip netns exec "$hub" setsid -f sh -c "sleep infinity | wirefilter -v '$work/vde:tap://tapb' -d 100" \
    </dev/null >"$work/wirefilter.log" 2>&1
wait_for 5 ip -n "$hub" link show tapb >/dev/null 2>&1 || fail "(b) the delay line did not come up"
ip -n "$hub" link set tapa master br-con up
ip -n "$hub" link set tapb master br0 up
delayed=$(refresh_line)
echo "(b) refresh on the bridge: ${plain:-none}; with 100 ms each way: ${delayed:-none}"
trips=$(echo "$delayed" | sed -n 's/^refresh: \([0-9]*\) round trips, \([0-9]*\) ms$/\1/p')
ms=$(echo "$delayed" | sed -n 's/^refresh: \([0-9]*\) round trips, \([0-9]*\) ms$/\2/p')
plainMs=$(echo "$plain" | sed -n 's/^refresh: \([0-9]*\) round trips, \([0-9]*\) ms$/\2/p')
if [ -z "$trips" ] || [ -z "$ms" ] || [ -z "$plainMs" ]; then
    fail "(b) no refresh measured"
else
    # Two lists (stations, tasks), one round trip each, whatever the number of tasks.
    [ "$trips" -le 2 ] || fail "(b) a refresh of $batch tasks costs $trips round trips"
    [ "$ms" -ge 350 ] || fail "(b) the delay line does not delay ($ms ms)"
    echo "(b) $trips round trips of 200 ms cost $ms ms; on the bridge $plainMs ms"
fi

[ "$failed" -eq 0 ] && echo "PASSED"
exit "$failed"
