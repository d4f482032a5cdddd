// The interface's own texts as a user meets them: every text follows a language change without a
// reload, lists name every choice in words, and the version is the same wherever it is shown.
import { expect, test, type Page } from '@playwright/test'
import { startFakeDiscord, type FakeDiscordProcess } from './fakeDiscordServer'
import { APP_VIEWPORT, loopbackContext, startServe, type ServeProcess } from './serveServer'

// The texts of the English and German tables this test looks for.
const en = {
  'home.toast.pathFixed': 'A fixed file name with no variables — channels will overwrite each other',
  'home.toast.range.startDate': 'Start date must be in YYYY/MM/DD format',
}
const de = {
  'home.toast.pathFixed': 'Fester Dateiname ohne Variablen — die Kanäle überschreiben sich gegenseitig',
  'home.toast.range.startDate': 'Das Startdatum muss das Format YYYY/MM/DD haben',
  'home.output.vars': 'Vorlagenvariablen',
  'home.output.vars.ruleTitle': 'Regel',
  'settings.content.locale.system': 'Systemeinstellung',
}

test.describe.configure({ mode: 'serial', timeout: 120_000 })

let discord: FakeDiscordProcess
let serve: ServeProcess
let page: Page

test.beforeAll(async ({ browser }) => {
  discord = await startFakeDiscord(['--synthetic', '10', '--channels', '3'])
  serve = await startServe(['--discord-origin', discord.origin])
  const context = await loopbackContext(browser, { viewport: APP_VIEWPORT })
  page = await context.newPage()
  await page.goto(serve.url)
})

test.afterAll(async () => {
  await page?.context().close()
  await serve?.stop()
  await discord?.stop()
})

async function chooseLanguage(label: string): Promise<void> {
  await page.getByTestId('nav-settings').click()
  await page.getByTestId('language-select').click()
  await page.getByRole('option', { name: label, exact: true }).click()
}

test('the texts Home shows for the path and the range follow a language change', async () => {
  await page.getByTestId('account-chip').click()
  await page.getByTestId('token-input').fill('user-token')
  await page.getByTestId('token-input').press('Enter')
  await expect(page.getByTestId('account-modal')).toBeHidden()
  await page.getByTestId('channel-card').click()
  const drawer = page.getByTestId('drawer')
  await drawer.locator('.sw-drawer__server').first().click()
  const rows = drawer.locator('.sw-drawer__row[role="checkbox"]:not(.is-disabled)')
  await rows.nth(0).click()
  await rows.nth(1).click()
  await drawer.getByTestId('drawer-done').click()

  await page.getByTestId('output-path').fill('/tmp/out/chat.html')
  await expect(page.getByTestId('path-hint')).toHaveText(en['home.toast.pathFixed'])
  await page.getByTestId('range-start').fill('2023/99/01')
  await page.getByTestId('range-start').press('Enter')
  await expect(page.getByTestId('range-error')).toHaveText(en['home.toast.range.startDate'])

  await chooseLanguage('Deutsch')
  await page.getByTestId('nav-home').click()
  await expect(page.getByTestId('path-hint')).toHaveText(de['home.toast.pathFixed'])
  await expect(page.getByTestId('range-error')).toHaveText(de['home.toast.range.startDate'])
  await page.getByTestId('range-start').fill('2023/01/01')
  await page.getByTestId('range-start').press('Enter')
})

test('the variables note keeps a space after its title', async () => {
  await page.getByRole('button', { name: de['home.output.vars'] }).click()
  await expect(page.getByText(de['home.output.vars.ruleTitle'], { exact: true })).toBeVisible()
  const note = page.locator('.sw-home__vars p').last()
  expect(await note.innerText()).toMatch(new RegExp(`^${de['home.output.vars.ruleTitle']} \\S`))
})

test('the lists of Settings name every entry, the default one included', async () => {
  await page.getByTestId('nav-settings').click()
  // The export locale's default entry is a choice of its own, not an empty field.
  const locale = page.getByTestId('locale-select')
  await expect(locale).toContainText(de['settings.content.locale.system'])
  await expect(locale.locator('.el-select__placeholder.is-transparent')).toHaveCount(0)

  await page.getByTestId('language-select').click()
  const options = page.locator('.el-select-dropdown__item:visible')
  for (const name of [
    'Українська',
    'Nederlands',
    'Svenska',
    'Dansk',
    'Suomi',
    'Čeština',
    'Ελληνικά',
    'עברית',
    'Română',
  ])
    await expect(options.filter({ hasText: name })).toHaveCount(1)
  for (const code of ['uk', 'nl', 'sv', 'da', 'fi', 'cs', 'el', 'he', 'ro'])
    await expect(options.getByText(code, { exact: true })).toHaveCount(0)
  await page.keyboard.press('Escape')
  await chooseLanguage('English')
})

test('the header and About show the same version, the build one', async () => {
  const about = (await page.getByTestId('about-version').innerText()).trim()
  expect(about).toMatch(/^\d+\.\d+\.\d+$/)
  await expect(page.getByTestId('header-version')).toHaveText(`v${about}`)
})
