// Signing in runs in the engine (`discord_connect`); the page applies its answer to the store,
// keeping what the engine says stays written on each way a connection can fail.
import type { ConnectionRecord, StoreWrites } from '../bridge/commands'
import { invoke } from '../bridge/hostBridge'
import type { AccountStore } from '../stores/account'
import { translate, translateMessage, type EngineMessage } from '../i18n'

const WRITABLE = [
  'token',
  'tokenType',
  'accountName',
  'accountTag',
  'guilds',
  'channels',
  'selectedChannelIds',
  'connected',
] as const

export interface ConnectResult {
  ok: boolean
  error?: string
  /** The engine's message behind `error`, for a view that words it again after a language change. */
  errorEntry?: EngineMessage
}

export async function forgetToken(token: string): Promise<void> {
  if (!token) return
  try {
    await invoke('discord_forget_token', { token })
  } catch {
    // The clients of that token simply live on until the app ends.
  }
}

export async function connectWithToken(
  rawToken: string,
  tokenType: string,
  account: AccountStore,
): Promise<ConnectResult> {
  const token = rawToken.trim()
  if (!token) return { ok: false, error: translate('signIn.emptyToken') }

  let answer: ConnectionRecord
  account.loadingChannels = true
  try {
    answer = await invoke('discord_connect', { token, tokenType })
  } catch (e) {
    account.connected = false
    return { ok: false, error: String(e) }
  } finally {
    account.loadingChannels = false
  }

  applyWrites(account, answer.store ?? {})
  if (!answer.ok) {
    account.connected = false
    if (answer.errorEntry)
      return { ok: false, error: translateMessage(answer.errorEntry), errorEntry: answer.errorEntry }
    return { ok: false, error: answer.error ?? '' }
  }
  return { ok: true }
}

function applyWrites(account: AccountStore, writes: StoreWrites): void {
  for (const field of WRITABLE) {
    const value = writes[field]
    if (value !== undefined) (account[field] as typeof value) = value
  }
}
