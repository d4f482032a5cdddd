#!/bin/sh
# Eight channels exported with --parallel 8 by scrollwise-cli against fake-discord emulating
# Discord's limits (--realistic-limits: 5 requests per 5 s per route bucket, 50 per second).
# Reports the wall time beside the least time those limits allow for the requests the export
# made, every 429 answered by its scope, and how long the channels were exported side by side.
#   bench/export/parallel-rate-limits.sh [MESSAGES_PER_CHANNEL]       (default 1000)
# By default fake-discord's hidden shared-resource and edge 429s are off, so every 429 counted is
# one the client could have avoided. UNAVOIDABLE_429S=N turns them on to see them handled: every
# Nth request to one channel's route gets a shared 429, and every second of those comes from the
# edge (Discord's own rates, every 100th and every 10th, hardly fire in a run this short).
# BUILD_DIR selects the build (default build); both programs must be built.
set -eu
cd "$(dirname "$0")/../.."
build=${BUILD_DIR:-build}
cli=$build/cli/scrollwise-cli
fake=$build/tools/fake-discord/fake-discord
count=${1:-1000}
channels=8
work=$(mktemp -d)
trap 'kill $fake_pid 2>/dev/null || true; rm -rf "$work"' EXIT INT TERM

injections="--shared-every 0 --edge-every 0"
[ "${UNAVOIDABLE_429S:-0}" != 0 ] && injections="--shared-every $UNAVOIDABLE_429S --edge-every 2"
# shellcheck disable=SC2086 # the injections are separate words
"$fake" --synthetic "$count" --channels "$channels" --realistic-limits $injections \
  --request-log "$work/requests" >"$work/origin" 2>"$work/fake.err" &
fake_pid=$!
for _ in $(seq 100); do [ -s "$work/origin" ] && break; sleep 0.1; done
[ -s "$work/origin" ] || { cat "$work/fake.err"; exit 1; }
origin=$(head -n 1 "$work/origin")
export SCROLLWISE_TOKEN=user-token
guild=$("$cli" guilds --discord-origin "$origin" | cut -f1)
ids=$("$cli" channels --guild "$guild" --discord-origin "$origin" |
  awk -F'\t' '$2 == "text" || $2 == "announcement" { printf "-c %s ", $1 }')
sleep 6 # let the listing's route windows pass
listed=$(wc -l <"$work/requests")

# shellcheck disable=SC2086 # the ids are separate words
/usr/bin/time -f '%e %U %S %M' -o "$work/time" "$cli" export --discord-origin "$origin" $ids -f txt \
  -o "$work/out/%C.txt" --parallel "$channels" >/dev/null 2>"$work/log" || { cat "$work/log"; exit 1; }
read -r wall user system rss <"$work/time"
kill "$fake_pid"
wait "$fake_pid" 2>/dev/null || true

exported=$(tail -n 1 "$work/log")
python3 - "$wall" "$user" "$system" "$rss" "$count" "$channels" "$listed" "$work/requests" "$exported" <<'PY'
import collections, math, sys
wall, user, system, rss = map(float, sys.argv[1:5])
count, channels, listed = int(sys.argv[5]), int(sys.argv[6]), int(sys.argv[7])
lines = [line.split() for line in open(sys.argv[8]).read().splitlines()[listed:]]
requests = [(float(at), int(status), scope, path) for at, status, scope, path in lines]

def bucket(path):
    # fake-discord's buckets: the route with its channel or guild id, other ids folded.
    parts = path.split("/")[3:]  # after "/api/v10"
    return "/".join(p if i == 1 and parts[0] in ("channels", "guilds") or not p.isdigit() else "{id}"
                    for i, p in enumerate(parts))

limited = collections.Counter(scope for _, status, scope, _ in requests if status == 429)
served = [r for r in requests if r[1] != 429]
per_bucket = collections.Counter(bucket(path) for _, _, _, path in served)
# A bucket of k requests at 5 per 5 s needs at least (ceil(k/5) - 1) x 5 s; all of them at 50 per
# second need ceil(n/50) - 1 s.
least = max([(math.ceil(k / 5) - 1) * 5 for k in per_bucket.values()] + [math.ceil(len(served) / 50) - 1])
spans = {}
for at, _, _, path in requests:
    if path.endswith("/messages"):
        first, last = spans.get(path, (at, at))
        spans[path] = (min(first, at), max(last, at))
start = min(at for at, *_ in requests)
together = max(0.0, min(l for _, l in spans.values()) - max(f for f, _ in spans.values()))
busiest = max(per_bucket.values())
print(f"channels {channels} x {count} messages ({sys.argv[9]}): {len(requests)} requests, "
      f"{busiest} on the busiest bucket")
print(f"wall {wall:.1f} s, least the limits allow {least} s, ratio {wall / least:.2f}")
print(f"exporter CPU {user + system:.2f} s, peak RSS {rss / 1024:.1f} MB")
print("429 answered: " + (", ".join(f"{n} {scope}" for scope, n in sorted(limited.items())) or "none"))
print(f"overlap: {len(spans)} channels paged; all of them at once for {together:.1f} s; "
      + ", ".join(f"{f - start:.1f}-{l - start:.1f}" for f, l in sorted(spans.values())) + " s")
PY
