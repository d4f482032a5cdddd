// An export runs in the engine (`export_run`); its progress arrives as host events while the call
// is pending, and `export_cancel` stops it, keeping the channels already finished.
import type { ExportResult, OutputFolderState } from '../bridge/commands'
import { invoke, onHostEvent } from '../bridge/hostBridge'
import type { ChannelRecord } from '../stores/account'
import { isEngineMessage, translateMessage } from '../i18n'

export const EXPORT_PROGRESS_EVENT = 'export_progress'

export interface ExportOptions {
  token: string
  tokenType: string
  allChannels: ChannelRecord[]
  selectedChannels: ChannelRecord[]
  format: string
  /** Several formats from one download; when given, `format` is only their first. */
  formats?: string[]
  outputPath: string
  after: string
  before: string
  locale: string
  reverseOrder: boolean
  formatMarkdown: boolean
  csvForSpreadsheets: boolean
  messageFilter: string
  partitionMode: string
  partitionValue: string
  utcNormalization: boolean
  rateLimit: string
  downloadAssets: boolean
  reuseAssets: boolean
  assetsDirPath: string
  threadInclusionMode: string
  parallelLimit: number
  /** "channels" (the selection), "guild" (with its id), "dm" or "all", and the typed ids. */
  scope: { scope: string; manualChannelIds: string; guildId?: string }
  /** Only the messages after those already exported into the output folder, as new parts. */
  sync: boolean
  /** Finish a stopped export: finished channels are skipped, an unfinished one goes on. */
  resume: boolean
  /** Read the channels from this archive (its file or folder) instead of Discord; no token is needed. */
  fromArchive?: string
}

type ProgressHandler = (percent: number, label: string) => void

let activeHandler: ProgressHandler | null = null
let subscribed = false

function subscribe(): void {
  if (subscribed) return
  subscribed = onHostEvent(EXPORT_PROGRESS_EVENT, (event) => {
    if (activeHandler && event && typeof event.percent === 'number')
      activeHandler(event.percent, worded(event.label, event.labelEntry))
  })
}

const textList = (value: unknown): string[] => (Array.isArray(value) ? value.map(String) : [])

// An engine text in the page's language when the host sent its catalogue entry, else as it came.
function worded(text: unknown, entry: unknown): string {
  if (isEngineMessage(entry)) return translateMessage(entry)
  return typeof text === 'string' ? text : ''
}

// A list of engine texts, each in the page's language when its entry came beside it.
function wordedList(texts: unknown, entries: unknown): string[] {
  const plain = textList(texts)
  if (!Array.isArray(entries) || entries.length !== plain.length) return plain
  return plain.map((text, i) => worded(text, entries[i]))
}

export async function runExport(options: ExportOptions, onProgress: ProgressHandler): Promise<ExportResult> {
  subscribe()
  activeHandler = onProgress
  try {
    const answer = await invoke('export_run', { options })
    // A host that leaves a list out means an empty one.
    return {
      ...answer,
      files: textList(answer?.files),
      count: typeof answer?.count === 'number' ? answer.count : 0,
      warnings: wordedList(answer?.warnings, answer?.warningEntries),
      errors: wordedList(answer?.errors, answer?.errorEntries),
      cancelledChannels: textList(answer?.cancelledChannels),
      upToDate: textList(answer?.upToDate),
    }
  } finally {
    activeHandler = null
  }
}

export async function inspectOutputFolder(outputPath: string): Promise<OutputFolderState> {
  const answer = await invoke('export_state', { outputPath })
  return { ...answer, unfinished: textList(answer?.unfinished) }
}

export async function cancelExport(): Promise<void> {
  await invoke('export_cancel')
}
