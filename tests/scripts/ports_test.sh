#!/usr/bin/env bash
# The ports scripts/test starts its servers on (scripts/ports): where no
# client's port can be, and another one where a start still finds its port
# taken.
#
# It starts a handful of processes, whatever it checks: the picks and starts
# run in this shell (scripts/ports), and so do the test's own steps, so that a
# busy machine, where each fork costs many milliseconds, does not make it slow.
set -euo pipefail
here=${BASH_SOURCE[0]%/*}
source "$here/../../scripts/ports"

failures=0
fail() {
  echo "FAIL: $*" >&2
  failures=$((failures + 1))
}

# The page faults of this shell's children that it has waited for, into
# child_faults (the field cminflt of /proc/PID/stat). Every child a shell
# forks, a subshell or a command, touches pages of its own, so the figure
# grows with each one: where it stands still, no process was started.
children_faults() {
  local stat fields
  read -r stat </proc/$$/stat
  read -ra fields <<<"${stat##*) }"
  child_faults=${fields[8]}
}

# The range for each of the system's ephemeral ranges: below it, else above
# it, else everything.
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
while IFS='|' read -r ephemeral expected; do
  printf '%s\n' "$ephemeral" >"$work/range"
  ZOLVO_PORT_RANGE_FILE="$work/range" server_port_range
  got="$port_range_first $port_range_last"
  [[ "$got" == "$expected" ]] || fail "ephemeral ports $ephemeral: servers on $got, expected $expected"
done <<'EOF'
32768 60999|12767 32767
10000 60999|1024 9999
1500 60999|61000 65535
1024 65535|1024 65535
EOF

# On this machine every port picked lies below the clients' ports.
read -r low _ </proc/sys/net/ipv4/ip_local_port_range
if ((low > 2024)); then
  children_faults
  before_picks=$child_faults
  for ((i = 0; i < 200; i++)); do
    free_port || fail "no free port found"
    p=$picked_port
    ((p >= 1024 && p < low)) || fail "port $p picked, clients' ports begin at $low"
  done
  children_faults
  ((child_faults == before_picks)) || fail "the picks started processes ($((child_faults - before_picks)) page faults of children)"
fi

# A port that refuses a listener though nothing answers a connect there, as
# one a client left in TIME_WAIT does: the start goes on to the next port.
# One stand-in process serves the whole test: it holds such a port (bound,
# without SO_REUSEADDR, never listening) and the port after it (bound with
# SO_REUSEADDR, never listening, so that no client of the system's is handed
# it, while a listener that sets SO_REUSEADDR may still take it), for as
# long as the test runs, and answers each start as PostgreSQL would: it binds
# with SO_REUSEADDR and listens, and says whether the port was in use.
mkfifo "$work/to" "$work/from"
# Debian's own python3 where it is, not a shim that starts a dozen processes
# of its own to find one.
python=python3
[[ -x /usr/bin/python3 ]] && python=/usr/bin/python3
"$python" -c '
import errno, socket, sys
def bound(port, reuse):
    s = socket.socket()
    if reuse:
        s.setsockopt(socket.SOL_SOCKET, socket.SO_REUSEADDR, 1)
    try:
        s.bind(("127.0.0.1", port))
        return s
    except OSError:
        s.close()
        return None
held = []
for p in range(20000, 30000, 7):
    taken = bound(p, False)
    if taken is None:
        continue
    reserved = bound(p + 1, True)
    if reserved is None:
        taken.close()
        continue
    held = [taken, reserved]
    print(p, p + 1, flush=True)
    break
else:
    print("none", flush=True)
tries = 0
for line in sys.stdin:
    request = line.split()
    if request[0] == "tries":
        print(tries, flush=True)
        continue
    tries += 1
    s = socket.socket()
    s.setsockopt(socket.SOL_SOCKET, socket.SO_REUSEADDR, 1)
    try:
        s.bind(("127.0.0.1", int(request[1])))
        s.listen()
        status = 0
    except OSError as e:
        status = 2 if e.errno == errno.EADDRINUSE else 1
    finally:
        s.close()
    print(status, flush=True)
' <"$work/to" >"$work/from" &
stand_in_pid=$!
# Closing the pipes ends the stand-in, often before the kill reaches it: a
# kill that finds it gone is no failure of the test's.
trap 'exec {to}>&- {from}<&- 2>/dev/null; kill "$stand_in_pid" 2>/dev/null || true; wait "$stand_in_pid" 2>/dev/null || true; rm -rf "$work"' EXIT
exec {to}>"$work/to" {from}<"$work/from"
read -r waiting other <&"$from" || true
[[ "$waiting" =~ ^[0-9]+$ && "$other" =~ ^[0-9]+$ ]] || {
  echo "no pair of free ports for the test" >&2
  exit 1
}
stand_in() {
  local status
  echo "bind $1" >&"$to"
  read -r status <&"$from" || return 1
  return "$status"
}
# The starts the stand-in has answered so far, into starts_answered.
tries() {
  echo tries >&"$to"
  read -r starts_answered <&"$from"
}
stand_in "$waiting" && fail "port $waiting was not in use: the test shows nothing"
# A range of just those two ports: whichever a start looks at first, it
# starts on the free one, having tried each port at most once.
children_faults
before_starts=$child_faults
for ((i = 0; i < 20; i++)); do
  tries
  before=$starts_answered
  started_port=""
  ZOLVO_SERVER_PORTS="$waiting $other" start_on_free_port stand_in >/dev/null 2>&1 || {
    fail "the start gave up on a port in use"
    break
  }
  [[ "$started_port" == "$other" ]] || fail "started on $started_port, expected $other"
  tries
  took=$((starts_answered - before))
  ((took <= 2)) || fail "a start in a range of two ports tried $took times"
done
# A start looks at every port of the range once before it looks at any
# again: two tries in a range of two ports take both, whichever comes first.
in_use() {
  tried+=("$1")
  return 2
}
for ((i = 0; i < 20; i++)); do
  tried=()
  ZOLVO_SERVER_PORTS="$waiting $other" ZOLVO_PORT_TRIES=2 start_on_free_port in_use >/dev/null 2>&1 &&
    fail "a start counted as started on a port in use"
  declare -A distinct=()
  for t in "${tried[@]}"; do distinct[$t]=1; done
  ((${#distinct[@]} == 2)) || fail "two tries in a range of two ports took ${#distinct[@]} of them: ${tried[*]}"
  unset distinct
done
children_faults
((child_faults == before_starts)) || fail "the starts started processes ($((child_faults - before_starts)) page faults of children)"

# The command sees the caller's variables, not the start's own: the
# pooler's start reads the server's port from the caller.
port=4242
reads_callers_port() { [[ "$port" == 4242 ]]; }
start_on_free_port reads_callers_port >/dev/null 2>&1 || fail "the command saw the start's own port in place of the caller's"

# A failure other than a port in use ends the tries at once.
calls=0
broken() {
  calls=$((calls + 1))
  return 1
}
start_on_free_port broken >/dev/null 2>&1 && fail "a broken start counted as started"
((calls == 1)) || fail "a broken start was tried $calls times"

((failures == 0)) || exit 1
echo "ports: all cases passed"
