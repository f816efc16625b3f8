#!/usr/bin/env bash
# Load test of the sync server, run by CTest: wrk against 127.0.0.1 only,
# the program's server and a plain QTcpServer with a fixed reply in turn
# (bench/sync_server_load.cpp hosts both), three rounds of one second each, at
# most 12,500 replies per thread and run (100,000 in all; a run that reaches
# that says so, its rate is then understated). Fails on an error
# reply or a socket error (and, with ZOLVO_LOAD_STRICT=1, on a rate below
# half the plain server's); prints both rates and their ratio.
#   bench/sync_server_load.sh build/bench_sync_server_load
set -euo pipefail
host=$1
here=$(cd "$(dirname "$0")" && pwd)
command -v wrk >/dev/null || { echo "wrk is missing (scripts/setup installs it)" >&2; exit 1; }

work=$(mktemp -d /tmp/zolvo-load.XXXXXX)
out=$work/out
failed=$work/failed
"$host" "$work" </dev/null >"$out" &
pid=$!
cleanup() { kill "$pid" 2>/dev/null || true; wait "$pid" 2>/dev/null || true; rm -rf "$work"; }
trap cleanup EXIT

for _ in $(seq 1 100); do
  grep -q '^ports ' "$out" && break
  sleep 0.1
done
read -r _ server plain < <(grep '^ports ' "$out")

run() { # port -> requests per second; an error reply or socket error marks the run failed
  local result
  result=$(LAST_GRENZE=12500 wrk -t2 -c16 -d1s -s "$here/sync_server_load.lua" "http://127.0.0.1:$1/")
  if grep -q 'Socket errors\|Non-2xx' <<<"$result" || ! grep -q '^bad replies: 0$' <<<"$result"; then
    echo "$result" >&2
    touch "$failed"
  fi
  grep -q '^  25000 requests in' <<<"$result" && echo "(the run reached its cap of requests)" >&2
  awk '/^Requests\/sec:/ {print $2}' <<<"$result"
}

# Each side's best round: the machine's other work slows single rounds.
ours=0 base=0
for round in 1 2 3; do
  o=$(run "$server"); b=$(run "$plain")
  echo "round $round: server $o requests/s, plain $b requests/s"
  ours=$(awk -v a="$ours" -v b="$o" 'BEGIN {print (b > a ? b : a)}')
  base=$(awk -v a="$base" -v b="$b" 'BEGIN {print (b > a ? b : a)}')
done
status=0
[[ -e "$failed" ]] && status=1
ratio=$(awk -v a="$base" -v b="$ours" 'BEGIN {printf "%.2f", a / b}')
echo "plain / server: ${ratio}x"
# The rate is a measurement: a test run on a small or busy machine (CI has
# two cores, shared with the other tests' leftovers) says it but does not
# fail on it; ZOLVO_LOAD_STRICT=1 makes it a failure for a measuring run.
if awk -v r="$ratio" 'BEGIN {exit !(r > 2)}'; then
  echo "the server is more than 2x slower than the plain server" >&2
  [[ "${ZOLVO_LOAD_STRICT:-0}" == 1 ]] && status=1
fi
exit $status
