// Signing in runs in the engine (`discord_connect`); the page applies its answer to the store,
// keeping what the engine says stays written on each way a connection can fail.
import { invoke } from '../startup/bridge'
import type { ChannelRecord, GuildRecord, useAppStore } from '../store/appStore'

type AppStore = ReturnType<typeof useAppStore>

/** What `discord_connect` answers. The account fields are present once the account was read. */
export interface ConnectionRecord {
  ok: boolean
  error?: string
  accountName?: string
  accountTag?: string
  guilds?: GuildRecord[]
  channels?: ChannelRecord[]
}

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
  if (store.token && store.token !== token) await forgetToken(store.token)

  let answer: ConnectionRecord
  store.loadingChannels = true
  try {
    answer = (await invoke('discord_connect', { token, tokenType })) as ConnectionRecord
  } catch (e) {
    store.connected = false
    return { ok: false, error: String(e) }
  } finally {
    store.loadingChannels = false
  }

  if (answer.accountName !== undefined) {
    store.token = token
    store.tokenType = tokenType
    store.accountName = answer.accountName
    store.accountTag = answer.accountTag ?? ''
  }
  if (!answer.ok) {
    store.connected = false
    return { ok: false, error: answer.error ?? '' }
  }
  store.guilds = answer.guilds ?? []
  store.channels = answer.channels ?? []
  store.selectedChannelIds = []
  store.connected = true
  return { ok: true }
}
