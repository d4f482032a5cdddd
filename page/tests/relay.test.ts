// @vitest-environment node
// Node's fetch classes follow the standard closely (header names, status checks), as the web view does.
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest'
import { base64ToBytes, installFetchShim, isRelayHost, patchedFetch, toResponse } from '../src/startup/relay'
import { useBridge } from '../src/bridge/hostBridge'
import { fakeBridge } from './fakeBridge'

const RELAYED_OK = { status: 200, statusText: 'OK', headers: { 'x-a': '1' }, bodyBase64: btoa('{"id":"1"}') }

describe('isRelayHost', () => {
  it.each([
    ['https://discord.com/api/v10/users/@me', true],
    ['https://cdn.discordapp.com/avatars/1/a.png', true],
    ['https://media.discordapp.net/x', true],
    ['https://discord.gg/abc', true],
    ['http://discord.com/api', true], // the host refuses plain http; the page does not judge schemes
    ['https://xdiscord.com/', false],
    ['https://discord.com.evil.example/', false],
    ['https://example.com/?u=https://discord.com', false],
    ['not a url', false],
    ['/api/v10/users/@me', false],
  ])('%s → %s', (address, expected) => {
    expect(isRelayHost(address)).toBe(expected)
  })
})

describe('toResponse', () => {
  it('builds the response from the relay record', async () => {
    const res = toResponse({ ...RELAYED_OK, status: 401, statusText: 'Unauthorized' })
    expect(res.status).toBe(401)
    expect(res.statusText).toBe('Unauthorized')
    expect(res.headers.get('x-a')).toBe('1')
    expect(await res.json()).toEqual({ id: '1' })
  })

  it('gives bodiless statuses an empty body instead of failing', async () => {
    const res = toResponse({ status: 204, statusText: 'No Content', headers: {}, bodyBase64: '' })
    expect(res.status).toBe(204)
    expect(await res.text()).toBe('')
  })

  it('decodes binary bodies byte for byte', () => {
    expect(Array.from(base64ToBytes('AP+A'))).toEqual([0, 255, 128])
  })
})

describe('patchedFetch', () => {
  let pageFetch: ReturnType<typeof vi.fn>

  beforeEach(() => {
    pageFetch = vi.fn(async () => new Response('from the web view'))
    installFetchShim({ fetch: pageFetch } as unknown as Window)
  })
  afterEach(() => useBridge(null))

  it('leaves other hosts to the web view', async () => {
    const invoke = fakeBridge()
    const init = { method: 'POST', body: 'x' }
    await patchedFetch('https://example.com/a', init)
    expect(pageFetch).toHaveBeenCalledWith('https://example.com/a', init)
    expect(invoke).not.toHaveBeenCalled()
  })

  it.each([
    [
      'a Headers object',
      new Headers({ Authorization: 'T', 'X-Super': 'p' }),
      { authorization: 'T', 'x-super': 'p' },
    ],
    [
      'an array of pairs',
      [
        ['Authorization', 'T'],
        ['X-Super', 'p'],
      ] as [string, string][],
      { Authorization: 'T', 'X-Super': 'p' },
    ],
    ['a plain object', { Authorization: 'T' }, { Authorization: 'T' }],
    ['no headers', undefined, {}],
  ])('relays headers given as %s', async (_, headers, expected) => {
    const invoke = fakeBridge(async () => RELAYED_OK)
    const res = await patchedFetch(new URL('https://discord.com/api/v10/users/@me'), { headers })
    expect(await res.json()).toEqual({ id: '1' })
    expect(invoke).toHaveBeenCalledWith('http_request', {
      url: 'https://discord.com/api/v10/users/@me',
      method: 'GET',
      headers: expected,
      bodyBase64: '',
    })
  })

  it('takes the address of a request object but only the headers of init', async () => {
    const invoke = fakeBridge(async () => RELAYED_OK)
    const request = new Request('https://discord.com/api/v10/x', { headers: { 'X-Ignored': '1' } })
    await patchedFetch(request, { method: 'delete' })
    expect(invoke.mock.calls[0][1]).toMatchObject({
      url: 'https://discord.com/api/v10/x',
      method: 'DELETE',
      headers: {},
    })
  })

  it.each([
    ['a string body', 'POST', 'héllo', btoa('h\u00c3\u00a9llo')],
    ['an ArrayBuffer body, as UTF-8 text', 'PUT', new TextEncoder().encode('é').buffer, btoa('\u00c3\u00a9')],
    ['a body of another kind, as empty text', 'POST', new Blob(['x']), ''],
    ['a body on GET, dropped', 'GET', 'ignored', ''],
    ['a body on HEAD, dropped', 'HEAD', 'ignored', ''],
  ])('encodes %s', async (_, method, body, expected) => {
    const invoke = fakeBridge(async () => RELAYED_OK)
    await patchedFetch('https://discord.com/api/v10/x', { method, body: body as BodyInit })
    expect(invoke.mock.calls[0][1].bodyBase64).toBe(expected)
  })

  it('falls back to the web view once when the relay fails', async () => {
    fakeBridge(async () => {
      throw '拒绝请求非白名单域名: http://discord.com/a'
    })
    const warn = vi.spyOn(console, 'warn').mockImplementation(() => {})
    const init = { headers: { Authorization: 'T' } }
    const res = await patchedFetch('http://discord.com/a', init)
    expect(await res.text()).toBe('from the web view')
    expect(pageFetch).toHaveBeenCalledTimes(1)
    expect(pageFetch).toHaveBeenCalledWith('http://discord.com/a', init)
    expect(warn).toHaveBeenCalled()
    warn.mockRestore()
  })

  it('falls back when the relayed response cannot be built', async () => {
    fakeBridge(async () => ({ status: 1000, statusText: '', headers: {}, bodyBase64: '' }))
    vi.spyOn(console, 'warn').mockImplementation(() => {})
    const res = await patchedFetch('https://discord.com/a')
    expect(await res.text()).toBe('from the web view')
  })
})
