#!/usr/bin/env bash
# Starts the real desktop program with a web view whose render process exits with status 7 before
# the page loads, and checks the fatal stop: the error box shows alone, not over an empty main
# window, it gives the render process's own exit code, and the program exits with status 1.
#   fatal_stop.sh <scrollwise binary> <output folder>
set -euo pipefail
program=$1
out=$2
source "$(dirname "$0")/offscreen_env.sh" "$out"

# The web view starts each render process through this prefix, which stops it straight away.
printf '#!/bin/sh\nexit 7\n' >"$out/failing-renderer"
chmod +x "$out/failing-renderer"
export QTWEBENGINE_CHROMIUM_FLAGS="$QTWEBENGINE_CHROMIUM_FLAGS --renderer-cmd-prefix=$out/failing-renderer"
# Start-up errors are worded in the locale's language; Chinese keeps them as first written.
export LANGUAGE=zh_CN

# The web view sometimes sees a render process that exits while it is still being launched as a
# failed launch without an exit code, and reports code 0; such a start is tried again, up to three times.
for attempt in 1 2 3; do
  rm -f "$out/report.json"
  status=0
  timeout 150 "$program" || status=$?
  [ -f "$out/report.json" ] || { echo "no report: scrollwise exited with status $status" >&2; exit 1; }
  grep -q '(exit code 0)' "$out/report.json" || break
  echo "attempt $attempt: the web view reported a failed launch without an exit code" >&2
done
cat "$out/report.json"

node - "$out/report.json" "$status" <<'JS'
const report = JSON.parse(require('fs').readFileSync(process.argv[2], 'utf8'))
const expect = (what, actual, wanted) => {
  if (JSON.stringify(actual) !== JSON.stringify(wanted)) {
    console.error(`${what}: got ${JSON.stringify(actual)}, expected ${JSON.stringify(wanted)}`)
    process.exitCode = 1
  }
}
expect('error box', report.fatalError, 'Scrollwise 启动失败：the web view stopped (exit code 7)')
expect('main window shown under the error box', report.mainWindowVisible, false)
expect('exit status', Number(process.argv[3]), 1)
JS
echo "desktop fatal stop test passed"
