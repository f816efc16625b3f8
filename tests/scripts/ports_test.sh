#!/usr/bin/env bash
# The ports scripts/test starts its servers on (scripts/ports): where no
# client's port can be, and another one where a start still finds its port
# taken.
set -euo pipefail
source "$(dirname "$0")/../../scripts/ports"

failures=0
fail() {
  echo "FAIL: $*" >&2
  failures=$((failures + 1))
}

# The range for each of the system's ephemeral ranges: below it, else above
# it, else everything.
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
while IFS='|' read -r ephemeral expected; do
  printf '%s\n' "$ephemeral" >"$work/range"
  got=$(ZOLVO_PORT_RANGE_FILE="$work/range" server_port_range)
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
  for _ in $(seq 1 200); do
    p=$(free_port)
    ((p >= 1024 && p < low)) || fail "port $p picked, clients' ports begin at $low"
  done
fi

# A port left in TIME_WAIT by a client refuses a listener, though nothing
# answers a connect there; the start goes on to another port. The stand-in
# server binds as PostgreSQL does (SO_REUSEADDR) and says whether the port
# was in use.
ports=$(python3 - <<'EOF'
import socket
def free(p):
    s = socket.socket()
    try:
        s.bind(("127.0.0.1", p))
        return True
    except OSError:
        return False
    finally:
        s.close()
server = socket.socket()
server.bind(("127.0.0.1", 0))
server.listen()
for p in range(20000, 30000, 7):
    if free(p) and free(p + 1):
        client = socket.socket()
        client.bind(("127.0.0.1", p))
        client.connect(server.getsockname())
        peer, _ = server.accept()
        client.close()  # the side that closes first keeps the port in TIME_WAIT
        peer.close()
        print(p, p + 1)
        break
EOF
)
read -r waiting other <<<"$ports"
[[ -n "$other" ]] || { echo "no pair of free ports for the test" >&2; exit 1; }
stand_in() {
  python3 -c '
import errno, socket, sys
s = socket.socket()
s.setsockopt(socket.SOL_SOCKET, socket.SO_REUSEADDR, 1)
try:
    s.bind(("127.0.0.1", int(sys.argv[1])))
except OSError as e:
    sys.exit(2 if e.errno == errno.EADDRINUSE else 1)
s.listen()
' "$1"
}
stand_in "$waiting" && fail "port $waiting was not in TIME_WAIT: the test shows nothing"
for _ in $(seq 1 20); do
  started=$(ZOLVO_SERVER_PORTS="$waiting $other" start_on_free_port stand_in 2>/dev/null) || {
    fail "the start gave up on a port in TIME_WAIT"
    break
  }
  [[ "$started" == "$other" ]] || fail "started on $started, expected $other"
done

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
