#!/bin/sh
# Whole-process export of one synthetic channel, served by fake-discord on loopback, to each
# format: wall time, messages per wall second, exporter CPU per message and peak memory of
# scrollwise-cli. CPU is the exporter's own (user + system), so it holds up better than wall time
# on a machine that other work keeps busy.
#   bench/documents/export-process.sh [MESSAGES ...]      (default: 100000 1000000)
# FORMATS picks the formats (default: json html-dark; also txt, csv, html-light).
# BUILD_DIR selects the build (default build); both programs must be built.
set -eu
cd "$(dirname "$0")/../.."
build=${BUILD_DIR:-build}
cli=$build/cli/scrollwise-cli
fake=$build/tools/fake-discord/fake-discord
work=$(mktemp -d)
trap 'kill $fake_pid 2>/dev/null || true; rm -rf "$work"' EXIT INT TERM

api() { curl -sf -H 'Authorization: user-token' "$origin/api/v10$1"; }

printf '%-10s %-10s %10s %12s %12s %14s %12s\n' messages format wall_s msgs_per_s cpu_s us_per_msg peak_rss_mb
for count in ${*:-100000 1000000}; do
  rm -f "$work/origin"
  "$fake" --synthetic "$count" >"$work/origin" &
  fake_pid=$!
  while [ ! -s "$work/origin" ]; do sleep 0.1; done
  origin=$(head -n 1 "$work/origin")
  guild=$(api /users/@me/guilds | python3 -c 'import json,sys; print(json.load(sys.stdin)[0]["id"])')
  channel=$(api "/guilds/$guild/channels" |
    python3 -c 'import json,sys; print(next(c["id"] for c in json.load(sys.stdin) if c["type"] == 0))')
  for format in ${FORMATS:-json html-dark}; do
    rm -rf "$work/out" && mkdir "$work/out"
    /usr/bin/time -f '%e %U %S %M' -o "$work/time" \
      "$cli" export --discord-origin "$origin" --token user-token -c "$channel" -f "$format" \
      -o "$work/out/" --after '2022/01/01 00:00:00' --before '2099/01/01 00:00:00' --utc >/dev/null 2>"$work/log" ||
      { cat "$work/log"; exit 1; }
    read -r wall user system rss <"$work/time"
    python3 -c "import sys; w,u,s,r,n=map(float,sys.argv[1:]); print('%-10d %-10s %10.1f %12.0f %12.1f %14.1f %12.1f' % (n, '$format', w, n/w, u+s, (u+s)/n*1e6, r/1024))" \
      "$wall" "$user" "$system" "$rss" "$count"
  done
  kill "$fake_pid"
  wait "$fake_pid" 2>/dev/null || true
done
