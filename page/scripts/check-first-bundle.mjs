// Checks that the page's first bundle (the entry chunk and every chunk it imports statically)
// holds at most two message tables; the other languages must stay chunks of their own that load
// when chosen. Usage: node check-first-bundle.mjs DIST_DIR
import { existsSync, readdirSync, readFileSync } from 'node:fs'
import { dirname, join, resolve } from 'node:path'

const MAX_TABLES = 2
// Every message table holds this key as a property; the code only ever passes it to a lookup.
const TABLE_MARKER = /["'`]date\.week\.0["'`]\s*:/g
// Static imports and re-exports; a dynamic import( is what loads the other languages.
const STATIC_IMPORT = /\b(?:import|export)\s*(?:[\w$*{}\s,]*?\s*from\s*)?["'`](\.{1,2}\/[^"'`]+)["'`]/g

function fail(message) {
  console.error(`check-first-bundle: ${message}`)
  process.exit(1)
}

const dist = process.argv[2]
if (!dist || !existsSync(join(dist, 'index.html')))
  fail(`no built page at ${dist ?? '(no folder given)'}: build the page first (cmake --build build)`)

const html = readFileSync(join(dist, 'index.html'), 'utf8')
const entry = /<script type="module"[^>]*\ssrc="\/?([^"]+)"/.exec(html)?.[1]
if (!entry) fail(`${join(dist, 'index.html')} names no module script`)

const countTables = (text) => text.match(TABLE_MARKER)?.length ?? 0

const firstBundle = new Set()
const pending = [resolve(dist, entry)]
while (pending.length > 0) {
  const file = pending.pop()
  if (firstBundle.has(file)) continue
  if (!existsSync(file)) fail(`${file}, imported by the first bundle, is missing`)
  firstBundle.add(file)
  for (const [, target] of readFileSync(file, 'utf8').matchAll(STATIC_IMPORT))
    pending.push(resolve(dirname(file), target))
}

const chunks = readdirSync(join(dist, 'assets'))
  .filter((name) => name.endsWith('.js'))
  .map((name) => join(dist, 'assets', name))
const allTables = chunks.reduce((sum, file) => sum + countTables(readFileSync(file, 'utf8')), 0)
const firstTables = [...firstBundle].reduce((sum, file) => sum + countTables(readFileSync(file, 'utf8')), 0)

if (firstTables < 1 || allTables <= MAX_TABLES)
  fail(
    `found ${firstTables} tables in the first bundle and ${allTables} in all: the table marker no longer matches`,
  )
if (firstTables > MAX_TABLES)
  fail(
    `the first bundle holds ${firstTables} message tables (at most ${MAX_TABLES}): load the others when chosen`,
  )
console.log(`check-first-bundle: ${firstTables} of ${allTables} message tables in the first bundle`)
