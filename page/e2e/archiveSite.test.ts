import { expect, test } from '@playwright/test'
import { execFile } from 'node:child_process'
import { mkdtempSync, rmSync, writeFileSync } from 'node:fs'
import { tmpdir } from 'node:os'
import { join } from 'node:path'
import { fileURLToPath, pathToFileURL } from 'node:url'
import { promisify } from 'node:util'
import { startFakeDiscord, type FakeDiscordProcess } from './fakeDiscordServer'

// An archive site, made by the real command line from an archive of fake-discord's guild, then
// opened from disk with every other address refused: its search finds a word in two channels from the
// index files alone and leads to the message in its channel's page.

const CLI =
  process.env.SCROLLWISE_CLI ?? fileURLToPath(new URL('../../build/cli/scrollwise-cli', import.meta.url))
const GUILD = '1100000000000000200'
const GENERAL = '1100000000000000301'
const RANDOM = '1100000000000000302'
const IN_GENERAL = '1191169417543680000'
const IN_RANDOM = '1191170172518400000'

const author = '100'
// Enough messages before the hit in random that its page must scroll to show it.
const filler = Array.from({ length: 60 }, (_, i) => ({
  id: String(1191169669201920000n + BigInt(i) * 4194304n),
  author,
  content: `filler message ${i}`,
}))

const world = {
  tokens: [{ token: 'user-token', user_id: author }],
  users: [{ id: author, username: 'alice', global_name: 'Alice', discriminator: '0', avatar: null }],
  guilds: [
    {
      id: GUILD,
      name: 'Guild',
      icon: null,
      roles: [],
      members: [],
      channels: [
        { id: GENERAL, type: 0, name: 'general', position: 0 },
        { id: RANDOM, type: 0, name: '<img src=x onerror=alert(1)>', position: 1 },
      ],
    },
  ],
  messages: {
    [GENERAL]: [
      { id: '1191169165885440000', author, content: 'good morning' },
      { id: IN_GENERAL, author, content: 'The Lighthouse keeps its light on <b>tonight</b>' },
    ],
    [RANDOM]: [...filler, { id: IN_RANDOM, author, content: 'a lighthouse, far away' }],
  },
}

let work: string
let discord: FakeDiscordProcess
let index: string

test.beforeAll(async () => {
  work = mkdtempSync(join(tmpdir(), 'scrollwise-site-'))
  writeFileSync(join(work, 'world.json'), JSON.stringify(world))
  discord = await startFakeDiscord(['--world', join(work, 'world.json')])
  const run = promisify(execFile)
  await run(CLI, [
    'export',
    '--token',
    'user-token',
    '--discord-origin',
    discord.origin,
    '--guild',
    GUILD,
    '-f',
    'archive',
    '-o',
    `${join(work, 'out')}/`,
  ])
  await discord.stop()
  await run(CLI, ['site', join(work, 'out'), '-o', join(work, 'site'), '--locale', 'en-US'])
  index = join(work, 'site', 'index.html')
})

test.afterAll(() => rmSync(work, { recursive: true, force: true }))

test('the site finds a word in two channels offline and opens the message in its page', async ({ page }) => {
  const requested: string[] = []
  const scriptErrors: string[] = []
  page.on('request', (request) => requested.push(request.url()))
  page.on('pageerror', (error) => scriptErrors.push(error.message))
  page.on('dialog', (dialog) => {
    scriptErrors.push(`dialog: ${dialog.message()}`)
    void dialog.dismiss()
  })
  await page.route(
    (url) => url.protocol !== 'file:',
    (route) => route.abort('blockedbyclient'),
  )
  await page.goto(pathToFileURL(index).href)

  await expect(page.locator('.site-channel__name')).toHaveText(['general', '<img src=x onerror=alert(1)>'])
  const search = page.getByRole('searchbox')
  await search.fill('LIGHTHOUSE')
  await search.press('Enter')
  const hits = page.locator('.site-search__hit')
  await expect(hits).toHaveCount(2)
  // Newest first, each with its place, its author and the word marked.
  await expect(hits.locator('.site-search__place')).toHaveText([
    'Guild / <img src=x onerror=alert(1)>',
    'Guild / general',
  ])
  await expect(hits.locator('.site-search__author')).toHaveText(['Alice', 'Alice'])
  await expect(hits.locator('mark')).toHaveText(['lighthouse', 'Lighthouse'])
  await expect(hits.nth(1).locator('.site-search__snippet')).toContainText('<b>tonight</b>')

  // The index and the search load nothing but the site's own files.
  expect(requested.filter((url) => !url.startsWith('file:'))).toEqual([])

  await hits.first().click()
  await expect(page).toHaveURL(
    new RegExp(`/channels/${RANDOM}\\.html#chatlog__message-container-${IN_RANDOM}$`),
  )
  const target = page.locator(`#chatlog__message-container-${IN_RANDOM}`)
  await expect(target).toBeInViewport()
  await expect(page.locator('#chatlog__message-container-1191169669201920000')).not.toBeInViewport()

  // The channel's page searches the whole archive too.
  const again = page.getByRole('searchbox')
  await again.fill('lighthouse')
  await again.press('Enter')
  await expect(page.locator('.site-search__hit')).toHaveCount(2)
  await page.locator('.site-search__hit').nth(1).click()
  await expect(page).toHaveURL(
    new RegExp(`/channels/${GENERAL}\\.html#chatlog__message-container-${IN_GENERAL}$`),
  )
  await expect(page.locator(`#chatlog__message-container-${IN_GENERAL}`)).toBeInViewport()

  // Of many hits, the newest fifty are shown, and the count says so.
  await page.getByRole('searchbox').fill('filler')
  await page.getByRole('searchbox').press('Enter')
  await expect(page.locator('.site-search__note')).toHaveText('60 results; the newest 50 are shown')
  await expect(page.locator('.site-search__hit')).toHaveCount(50)
  await expect(page.locator('.site-search__hit').first()).toContainText('filler message 59')

  await page.getByRole('searchbox').fill('nowhere')
  await page.getByRole('searchbox').press('Enter')
  await expect(page.locator('.site-search__note')).toHaveText('No results')
  expect(scriptErrors).toEqual([])
})
