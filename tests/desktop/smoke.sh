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
rm -rf "$out"
home="$out/home"
mkdir -p "$home"
mkdir -m 700 "$out/runtime"

source "$(dirname "$0")/../support/fake_discord.sh"
trap 'kill "${fake_discord_pids[@]}" 2>/dev/null' EXIT
start_fake_discord "$fake" "$out/fake" --world "$world"

# A home of its own, so that the test reads only what this run wrote.
export HOME="$home" XDG_CONFIG_HOME="$home/.config" XDG_STATE_HOME="$home/.local/state"
export XDG_DATA_HOME="$home/.local/share" XDG_CACHE_HOME="$home/.cache" XDG_RUNTIME_DIR="$out/runtime"
unset DBUS_SESSION_BUS_ADDRESS
export QT_QPA_PLATFORM=offscreen
# Qt WebEngine refuses to start its sandbox as root.
[ "$(id -u)" -ne 0 ] || export QTWEBENGINE_DISABLE_SANDBOX=1
# The page's start-up probe asks for Discord; send the host's client and the web view's own
# requests to a closed loopback port so that nothing leaves this machine. Only the fake world on
# 127.0.0.1 is reached directly.
dead=http://127.0.0.1:9
export HTTPS_PROXY=$dead HTTP_PROXY=$dead ALL_PROXY=$dead NO_PROXY=127.0.0.1
export QTWEBENGINE_CHROMIUM_FLAGS="--proxy-server=$dead --disable-gpu"
export SCROLLWISE_SMOKE_DIR="$out"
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

grep -rq --include=scrollwise.log "主窗口已创建并置前" "$home" || { echo "start-up log line missing" >&2; exit 1; }
# The page's own bridge client wrote its start line through write_log.
grep -rq --include=scrollwise.log "\[info\] 前端启动，URL=app://scrollwise/" "$home" ||
  { echo "the page's start line is missing from the application log" >&2; exit 1; }
[ "$(stat -c %s "$out/screenshot.png")" -gt 5000 ] || { echo "screenshot missing or empty" >&2; exit 1; }
echo "desktop smoke test passed"
