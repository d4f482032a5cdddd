import { expect, test } from '@playwright/test'
import { startServe, type ServeProcess } from './serveServer'

let serve: ServeProcess

test.beforeAll(async () => {
  serve = await startServe()
})
test.afterAll(async () => {
  await serve?.stop()
})

test.beforeEach(async ({ context }) => {
  await context.route(
    (url) => url.hostname !== '127.0.0.1',
    (route) => route.abort('blockedbyclient'),
  )
})

test('the page mounts and calls a host command over the bridge', async ({ page }) => {
  const errors: string[] = []
  page.on('pageerror', (e) => errors.push(e.message))
  await page.goto(serve.url)
  await expect(page).toHaveTitle('Quirevault - Scrollwise')
  // get_app_info answered through the HTTP bridge: Settings shows the host's version.
  await page.getByTestId('nav-settings').click()
  await expect(page.getByTestId('about-version')).toHaveText('1.0.2')
  // The secret leaves the address bar (and so every logged address) at once.
  expect(page.url()).toBe(`${serve.origin}/`)
  expect(errors).toEqual([])
})

test('bridge calls without the secret or from another site are refused', async ({ request }) => {
  const call = `${serve.origin}/bridge/call/get_app_info`
  const withoutSecret = await request.post(call, { data: {} })
  expect(withoutSecret.status()).toBe(401)

  const wrongSecret = await request.post(call, { data: {}, headers: { 'X-Scrollwise-Secret': 'guess' } })
  expect(wrongSecret.status()).toBe(401)

  const foreignOrigin = await request.post(call, {
    data: {},
    headers: { 'X-Scrollwise-Secret': serve.secret, Origin: 'https://evil.example' },
  })
  expect(foreignOrigin.status()).toBe(403)

  const rebound = await request.post(call, {
    data: {},
    headers: { 'X-Scrollwise-Secret': serve.secret, Host: 'evil.example' },
  })
  expect(rebound.status()).toBe(421)

  const allowed = await request.post(call, { data: {}, headers: { 'X-Scrollwise-Secret': serve.secret } })
  expect(await allowed.json()).toMatchObject({ ok: true, value: { version: '1.0.2', platform: 'linux' } })
})
