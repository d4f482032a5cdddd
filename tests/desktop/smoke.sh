#!/usr/bin/env bash
# Starts the real desktop program without a display and checks what a user would see first: the
# window's title and size, a command answered over the bridge from the page, the start-up log line,
# and signing in through the bridge to a fake-discord world. Leaves report.json and screenshot.png
# in the output folder.
#   smoke.sh <scrollwise binary> <output folder> <version it must report> <fake-discord> <world file>
set -euo pipefail
program=$1
out=$2
version=$3
fake=$4
world=$5
source "$(dirname "$0")/offscreen_env.sh" "$out"

source "$(dirname "$0")/../support/fake_discord.sh"
trap 'kill "${fake_discord_pids[@]}" 2>/dev/null' EXIT
start_fake_discord "$fake" "$out/fake" --world "$world"
# Only the fake world on 127.0.0.1 is reached directly; everything else goes to the dead proxy.
export NO_PROXY=127.0.0.1
SCROLLWISE_SMOKE_DISCORD_ORIGIN=$origin
export SCROLLWISE_SMOKE_DISCORD_ORIGIN SCROLLWISE_SMOKE_DISCORD_TOKEN=user-token

status=0
timeout 150 "$program" || status=$?
[ -f "$out/report.json" ] || { echo "no report: scrollwise exited with status $status" >&2; exit 1; }
cat "$out/report.json"

node - "$out/report.json" "$version" <<'JS'
const report = JSON.parse(require('fs').readFileSync(process.argv[2], 'utf8'))
const expect = (what, actual, wanted) => {
  if (JSON.stringify(actual) !== JSON.stringify(wanted)) {
    console.error(`${what}: got ${JSON.stringify(actual)}, expected ${JSON.stringify(wanted)}`)
    process.exitCode = 1
  }
}
expect('error', report.error, undefined)
expect('title', report.title, 'Quirevault - Scrollwise')
expect('size', [report.width, report.height], [980, 720])
expect('minimum size', [report.minWidth, report.minHeight], [860, 600])
const answer = JSON.parse(report.getAppInfo ?? '{}')
expect('get_app_info succeeded', answer.ok, true)
expect('get_app_info keys', Object.keys(answer.value ?? {}), ['version', 'defaultOutputPath', 'homeDir', 'platform'])
expect('version', answer.value?.version, process.argv[3])
expect('platform', answer.value?.platform, 'linux')
const home = JSON.parse(report.homeScreen ?? '{}')
expect('home screen shown', home.channelCard, true)
expect('account chip', home.accountChip, 'Not connected')
const connect = JSON.parse(report.discordConnect ?? '{}')
expect('discord_connect', [connect.ok, connect.error], [true, null])
expect('account name', connect.accountName, 'Alice')
JS

# The log records a fixed text by its id and its English words.
grep -rq --include=scrollwise.log "desktop.mainWindowShown: Main window created and brought to the front" "$home" ||
  { echo "start-up log line missing" >&2; exit 1; }
# The page's own bridge client wrote its start line through write_log.
grep -rq --include=scrollwise.log "\[info\] 前端启动，URL=app://scrollwise/" "$home" ||
  { echo "the page's start line is missing from the application log" >&2; exit 1; }
[ "$(stat -c %s "$out/screenshot.png")" -gt 5000 ] || { echo "screenshot missing or empty" >&2; exit 1; }
echo "desktop smoke test passed"
