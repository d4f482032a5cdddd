#!/bin/sh
# The members behind mentions under Discord-like limits: a join-log channel (N messages, each
# mentioning a different member of an N-member guild) exported to HTML by scrollwise-cli with a bot
# token against fake-discord --realistic-limits, beside a channel of as many messages without
# mentions. Reports for each the wall time, message pages, member requests (REST) and gateway
# requests (Request Guild Members), and the ratio of the two times (the goal is at most 1.5).
#   bench/export/member-lookups.sh [N]                                 (default 20000)
# GATEWAY=0 exports with the gateway refused, so every member is read by REST (slow: about one
# member a second under these limits; use a small N). BUILD_DIR selects the build (default build).
set -eu
cd "$(dirname "$0")/../.."
build=${BUILD_DIR:-build}
cli=$build/cli/scrollwise-cli
fake=$build/tools/fake-discord/fake-discord
count=${1:-20000}
work=$(mktemp -d)
trap 'kill $fake_pid 2>/dev/null || true; rm -rf "$work"' EXIT INT TERM

python3 - "$count" >"$work/world.json" <<'PY'
import json, sys
count = int(sys.argv[1])
first_member = 10**17
def snowflake(ms):  # milliseconds after 2024-01-01 UTC
    return str(((1704067200000 - 1420070400000 + ms) << 22))
members = [{"user": {"id": str(first_member + i), "username": f"member{i}", "global_name": f"Member {i}"},
            "nick": f"Nick {i}", "roles": []} for i in range(count)]
join_log, plain = [], []
for i in range(count):
    member = members[i]["user"]
    join_log.append({"id": snowflake((i + 1) * 1000), "author": "900",
                     "content": f"Welcome <@{member['id']}>! Say hello.", "mentions": [member]})
    plain.append({"id": snowflake((i + 1) * 1000), "author": "900", "content": f"Welcome number {i}! Say hello."})
world = {
    "tokens": [{"token": "Bot bot-token", "user_id": "900"}],
    "users": [{"id": "900", "username": "joinbot", "global_name": "Join Bot", "bot": True}],
    "guilds": [{"id": "200", "name": "Guild", "icon": None, "roles": [],
                "members": [{"user": {"id": "900", "username": "joinbot"}, "roles": []}] + members,
                "channels": [{"id": "1100000000000000301", "type": 0, "name": "join-log", "position": 0},
                             {"id": "1100000000000000302", "type": 0, "name": "plain", "position": 1}]}],
    "messages": {"1100000000000000301": join_log, "1100000000000000302": plain},
}
json.dump(world, sys.stdout)
PY

gateway_option=""
[ "${GATEWAY:-1}" = 0 ] && gateway_option="--refuse-gateway"
# shellcheck disable=SC2086 # the option is one word or none
"$fake" --world "$work/world.json" --realistic-limits --shared-every 0 --edge-every 0 $gateway_option \
  --request-log "$work/requests" >"$work/origin" 2>"$work/fake.err" &
fake_pid=$!
for _ in $(seq 300); do [ -s "$work/origin" ] && break; sleep 0.1; done
[ -s "$work/origin" ] || { cat "$work/fake.err"; exit 1; }
origin=$(head -n 1 "$work/origin")
export SCROLLWISE_TOKEN="Bot bot-token"

# Exports one channel; prints its wall time, then its request counts.
measure() {
  sleep 6 # let the previous export's route windows pass
  before=$(wc -l <"$work/requests")
  /usr/bin/time -f '%e' -o "$work/time" "$cli" export --bot --discord-origin "$origin" -c "$1" -f html-dark \
    -o "$work/out/%C.html" --after '2024/01/01 00:00:00' --before '2030/01/01 00:00:00' \
    >/dev/null 2>"$work/log" || { cat "$work/log"; exit 1; }
  tail -n +"$((before + 1))" "$work/requests" >"$work/requests.$1"
  cat "$work/time"
}
plain=$(measure 1100000000000000302)
mentions=$(measure 1100000000000000301)
kill "$fake_pid"
wait "$fake_pid" 2>/dev/null || true

python3 - "$count" "$plain" "$mentions" "$work/requests.1100000000000000302" "$work/requests.1100000000000000301" "$work/log" <<'PY'
import sys
count, plain, mentions = int(sys.argv[1]), float(sys.argv[2]), float(sys.argv[3])
def counts(path):
    lines = [line.split() for line in open(path).read().splitlines()]
    paths = [line[3] for line in lines if len(line) >= 4]
    return (sum(p.endswith("/messages") for p in paths),
            sum("/members/" in p for p in paths),
            sum(p == "/gateway/request-members" for p in paths))
rows = [("without mentions", plain, counts(sys.argv[4])), ("join log", mentions, counts(sys.argv[5]))]
print(f"{count} messages per channel, HTML, --realistic-limits (fake-discord on loopback)")
print(f"{'channel':<18}{'wall s':>8}{'pages':>8}{'member requests':>17}{'gateway requests':>18}")
for name, wall, (pages, members, gateway) in rows:
    print(f"{name:<18}{wall:>8.1f}{pages:>8}{members:>17}{gateway:>18}")
print(f"join log / without mentions: {mentions / plain:.2f}x (goal: at most 1.5x)")
warnings = open(sys.argv[6]).read().strip()
if warnings:
    print("warnings of the join-log export:", warnings.splitlines()[-3:])
PY
