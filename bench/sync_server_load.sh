#!/usr/bin/env bash
# Load test of the sync server, run by CTest; everything on 127.0.0.x. The
# host (bench/sync_server_load.cpp) runs the program's server and a plain one
# doing the same work by hand; each figure is the median of the ratios of
# paired rounds (plain, program, plain, program, ...), so that a change of the
# machine's load meets both sides of a pair alike:
# 1. the rate of normal requests (wrk, TesteVerbindung and GetErsteller in
#    turn), plain against program. wrk holds 12 connections, fewer than
#    one peer may hold: it opens one more to try the address first, and the
#    server may not yet have seen that one closed;
# 2. the program's rate while 1,000 slow connections are open (each sending
#    one header byte a second), from one peer and from 63 (16 from each of
#    127.0.0.2 on), against its rate without them in the round before;
# 3. the same while 16 connections of one peer pipeline GetProjekte (an
#    answer of about 1 MB each) and never read, with the program's peak heap
#    meanwhile, and while 1,024 connections from 64 peers announce a body of
#    256 MB and send none of it (the clients stand for hosts of the network:
#    the program counts every address of 127.0.0.0/8 as a peer of its own);
# 4. the same while 64 connections of 4 peers pipeline GetProjekte and read
#    their answers at 8 KB/s each, holding the total of unsent answers
#    (64 MB); while every place (1,024) is taken by connections of 64 peers
#    that send a GET twice a second and read its answer, never still for a
#    second; under a churn of connections from 100 peers, each sending a
#    GET and closing as soon as it is made; and while slow readers of 250
#    peers, two connections each, pipeline GetProjekte and read 8 KB a second,
#    with the most their unsent answers came to (the limit is 64 MB,
#    whatever the number of peers) and the peak heap meanwhile (they ask for
#    more answers than the processor can build: the rate is said, not held
#    to half); and while 500 peers, one connection each, read their
#    GetProjekte answers at once to the last 300 KB, then 4 KB a second,
#    holding the total of unsent answers with little of each left, with the
#    peak heap meanwhile (the rate is said). Each with the longest time the
#    program's event loop did not come round, without and with them;
# 5. the largest request: one SetErsteller whose body is the size the program
#    takes at most (256 MB; 16 MB unless ZOLVO_LOAD_STRICT=1), its creators'
#    names as long as one value may be (16 MB), time, peak heap and the
#    longest stall of the event loop, plain against program; both must store
#    the same rows.
# Fails on an error reply, a socket error (a client locked out), a row not
# stored, a peak heap above 256 MB while answers wait for pipelining clients,
# unsent answers of the 250 peers above 64 MB and a margin of 8 MB (one
# answer, and wrk's), or a peak heap above 64 MB and a margin of 24 MB while
# the 500 peers read to their answers' last bytes (the piece of an answer
# begun, 16 KB, on each of the 1,024 places, and 8 MB for one answer beyond
# the limit and the answers being built); with ZOLVO_LOAD_STRICT=1 (a
# measuring run) also on the program serving below half the plain server's
# rate, or below half its own rate while the slow, pipelining, stalling,
# slowly reading, busy or changing connections are open. What a busy machine
# only makes slower (the host filling its database, a flood making its
# connections, the server closing the last round's) is waited for, not
# given a fixed time.
#   bench/sync_server_load.sh build/bench_sync_server_load
#   ZOLVO_LOAD_STRICT=1 bench/sync_server_load.sh build/bench_sync_server_load
set -euo pipefail
host=$1
here=$(cd "$(dirname "$0")" && pwd)
command -v wrk >/dev/null || { echo "wrk is missing (scripts/setup installs it)" >&2; exit 1; }
strict=${ZOLVO_LOAD_STRICT:-0}
# A test run is short: three pairs of one-second rounds, each capped at
# 12,500 replies a wrk thread (which then understates the rate, and says so).
# A measuring run takes five pairs of two-second rounds, uncapped: the
# machine is shared.
if [[ $strict == 1 ]]; then
  pairs=5 flood_pairs=5 seconds=2 cap=0 large_mb=256 large_pairs=3
else
  pairs=3 flood_pairs=1 seconds=1 cap=12500 large_mb=16 large_pairs=1
fi

work=$(mktemp -d /tmp/zolvo-load.XXXXXX)
failed=$work/failed
slow_pid=""
"$host" "$work" </dev/null >"$work/out" &
pid=$!
cleanup() {
  [[ -n "$slow_pid" ]] && { kill "$slow_pid" 2>/dev/null || true; wait "$slow_pid" 2>/dev/null || true; }
  kill "$pid" 2>/dev/null || true
  wait "$pid" 2>/dev/null || true
  rm -rf "$work"
}
trap cleanup EXIT

# The host fills its database first (some 3,000 entries): a busy machine
# takes a while, so it is waited for as long as it runs, a minute at most.
for _ in $(seq 1 600); do
  grep -q '^ports ' "$work/out" && break
  kill -0 "$pid" 2>/dev/null || break
  sleep 0.1
done
grep -q '^ports ' "$work/out" || { cat "$work/out" >&2; echo "the host did not start" >&2; exit 1; }
read -r _ server plain control < <(grep '^ports ' "$work/out")

fail() { echo "$*" >&2; touch "$failed"; }
ratio() { awk -v a="$1" -v b="$2" 'BEGIN {printf "%.3f", (b > 0 ? a / b : 999)}'; }
median() { tr ' ' '\n' | grep . | sort -g | awk '{v[NR] = $1} END {printf "%.2f", NR % 2 ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2}'; }
control() { curl -s --max-time 30 "http://127.0.0.1:$control/$1"; }

# wrk's connections of the last round that the server on the port still
# holds: open, or closed by wrk and not yet by the server.
left() {
  ss -Htn state established state close-wait "( sport = :$1 )" | awk '$5 ~ /^(\[::ffff:)?127\.0\.0\.1\]?:/' | wc -l
}

rate() { # port -> requests per second; an error reply or socket error fails the test
  local result
  # The last round's connections are gone from the server: beside them,
  # wrk's new ones would pass the 16 one peer may hold, and be refused. A
  # busy machine takes longer to close them; a minute at most.
  for _ in $(seq 1 600); do
    [[ $(left "$1") == 0 ]] && break
    sleep 0.1
  done
  result=$(LAST_GRENZE=$cap wrk -t2 -c12 -d${seconds}s -s "$here/sync_server_load.lua" "http://127.0.0.1:$1/")
  if grep -q 'Socket errors\|Non-2xx' <<<"$result" || ! grep -q '^bad replies: 0$' <<<"$result"; then
    echo "$result" >&2
    fail "the run on port $1 had errors"
  fi
  [[ $cap -gt 0 ]] && grep -q "^  $((2 * cap)) requests in" <<<"$result" && echo "(the run reached its cap of requests)" >&2
  awk '/^Requests\/sec:/ {print $2}' <<<"$result"
}

# 1. Normal requests, plain against program.
ratios=""
for round in $(seq 1 $pairs); do
  b=$(rate "$plain"); o=$(rate "$server"); r=$(ratio "$b" "$o")
  echo "pair $round: plain $b requests/s, server $o requests/s, plain / server ${r}x"
  ratios="$ratios $r"
done
rate_ratio=$(median <<<"$ratios")
echo "rate: plain / server ${rate_ratio}x (median of $pairs pairs)"

# 2. and 3. The program's rate while flooding connections are open, against
#    its rate without them in the round before. The flooding clients open
#    again at once what the server closes.
flood_rounds() { # mode count per_address label pairs [settle_s] -> the median ratio; peaks,
                 # stalls (without and with), the MB of unsent answers at the end and the
                 # most they came to in $work/peaks, stalls, unsent, unsentpeaks
  local ratios="" without with r peak stall_without stall unsent unsentpeak
  : >"$work/peaks"
  : >"$work/stalls"
  : >"$work/unsent"
  : >"$work/unsentpeaks"
  for round in $(seq 1 "$5"); do
    control reset >/dev/null
    without=$(rate "$server")
    stall_without=$(control stall)
    control reset >/dev/null
    # Emptied here: the last round's "ready" must not be read before the
    # new flood's start empties it itself.
    : >"$work/flood"
    "$host" "--$1" "$server" "$2" "$3" >"$work/flood" &
    slow_pid=$!
    # It says so once every connection is made, or ten seconds have gone:
    # waited for as long as it runs, a minute at most.
    for _ in $(seq 1 600); do
      grep -q '^ready' "$work/flood" && break
      kill -0 "$slow_pid" 2>/dev/null || break
      sleep 0.1
    done
    grep -q '^ready' "$work/flood" || fail "the $1 connections did not open"
    sleep "${6:-1}" # each has sent a byte or two, or its requests (and has its answers)
    with=$(rate "$server")
    unsent=$(control unsent)
    unsentpeak=$(control unsentpeak)
    stall=$(control stall)
    kill "$slow_pid"; wait "$slow_pid" 2>/dev/null || true; slow_pid=""
    peak=$(control peak)
    echo "$peak" >>"$work/peaks"
    echo "$stall_without $stall" >>"$work/stalls"
    echo "$unsent" >>"$work/unsent"
    echo "$unsentpeak" >>"$work/unsentpeaks"
    r=$(ratio "$with" "$without")
    echo "pair $round: without $without requests/s, with $2 $1 connections from $4 $with requests/s," \
         "with / without $r, peak heap meanwhile $peak MB, answers unsent $unsent MB (at most $unsentpeak MB)," \
         "longest event-loop stall without $stall_without ms, with $stall ms" >&2
    ratios="$ratios $r"
  done
  median <<<"$ratios"
}
# The program serves 16 connections of one peer and refuses the rest,
# holding each unread for a second before it closes it; it serves all of 63.
one_ratio=$(flood_rounds slow 1000 1000 "one peer" $pairs)
echo "rate with 1000 slow connections from one peer: ${one_ratio} of the rate without (median of $pairs pairs)"
many_ratio=$(flood_rounds slow 1000 16 "63 peers" $pairs)
echo "rate with 1000 slow connections from 63 peers: ${many_ratio} of the rate without (median of $pairs pairs)"
pipe_ratio=$(flood_rounds pipeline 16 16 "one peer" $flood_pairs)
pipe_peak=$(sort -g "$work/peaks" | tail -n 1)
echo "rate with 16 connections pipelining GetProjekte, never reading: ${pipe_ratio} of the rate without" \
     "(median of $flood_pairs pairs), peak heap meanwhile ${pipe_peak} MB at most"
stall_ratio=$(flood_rounds stall 1024 16 "64 peers" $flood_pairs)
echo "rate with 1024 connections stalling their bodies from 64 peers: ${stall_ratio} of the rate without" \
     "(median of $flood_pairs pairs)"
if awk -v p="$pipe_peak" 'BEGIN {exit !(p > 256)}'; then
  fail "the answers waiting for clients that do not read took more than 256 MB"
fi

# 4. Slow readers at the answer total, every place taken by busy connections,
#    a churn of connections; with the longest stalls of the event loop.
stalls() { # -> "without W ms, with X ms" (the longest of the rounds)
  awk '{if ($1 > w) w = $1; if ($2 > x) x = $2} END {printf "without %d ms, with %d ms", w, x}' "$work/stalls"
}
slowread_ratio=$(flood_rounds slowread 64 16 "4 peers" $flood_pairs 4)
echo "rate while 64 slow readers from 4 peers hold the answer total ($(sort -g "$work/unsent" | head -n 1) MB" \
     "unsent at least): ${slowread_ratio} of the rate without (median of $flood_pairs pairs);" \
     "longest event-loop stall $(stalls)"
busy_ratio=$(flood_rounds busy 1024 16 "64 peers" $flood_pairs)
echo "rate while every place is taken by 1024 busy connections from 64 peers: ${busy_ratio} of the rate without" \
     "(median of $flood_pairs pairs); longest event-loop stall $(stalls)"
churn_ratio=$(flood_rounds churn 200 2 "100 peers" $flood_pairs)
echo "rate under a churn of connections from 100 peers: ${churn_ratio} of the rate without" \
     "(median of $flood_pairs pairs); longest event-loop stall $(stalls)"
held_rounds() { # mode count per_address peers what: the rate, the most the unsent answers came to and the peak heap
  local r
  r=$(flood_rounds "$1" "$2" "$3" "$4" $flood_pairs 4)
  echo "rate while $5: $r of the rate without (median of $flood_pairs pairs); their unsent answers" \
       "$(sort -g "$work/unsentpeaks" | tail -n 1) MB at most (limit 64 MB), peak heap meanwhile" \
       "$(sort -g "$work/peaks" | tail -n 1) MB; longest event-loop stall $(stalls)"
}
held_rounds slowread 500 2 "250 peers" "slow readers of 250 peers, two connections each, pipeline GetProjekte"
if awk -v u="$(sort -g "$work/unsentpeaks" | tail -n 1)" 'BEGIN {exit !(u > 72)}'; then
  fail "the unsent answers of 250 peers passed their limit of 64 MB and a margin of 8 MB"
fi
held_rounds readmost 500 1 "500 peers" "500 peers read their answers at once to the last 300 KB, then 4 KB a second"
if awk -v p="$(sort -g "$work/peaks" | tail -n 1)" 'BEGIN {exit !(p > 88)}'; then
  fail "the answers of 500 peers reading to their last bytes took more than their limit of 64 MB and a margin of 24 MB"
fi

# 5. The largest request: creators whose names fill the body to the size, each
#    at most the 16 MB one value may hold.
size=$((large_mb * 1024 * 1024))
rows=$(((size + 16 * 1024 * 1024 - 1) / (16 * 1024 * 1024)))
envelope='<ZVX><SetErsteller></SetErsteller></ZVX>'
row_rest='<Spalte>2025-01-01 10:00:00 +0000'
fixed=$((${#envelope} + (rows - 1) * 7))
for i in $(seq 1 $rows); do fixed=$((fixed + ${#i} + 5 + 8 + ${#row_rest})); done
name_size=$((size - fixed)) # all names together
{
  printf '<ZVX><SetErsteller>'
  for i in $(seq 1 $rows); do
    [[ $i -gt 1 ]] && printf '<Zeile>'
    n=$((name_size / rows))
    [[ $i -eq $rows ]] && n=$((name_size - (rows - 1) * (name_size / rows)))
    printf 'GROSS%s<Spalte>' "$i"
    head -c "$n" /dev/zero | tr '\0' 'x'
    printf '%s' "$row_rest"
  done
  printf '</SetErsteller></ZVX>'
} >"$work/large"
[[ $(stat -c %s "$work/large") == "$size" ]] || fail "the large request is not $size bytes"
large() { # port -> "seconds peak_MB held_MB stall_ms"
  control reset >/dev/null
  local out
  out=$(curl -s --max-time 600 -H 'Expect:' --data-binary @"$work/large" -w '\n%{time_total}' "http://127.0.0.1:$1/")
  [[ $(head -n 1 <<<"$out") == '<ZVX><SetErstellerOK></ZVX>' ]] || fail "the large request on port $1 was not acknowledged"
  local stall
  stall=$(control stall) # before the check below, which reads the row
  [[ $(control stored) == "$name_size" ]] || fail "the large request on port $1 did not store its rows"
  echo "$(tail -n 1 <<<"$out") $(control peak) $(control held) $stall"
}
# Once before the pairs: the first row this large grows the database file,
# the later ones take the pages the one before left free.
large "$plain" >/dev/null
times="" peaks="" stalls_large=""
for round in $(seq 1 $large_pairs); do
  read -r bt bp bh bs < <(large "$plain")
  read -r ot op oh os < <(large "$server")
  echo "pair $round, $large_mb MB request: plain ${bt} s, peak ${bp} MB, held after ${bh} MB, event loop still" \
       "${bs} ms; server ${ot} s, peak ${op} MB, held after ${oh} MB, event loop still ${os} ms"
  times="$times $(ratio "$ot" "$bt")"
  peaks="$peaks $(ratio "$op" "$bp")"
  stalls_large="$stalls_large $(ratio "$os" "$bs")"
done
echo "$large_mb MB request: server / plain time $(median <<<"$times")x, peak heap $(median <<<"$peaks")x," \
     "longest event-loop stall $(median <<<"$stalls_large")x the plain server's time for the same bytes" \
     "(median of $large_pairs pairs)"

status=0
[[ -e "$failed" ]] && status=1
# The rates are measurements: a test run on a small or busy machine (CI has
# two cores, shared with the other tests' leftovers) says them but does not
# fail on them; ZOLVO_LOAD_STRICT=1 makes them failures for a measuring run.
if awk -v r="$rate_ratio" 'BEGIN {exit !(r > 2)}'; then
  echo "the server is more than 2x slower than the plain server" >&2
  [[ $strict == 1 ]] && status=1
fi
for r in "$one_ratio" "$many_ratio" "$pipe_ratio" "$stall_ratio" "$slowread_ratio" "$busy_ratio" "$churn_ratio"; do
  if awk -v r="$r" 'BEGIN {exit !(r < 0.5)}'; then
    echo "the server serves less than half its rate while flooding connections are open" >&2
    [[ $strict == 1 ]] && status=1
  fi
done
exit $status
