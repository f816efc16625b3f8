-- Requests of the sync server's load test: TesteVerbindung and GetErsteller
-- in turn (so that each is dispatched, not taken from the repeat cache), and
-- a count of the replies that are not the dialect's. Each thread stops after
-- LAST_GRENZE replies (0: none).
local bodies = {
  "<ZVX><TesteVerbindung></TesteVerbindung></ZVX>",
  "<ZVX><GetErsteller></GetErsteller></ZVX>",
}
local limit = tonumber(os.getenv("LAST_GRENZE") or "12500")
sent = 0
received = 0
bad = 0
local threads = {}

function setup(thread)
  table.insert(threads, thread)
end

function request()
  sent = sent + 1
  return wrk.format("POST", "/", nil, bodies[sent % 2 + 1])
end

function response(status, headers, body)
  received = received + 1
  if status ~= 200 or body == "<Fehler>" or string.sub(body, 1, 5) ~= "<ZVX>" then
    bad = bad + 1
  end
  if limit > 0 and received >= limit then
    wrk.thread:stop()
  end
end

function done(summary, latency, requests)
  local total = 0
  for _, thread in ipairs(threads) do
    total = total + (thread:get("bad") or 0)
  end
  io.write(string.format("bad replies: %d\n", total))
end
