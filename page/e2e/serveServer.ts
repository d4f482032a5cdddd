import type { Browser, BrowserContext, BrowserContextOptions } from '@playwright/test'
import { spawn, type ChildProcess } from 'node:child_process'
import { mkdtempSync, rmSync } from 'node:fs'
import { tmpdir } from 'node:os'
import { join } from 'node:path'
import { fileURLToPath } from 'node:url'

/** The window size the interface tests look at. */
export const APP_VIEWPORT = { width: 1280, height: 860 }

/** A browser context that reaches only this machine: every request to another host is aborted. */
export async function loopbackContext(
  browser: Browser,
  options: BrowserContextOptions = {},
): Promise<BrowserContext> {
  const context = await browser.newContext(options)
  await context.route(
    (url) => url.hostname !== '127.0.0.1',
    (route) => route.abort('blockedbyclient'),
  )
  return context
}

const DEFAULT_CLI = fileURLToPath(new URL('../../build/cli/scrollwise-cli', import.meta.url))

export interface ServeProcess {
  /** The printed address, secret included. */
  url: string
  origin: string
  secret: string
  /** The server's own home folder, removed when it stops. */
  home: string
  stop(): Promise<void>
}

/**
 * Starts `scrollwise-cli serve` (with any further options of serve) with its own empty home, and with the relay's outgoing requests
 * sent to a closed loopback port, so that nothing the page does can reach another machine. `env.PATH`
 * replaces the search path, e.g. to put a stand-in for a system program first.
 */
export async function startServe(
  serveArgs: string[] = [],
  env: { PATH?: string } = {},
): Promise<ServeProcess> {
  const home = mkdtempSync(join(tmpdir(), 'scrollwise-e2e-'))
  const deadProxy = 'http://127.0.0.1:9'
  const child: ChildProcess = spawn(process.env.SCROLLWISE_CLI ?? DEFAULT_CLI, ['serve', ...serveArgs], {
    env: {
      PATH: env.PATH ?? process.env.PATH,
      HOME: home,
      XDG_CONFIG_HOME: join(home, 'config'),
      XDG_STATE_HOME: join(home, 'state'),
      XDG_DATA_HOME: join(home, 'data'),
      HTTPS_PROXY: deadProxy,
      HTTP_PROXY: deadProxy,
      ALL_PROXY: deadProxy,
      // Loopback stays direct: the engine talks to a fake-discord on 127.0.0.1.
      NO_PROXY: '127.0.0.1',
    },
    stdio: ['ignore', 'pipe', 'inherit'],
  })
  const url = await new Promise<string>((resolve, reject) => {
    let out = ''
    const timer = setTimeout(() => reject(new Error(`serve printed no address:\n${out}`)), 20_000)
    child.stdout!.on('data', (chunk: Buffer) => {
      out += chunk.toString()
      const found = /http:\/\/127\.0\.0\.1:\d+\/#sw-secret=[0-9a-f]+/.exec(out)
      if (found) {
        clearTimeout(timer)
        resolve(found[0])
      }
    })
    child.on('exit', (code) => reject(new Error(`serve exited with ${code}:\n${out}`)))
  })
  const parsed = new URL(url)
  return {
    url,
    origin: parsed.origin,
    secret: new URLSearchParams(parsed.hash.slice(1)).get('sw-secret')!,
    home,
    stop: async () => {
      const exited = new Promise((resolve) => child.once('exit', resolve))
      child.kill('SIGTERM')
      await exited
      rmSync(home, { recursive: true, force: true })
    },
  }
}
