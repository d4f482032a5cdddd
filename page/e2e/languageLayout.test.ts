// Every language as its readers meet it: in each of the catalogue's tables the rail, Home and Archive
// show every label whole, right-to-left languages are laid out right to left, and screenshots of Home,
// Settings and the channel drawer in a few scripts are kept as the run's artefacts.
import { expect, test, type Page } from '@playwright/test'
import { startFakeDiscord, type FakeDiscordProcess } from './fakeDiscordServer'
import { APP_VIEWPORT, loopbackContext, startServe, type ServeProcess } from './serveServer'

test.describe.configure({ mode: 'serial', timeout: 300_000 })

let discord: FakeDiscordProcess
let serve: ServeProcess
let page: Page

const SCREENSHOT_LANGUAGES = ['ar', 'he', 'th', 'hi', 'ja', 'de', 'en']
const RIGHT_TO_LEFT = ['ar', 'he', 'ur']

test.beforeAll(async ({ browser }) => {
  discord = await startFakeDiscord(['--synthetic', '5', '--channels', '3'])
  serve = await startServe(['--discord-origin', discord.origin])
  const context = await loopbackContext(browser, { viewport: APP_VIEWPORT })
  page = await context.newPage()
  await page.goto(serve.url)
  await page.getByTestId('account-chip').click()
  await page.getByTestId('token-input').fill('user-token')
  await page.getByTestId('token-input').press('Enter')
  await expect(page.getByTestId('account-modal')).toBeHidden()
})

test.afterAll(async () => {
  await page?.context().close()
  await serve?.stop()
  await discord?.stop()
})

/**
 * The texts under `selector` that do not fit their box: a text node reaching past the element that
 * holds it, or an element that clips its own content (an ellipsis, a hidden overflow).
 */
function cutTexts(selector: string): Promise<string[]> {
  return page.evaluate((rootSelector) => {
    const cut: string[] = []
    for (const root of document.querySelectorAll(rootSelector)) {
      const walker = document.createTreeWalker(root, NodeFilter.SHOW_TEXT)
      for (let node = walker.nextNode(); node; node = walker.nextNode()) {
        const text = node.textContent?.trim() ?? ''
        const box = node.parentElement
        if (!text || !box || box.getClientRects().length === 0) continue
        const range = document.createRange()
        range.selectNodeContents(node)
        const glyphs = range.getBoundingClientRect()
        const outer = box.getBoundingClientRect()
        const pastEdge = glyphs.width > 0 && (glyphs.left < outer.left - 1 || glyphs.right > outer.right + 1)
        const clipped = box.scrollWidth > box.clientWidth + 1 && getComputedStyle(box).overflowX !== 'visible'
        if (pastEdge || clipped) cut.push(text)
      }
    }
    return cut
  }, selector)
}

async function languageCount(): Promise<number> {
  await page.getByTestId('nav-settings').click()
  await page.getByTestId('language-select').click()
  await expect(page.getByRole('option').first()).toBeVisible()
  const count = await page.getByRole('option').count()
  await page.keyboard.press('Escape')
  return count - 1 // the first entry follows the system
}

// Chooses the language of the `index`-th entry after "Follow system" and answers its code.
async function chooseLanguage(index: number): Promise<string> {
  const previous = await page.evaluate(() => document.documentElement.lang)
  await page.getByTestId('nav-settings').click()
  await page.getByTestId('language-select').click()
  await page
    .getByRole('option')
    .nth(index + 1)
    .click()
  // The table loads first; the page changes language once it has. The first entry, English, is the
  // language the page starts in.
  if (index > 0) await page.waitForFunction((before) => document.documentElement.lang !== before, previous)
  await page.waitForFunction(() => document.fonts.status === 'loaded')
  return page.evaluate(() => document.documentElement.lang)
}

test('every language shows the rail, Home and Archive without a cut label, laid out the way it reads', async () => {
  const count = await languageCount()
  expect(count).toBe(34)
  const problems: string[] = []
  for (let index = 0; index < count; index++) {
    const lang = await chooseLanguage(index)
    const dir = await page.evaluate(() => document.documentElement.dir)
    const code = lang.replace('-', '_')
    expect(dir, lang).toBe(RIGHT_TO_LEFT.includes(code) ? 'rtl' : 'ltr')
    await page.getByTestId('nav-home').click()
    for (const cut of await cutTexts('.sw-rail, .sw-home')) problems.push(`${lang}: "${cut}"`)
    await page.getByTestId('nav-archive').click()
    for (const cut of await cutTexts('.sw-archive')) problems.push(`${lang}: "${cut}"`)
    await page.getByTestId('nav-home').click()

    // The rail stands on the side the page starts from.
    const rail = (await page.locator('.sw-rail').boundingBox())!
    const main = (await page.locator('.sw-main').boundingBox())!
    expect(rail.x < main.x, `${lang}: the rail is on the ${dir === 'rtl' ? 'right' : 'left'}`).toBe(
      dir === 'ltr',
    )

    if (SCREENSHOT_LANGUAGES.includes(code)) {
      await page.screenshot({ path: test.info().outputPath(`${code}-home.png`) })
      await page.getByTestId('channel-card').click()
      await page.getByTestId('drawer').locator('.sw-drawer__server').first().click()
      // Finishing the drawer's slide, so that the picture shows it in place.
      await page.screenshot({ path: test.info().outputPath(`${code}-drawer.png`), animations: 'disabled' })
      // Back to the servers, then closed.
      await page.keyboard.press('Escape')
      await page.keyboard.press('Escape')
      await expect(page.getByTestId('drawer')).toBeHidden()
      await page.getByTestId('nav-settings').click()
      await page.screenshot({ path: test.info().outputPath(`${code}-settings.png`), fullPage: true })
    }
  }
  expect(problems).toEqual([])
})

test('in a right-to-left language the calendar opens along the anchor’s left edge', async () => {
  const count = await languageCount()
  for (let index = 0; index < count; index++) {
    await page.getByTestId('language-select').click()
    const option = page.getByRole('option').nth(index + 1)
    if ((await option.innerText()).trim() !== 'العربية') {
      await page.keyboard.press('Escape')
      continue
    }
    await option.click()
    break
  }
  await expect(page.locator('html')).toHaveAttribute('dir', 'rtl')
  await page.getByTestId('nav-home').click()
  await page.getByTestId('date-picker').click()
  const anchor = (await page.getByTestId('date-picker').boundingBox())!
  const popover = (await page.locator('.sw-date').boundingBox())!
  expect(Math.abs(popover.x - anchor.x)).toBeLessThanOrEqual(1)
  await page.keyboard.press('Escape')
})
