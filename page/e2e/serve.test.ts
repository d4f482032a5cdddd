import { expect, test, type Page } from '@playwright/test'
import { createServer } from 'node:http'
import type { AddressInfo } from 'node:net'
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

/** Another site on this machine whose page shows the given address in a frame. */
async function startFramingSite(target: string): Promise<{ url: string; close(): Promise<void> }> {
  const server = createServer((_request, response) => {
    response.writeHead(200, { 'Content-Type': 'text/html; charset=utf-8' })
    response.end(`<!doctype html><title>elsewhere</title><iframe src="${target}"></iframe>`)
  })
  await new Promise<void>((resolve) => server.listen(0, '127.0.0.1', resolve))
  const { port } = server.address() as AddressInfo
  return {
    url: `http://127.0.0.1:${port}/`,
    close: () => new Promise<void>((resolve) => server.close(() => resolve())),
  }
}

/** The addresses of the requests that carry the serve secret. */
function recordSecretRequests(page: Page): string[] {
  const seen: string[] = []
  page.on('request', (request) => {
    if (request.headers()['x-scrollwise-secret'] !== undefined) seen.push(request.url())
  })
  return seen
}

test('another site cannot show the page in a frame, nor use its secret there', async ({ page }) => {
  const framing = await startFramingSite(serve.url)
  try {
    const withSecret = recordSecretRequests(page)
    const fromServe: string[] = []
    page.on('request', (request) => {
      if (request.url().startsWith(serve.origin)) fromServe.push(new URL(request.url()).pathname)
    })
    // The server forbids framing: the browser asks for the page but neither shows it nor loads
    // its scripts.
    await page.goto(framing.url)
    expect(fromServe).toEqual(['/'])

    // A browser that ignored those headers would run the page, which then starts nothing.
    await page.route(
      (url) => url.href === `${serve.origin}/`,
      async (route) => {
        const response = await route.fetch()
        const headers = response.headers()
        delete headers['content-security-policy']
        delete headers['x-frame-options']
        await route.fulfill({ response, headers })
      },
    )
    await page.goto(framing.url)
    await expect(page.frameLocator('iframe').getByTestId('framed-refusal')).toHaveText(
      'Scrollwise does not work inside another page. Open it from the address that scrollwise-cli serve printed.',
    )
    expect(withSecret).toEqual([])
  } finally {
    await framing.close()
  }
})
