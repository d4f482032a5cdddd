// @vitest-environment node
import { spawnSync } from 'node:child_process'
import { existsSync } from 'node:fs'
import { fileURLToPath } from 'node:url'
import { expect, it } from 'vitest'
import { EXPORT_FORMATS } from '../src/export/formats'

// The engine's format table as the command line lists it; the page keeps its own copy for the screens.
const CLI =
  process.env.SCROLLWISE_CLI ?? fileURLToPath(new URL('../../build/cli/scrollwise-cli', import.meta.url))

function run(...args: string[]) {
  if (!existsSync(CLI))
    throw new Error(
      `scrollwise-cli is not at ${CLI}: build it (cmake --build build) or name it in SCROLLWISE_CLI`,
    )
  return spawnSync(CLI, args, { encoding: 'utf8', timeout: 30_000 })
}

it("holds the engine's format table: ids, labels, words and extensions in table order", () => {
  const listed = run('formats', '--json')
  expect(listed.status, `scrollwise-cli formats --json failed: ${listed.stderr}`).toBe(0)
  expect(
    JSON.parse(listed.stdout),
    "src/export/formats.ts no longer matches the engine's format table: update it",
  ).toEqual(EXPORT_FORMATS)
})
