#!/usr/bin/env bash
# scrollwise-cli speaks the language its environment asks for: a refused token and a warning, each in
# three languages, and which variable decides.
# Arguments: scrollwise-cli, fake-discord.
set -euo pipefail
cli=$1 fake=$2
work=$(mktemp -d)
source "$(dirname "$0")/../support/fake_discord.sh"
trap 'kill "${fake_discord_pids[@]}" 2>/dev/null; rm -rf "$work"' EXIT
start_fake_discord "$fake" "$work/fake" --synthetic 5 --channels 1
account=(--token user-token --discord-origin "$origin")
guild=$(LANGUAGE=en "$cli" guilds "${account[@]}" | cut -f1)
channel=$(LANGUAGE=en "$cli" channels --guild "$guild" "${account[@]}" | awk -F'\t' '$3 == "general-1" { print $1 }')
failures=0

# speaks NAME STATUS STDERR-PART VARIABLE=VALUE... -- ARGUMENTS...: runs the command line with only the
# given language variables set
speaks() {
  local name=$1 status=$2 err=$3
  shift 3
  local variables=()
  while [[ $1 != -- ]]; do
    variables+=("$1")
    shift
  done
  shift
  local got=0
  env -u LANGUAGE -u LC_ALL -u LC_MESSAGES -u LANG "${variables[@]}" "$cli" "$@" >"$work/out" 2>"$work/err" ||
    got=$?
  if [[ $got != "$status" || $(cat "$work/err") != *"$err"* ]]; then
    echo "FAIL $name: status $got, stderr:"
    cat "$work/err"
    failures=$((failures + 1))
  fi
}

refused=(export --token not-a-token --discord-origin "$origin" -c "$channel" -o "$work/refused/")
speaks refused-en 1 "The token is invalid or has expired." LANG=en_US.UTF-8 -- "${refused[@]}"
speaks refused-zh 1 "Token 无效或已过期。" LANG=zh_CN.UTF-8 -- "${refused[@]}"
speaks refused-de 1 "Das Token ist ungültig oder abgelaufen." LANG=de_DE.UTF-8 -- "${refused[@]}"

empty=(export "${account[@]}" -c "$channel" -o "$work/empty/"
  --after '2016/01/01 00:00:00' --before '2017/01/01 00:00:00')
speaks warning-en 0 "general-1: no messages" LANG=en_US.UTF-8 -- "${empty[@]}"
speaks warning-zh 0 "general-1：没有消息" LANG=zh_TW.UTF-8 -- "${empty[@]}"
speaks warning-ja 0 "general-1：メッセージがありません" LANG=ja_JP.UTF-8 -- "${empty[@]}"

speaks language-first 0 "general-1: keine Nachrichten" LANG=zh_CN.UTF-8 LC_ALL=ja_JP.UTF-8 LANGUAGE=de -- "${empty[@]}"
speaks lc-all-before-lang 0 "general-1：メッセージがありません" LANG=de_DE.UTF-8 LC_ALL=ja_JP.UTF-8 -- "${empty[@]}"
speaks c-locale 0 "general-1: no messages" LANG=de_DE.UTF-8 LC_MESSAGES=C -- "${empty[@]}"
speaks unknown 0 "general-1: no messages" LANG=nb_NO.UTF-8 -- "${empty[@]}"
exit $failures
