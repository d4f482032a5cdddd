#!/usr/bin/env bash
# scrollwise-cli guilds, dms, channels and formats as real processes against the fake-discord binary.
# Arguments: scrollwise-cli, fake-discord, the world file.
set -euo pipefail
# The expected texts are the messages as first written, which the Chinese tables hold.
export LANGUAGE=zh_CN
cli=$1 fake=$2 world=$3
work=$(mktemp -d)
source "$(dirname "$0")/../support/fake_discord.sh"
trap 'kill "${fake_discord_pids[@]}" 2>/dev/null; rm -rf "$work"' EXIT
start_fake_discord "$fake" "$work/fake" --world "$world"
failures=0

# expect NAME STATUS STDOUT STDERR-PART COMMAND...
expect() {
  local name=$1 status=$2 out=$3 err=$4
  shift 4
  local got=0
  "$@" >"$work/out" 2>"$work/err" || got=$?
  if [[ $got != "$status" || $(cat "$work/out") != "$out" || $(cat "$work/err") != *"$err"* ]]; then
    echo "FAIL $name: status $got, stdout:"; cat "$work/out"; echo "stderr:"; cat "$work/err"
    failures=$((failures + 1))
  fi
  if grep -q 'user-token' "$work/out" "$work/err"; then
    echo "FAIL $name: the token was printed"
    failures=$((failures + 1))
  fi
}

tab=$'\t'
expect guilds 0 "200${tab}Guild" "" "$cli" guilds --token user-token --discord-origin "$origin"
expect dms 0 "400${tab}dm${tab}bob" "" env SCROLLWISE_TOKEN=user-token "$cli" dms --discord-origin "$origin"
expect channels 0 "300${tab}category${tab}Text${tab}
301${tab}text${tab}general${tab}Text" "" "$cli" channels --guild 200 --token user-token --discord-origin "$origin"
expect bot 0 "200${tab}Guild" "" "$cli" guilds --bot --token "Bot bot-token" --discord-origin "$origin"
expect refused 1 "" "Token 无效或已过期。" "$cli" guilds --token not-a-token --discord-origin "$origin"
expect no-token 2 "" "no token" env -u SCROLLWISE_TOKEN "$cli" guilds --discord-origin "$origin"
expect bad-id 2 "" "--guild must be a guild id" "$cli" channels --guild 20/../0 --token user-token --discord-origin "$origin"
expect long-id 2 "" "--guild must be a guild id" "$cli" channels --guild 123456789012345678901234567890 --token user-token --discord-origin "$origin"
expect unknown-guild 2 "" "guild 999 is not among" "$cli" channels --guild 999 --token user-token --discord-origin "$origin"
expect remote-origin 2 "" "--discord-origin must be" "$cli" guilds --token user-token --discord-origin https://discord.com
expect formats 0 "0${tab}txt${tab}txt${tab}Text
1${tab}html-dark${tab}html${tab}HTML (Dark)
2${tab}html-light${tab}html${tab}HTML (Light)
3${tab}csv${tab}csv${tab}CSV
4${tab}json${tab}json${tab}JSON
5${tab}archive${tab}sqlite${tab}Archive" "" "$cli" formats
expect formats-json 0 '[{"id":0,"label":"Text","word":"txt","extension":"txt"},{"id":1,"label":"HTML (Dark)","word":"html-dark","extension":"html"},{"id":2,"label":"HTML (Light)","word":"html-light","extension":"html"},{"id":3,"label":"CSV","word":"csv","extension":"csv"},{"id":4,"label":"JSON","word":"json","extension":"json"},{"id":5,"label":"Archive","word":"archive","extension":"sqlite"}]' "" "$cli" formats --json
exit $failures
