// The interface end to end: the real page in Chromium, `scrollwise-cli serve` running the engine,
// and fake-discord answering for Discord with a small generated world (user token "user-token").
import { expect, test, type Page } from '@playwright/test'
import { mkdtempSync, readdirSync, rmSync, statSync } from 'node:fs'
import { tmpdir } from 'node:os'
import { join } from 'node:path'
import { startFakeDiscord, type FakeDiscordProcess } from './fakeDiscordServer'
import { APP_VIEWPORT, loopbackContext, startServe, type ServeProcess } from './serveServer'

test.describe.configure({ mode: 'serial', timeout: 120_000 })

let discord: FakeDiscordProcess
let serve: ServeProcess
let page: Page
let outDir: string
const pageErrors: string[] = []

test.beforeAll(async ({ browser }) => {
  // Three channels of 100 messages from 2023-01-01, four requests per route a second: an export
  // of two channels takes seconds, one of every channel with its threads long enough to cancel.
  discord = await startFakeDiscord([
    '--synthetic',
    '100',
    '--channels',
    '3',
    '--rate-limit',
    '1',
    '--rate-reset',
    '1',
  ])
  serve = await startServe(['--discord-origin', discord.origin])
  outDir = mkdtempSync(join(tmpdir(), 'scrollwise-e2e-out-'))
  const context = await loopbackContext(browser, { viewport: APP_VIEWPORT })
  page = await context.newPage()
  page.on('pageerror', (e) => pageErrors.push(e.message))
  await page.goto(serve.url)
})

test.afterAll(async () => {
  await page?.context().close()
  await serve?.stop()
  await discord?.stop()
  if (outDir) rmSync(outDir, { recursive: true, force: true })
})

async function shot(name: string): Promise<void> {
  await page.screenshot({ path: test.info().outputPath(`${name}.png`) })
}

test('a refused token shows the service message and stays disconnected', async () => {
  await expect(page.getByTestId('not-connected')).toBeVisible()
  await page.getByTestId('account-chip').click()
  const dialog = page.getByTestId('account-modal')
  await dialog.getByTestId('token-input').fill('   ')
  await dialog.getByTestId('connect-button').click()
  await expect(dialog.getByTestId('account-error')).toHaveText('Please enter a Token')
  await dialog.getByTestId('token-input').fill('not-a-token')
  await dialog.getByTestId('connect-button').click()
  // The sign-in error is worded in the page's language, English here.
  await expect(dialog.getByTestId('account-error')).toHaveText('The token is invalid or has expired.')
  await expect(page.getByTestId('account-chip')).toContainText('Not connected')
})

test('a good token connects and the drawer picks a server and two channels', async () => {
  const dialog = page.getByTestId('account-modal')
  await dialog.getByTestId('token-input').fill('user-token')
  await dialog.getByTestId('token-input').press('Enter')
  await expect(dialog).toBeHidden()
  await expect(page.getByTestId('account-chip')).not.toContainText('Not connected')
  await expect(page.getByTestId('not-connected')).toBeHidden()

  await page.getByTestId('channel-card').click()
  const drawer = page.getByTestId('drawer')
  await expect(drawer).toBeVisible()
  await drawer.locator('.sw-drawer__server').first().click()
  const rows = drawer.locator('.sw-drawer__row[role="checkbox"]:not(.is-disabled)')
  await rows.nth(0).click()
  await rows.nth(1).click()
  await expect(drawer.getByTestId('drawer-done')).toContainText('2')
  await shot('drawer')
  await drawer.getByTestId('drawer-done').click()
  await expect(drawer).toBeHidden()
  await expect(page.getByTestId('channel-card')).toContainText('2')
  await shot('home-light')
})

test('a custom range set in the calendar exports HTML and CSV into a folder', async () => {
  const end = page.getByTestId('range-end')
  await end.fill('2023/01/31')
  await end.press('Enter')
  await expect(page.getByTestId('preset-custom')).toHaveAttribute('aria-pressed', 'true')
  await page.getByTestId('date-picker').click()
  await expect(page.getByTestId('date-title')).toHaveText('2023-1')
  await page.getByRole('button', { name: '2023/01/01', exact: true }).click()
  await page.getByRole('button', { name: '2023/01/31', exact: true }).click()
  await expect(page.getByTestId('range-start')).toHaveValue('2023/01/01')
  await expect(page.getByTestId('range-end')).toHaveValue('2023/01/31')
  // The time fields of the popover: the whole first day to the end of the last.
  await page.getByTestId('date-picker').click()
  const popover = page.getByRole('dialog', { name: 'Date picker' })
  await popover.getByRole('button', { name: 'Start', exact: true }).click()
  await popover.getByRole('button', { name: '00:00:00' }).click()
  await popover.getByRole('button', { name: 'End', exact: true }).click()
  await popover.getByRole('button', { name: '23:59:59' }).click()
  await page.keyboard.press('Escape')
  await expect(page.getByTestId('range-error')).toBeHidden()

  await page.getByTestId('output-path').fill(outDir)
  // Two formats from one download of each channel.
  await page.getByRole('radio', { name: 'HTML (Dark)' }).check({ force: true })
  await page.getByTestId('further-formats').getByText('CSV', { exact: true }).click()
  await page.getByTestId('export-button').click()
  const result = page.getByTestId('export-result')
  await expect(result).toBeVisible({ timeout: 90_000 })
  await expect(result).toContainText('200 messages written')
  await shot('result')
  for (const extension of ['.html', '.csv']) {
    const written = readdirSync(outDir).filter((name) => name.endsWith(extension))
    expect(written).toHaveLength(2)
    for (const name of written) expect(statSync(join(outDir, name)).size).toBeGreaterThan(1000)
  }
  await expect(result.locator('li')).toHaveCount(4)
})

test('a long export can be cancelled and says what was finished', async () => {
  await page.getByTestId('nav-settings').click()
  await page.getByTestId('thread-All').click()
  await page.getByTestId('nav-home').click()
  await page.getByTestId('export-button').click()
  await expect(page.getByTestId('export-progress')).toBeVisible()
  await page.getByTestId('cancel-export').click()
  await expect(page.getByTestId('export-progress')).toBeHidden({ timeout: 30_000 })
  await expect(page.getByTestId('export-result')).toBeVisible()
  await expect(page.getByTestId('export-alert')).toContainText('cancelled')
  // The result says the export was cancelled, not that it completed.
  await expect(page.getByTestId('export-outcome')).toContainText('Export cancelled')
  await page.getByTestId('nav-settings').click()
  await page.getByTestId('thread-None').click()
  await page.getByTestId('nav-home').click()
})

test('the interface switches language and theme, and keeps them after a reload', async () => {
  await page.getByTestId('nav-settings').click()
  const choose = async (label: string) => {
    await page.getByTestId('language-select').click()
    await page.getByRole('option', { name: label, exact: true }).click()
  }
  await choose('Deutsch')
  await expect(page.getByTestId('nav-settings')).toContainText('Einstellungen')
  await choose('简体中文')
  await expect(page.getByTestId('nav-settings')).toContainText('设置')
  await choose('English')
  await expect(page.getByTestId('nav-settings')).toContainText('Settings')
  await shot('settings')

  await page.getByTestId('theme-Dark').click()
  await expect(page.locator('html')).toHaveAttribute('data-theme', 'dark')
  await page.getByTestId('nav-home').click()

  await page.waitForTimeout(600) // the settings are saved 400 ms after the last change
  await page.reload()
  await expect(page.locator('html')).toHaveAttribute('data-theme', 'dark')
  await expect(page.getByRole('radio', { name: 'HTML (Dark)' })).toBeChecked()
  await expect(page.getByRole('checkbox', { name: 'CSV' })).toBeChecked()
  await expect(page.getByRole('checkbox', { name: 'Text' })).not.toBeChecked()
  await expect(page.getByTestId('output-path')).toHaveValue(outDir)
  // The remembered token connects again by itself.
  await expect(page.getByTestId('account-chip')).not.toContainText('Not connected')
  await shot('home-dark')
  expect(pageErrors).toEqual([])
})
