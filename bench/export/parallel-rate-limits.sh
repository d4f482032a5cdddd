#!/bin/sh
# Eight channels exported with --parallel 8 by scrollwise-cli against fake-discord emulating
# Discord's limits (--realistic-limits: 5 requests per 5 s per route bucket, 50 per second).
# Reports the wall time beside the least time those limits allow for the requests the export
# makes, and whether avoidable 429s were answered (fake-discord warns once more than one 401, 403
# or 429 of its own limits was answered, with --invalid-limit 1; the hidden shared 429s and the
# edge's are not counted there).
#   bench/export/parallel-rate-limits.sh [MESSAGES_PER_CHANNEL]       (default 1000)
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

"$fake" --synthetic "$count" --channels "$channels" --realistic-limits --invalid-limit 1 \
  >"$work/origin" 2>"$work/fake.err" &
fake_pid=$!
for _ in $(seq 100); do [ -s "$work/origin" ] && break; sleep 0.1; done
[ -s "$work/origin" ] || { cat "$work/fake.err"; exit 1; }
origin=$(head -n 1 "$work/origin")
export SCROLLWISE_TOKEN=user-token
guild=$("$cli" guilds --discord-origin "$origin" | cut -f1)
ids=$("$cli" channels --guild "$guild" --discord-origin "$origin" |
  awk -F'\t' '$2 == "text" || $2 == "announcement" { printf "-c %s ", $1 }')
sleep 5 # let the listing's route windows pass

start=$(date +%s.%N)
/usr/bin/time -f '%e %U %S %M' -o "$work/time" "$cli" export --discord-origin "$origin" $ids -f txt \
  -o "$work/out/%C.txt" --parallel "$channels" >/dev/null 2>"$work/log" || { cat "$work/log"; exit 1; }
read -r wall user system rss <"$work/time"

# The requests per channel's message route: the last-message read, one page per 100 messages and
# the closing empty page. A bucket of k requests at 5 per 5 s needs at least (ceil(k/5) - 1) × 5 s.
python3 - "$wall" "$user" "$system" "$rss" "$count" "$channels" "$work/fake.err" <<'PY'
import math, sys
wall, user, system, rss = map(float, sys.argv[1:5])
count, channels = int(sys.argv[5]), int(sys.argv[6])
per_route = 1 + math.ceil(count / 100) + 1
least = (math.ceil(per_route / 5) - 1) * 5
total = channels * (per_route + 4)  # plus channel, category, guild and roles reads
least = max(least, math.ceil(total / 50) - 1)
warned = open(sys.argv[7]).read().strip()
print(f"channels {channels} x {count} messages, {per_route} requests per message route, ~{total} requests")
print(f"wall {wall:.1f} s, least the limits allow {least} s, ratio {wall / least:.2f}")
print(f"exporter CPU {user + system:.2f} s, peak RSS {rss / 1024:.1f} MB")
print("avoidable 429s answered: " + ("more than one: " + warned.splitlines()[0] if warned else "at most one"))
PY
