import { expect, test, type Page } from '@playwright/test'
import { readdirSync, readFileSync } from 'node:fs'
import { dirname, join } from 'node:path'
import { fileURLToPath, pathToFileURL } from 'node:url'

// The exported HTML documents (the goldens of tests/export/documents, byte for byte what the
// engine writes) opened in Chromium as a user opens them: from disk, with no network. Nothing
// leaves the machine: every address but the file itself is refused.

const repository = join(dirname(fileURLToPath(import.meta.url)), '..', '..')
const goldens = join(repository, 'tests', 'export', 'documents', 'golden')
const htmlFiles = readdirSync(goldens).filter((name) => name.endsWith('.html'))

// The JSON golden of the same fixture and part counts the messages of that part.
function expectedMessages(htmlName: string): number {
  const jsonName = htmlName.replace(/\.(dark|light)\.html$/, '.json')
  return JSON.parse(readFileSync(join(goldens, jsonName), 'utf8')).messageCount
}

// Pictures stand in for the CDN's images so that screenshots show the layout; other requests fail.
const PLACEHOLDER =
  '<svg xmlns="http://www.w3.org/2000/svg" width="64" height="64"><rect width="64" height="64" fill="#7289da"/></svg>'

async function openDocument(page: Page, name: string, withPictures = false): Promise<string[]> {
  const scriptErrors: string[] = []
  page.on('pageerror', (error) => scriptErrors.push(error.message))
  // The fixtures hold alert() calls in every field a message controls; none may run.
  page.on('dialog', (dialog) => {
    scriptErrors.push(`dialog: ${dialog.message()}`)
    void dialog.dismiss()
  })
  await page.route(
    (url) => url.protocol !== 'file:',
    (route) =>
      withPictures && route.request().resourceType() === 'image'
        ? route.fulfill({ contentType: 'image/svg+xml', body: PLACEHOLDER })
        : route.abort('blockedbyclient'),
  )
  await page.goto(pathToFileURL(join(goldens, name)).href)
  await page.waitForLoadState('load')
  return scriptErrors
}

for (const name of htmlFiles) {
  test(`${name} loads without script errors and shows every message`, async ({ page }) => {
    const scriptErrors = await openDocument(page, name)
    await expect(page.locator('.chatlog__message-container')).toHaveCount(expectedMessages(name))
    await expect(page.locator('.postamble')).toContainText('Exported')
    expect(scriptErrors).toEqual([])
  })
}

test('spoilers reveal on click and a failed sticker says so', async ({ page }) => {
  const scriptErrors = await openDocument(page, 'showcase.dark.html')
  const spoiler = page.locator('.chatlog__attachment--hidden')
  await expect(spoiler).toHaveCount(1)
  await spoiler.click()
  await expect(page.locator('.chatlog__attachment--hidden')).toHaveCount(0)
  const textSpoiler = page.locator('.chatlog__markdown-spoiler--hidden').first()
  await textSpoiler.click()
  await expect(page.locator('.chatlog__markdown-spoiler--hidden')).toHaveCount(0)
  expect(scriptErrors).toEqual([])

  await openDocument(page, 'extras.dark.html')
  await expect(page.locator('.chatlog__sticker--media[data-source] strong')).toHaveText(
    '[Sticker cannot be rendered]',
  )
})

test('a reply preview scrolls to and highlights the message it answers', async ({ page }) => {
  await openDocument(page, 'replies.dark.html')
  await page.locator('.chatlog__reply-link').first().click()
  await expect(page.locator('#chatlog__message-container-1196393339289600201')).toHaveClass(
    /chatlog__message-container--highlighted/,
  )
})

test('message text keeps its line breaks', async ({ page }) => {
  await openDocument(page, 'guild-plain.dark.html')
  const preserved = page.locator('.chatlog__markdown-preserve').first()
  await expect(preserved).toHaveCSS('white-space', 'pre-wrap')
  expect(await preserved.innerText()).toContain('\n')
})

// Run with SCROLLWISE_SCREENSHOTS=1 (scripts/document-screenshots) to refresh docs/.
test('screenshots of the showcase export', async ({ page }) => {
  test.skip(process.env.SCROLLWISE_SCREENSHOTS !== '1', 'screenshots are refreshed on request')
  await page.setViewportSize({ width: 1000, height: 900 })
  for (const theme of ['dark', 'light']) {
    await openDocument(page, `showcase.${theme}.html`, true)
    await page.screenshot({ path: join(repository, 'docs', `export-${theme}.png`), fullPage: true })
  }
})
