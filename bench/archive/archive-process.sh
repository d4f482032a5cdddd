#!/bin/sh
# Whole-process export of a synthetic guild into an archive, served by fake-discord on loopback:
# the exporter's CPU (user + system of scrollwise-cli, which fetches, reads and writes) and wall
# time per message, its peak memory, the archive's size beside the same guild's JSON export, and
# search time (median and 95th percentile) over the archive just written.
#   bench/archive/archive-process.sh [MESSAGES [CHANNELS]]     (default: 1000000 over 20 channels)
# BUILD_DIR selects the build (default build); scrollwise-cli, fake-discord and archive_bench must
# be built. Set JSON=0 to leave out the JSON export (its size is then not shown).
set -eu
cd "$(dirname "$0")/../.."
build=${BUILD_DIR:-build}
cli=$build/cli/scrollwise-cli
fake=$build/tools/fake-discord/fake-discord
bench=$build/bench/archive/archive_bench
count=${1:-1000000}
channels=${2:-20}
work=$(mktemp -d)
fake_pid=
trap 'kill $fake_pid 2>/dev/null || true; rm -rf "$work"' EXIT INT TERM

api() { curl -sf -H 'Authorization: user-token' "$origin/api/v10$1"; }

"$fake" --synthetic $((count / channels)) --channels "$channels" >"$work/origin" &
fake_pid=$!
while [ ! -s "$work/origin" ]; do sleep 0.1; done
origin=$(head -n 1 "$work/origin")
guild=$(api /users/@me/guilds | python3 -c 'import json,sys; print(json.load(sys.stdin)[0]["id"])')
messages=$((count / channels * channels))

# export FORMAT DIR: the whole guild into DIR; its time goes to $work/FORMAT.time.
export_guild() {
  mkdir -p "$2"
  /usr/bin/time -f '%e %U %S %M' -o "$work/$1.time" \
    "$cli" export --discord-origin "$origin" --token user-token --guild "$guild" -f "$1" -o "$2/" \
    --after '2022/01/01 00:00:00' --utc >/dev/null 2>"$work/$1.log" || { cat "$work/$1.log"; exit 1; }
}

printf 'machine load before: %s\n' "$(cut -d' ' -f1-3 /proc/loadavg)"
printf '%-10s %-8s %-8s %10s %12s %10s %14s %12s %12s\n' \
  messages channels format wall_s msgs_per_s cpu_s cpu_msgs_per_s peak_rss_mb size_mb
for format in archive $([ "${JSON:-1}" = 0 ] || echo json); do
  export_guild "$format" "$work/$format"
  read -r wall user system rss <"$work/$format.time"
  size=$(du -sb "$work/$format" | cut -f1)
  python3 -c "import sys; w,u,s,r,n,b=map(float,sys.argv[1:]); print('%-10d %-8s %-8s %10.1f %12.0f %10.1f %14.0f %12.1f %12.1f' % (n, '$channels', '$format', w, n/w, u+s, n/(u+s), r/1024, b/1e6))" \
    "$wall" "$user" "$system" "$rss" "$messages" "$size"
done
printf 'machine load after: %s\n' "$(cut -d' ' -f1-3 /proc/loadavg)"

kill "$fake_pid"
wait "$fake_pid" 2>/dev/null || true
fake_pid=
SCROLLWISE_ARCHIVE_FILE="$work/archive/archive.sqlite" "$bench" --benchmark_filter=search
