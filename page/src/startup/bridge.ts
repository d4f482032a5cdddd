// The command bridge: how the page reaches the host's commands. Inside the desktop window the
// host injects `window.__SCROLLWISE_HOST__` (built on QWebChannel); under `scrollwise-cli serve`
// the page talks to the same commands over loopback HTTP, authorised by the per-run secret that
// the printed address carries in its fragment.

import { bytesToBase64 } from './relay'

export type HostEventHandler = (payload: unknown) => void

export interface HostBridge {
  /** Resolves with the command's result; rejects with the command's error text. */
  invoke(name: string, args?: Record<string, unknown>): Promise<unknown>
  /** Subscribes to a host→page event. */
  on(event: string, handler: HostEventHandler): void
}

declare global {
  interface Window {
    __SCROLLWISE_HOST__?: HostBridge
  }
}

const SECRET_PARAM = 'sw-secret'
const SECRET_STORAGE_KEY = 'scrollwise.serve.secret'
export const SECRET_HEADER = 'X-Scrollwise-Secret'

let current: HostBridge | null = null

export function useBridge(bridge: HostBridge | null): void {
  current = bridge
}

export function hostBridge(): HostBridge | null {
  return current
}

/** Calls a host command; rejects like a failed command when the page runs outside the host. */
export function invoke(name: string, args: Record<string, unknown> = {}): Promise<unknown> {
  if (!current)
    return Promise.reject(`command ${name} unavailable: the page is not running inside Scrollwise`)
  return current.invoke(name, args)
}

/**
 * Writes a file through the host and resolves with its full path. The bytes travel as Base64:
 * as a JSON array of numbers they would cost many times the file's size.
 */
export function writeFile(path: string, bytes: Uint8Array): Promise<unknown> {
  return invoke('write_file', { path, contentsBase64: bytesToBase64(bytes) })
}

/** Fire-and-forget log line; its failure is deliberately ignored. */
export function log(level: string, message: string): void {
  invoke('write_log', { level, message }).catch(() => {})
}

/**
 * Finds the bridge of the host the page runs in, or null in an ordinary browser. The serve
 * secret is moved from the address bar into session storage so that it never shows up in
 * logged addresses and survives a reload.
 */
export function loadBridge(win: Window = window): HostBridge | null {
  if (win.__SCROLLWISE_HOST__) return win.__SCROLLWISE_HOST__
  const secret = takeServeSecret(win)
  return secret ? new HttpBridge(secret, win.location.origin) : null
}

function takeServeSecret(win: Window): string | null {
  const fragment = new URLSearchParams(win.location.hash.replace(/^#/, ''))
  const fromAddress = fragment.get(SECRET_PARAM)
  if (fromAddress) {
    win.sessionStorage.setItem(SECRET_STORAGE_KEY, fromAddress)
    win.history.replaceState(null, '', win.location.pathname + win.location.search)
    return fromAddress
  }
  return win.sessionStorage.getItem(SECRET_STORAGE_KEY)
}

interface BridgeReply {
  ok: boolean
  value?: unknown
  error?: string
}

/** The serve mode bridge: one POST per call, server-sent events on a streamed GET. */
export class HttpBridge implements HostBridge {
  private readonly handlers = new Map<string, HostEventHandler[]>()
  private streaming = false

  constructor(
    private readonly secret: string,
    private readonly origin: string,
  ) {}

  async invoke(name: string, args: Record<string, unknown> = {}): Promise<unknown> {
    let reply: BridgeReply
    try {
      const res = await fetch(`${this.origin}/bridge/call/${encodeURIComponent(name)}`, {
        method: 'POST',
        headers: { 'Content-Type': 'application/json', [SECRET_HEADER]: this.secret },
        body: JSON.stringify(args),
      })
      if (!res.ok && res.headers.get('content-type')?.includes('application/json') !== true)
        throw new Error(`HTTP ${res.status} ${await res.text()}`)
      reply = (await res.json()) as BridgeReply
    } catch (e) {
      throw `command ${name} failed: the Scrollwise server did not answer (${e instanceof Error ? e.message : String(e)})`
    }
    if (reply.ok) return reply.value ?? null
    throw reply.error ?? `command ${name} failed`
  }

  on(event: string, handler: HostEventHandler): void {
    const list = this.handlers.get(event) ?? []
    list.push(handler)
    this.handlers.set(event, list)
    if (!this.streaming) {
      this.streaming = true
      void this.stream()
    }
  }

  private async stream(): Promise<void> {
    try {
      const res = await fetch(`${this.origin}/bridge/events`, { headers: { [SECRET_HEADER]: this.secret } })
      if (!res.ok || !res.body) throw new Error(`HTTP ${res.status}`)
      const reader = res.body.pipeThrough(new TextDecoderStream()).getReader()
      let buffer = ''
      for (;;) {
        const { value, done } = await reader.read()
        if (done) break
        buffer += value
        let end: number
        while ((end = buffer.indexOf('\n\n')) >= 0) {
          this.dispatch(buffer.slice(0, end))
          buffer = buffer.slice(end + 2)
        }
      }
    } catch (e) {
      console.warn('Scrollwise: the event stream of the server ended', e)
    }
    this.streaming = false
  }

  private dispatch(frame: string): void {
    let event = 'message'
    const data: string[] = []
    for (const line of frame.split('\n')) {
      if (line.startsWith('event:')) event = line.slice(6).trim()
      else if (line.startsWith('data:')) data.push(line.slice(5).replace(/^ /, ''))
    }
    if (data.length === 0) return
    let payload: unknown
    try {
      payload = JSON.parse(data.join('\n'))
    } catch {
      return
    }
    for (const handler of this.handlers.get(event) ?? []) handler(payload)
  }
}
