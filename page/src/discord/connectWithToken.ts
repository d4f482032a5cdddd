// Signing in runs in the engine (`discord_connect`); the page applies its answer to the store,
// keeping what the engine says stays written on each way a connection can fail.
import type { ConnectionRecord, StoreWrites } from '../bridge/commands'
import { invoke } from '../bridge/hostBridge'
import type { useAppStore } from '../store/appStore'

type AppStore = ReturnType<typeof useAppStore>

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
}

export const EMPTY_TOKEN_ERROR = '请输入 Token'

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
  store: AppStore,
): Promise<ConnectResult> {
  const token = rawToken.trim()
  if (!token) return { ok: false, error: EMPTY_TOKEN_ERROR }

  let answer: ConnectionRecord
  store.loadingChannels = true
  try {
    answer = await invoke('discord_connect', { token, tokenType })
  } catch (e) {
    store.connected = false
    return { ok: false, error: String(e) }
  } finally {
    store.loadingChannels = false
  }

  applyWrites(store, answer.store ?? {})
  if (!answer.ok) {
    store.connected = false
    return { ok: false, error: answer.error ?? '' }
  }
  return { ok: true }
}

function applyWrites(store: AppStore, writes: StoreWrites): void {
  for (const field of WRITABLE) {
    const value = writes[field]
    if (value !== undefined) (store[field] as typeof value) = value
  }
}
