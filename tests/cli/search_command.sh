#!/usr/bin/env bash
# scrollwise-cli search as a real process: an archive exported from fake-discord, searched by
# folder and by file, as lines and as JSON, and the refusals of a bad query and of a file that is
# not an archive.
# Arguments: scrollwise-cli, fake-discord.
set -euo pipefail
export LANGUAGE=en
cli=$1 fake=$2
work=$(mktemp -d)
source "$(dirname "$0")/../support/fake_discord.sh"
trap 'kill "${fake_discord_pids[@]}" 2>/dev/null; rm -rf "$work"' EXIT
failures=0
fail() {
  echo "FAIL $1"
  failures=$((failures + 1))
}

# run NAME STATUS STDOUT-PART STDERR-PART COMMAND...
run() {
  local name=$1 status=$2 out=$3 err=$4
  shift 4
  local got=0
  "$@" >"$work/out" 2>"$work/err" || got=$?
  if [[ $got != "$status" || $(cat "$work/out") != *"$out"* || $(cat "$work/err") != *"$err"* ]]; then
    fail "$name: status $got"
    cat "$work/out" "$work/err"
  fi
}

cat >"$work/world.json" <<'WORLD'
{
  "tokens": [{"token": "user-token", "user_id": "100"}],
  "users": [{"id": "100", "username": "alice", "global_name": "Alice", "discriminator": "0", "avatar": null}],
  "guilds": [{"id": "200", "name": "Guild", "icon": null, "roles": [],
    "members": [{"user": {"id": "100", "username": "alice"}, "nick": null, "roles": []}],
    "channels": [{"id": "301000000000000000", "type": 0, "name": "general", "position": 0}]}],
  "messages": {"301000000000000000": [
    {"id": "1191169165885440000", "author": "100", "content": "hello **world**"},
    {"id": "1191169417543680000", "author": "100", "content": "second line"}]}
}
WORLD
start_fake_discord "$fake" "$work/fake" --world "$work/world.json"
run export 0 "archive.sqlite" "2 messages exported" \
  "$cli" export --token user-token --discord-origin "$origin" -c 301000000000000000 -f archive -o "$work/exported/"
run words 0 "Guild / general" "" "$cli" search "$work/exported" world
[[ $(cat "$work/out") == *"hello **«world»**"* ]] || fail "words: the hit is not marked: $(cat "$work/out")"
run json 0 '"content":"hello **world**"' "" "$cli" search --json "$work/exported/archive.sqlite" 'World -from:nobody'
run none 1 "" "No message matches." "$cli" search "$work/exported" nowhere
run query 2 "" "error: The filter expression cannot be read" "$cli" search "$work/exported" 'world )'
echo notes >"$work/notes.sqlite"
run not-an-archive 2 "" "is not a Scrollwise archive" "$cli" search "$work/notes.sqlite" world
run missing 2 "" "There is no archive at" "$cli" search "$work/none.sqlite" world
exit $((failures > 0))
