// Home's choices as a user makes them: the calendar by keyboard, one export format with further ones
// beside it, and an Export click that also commits the date being edited.
import { expect, test, type Page } from '@playwright/test'
import { mkdtempSync, readdirSync, rmSync } from 'node:fs'
import { tmpdir } from 'node:os'
import { join } from 'node:path'
import { startFakeDiscord, type FakeDiscordProcess } from './fakeDiscordServer'
import { APP_VIEWPORT, loopbackContext, startServe, type ServeProcess } from './serveServer'

test.describe.configure({ mode: 'serial', timeout: 120_000 })

let discord: FakeDiscordProcess
let serve: ServeProcess
let page: Page
let outDir: string

test.beforeAll(async ({ browser }) => {
  discord = await startFakeDiscord(['--synthetic', '20', '--channels', '2'])
  serve = await startServe(['--discord-origin', discord.origin])
  outDir = mkdtempSync(join(tmpdir(), 'scrollwise-e2e-choices-'))
  const context = await loopbackContext(browser, { viewport: APP_VIEWPORT })
  page = await context.newPage()
  await page.goto(serve.url)
})

test.afterAll(async () => {
  await page?.context().close()
  await serve?.stop()
  await discord?.stop()
  if (outDir) rmSync(outDir, { recursive: true, force: true })
})

const focusIsIn = (selector: string) =>
  page.evaluate((s) => document.querySelector(s)?.contains(document.activeElement) ?? false, selector)

test('the calendar takes the focus when it opens and Escape closes it from anywhere', async () => {
  const popover = page.getByRole('dialog', { name: 'Date picker' })
  await page.getByTestId('date-picker').click()
  await expect(popover).toBeVisible()
  expect(await focusIsIn('.sw-date')).toBe(true)
  await page.keyboard.press('Tab')
  expect(await focusIsIn('.sw-date')).toBe(true)
  await page.keyboard.press('Escape')
  await expect(popover).toBeHidden()
  await expect(page.getByTestId('date-picker')).toBeFocused()

  await page.keyboard.press('Enter')
  await expect(popover).toBeVisible()
  expect(await focusIsIn('.sw-date')).toBe(true)
  await page.getByTestId('range-end').focus()
  await page.keyboard.press('Escape')
  await expect(popover).toBeHidden()
})

test('one format is chosen, the path follows it, and further formats are a choice of their own', async () => {
  await page.getByTestId('output-path').fill(join(outDir, 'chat.txt'))
  await page.getByRole('radio', { name: 'JSON' }).check({ force: true })
  await expect(page.getByTestId('output-path')).toHaveValue(join(outDir, 'chat.json'))
  await expect(page.getByRole('radio', { name: 'Text' })).not.toBeChecked()
  const further = page.getByRole('group', { name: 'Also write' })
  await expect(further.getByRole('checkbox')).toHaveCount(5)
  await further.getByText('CSV', { exact: true }).click()
  await page.getByRole('radio', { name: 'Text' }).check({ force: true })
  await expect(page.getByTestId('output-path')).toHaveValue(join(outDir, 'chat.txt'))
  await expect(further.getByRole('checkbox', { name: 'CSV' })).toBeChecked()
  await expect(page.getByTestId('formats-hint')).toContainText('2')
})

test('clicking Export while a fixed date is still being edited exports', async () => {
  await page.getByTestId('account-chip').click()
  await page.getByTestId('token-input').fill('user-token')
  await page.getByTestId('token-input').press('Enter')
  await expect(page.getByTestId('account-modal')).toBeHidden()
  await page.getByTestId('channel-card').click()
  const drawer = page.getByTestId('drawer')
  await drawer.locator('.sw-drawer__server').first().click()
  await drawer.locator('.sw-drawer__row[role="checkbox"]:not(.is-disabled)').first().click()
  await drawer.getByTestId('drawer-done').click()
  await page.getByTestId('output-path').fill(outDir)

  const start = page.getByTestId('range-start')
  await start.fill('2023/99/01')
  await start.press('Enter')
  await expect(page.getByTestId('range-error')).toBeVisible()
  await start.fill('2000/01/01')
  // The press takes the focus from the field, which commits the date and clears the error.
  await page.getByTestId('export-button').click()
  await expect(page.getByTestId('range-error')).toBeHidden()
  await expect(page.getByTestId('export-result')).toBeVisible({ timeout: 60_000 })
  expect(readdirSync(outDir).filter((name) => name.endsWith('.txt'))).toHaveLength(1)
})
