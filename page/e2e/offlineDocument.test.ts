import { expect, test } from '@playwright/test'
import { execFile } from 'node:child_process'
import { mkdtempSync, readdirSync, readFileSync, rmSync, writeFileSync } from 'node:fs'
import { tmpdir } from 'node:os'
import { join } from 'node:path'
import { fileURLToPath, pathToFileURL } from 'node:url'
import { promisify } from 'node:util'
import { startFakeDiscord, type FakeDiscordProcess } from './fakeDiscordServer'

// An HTML export made with media downloaded, through the real command line against fake-discord,
// then opened from disk with every address but this machine refused: its fonts, libraries,
// avatars and emoji all come from the media folder.

const CLI =
  process.env.SCROLLWISE_CLI ?? fileURLToPath(new URL('../../build/cli/scrollwise-cli', import.meta.url))
const CHANNEL = '1100000000000000301'
const FONTS = '/gh/discord-fonts/gg-sans@1/'
const TWEMOJI = '/gh/twitter/twemoji@latest/assets/svg/'
const svg = (colour: string) =>
  `<svg xmlns="http://www.w3.org/2000/svg" width="36" height="36"><circle cx="18" cy="18" r="16" fill="${colour}"/></svg>`

// fake-discord is the Discord CDN and the mirror of the public page files at once.
const world = {
  tokens: [{ token: 'user-token', user_id: '100' }],
  users: [{ id: '100', username: 'alice', global_name: 'Alice', discriminator: '0', avatar: 'a1b2' }],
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
        id: '1191169165885440000',
        author: '100',
        content: 'Good morning 😀 <:blob:1100000000000000777> {origin}/abc',
      },
      {
        id: '1191169417543680000',
        author: '100',
        content: 'The fix:\n```js\nconst answer = 42\nfunction ask() { return answer }\n```',
        reactions: [{ emoji: { id: null, name: '👍' }, count: 1 }],
      },
      {
        id: '1191169543372800000',
        author: '100',
        content: '',
        sticker_items: [{ id: '1100000000000000888', name: 'wave', format_type: 3 }],
      },
      {
        id: '1191169669201920000',
        type: 20,
        author: '100',
        content: 'Pong!',
        interaction: {
          id: '1100000000000000999',
          type: 2,
          name: 'ping',
          user: { id: '101', username: 'bob', global_name: 'Bob', discriminator: '0', avatar: 'b0b0' },
        },
      },
    ],
  },
  invites: [
    {
      code: 'abc',
      guild: { id: '1100000000000000200', name: 'Guild', icon: 'g1c0' },
      channel: { id: CHANNEL, name: 'general', type: 0 },
    },
  ],
  placeholder_media: true,
  cdn: [
    { path: `${TWEMOJI}1f600.svg`, content_type: 'image/svg+xml', text: svg('#fc3') },
    { path: `${TWEMOJI}1f44d.svg`, content_type: 'image/svg+xml', text: svg('#fa0') },
    ...['normal', 'italic'].flatMap((style) =>
      ['400', '500', '600', '700', '800'].map((weight) => ({
        path: `${FONTS}ggsans-${style}-${weight}.woff2`,
        content_type: 'font/woff2',
        text: 'not a real font',
      })),
    ),
  ],
}

let work: string
let discord: FakeDiscordProcess
let documentPath: string

test.beforeAll(async () => {
  work = mkdtempSync(join(tmpdir(), 'scrollwise-offline-'))
  writeFileSync(join(work, 'world.json'), JSON.stringify(world))
  discord = await startFakeDiscord(['--world', join(work, 'world.json')])
  const out = join(work, 'out')
  await promisify(execFile)(CLI, [
    'export',
    '--token',
    'user-token',
    '--discord-origin',
    discord.origin,
    '-c',
    CHANNEL,
    '-f',
    'html-dark',
    '-o',
    `${out}/`,
    '--media',
    '--after',
    '2024/01/01 00:00:00',
    '--before',
    '2024/01/02 00:00:00',
  ])
  const html = readdirSync(out).filter((name) => name.endsWith('.html'))
  expect(html).toHaveLength(1)
  documentPath = join(out, html[0])
  // The server is gone before the page is opened: nothing can come from it any more.
  await discord.stop()
})

test.afterAll(() => rmSync(work, { recursive: true, force: true }))

test('an offline export shows its messages, highlighted code, emoji and stickers without the network', async ({
  page,
}) => {
  const requested: string[] = []
  const failed: string[] = []
  page.on('request', (request) => requested.push(request.url()))
  page.on('requestfailed', (request) => failed.push(`${request.url()}: ${request.failure()?.errorText}`))
  await page.route(
    (url) => url.protocol !== 'file:' && url.hostname !== '127.0.0.1',
    (route) => route.abort('blockedbyclient'),
  )
  await page.goto(pathToFileURL(documentPath).href)
  await page.waitForLoadState('load')

  await expect(page.locator('.chatlog__message-container')).toHaveCount(4)
  const code = page.locator('.chatlog__markdown-pre--multiline')
  await expect(code).toHaveClass(/\bhljs\b/)
  await expect(code.locator('.hljs-keyword').first()).toHaveText('const')

  // Two emoji in the text, the reaction, the author's avatar twice, the slash command user's and
  // the invite's guild icon.
  const images = page.locator(
    'img.chatlog__emoji, img.chatlog__avatar, img.chatlog__reply-avatar, img.chatlog__embed-invite-guild-icon',
  )
  await expect(images).toHaveCount(7)
  for (const image of await images.all()) {
    await expect(image).toHaveJSProperty('complete', true)
    expect(await image.evaluate((element: HTMLImageElement) => element.naturalWidth)).toBeGreaterThan(0)
  }

  // The animated sticker plays from its stored file.
  await expect(page.locator('.chatlog__sticker--media > svg')).toHaveCount(1)

  await page.evaluate(() => document.fonts.ready)
  expect(failed).toEqual([])
  expect(requested.filter((url) => !url.startsWith('file:'))).toEqual([])
  expect(requested.filter((url) => url.endsWith('.woff2')).length).toBeGreaterThan(0)
  const source = readFileSync(documentPath, 'utf8')
  expect(source).not.toContain('cdnjs.cloudflare.com')
  expect(source).not.toContain('cdn.jsdelivr.net')
})
