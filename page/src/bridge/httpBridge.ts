// The serve mode's bridge: the page talks to the host's commands over loopback HTTP, authorised by
// the per-run secret that the printed address carries in its fragment.
import type { HostBridge, HostEventHandler } from './hostBridge'

export const SECRET_HEADER = 'X-Scrollwise-Secret'

interface BridgeReply {
  ok: boolean
  value?: unknown
  error?: string
  errorEntry?: unknown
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
    if (reply.errorEntry !== undefined) throw reply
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
