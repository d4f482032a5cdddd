#!/usr/bin/env bash
# scrollwise-cli export --from-archive as a real process: a channel exported from fake-discord into
# an archive beside its text document, then rendered again from the archive with fake-discord
# stopped (no token either), by folder and by file; and the refusals of an id the archive does not
# hold and of a file that is not an archive.
# Arguments: scrollwise-cli, fake-discord.
set -euo pipefail
export LANGUAGE=en
cli=$1 fake=$2
work=$(mktemp -d)
source "$(dirname "$0")/../support/fake_discord.sh"
trap 'kill "${fake_discord_pids[@]}" 2>/dev/null || true; rm -rf "$work"' EXIT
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
    "members": [{"user": {"id": "100", "username": "alice"}, "nick": "Ally", "roles": []}],
    "channels": [{"id": "301000000000000000", "type": 0, "name": "general", "position": 0}]}],
  "messages": {"301000000000000000": [
    {"id": "1191169165885440000", "author": "100", "content": "hello <@100>"},
    {"id": "1191169417543680000", "author": "100", "content": "second line"}]}
}
WORLD
start_fake_discord "$fake" "$work/fake" --world "$work/world.json"
bounds=(--after "2024/01/01 00:00:00" --before "2024/01/02 00:00:00" --utc --locale en-US)
run export 0 "archive.sqlite" "2 messages exported" \
  "$cli" export --token user-token --discord-origin "$origin" -c 301000000000000000 -f txt,archive \
  "${bounds[@]}" -o "$work/exported/"
kill "${fake_discord_pids[@]}"
wait "${fake_discord_pids[@]}" 2>/dev/null || true

document="Guild - general [301000000000000000] (2024-01-01 to 2024-01-02).txt"
run folder 0 "$document" "2 messages exported" \
  "$cli" export --from-archive "$work/exported" --discord-origin "$origin" -f txt "${bounds[@]}" -o "$work/again/"
cmp -s "$work/exported/$document" "$work/again/$document" || fail "folder: the documents differ"
run file 0 "$document" "2 messages exported" \
  "$cli" export --from-archive "$work/exported/archive.sqlite" --discord-origin "$origin" \
  -c 301000000000000000 -f txt "${bounds[@]}" -o "$work/once-more/"
cmp -s "$work/exported/$document" "$work/once-more/$document" || fail "file: the documents differ"
run not-held 1 "" "holds no channel 302000000000000000" \
  "$cli" export --from-archive "$work/exported" -c 302000000000000000 "${bounds[@]}" -o "$work/none/"
echo notes >"$work/notes.sqlite"
run not-an-archive 1 "" "is not a Scrollwise archive" \
  "$cli" export --from-archive "$work/notes.sqlite" "${bounds[@]}" -o "$work/none/"
[[ ! -e $work/none ]] || fail "a refused export left files"
exit $((failures > 0))
