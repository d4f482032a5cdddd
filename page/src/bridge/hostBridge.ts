// The command bridge: how the page reaches the host's commands. Inside the desktop window the
// host injects `window.__SCROLLWISE_HOST__` (built on QWebChannel); under `scrollwise-cli serve`
// the page talks to the same commands over loopback HTTP, authorised by the per-run secret that
// the printed address carries in its fragment.

import { isEngineMessage, translateMessage } from '../i18n'
import { bytesToBase64 } from '../startup/relay'
import type { CommandArgs, CommandName, CommandResult, HostEventMap } from './commands'
import { HttpBridge } from './httpBridge'

export type HostEventHandler = (payload: unknown) => void

/** The transport: the desktop window's channel or the serve mode's HTTP bridge. */
export interface HostBridge {
  /**
   * Resolves with the command's result; rejects with the command's error text, or with the reply record
   * when the error is a fixed text of the catalogue (`errorEntry` beside `error`).
   */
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

let current: HostBridge | null = null

export function useBridge(bridge: HostBridge | null): void {
  current = bridge
}

export function hostBridge(): HostBridge | null {
  return current
}

// Commands without arguments may be called without an argument object.
type ArgsParameter<Name extends CommandName> =
  Record<string, never> extends CommandArgs<Name> ? [args?: CommandArgs<Name>] : [args: CommandArgs<Name>]

/** Calls a host command; rejects like a failed command when the page runs outside the host. */
export function invoke<Name extends CommandName>(
  name: Name,
  ...[args]: ArgsParameter<Name>
): Promise<CommandResult<Name>> {
  if (!current)
    return Promise.reject(`command ${name} unavailable: the page is not running inside Scrollwise`)
  // The command map states what each command answers; the transport itself is untyped.
  return current
    .invoke(name, { ...args })
    .catch((reason: unknown) => Promise.reject(commandErrorText(reason))) as Promise<CommandResult<Name>>
}

/** A failed command's text in the page's language: a fixed text comes as its catalogue entry. */
export function commandErrorText(reason: unknown): unknown {
  if (typeof reason !== 'object' || reason === null || !('error' in reason)) return reason
  const { error, errorEntry } = reason as { error?: unknown; errorEntry?: unknown }
  return isEngineMessage(errorEntry) ? translateMessage(errorEntry) : error
}

/** The text a failed command gave, or `fallback` when it gave none. */
export function hostFailureText(reason: unknown, fallback: string): string {
  return typeof reason === 'string' && reason.trim() !== '' ? reason : fallback
}

/** Subscribes to a host event with its typed payload; false when the page runs outside the host. */
export function onHostEvent<Event extends keyof HostEventMap>(
  event: Event,
  handler: (payload: Partial<HostEventMap[Event]> | null) => void,
): boolean {
  if (!current) return false
  current.on(event, (payload) => handler(payload as Partial<HostEventMap[Event]> | null))
  return true
}

/**
 * Writes a file through the host and resolves with its full path. The bytes travel as Base64:
 * as a JSON array of numbers they would cost many times the file's size.
 */
export function writeFile(path: string, bytes: Uint8Array): Promise<string> {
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
