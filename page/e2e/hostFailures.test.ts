// What the user is told when the machine around the interface fails: a file manager that cannot be
// started, server icons that cannot be loaded.
import { expect, test, type Page } from '@playwright/test'
import { chmodSync, mkdtempSync, rmSync, writeFileSync } from 'node:fs'
import { tmpdir } from 'node:os'
import { join } from 'node:path'
import { startFakeDiscord, type FakeDiscordProcess } from './fakeDiscordServer'
import { APP_VIEWPORT, loopbackContext, startServe, type ServeProcess } from './serveServer'

test.describe.configure({ mode: 'serial', timeout: 120_000 })

let discord: FakeDiscordProcess
let serve: ServeProcess
let page: Page
let bin: string
let outDir: string

test.beforeAll(async ({ browser }) => {
  // An xdg-open that finds nothing to open with, as on a machine without a desktop.
  bin = mkdtempSync(join(tmpdir(), 'scrollwise-e2e-bin-'))
  writeFileSync(join(bin, 'xdg-open'), '#!/bin/sh\nexit 3\n')
  chmodSync(join(bin, 'xdg-open'), 0o755)
  outDir = mkdtempSync(join(tmpdir(), 'scrollwise-e2e-out-'))
  discord = await startFakeDiscord(['--synthetic', '5', '--channels', '1'])
  serve = await startServe(['--discord-origin', discord.origin], { PATH: `${bin}:${process.env.PATH}` })
  const context = await loopbackContext(browser, { viewport: APP_VIEWPORT })
  // Every server icon fails to load, as when the image host is blocked or offline.
  await context.route(/\/icons\//, (route) => route.abort('blockedbyclient'))
  page = await context.newPage()
  await page.goto(serve.url)
})

test.afterAll(async () => {
  await page?.context().close()
  await serve?.stop()
  await discord?.stop()
  for (const dir of [bin, outDir]) if (dir) rmSync(dir, { recursive: true, force: true })
})

test('a server icon that cannot be loaded shows the server glyph', async () => {
  await page.getByTestId('account-chip').click()
  await page.getByTestId('token-input').fill('user-token')
  await page.getByTestId('token-input').press('Enter')
  await expect(page.getByTestId('account-modal')).toBeHidden()
  await page.getByTestId('channel-card').click()
  const drawer = page.getByTestId('drawer')
  const server = drawer.locator('.sw-drawer__server').filter({ hasText: 'Synthetic Guild' })
  await expect(server.getByTestId('server-glyph')).toHaveText('🏛')
  await expect(server.locator('img')).toHaveCount(0)
  await server.click()
  await drawer.locator('.sw-drawer__row[role="checkbox"]:not(.is-disabled)').first().click()
  await drawer.getByTestId('drawer-done').click()
})

test('a folder the file manager cannot open is named, so the user can open it', async () => {
  await page.getByTestId('output-path').fill(outDir)
  await page.getByTestId('range-start').fill('2000/01/01')
  await page.getByTestId('range-start').press('Enter')
  await page.getByTestId('export-button').click()
  const result = page.getByTestId('export-result')
  await expect(result).toBeVisible({ timeout: 60_000 })
  const snackbar = page.getByTestId('snackbar')
  await result.getByRole('button', { name: 'Open containing folder' }).click()
  await expect(snackbar).toContainText(`Open it yourself: ${outDir}`)
  await result.getByRole('button', { name: 'Reveal' }).first().click()
  await expect(snackbar).toContainText(`Open it yourself: ${outDir}`)

  await page.getByTestId('nav-settings').click()
  await page.getByRole('button', { name: 'Open log directory' }).click()
  await expect(snackbar).toContainText(`Open it yourself: ${serve.home}`)
})
