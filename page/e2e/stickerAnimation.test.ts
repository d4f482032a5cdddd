import { expect, test, type Page } from '@playwright/test'
import { execFile } from 'node:child_process'
import { mkdtempSync, readdirSync, readFileSync, rmSync, writeFileSync } from 'node:fs'
import { tmpdir } from 'node:os'
import { basename, join } from 'node:path'
import { fileURLToPath, pathToFileURL } from 'node:url'
import { promisify } from 'node:util'
import { startFakeDiscord } from './fakeDiscordServer'

// An animated sticker is data from whoever made it. Its animation may carry expressions, script
// that a full Lottie player runs; an exported page must show the sticker without running any.
// Exported through the real command line against fake-discord, then opened from disk, online
// (the player comes from its public address, here answered with the npm package's own copy)
// and offline (the player and the animation stored with the media).

const CLI =
  process.env.SCROLLWISE_CLI ?? fileURLToPath(new URL('../../build/cli/scrollwise-cli', import.meta.url))
const PLAYERS = fileURLToPath(
  new URL('../../engine/export/media/page-libraries/node_modules/lottie-web/build/player/', import.meta.url),
)
const CHANNEL = '1100000000000000301'
const STICKER = '1100000000000000888'
const TITLE = 'Guild - general'

// One null layer whose opacity is an expression that reaches the page through Function.
const HOSTILE_ANIMATION = JSON.stringify({
  v: '5.8.1',
  fr: 30,
  ip: 0,
  op: 30,
  w: 160,
  h: 160,
  layers: [
    {
      ty: 3,
      ind: 1,
      ip: 0,
      op: 30,
      st: 0,
      sr: 1,
      ks: {
        o: { a: 0, k: 100, x: 'var $bm_rt; $bm_rt = Function("document.title=\'XSS\'")() || 100;' },
        r: { a: 0, k: 0 },
        p: { a: 0, k: [80, 80, 0] },
        a: { a: 0, k: [0, 0, 0] },
        s: { a: 0, k: [100, 100, 100] },
      },
    },
  ],
})

const world = {
  tokens: [{ token: 'user-token', user_id: '100' }],
  users: [{ id: '100', username: 'alice', global_name: 'Alice', discriminator: '0', avatar: null }],
  guilds: [
    {
      id: '1100000000000000200',
      name: 'Guild',
      icon: null,
      roles: [],
      members: [],
      channels: [{ id: CHANNEL, type: 0, name: 'general', position: 0 }],
    },
  ],
  messages: {
    [CHANNEL]: [
      {
        id: '1191169543372800000',
        author: '100',
        content: '',
        sticker_items: [{ id: STICKER, name: 'wave', format_type: 3 }],
      },
    ],
  },
  cdn: [{ path: `/stickers/${STICKER}.json`, content_type: 'application/json', text: HOSTILE_ANIMATION }],
  placeholder_media: true,
}

let work: string
const documents: { online?: string; offline?: string } = {}

async function exportChannel(origin: string, folder: string, media: boolean): Promise<string> {
  const out = join(work, folder)
  await promisify(execFile)(CLI, [
    ...['export', '--token', 'user-token', '--discord-origin', origin, '-c', CHANNEL],
    ...[
      '-f',
      'html-dark',
      '-o',
      `${out}/`,
      '--after',
      '2024/01/01 00:00:00',
      '--before',
      '2024/01/02 00:00:00',
    ],
    ...(media ? ['--media'] : []),
  ])
  const html = readdirSync(out).filter((name) => name.endsWith('.html'))
  expect(html).toHaveLength(1)
  return join(out, html[0])
}

test.beforeAll(async () => {
  work = mkdtempSync(join(tmpdir(), 'scrollwise-sticker-'))
  writeFileSync(join(work, 'world.json'), JSON.stringify(world))
  const discord = await startFakeDiscord(['--world', join(work, 'world.json')])
  try {
    documents.online = await exportChannel(discord.origin, 'online', false)
    documents.offline = await exportChannel(discord.origin, 'offline', true)
  } finally {
    await discord.stop()
  }
})

test.afterAll(() => rmSync(work, { recursive: true, force: true }))

// Opens a document; the player's public address gets the package's file of the same name and
// the sticker's address the hostile animation, everything else is refused.
async function open(page: Page, path: string): Promise<void> {
  await page.route(
    (url) => url.protocol !== 'file:',
    (route) => {
      const url = new URL(route.request().url())
      if (url.hostname === 'cdnjs.cloudflare.com' && url.pathname.includes('/lottie-web/')) {
        return route.fulfill({
          contentType: 'text/javascript',
          body: readFileSync(join(PLAYERS, basename(url.pathname))),
        })
      }
      if (url.pathname === `/stickers/${STICKER}.json`) {
        return route.fulfill({
          contentType: 'application/json',
          headers: { 'access-control-allow-origin': '*' },
          body: HOSTILE_ANIMATION,
        })
      }
      return route.abort('blockedbyclient')
    },
  )
  await page.goto(pathToFileURL(path).href)
  await page.waitForLoadState('load')
}

// The sticker is drawn, and a few frames later the page is still its own.
async function expectStickerPlaysHarmlessly(page: Page): Promise<void> {
  await expect(page.locator('.chatlog__sticker--media > svg')).toHaveCount(1)
  await page.waitForFunction(() => {
    const player = (window as unknown as { lottie: { getRegisteredAnimations(): { isLoaded: boolean }[] } })
      .lottie
    const animations = player.getRegisteredAnimations()
    return animations.length === 1 && animations[0].isLoaded
  })
  for (let frame = 0; frame < 5; frame++) {
    await page.evaluate(() => new Promise((resolve) => requestAnimationFrame(resolve)))
  }
  await expect(page).toHaveTitle(TITLE)
}

test('an online page plays a sticker without running its expressions', async ({ page }) => {
  await open(page, documents.online!)
  await expectStickerPlaysHarmlessly(page)
})

test('an offline page plays a stored sticker without running its expressions', async ({ page }) => {
  await open(page, documents.offline!)
  await expectStickerPlaysHarmlessly(page)
  const stored = readdirSync(join(work, 'offline'), { recursive: true }).map(String)
  const script = stored.find((name) => name.endsWith('.json.js'))
  expect(script).toBeDefined()
  expect(readFileSync(join(work, 'offline', script!), 'utf8')).not.toContain('document.title')
})
