// The Archive view as a user meets it: an archive the command line exported from fake-discord,
// opened by its folder, browsed, searched with the filter language and opened at a found message;
// a file that is not an archive and a query that cannot be read, each with its own message.
import { expect, test, type Page } from '@playwright/test'
import { execFile } from 'node:child_process'
import { chmodSync, existsSync, mkdtempSync, readdirSync, readFileSync, rmSync, writeFileSync } from 'node:fs'
import { tmpdir } from 'node:os'
import { join } from 'node:path'
import { fileURLToPath } from 'node:url'
import { promisify } from 'node:util'
import { startFakeDiscord, type FakeDiscordProcess } from './fakeDiscordServer'
import { APP_VIEWPORT, loopbackContext, startServe, type ServeProcess } from './serveServer'

test.describe.configure({ mode: 'serial', timeout: 120_000 })

const CLI =
  process.env.SCROLLWISE_CLI ?? fileURLToPath(new URL('../../build/cli/scrollwise-cli', import.meta.url))
const run = promisify(execFile)

let work: string
let out: string
let opened: string
let discord: FakeDiscordProcess
let serve: ServeProcess
let page: Page

test.beforeAll(async ({ browser }) => {
  work = mkdtempSync(join(tmpdir(), 'scrollwise-e2e-archive-'))
  out = join(work, 'out')
  // An xdg-open that records what it was asked to open instead of starting a browser.
  opened = join(work, 'opened')
  writeFileSync(join(work, 'xdg-open'), `#!/bin/sh\nprintf '%s\\n' "$1" >> '${opened}'\n`)
  chmodSync(join(work, 'xdg-open'), 0o755)

  discord = await startFakeDiscord(['--synthetic', '40', '--channels', '2'])
  const origin = ['--token', 'user-token', '--discord-origin', discord.origin]
  const { stdout: guilds } = await run(CLI, ['guilds', ...origin])
  const guildId = guilds
    .split('\n')
    .find((line) => line.includes('Synthetic Guild'))!
    .split('\t')[0]
  await run(CLI, [
    ...['export', ...origin, '--guild', guildId, '-f', 'html-dark,archive', '-o', `${out}/`],
    ...['--after', '2000/01/01 00:00:00', '--threads', 'all'],
  ])
  // Everything the view shows comes from the archive: Discord is gone before the page opens.
  await discord.stop()

  serve = await startServe([], { PATH: `${work}:${process.env.PATH}` })
  const context = await loopbackContext(browser, { viewport: APP_VIEWPORT })
  page = await context.newPage()
  await page.goto(serve.url)
  await page.getByTestId('nav-archive').click()
})

test.afterAll(async () => {
  await page?.context().close()
  await serve?.stop()
  if (work) rmSync(work, { recursive: true, force: true })
})

test('a file that is not an archive is refused in the archive’s words', async () => {
  const notes = join(work, 'notes.sqlite')
  writeFileSync(notes, 'shopping list: coffee, milk')
  await page.getByTestId('archive-path').fill(notes)
  await page.getByTestId('archive-path').press('Enter')
  await expect(page.getByTestId('archive-error')).toHaveText(
    `${notes} is not a Scrollwise archive: choose an archive (archive.sqlite in an export folder) or a new file name.`,
  )
  await expect(page.getByTestId('archive-tree')).toBeHidden()
  expect(readFileSync(notes, 'utf8')).toBe('shopping list: coffee, milk')
})

test('the export folder opens as the archive, with its channels, threads and counts', async () => {
  await page.getByTestId('archive-path').fill(out)
  await page.getByTestId('archive-open').click()
  await expect(page.getByTestId('archive-summary')).toContainText(join(out, 'archive.sqlite'))
  const tree = page.getByTestId('archive-tree')
  await expect(tree).toContainText('Synthetic Guild')
  await expect(tree).toContainText('Text Channels')
  await expect(tree.getByTestId('archive-channel')).toHaveCount(2)
  await expect(tree.getByTestId('archive-channel').first()).toContainText('40 messages')
  await expect(tree.getByTestId('archive-thread').first()).toContainText('10 messages')
})

test('a word is found across the channels, marked in each hit, and narrowed to one channel', async () => {
  await page.getByTestId('archive-query').fill('coffee')
  await page.getByTestId('archive-query').press('Enter')
  const hits = page.getByTestId('archive-hit')
  await expect(hits.first()).toBeVisible()
  const marks = page.getByTestId('archive-hits').locator('mark')
  expect(await marks.count()).toBeGreaterThanOrEqual(await hits.count())
  for (const mark of await marks.allInnerTexts()) expect(mark.toLowerCase()).toBe('coffee')
  const places = new Set(
    (await hits.locator('.sw-archive__hit-head').allInnerTexts()).map(
      (head) => /#([^\n]+?)\s*(?:\n|$)/.exec(head)?.[1],
    ),
  )
  expect(places.size).toBeGreaterThan(1)
  await page.screenshot({ path: test.info().outputPath('archive-light.png'), fullPage: true })

  // A channel of the tree narrows the search to it and its threads.
  const general = page.getByTestId('archive-tree').locator('.sw-archive__channels > li').first()
  const channelName = (await general.getByTestId('archive-channel').getByRole('button').innerText()).replace(
    /^#\s*/,
    '',
  )
  const threadNames = await general.getByTestId('archive-thread').getByRole('button').allInnerTexts()
  const inScope = [channelName, ...threadNames].map((name) => `#${name.trim()}`)
  await general.getByTestId('archive-channel').getByRole('button').click()
  await expect(page.getByTestId('archive-query')).toBeFocused()
  await page.keyboard.press('Enter')
  await expect
    .poll(async () => {
      const heads = await hits.locator('.sw-archive__hit-head').allInnerTexts()
      return heads.length > 0 && heads.every((head) => inScope.some((place) => head.includes(place)))
    })
    .toBe(true)
})

test('a hit opens in its exported page at the message', async () => {
  const hit = page.getByTestId('archive-hit').first()
  await hit.getByRole('button', { name: 'Open in page' }).click()
  await expect
    .poll(() => (existsSync(opened) ? readFileSync(opened, 'utf8').trim() : ''))
    .toMatch(/^file:\/\/.+\.html#chatlog__message-container-\d+$/)
  await expect(hit.getByTestId('archive-no-page')).toBeHidden()
})

test('the chosen channel exports again from the archive alone, in Home’s format and folder', async () => {
  const again = join(work, 'again')
  await page.getByTestId('nav-home').click()
  await page.getByTestId('output-path').fill(`${again}/`)
  await page.getByTestId('nav-archive').click()
  await expect(page.getByTestId('archive-export-what')).toContainText(`${again}/`)
  await page.getByTestId('archive-export-button').click()
  await expect(page.getByTestId('archive-export-outcome')).toContainText('40 messages written', {
    timeout: 60_000,
  })
  expect(readdirSync(again).filter((name) => name.endsWith('.txt'))).toHaveLength(1)
})

test('the archive’s site is built beside it, with progress, and opens from disk', async () => {
  await expect(page.getByTestId('archive-site-path')).toHaveValue(join(out, 'site'))
  await page.getByTestId('archive-site-build').click()
  await expect(page.getByTestId('archive-site-built')).toContainText(join(out, 'site'), { timeout: 60_000 })
  expect(existsSync(join(out, 'site', 'index.html'))).toBe(true)
  await page.getByTestId('archive-site-open').click()
  await expect
    .poll(() => readFileSync(opened, 'utf8').trim().split('\n').pop())
    .toBe(`file://${join(out, 'site', 'index.html')}`)
})

test('a query that cannot be read shows the filter’s error and where reading stopped', async () => {
  await page.getByTestId('archive-query').fill('coffee ) from:alice')
  await page.getByTestId('archive-query').press('Enter')
  const error = page.getByTestId('archive-query-error')
  await expect(error).toContainText('The filter expression cannot be read: ) from:alice')
  await expect(error.locator('.sw-archive__unread')).toHaveText(') from:alice')
  await expect(page.getByTestId('archive-hits')).toBeHidden()
  await page.getByTestId('nav-settings').click()
  await page.getByTestId('theme-Dark').click()
  await page.getByTestId('nav-archive').click()
  await page.screenshot({ path: test.info().outputPath('archive-dark.png'), fullPage: true })
})

test('in a right-to-left language the view reads right to left in its own words', async () => {
  await page.getByTestId('nav-settings').click()
  await page.getByTestId('language-select').click()
  await page.getByRole('option', { name: 'العربية' }).click()
  await expect(page.locator('html')).toHaveAttribute('dir', 'rtl')
  await page.getByTestId('nav-archive').click()
  await expect(page.getByTestId('archive-search')).toContainText('بحث')
  const tree = (await page.getByTestId('archive-tree').locator('summary').first().boundingBox())!
  const name = (await page
    .getByTestId('archive-tree')
    .getByTestId('archive-guild-name')
    .first()
    .boundingBox())!
  // The server's name starts from the right edge of its row.
  expect(name.x + name.width).toBeGreaterThan(tree.x + tree.width - 80)
  await page.screenshot({ path: test.info().outputPath('archive-ar.png'), fullPage: true })
})
