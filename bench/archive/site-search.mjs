// Search time of an archive site in Chromium: the site's index.html opened from disk, one word
// searched in a fresh page each time (the search loads its index files then, as a reader's first
// search does), from the Enter key to the hits on screen.
//   node bench/archive/site-search.mjs SITE_FOLDER [WORD] [RUNS]
// Every address but the site's files is refused. Prints the median and the slowest run.
import { createRequire } from 'node:module'
import { join } from 'node:path'
import { pathToFileURL } from 'node:url'

const require = createRequire(new URL('../../page/package.json', import.meta.url))
const { chromium } = require('playwright')

const [site, word = 'coffee', runsText = '9'] = process.argv.slice(2)
if (!site) {
  console.error('usage: node bench/archive/site-search.mjs SITE_FOLDER [WORD] [RUNS]')
  process.exit(2)
}
const runs = Number(runsText)

const browser = await chromium.launch({
  executablePath: process.env.SCROLLWISE_CHROMIUM ?? '/usr/bin/chromium',
  args: ['--no-sandbox', '--disable-gpu', '--host-resolver-rules=MAP * ~NOTFOUND'],
})
const times = []
let hits = ''
try {
  for (let run = 0; run < runs; run++) {
    const page = await browser.newPage()
    await page.route(
      (url) => url.protocol !== 'file:',
      (route) => route.abort('blockedbyclient'),
    )
    await page.goto(pathToFileURL(join(site, 'index.html')).href)
    await page.getByRole('searchbox').waitFor()
    const [ms, note] = await page.evaluate(
      (query) =>
        new Promise((resolve) => {
          const form = document.querySelector('.site-search')
          form.querySelector('input').value = query
          const observer = new MutationObserver(() => {
            const shown = form.querySelector('.site-search__note')
            if (shown) {
              observer.disconnect()
              resolve([performance.now() - started, shown.textContent])
            }
          })
          observer.observe(form, { childList: true, subtree: true })
          const started = performance.now()
          form.requestSubmit()
        }),
      word,
    )
    hits = note
    times.push(ms)
    await page.close()
  }
} finally {
  await browser.close()
}
times.sort((a, b) => a - b)
const median = times[Math.floor(times.length / 2)]
console.log(
  `search "${word}" in Chromium: median ${median.toFixed(1)} ms, slowest ${times[times.length - 1].toFixed(1)} ms over ${runs} runs (${hits})`,
)
