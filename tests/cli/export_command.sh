#!/usr/bin/env bash
# scrollwise-cli export as a real process against the fake-discord binary: documents, exit
# statuses, bad usage, and Ctrl-C during a rate-limit wait.
# Arguments: scrollwise-cli, fake-discord.
set -euo pipefail
# The expected texts are the messages as first written, which the Chinese tables hold.
export LANGUAGE=zh_CN
cli=$1 fake=$2
work=$(mktemp -d)
pids=()
trap 'kill "${pids[@]}" 2>/dev/null; rm -rf "$work"' EXIT

# start_fake NAME ARGS...: serves in the background and sets $origin
start_fake() {
  local name=$1
  shift
  "$fake" "$@" >"$work/$name.out" 2>"$work/$name.err" &
  pids+=($!)
  for _ in $(seq 100); do
    [[ -s $work/$name.out ]] && break
    sleep 0.05
  done
  origin=$(head -n1 "$work/$name.out")
}
failures=0
fail() {
  echo "FAIL $1"
  failures=$((failures + 1))
}

# run NAME STATUS STDERR-PART COMMAND...: the status and a part of standard error
run() {
  local name=$1 status=$2 err=$3
  shift 3
  local got=0
  "$@" >"$work/out" 2>"$work/err" || got=$?
  if [[ $got != "$status" || $(cat "$work/err") != *"$err"* ]]; then
    fail "$name: status $got"
    cat "$work/out" "$work/err"
  fi
  if grep -q 'user-token' "$work/out" "$work/err"; then
    fail "$name: the token was printed"
  fi
}

start_fake world --synthetic 30 --channels 2
account=(--token user-token --discord-origin "$origin")
guild=$("$cli" guilds "${account[@]}" | cut -f1)
channel=$("$cli" channels --guild "$guild" "${account[@]}" | awk -F'\t' '$3 == "general-1" { print $1 }')

run txt 0 "30 messages exported" "$cli" export "${account[@]}" -c "$channel" -f txt -o "$work/out1/%C.txt"
[[ -f $work/out1/general-1.txt ]] || fail "txt: no out1/general-1.txt"
grep -q 'Guild: Synthetic Guild' "$work/out1/general-1.txt" || fail "txt: preamble missing"
grep -q 'Exported 30 message(s)' "$work/out1/general-1.txt" || fail "txt: count missing"

run csv 0 "60 messages exported to 2 files" "$cli" export "${account[@]}" --guild "$guild" -f csv -o "$work/out2/" \
  --partition 100 --parallel 2
for csv in "$work"/out2/*general-1*.csv "$work"/out2/*general-2*.csv; do
  [[ $(head -n1 "$csv") == 'AuthorID,Author,Date,Content,Attachments,Reactions' ]] || fail "csv: header of $csv"
done
[[ $(ls -A "$work/out2" | grep -vcx "\.scrollwise-state\.json") == 2 ]] || fail "csv: $(ls -A "$work/out2")"

# Several formats from one download: each file as a run of its own format writes it (the attachment
# signatures aside, which the server renews every second, and the end of the range, which without
# --before is the moment of the run).
unsigned() { sed -E -e 's/\?ex=[^ ",]*//g' -e '/^Before: /d' "$1"; }
run txt-csv 0 "30 messages exported to 2 files" "$cli" export "${account[@]}" -c "$channel" -f txt,csv,txt \
  -o "$work/out6/%C.txt"
run csv-alone 0 "30 messages exported to 1 files" "$cli" export "${account[@]}" -c "$channel" -f csv \
  -o "$work/out7/%C.csv"
[[ $(ls "$work/out6" | tr '\n' ' ') == 'general-1.csv general-1.txt ' ]] || fail "txt-csv: $(ls "$work/out6")"
cmp -s <(unsigned "$work/out6/general-1.txt") <(unsigned "$work/out1/general-1.txt") || fail "txt-csv: text differs"
cmp -s <(unsigned "$work/out6/general-1.csv") <(unsigned "$work/out7/general-1.csv") || fail "txt-csv: CSV differs"
run format-list 2 "--format must be one of" "$cli" export "${account[@]}" -c "$channel" -f txt,pdf
run html-themes 2 "one HTML theme only" "$cli" export "${account[@]}" -c "$channel" -f html-dark,json,html-light

run no-messages 0 "general-1：没有消息" "$cli" export "${account[@]}" -c "$channel" -o "$work/out3/" \
  --after '2016/01/01 00:00:00' --before '2017/01/01 00:00:00'
run bad-filter 1 "general-1：过滤表达式无效" "$cli" export "${account[@]}" -c "$channel" -o "$work/out4/" --filter 'a)'
[[ ! -e $work/out4 || -z $(ls -A "$work/out4") ]] || fail "bad-filter: files left"

run format 2 "--format must be one of" "$cli" export "${account[@]}" -c "$channel" -f pdf
run parallel 2 "--parallel" "$cli" export "${account[@]}" -c "$channel" --parallel 0
run date 2 "--after must be" "$cli" export "${account[@]}" -c "$channel" --after '2024-01-01'
run impossible-date 2 "--before must be" "$cli" export "${account[@]}" -c "$channel" --before '2024/02/30 00:00:00'
run bad-id 2 "-c takes" "$cli" export "${account[@]}" -c 30/../1
run short-id 2 "(15 to 25 decimal digits), not '301'" "$cli" export "${account[@]}" -c 301
run nothing 2 "say what to export" "$cli" export "${account[@]}"
run scopes 2 "excludes" "$cli" export "${account[@]}" --all --dm

# Names with NUL and control characters: every channel gets its own file and none is named like the
# program's own files; the terminal sees the control characters as escapes, never raw.
cat >"$work/hostile.json" <<'JSON'
{"tokens": [{"token": "user-token", "user_id": "100"}],
 "users": [{"id": "100", "username": "alice", "discriminator": "0", "avatar": null}],
 "guilds": [{"id": "1100000000000000200", "name": ".scrollwise-state.json\u0000\u001b[2J", "icon": null,
   "roles": [], "members": [],
   "channels": [{"id": "1100000000000000301", "type": 0, "name": "a\u0000one\u001b[31m", "position": 0},
                {"id": "1100000000000000302", "type": 0, "name": "a\u0000two", "position": 1},
                {"id": "1100000000000000303", "type": 0, "name": ".scrollwise-state", "position": 2}]}],
 "messages": {"1100000000000000301": [{"id": "1191169165885440000", "author": "100", "content": "one"}],
              "1100000000000000302": [{"id": "1191169165885440001", "author": "100", "content": "two"}],
              "1100000000000000303": [{"id": "1191169165885440002", "author": "100", "content": "three"}]}}
JSON
start_fake hostile --world "$work/hostile.json"
hostile=(--token user-token --discord-origin "$origin" -c 1100000000000000301 -c 1100000000000000302)
dates=(--after '2024/01/01 00:00:00' --before '2024/01/02 00:00:00')
run control-names 0 "2 messages exported to 2 files" "$cli" export "${hostile[@]}" "${dates[@]}" -o "$work/out8/"
[[ $(ls -A "$work/out8" | wc -l) == 3 ]] || fail "control-names: $(ls -A "$work/out8")"
python3 -c 'import json, sys; json.load(open(sys.argv[1]))' "$work/out8/.scrollwise-state.json" ||
  fail "control-names: the state file was overwritten"
grep -q $'\e' "$work/out" "$work/err" && fail "control-names: ESC reached the terminal"
grep -qF 'a\x00one\x1B[31m' "$work/err" || fail "control-names: $(cat "$work/err")"
run reserved-name 1 "keeps this name for its own files" "$cli" export --token user-token --discord-origin "$origin" \
  -c 1100000000000000303 "${dates[@]}" -o "$work/out9/%C.json"
[[ ! -e $work/out9/.scrollwise-state.json ]] || fail "reserved-name: a document took the state file's name"

# Cells that a spreadsheet would evaluate: exact by default, started with ' on request; a sync must
# ask the same way as the export it adds to.
cat >"$work/formulas.json" <<'JSON'
{"tokens": [{"token": "user-token", "user_id": "100"}],
 "users": [{"id": "100", "username": "=cmd", "discriminator": "0", "avatar": null}],
 "guilds": [{"id": "1100000000000000200", "name": "G", "icon": null, "roles": [], "members": [],
   "channels": [{"id": "1100000000000000301", "type": 0, "name": "sheet", "position": 0}]}],
 "messages": {"1100000000000000301": [{"id": "1191169165885440000", "author": "100", "content": "=1+2"}]}}
JSON
start_fake formulas --world "$work/formulas.json"
formulas=(--token user-token --discord-origin "$origin" -c 1100000000000000301 "${dates[@]}" -f csv)
run csv-exact 0 "1 messages exported" "$cli" export "${formulas[@]}" -o "$work/out10/"
grep -qF '"100","=cmd",' "$work"/out10/*.csv && grep -qF ',"=1+2",' "$work"/out10/*.csv ||
  fail "csv-exact: $(cat "$work"/out10/*.csv)"
run csv-for-spreadsheets 0 "1 messages exported" "$cli" export "${formulas[@]}" -o "$work/out11/" --csv-for-spreadsheets
grep -qF "\"100\",\"'=cmd\"," "$work"/out11/*.csv && grep -qF ",\"'=1+2\"," "$work"/out11/*.csv ||
  fail "csv-for-spreadsheets: $(cat "$work"/out11/*.csv)"
run csv-sync-differs 1 "other options (csvForSpreadsheets)" "$cli" export "${formulas[@]}" -o "$work/out11/" --sync

# Ctrl-C while the export waits out a rate limit: exit 130 at once, no document left.
start_fake limited --synthetic 50 --rate-limit 1 --rate-reset 60
"$cli" export --token user-token --discord-origin "$origin" --all -o "$work/out5/" >"$work/out" 2>"$work/err" &
export_pid=$!
sleep 1.5
kill -INT $export_pid
started=$(date +%s%N)
status=0
wait $export_pid || status=$?
took=$((($(date +%s%N) - started) / 1000000))
[[ $status == 130 ]] || fail "interrupt: status $status"
((took < 2000)) || fail "interrupt: took ${took} ms"
[[ ! -e $work/out5 || -z $(ls -A "$work/out5") ]] || fail "interrupt: files left: $(ls -A "$work/out5")"

exit $failures
