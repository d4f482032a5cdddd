// Every command the host answers, with the arguments it takes and the result it gives. `invoke`
// reads this map, so a caller names a command and gets its result typed; a new command is one
// entry here beside its registration in the app layer.
import type { ExportOptions } from '../export/runExport'
import type { EngineMessage } from '../i18n'
import type { ChannelRecord, GuildRecord } from '../stores/account'
import type { SettingsDocument } from '../stores/settingsDocument'

/** `get_app_info`: what the host says about itself. */
export interface AppInfo {
  version: string
  defaultOutputPath: string
  homeDir: string
  /** "macos", "windows", "linux" or "" when unknown. */
  platform: string
}

/** One row of `check_connectivity`. */
export interface ConnectivityResult {
  name: string
  ok: boolean
  status: number
  message: string
  /** The verdict's catalogue entry, which the page words in its language. */
  messageEntry?: EngineMessage
  elapsedMs: number
}

/** One entry of `list_dir`: folders first, then by name. */
export interface DirectoryEntry {
  name: string
  path: string
  isDir: boolean
}

/** What `http_request` answers: the relayed response, its body in Base64. */
export interface RelayResponse {
  status: number
  statusText: string
  headers: Record<string, string>
  bodyBase64: string
}

/** The signed-in account as `discord_connect` reports it. */
export interface AccountRecord {
  id: string
  username: string
  discriminator: string
  globalName?: string
  avatarUrl?: string
}

/** What a connection leaves in the store: each present field is written, an absent one kept. */
export interface StoreWrites {
  token?: string
  tokenType?: string
  accountName?: string
  accountTag?: string
  connected?: boolean
  guilds?: GuildRecord[]
  channels?: ChannelRecord[]
  selectedChannelIds?: string[]
}

/** What `discord_connect` answers: `ok` or the error text, and the store writes in either case. */
export interface ConnectionRecord {
  ok: boolean
  error?: string
  /** The error's catalogue entry, which the page words in its language. */
  errorEntry?: EngineMessage
  store?: StoreWrites
  account?: AccountRecord
}

/** One channel of an export and the files each of its formats wrote. */
export interface ChannelExportRecord {
  channelId: string
  [member: string]: unknown
}

/** What `export_run` answers. */
export interface ExportResult {
  files: string[]
  count: number
  results?: ChannelExportRecord[]
  warnings: string[]
  /** The warnings' catalogue entries, one for each warning. */
  warningEntries?: EngineMessage[]
  errors: string[]
  /** The errors' catalogue entries, one for each error. */
  errorEntries?: EngineMessage[]
  /** True when a cancel stopped the run. */
  cancelled?: boolean
  /** Names of the channels a cancel stopped or never started. */
  cancelledChannels: string[]
  /** Names of the channels with nothing new to write. */
  upToDate: string[]
}

/** What earlier runs left in the folder an output path names (`export_state`). */
export interface OutputFolderState {
  folder?: string
  /** Channel names of an export that stopped before it finished. */
  unfinished: string[]
  /** How many channels the folder has exports of. */
  recorded?: number
}

/** A channel or thread of an archive, with the messages it holds. */
export interface ArchiveChannel {
  id: string
  type: number | null
  name: string
  messageCount: number
  /** Discord's times of its oldest and newest messages; null without messages. */
  firstTimestamp: string | null
  lastTimestamp: string | null
  threads: ArchiveChannel[]
}

/** The channels of a category; those outside any category have a null id. */
export interface ArchiveCategory {
  id: string | null
  name: string
  channels: ArchiveChannel[]
}

export interface ArchiveGuild {
  /** "0" for direct messages. */
  id: string
  name: string
  iconUrl: string | null
  messageCount: number
  categories: ArchiveCategory[]
}

/** What `archive_open` answers: the archive's file and folder, and its channel tree. */
export interface ArchiveContents {
  file: string
  folder: string
  messageCount: number
  guilds: ArchiveGuild[]
}

/** One message `archive_search` found. */
export interface ArchiveHit {
  id: string
  timestamp: string
  guildId: string
  guildName: string
  channelId: string
  channelName: string
  authorName: string
  text: string
}

/** What `archive_search` answers; a query that cannot be read gives `queryError` and no hits. */
export interface ArchiveSearchResult {
  hits: ArchiveHit[]
  /** The texts the query's matches contain, to mark in what is shown. */
  words: string[]
  queryError?: EngineMessage
}

/** What `archive_open_message` and `archive_open_site` answer: whether the page is there, and whether it opened. */
export interface OpenedMessage {
  found: boolean
  file?: string
  opened: boolean
  /** The page is the archive site's, not a document exported beside the archive. */
  inSite?: boolean
}

type NoArgs = Record<string, never>

export interface CommandMap {
  get_app_info: { args: NoArgs; result: AppInfo }
  check_connectivity: { args: NoArgs; result: ConnectivityResult[] }
  /** Null when the user picked nothing. */
  pick_output_path: { args: { title?: string; defaultPath?: string | null }; result: string | null }
  reveal_in_folder: { args: { path: string }; result: null }
  open_dir: { args: { path: string }; result: null }
  http_request: {
    args: { url: string; method: string; headers: Record<string, string>; bodyBase64: string }
    result: RelayResponse
  }
  /** The address the start-up probe asks through the relay. */
  relay_probe_address: { args: NoArgs; result: string }
  save_settings: { args: { data: SettingsDocument }; result: null }
  /** The document `save_settings` last stored, or null. */
  load_settings: { args: NoArgs; result: unknown }
  write_log: { args: { level: string; message: string }; result: null }
  /** Answers the folder it opened. */
  open_log_dir: { args: NoArgs; result: string }
  /** Answers the full path written. */
  download_to_file: { args: { url: string; path: string }; result: string }
  /** Answers the full path written. */
  write_file: { args: { path: string; contents?: number[]; contentsBase64?: string }; result: string }
  file_exists: { args: { path: string }; result: boolean }
  dir_exists: { args: { path: string }; result: boolean }
  list_dir: { args: { path: string }; result: DirectoryEntry[] }
  get_default_output_path: { args: NoArgs; result: string }
  get_home_dir: { args: NoArgs; result: string }
  discord_connect: { args: { token: string; tokenType?: string }; result: ConnectionRecord }
  discord_forget_token: { args: { token: string }; result: null }
  export_run: { args: { options: ExportOptions }; result: ExportResult }
  export_state: { args: { outputPath: string }; result: OutputFolderState }
  export_cancel: { args: NoArgs; result: null }
  archive_open: { args: { path: string }; result: ArchiveContents }
  archive_search: {
    args: { path: string; query: string; guildIds?: string[]; channelIds?: string[]; limit?: number }
    result: ArchiveSearchResult
  }
  archive_open_message: {
    args: { path: string; channelId: string; messageId: string; sitePath?: string }
    result: OpenedMessage
  }
  archive_build_site: {
    args: { path: string; outputPath: string; locale?: string }
    result: { folder: string; index: string }
  }
  archive_site_cancel: { args: NoArgs; result: null }
  archive_open_site: { args: { path: string }; result: OpenedMessage }
}

export type CommandName = keyof CommandMap
export type CommandArgs<Name extends CommandName> = CommandMap[Name]['args']
export type CommandResult<Name extends CommandName> = CommandMap[Name]['result']

/** The events the host sends to the page, with their payloads. */
export interface HostEventMap {
  export_progress: { percent: number; label: string; labelEntry?: EngineMessage }
  connect_progress: { guildsRead: number; guildCount: number }
  archive_site_progress: { fraction: number; channelsDone: number; channelsTotal: number }
}
