// The request router: requests for Discord hosts go through the host's `http_request` command
// (the host's HTTP client, its User-Agent and proxy settings); everything else stays with the
// web view's own fetch.
import type { RelayResponse } from '../bridge/commands'
import { invoke } from '../bridge/hostBridge'

/** Discord's domains, in the host's order; a host matches a domain or any of its sub-domains. */
export const RELAY_HOSTS: readonly string[] = [
  'discord.com',
  'discordapp.com',
  'discordapp.net',
  'discord.gg',
]

export function isRelayHost(address: string): boolean {
  let host: string
  try {
    host = new URL(address).hostname
  } catch {
    return false
  }
  return RELAY_HOSTS.some((domain) => host === domain || host.endsWith('.' + domain))
}

export function base64ToBytes(text: string): Uint8Array<ArrayBuffer> {
  const binary = atob(text)
  const bytes = new Uint8Array(binary.length)
  for (let i = 0; i < binary.length; i++) bytes[i] = binary.charCodeAt(i)
  return bytes
}

export function bytesToBase64(bytes: Uint8Array): string {
  let binary = ''
  // Chunked so that large bodies do not overflow the argument list of fromCharCode.
  for (let i = 0; i < bytes.length; i += 0x8000)
    binary += String.fromCharCode(...bytes.subarray(i, i + 0x8000))
  return btoa(binary)
}

// Statuses whose responses can carry no body; the Response constructor refuses one.
const NULL_BODY_STATUSES = new Set([101, 103, 204, 205, 304])

export function toResponse(record: RelayResponse): Response {
  const body = NULL_BODY_STATUSES.has(record.status) ? null : base64ToBytes(record.bodyBase64)
  return new Response(body, { status: record.status, statusText: record.statusText, headers: record.headers })
}

function targetAddress(input: RequestInfo | URL): string {
  if (typeof input === 'string') return input
  if (input instanceof URL) return input.toString()
  return input.url
}

function headerRecord(headers: HeadersInit | undefined): Record<string, string> {
  const out: Record<string, string> = {}
  if (!headers) return out
  if (headers instanceof Headers) headers.forEach((value, name) => (out[name] = value))
  else if (Array.isArray(headers)) for (const [name, value] of headers) out[name] = value
  else Object.assign(out, headers)
  return out
}

function bodyBase64(method: string, body: BodyInit | null | undefined): string {
  if (body == null || method === 'GET' || method === 'HEAD') return ''
  let text = ''
  if (typeof body === 'string') text = body
  else if (body instanceof ArrayBuffer) text = new TextDecoder().decode(body)
  return bytesToBase64(new TextEncoder().encode(text))
}

let unpatchedFetch: typeof fetch = (...args) => fetch(...args)

export async function patchedFetch(input: RequestInfo | URL, init?: RequestInit): Promise<Response> {
  const url = targetAddress(input)
  if (!isRelayHost(url)) return unpatchedFetch(input, init)
  const method = (init?.method ?? 'GET').toUpperCase()
  try {
    const record = await invoke('http_request', {
      url,
      method,
      headers: headerRecord(init?.headers),
      bodyBase64: bodyBase64(method, init?.body),
    })
    return toResponse(record)
  } catch (e) {
    console.warn('Scrollwise: relayed request failed, falling back to the web view’s own fetch:', e)
    return unpatchedFetch(input, init)
  }
}

export function installFetchShim(win: Window = window): void {
  unpatchedFetch = win.fetch.bind(win)
  win.fetch = patchedFetch
}
