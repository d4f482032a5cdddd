// @vitest-environment node
// Node's fetch classes follow the standard closely (header names, status checks), as the web view does.
import { afterEach, describe, expect, it, vi } from 'vitest'
import { useBridge } from '../src/bridge/hostBridge'
import { installErrorReporter } from '../src/startup/errorReporter'
import { PROBE_TIMEOUT_MS, probeHttpProxy } from '../src/startup/probe'
import { installFetchShim } from '../src/startup/relay'
import { fakeBridge, loggedLines } from './fakeBridge'

const PROBE_START = '[info] 探针：开始请求 Discord API'
const PROBE_ADDRESS = 'https://discord.com/api/v10/users/@me'

afterEach(() => {
  useBridge(null)
  vi.restoreAllMocks()
  vi.useRealTimers()
})

describe('probeHttpProxy', () => {
  it('logs the relayed status', async () => {
    const invoke = fakeBridge(async (name) => {
      if (name === 'relay_probe_address') return PROBE_ADDRESS
      if (name === 'http_request')
        return { status: 401, statusText: 'Unauthorized', headers: {}, bodyBase64: '' }
      return null
    })
    vi.stubGlobal('fetch', (await import('../src/startup/relay')).patchedFetch)
    await probeHttpProxy()
    vi.unstubAllGlobals()
    const request = invoke.mock.calls.find(([name]) => name === 'http_request')![1]
    expect(request.url).toBe(PROBE_ADDRESS)
    expect(Object.keys(request.headers as object)).toEqual(['Authorization'])
    expect(loggedLines(invoke)).toEqual([
      PROBE_START,
      '[info] HTTP 代理探针：status=401（401/403 说明代理链路通，Token 无效属预期）',
    ])
  })

  it('logs the failure when relay and fall-back both fail', async () => {
    const invoke = fakeBridge(async (name) => {
      if (name === 'relay_probe_address') return PROBE_ADDRESS
      if (name === 'http_request') throw '网络请求失败: could not connect'
      return null
    })
    const { patchedFetch } = await import('../src/startup/relay')
    installFetchShim({
      fetch: async () => Promise.reject(new TypeError('Failed to fetch')),
    } as unknown as Window)
    vi.spyOn(console, 'warn').mockImplementation(() => {})
    vi.stubGlobal('fetch', patchedFetch)
    await probeHttpProxy()
    vi.unstubAllGlobals()
    const lines = loggedLines(invoke)
    expect(lines[0]).toBe(PROBE_START)
    expect(lines[1]).toMatch(/^\[info\] HTTP 代理探针失败：Failed to fetch（.*discord\.com.*）$/)
  })

  it('gives up after the time limit', async () => {
    vi.useFakeTimers()
    const invoke = fakeBridge(async (name) => (name === 'relay_probe_address' ? PROBE_ADDRESS : null))
    vi.stubGlobal('fetch', () => new Promise(() => {}))
    const done = probeHttpProxy()
    await vi.advanceTimersByTimeAsync(PROBE_TIMEOUT_MS)
    await done
    vi.unstubAllGlobals()
    expect(loggedLines(invoke)[1]).toMatch(/^\[info\] HTTP 代理探针失败：超时 15s（/)
  })
})

describe('installErrorReporter', () => {
  it('logs uncaught errors and unhandled rejections', () => {
    const invoke = fakeBridge(async () => {
      throw 'log folder unwritable'
    })
    const consoleError = vi.spyOn(console, 'error').mockImplementation(() => {})
    const target = new EventTarget()
    installErrorReporter(target as unknown as Window)

    target.dispatchEvent(
      Object.assign(new Event('error'), {
        message: 'boom',
        filename: 'app://scrollwise/assets/index.js',
        lineno: 12,
      }),
    )
    target.dispatchEvent(Object.assign(new Event('unhandledrejection'), { reason: new Error('nope') }))

    const expected = [
      '[error] boom @ app://scrollwise/assets/index.js:12',
      '[error] unhandled rejection: Error: nope',
    ]
    expect(loggedLines(invoke)).toEqual(expected)
    expect(consoleError.mock.calls.map(([line]) => line)).toEqual(
      expected.map((line) => line.replace(/^\[(\w+)\] /, '[scrollwise:$1] ')),
    )
  })
})
