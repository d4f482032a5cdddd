#!/bin/sh
# Whole-process sync of one synthetic channel, served by fake-discord on loopback: a full text
# export of all but the newest NEW messages, then `export --sync`, which adds those NEW as a new
# part. Reports both wall times and the requests the sync made (all, and to the message route).
#   bench/sync/sync-process.sh [MESSAGES]     (default: 1000000; NEW defaults to 100, at most 100)
# BUILD_DIR selects the build (default build); scrollwise-cli and fake-discord must be built.
set -eu
cd "$(dirname "$0")/../.."
build=${BUILD_DIR:-build}
cli=$build/cli/scrollwise-cli
fake=$build/tools/fake-discord/fake-discord
count=${1:-1000000}
new=${NEW:-100}
work=$(mktemp -d)
fake_pid=
trap 'kill $fake_pid 2>/dev/null || true; rm -rf "$work"' EXIT INT TERM
export TZ=UTC

api() { curl -sf -H 'Authorization: user-token' "$origin/api/v10$1"; }

# start_fake: serves the synthetic world (the same every time) and logs its requests.
start_fake() {
  rm -f "$work/fake.out" "$work/requests"
  "$fake" --synthetic "$count" --request-log "$work/requests" >"$work/fake.out" &
  fake_pid=$!
  while [ ! -s "$work/fake.out" ]; do sleep 0.1; done
  origin=$(head -n 1 "$work/fake.out")
}
stop_fake() {
  kill "$fake_pid"
  wait "$fake_pid" 2>/dev/null || true
}

# run NAME ARGS...: an export of the channel into out/, timed; its summary line goes to $work/NAME.
run() {
  name=$1
  shift
  /usr/bin/time -f '%e' -o "$work/$name.time" \
    "$cli" export --discord-origin "$origin" --token user-token -c "$channel" -f txt -o "$work/out/" \
    --after '2022/01/01 00:00:00' "$@" >/dev/null 2>"$work/$name.log" || { cat "$work/$name.log"; exit 1; }
  tail -n 1 "$work/$name.log" >"$work/$name"
}

start_fake
guild=$(api /users/@me/guilds | python3 -c 'import json,sys; print(json.load(sys.stdin)[0]["id"])')
channel=$(api "/guilds/$guild/channels" |
  python3 -c 'import json,sys; print(next(c["id"] for c in json.load(sys.stdin) if c["type"] == 0))')
# The time of the oldest of the newest NEW messages: the full export ends just before it.
boundary=$(api "/channels/$channel/messages?limit=$new" | python3 -c '
import json, sys
t = json.load(sys.stdin)[-1]["timestamp"]
print(t[0:4] + "/" + t[5:7] + "/" + t[8:10] + " " + t[11:19])')
run full --before "$boundary"
stop_fake

start_fake
run sync --sync --before '2099/01/01 00:00:00'
stop_fake
requests=$(wc -l <"$work/requests")
message_requests=$(grep -c "/channels/$channel/messages" "$work/requests" || true)

printf '%-10s %14s %10s %15s %18s  %s\n' messages full_export_s sync_s sync_requests message_requests sync_result
printf '%-10s %14s %10s %15s %18s  %s\n' "$count" "$(cat "$work/full.time")" "$(cat "$work/sync.time")" \
  "$requests" "$message_requests" "$(cat "$work/sync")"
