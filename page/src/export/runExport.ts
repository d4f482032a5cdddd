// An export runs in the engine (`export_run`); its progress arrives as host events while the call
// is pending, and `export_cancel` stops it, keeping the channels already finished.
import { hostBridge, invoke } from '../startup/bridge'
import type { ChannelRecord } from '../store/appStore'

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
  scope: { scope: string; manualChannelIds: string }
  /** Only the messages after those already exported into the output folder, as new parts. */
  sync: boolean
  /** Finish a stopped export: finished channels are skipped, an unfinished one goes on. */
  resume: boolean
}

export interface ExportResult {
  files: string[]
  count: number
  warnings: string[]
  errors: string[]
  /** Names of the channels a cancel stopped or never started. */
  cancelled: string[]
  /** Names of the channels with nothing new to write. */
  upToDate: string[]
}

/** What earlier runs left in the folder an output path names (`export_state`). */
export interface OutputFolderState {
  /** Channel names of an export that stopped before it finished. */
  unfinished: string[]
}

interface ProgressEvent {
  percent: number
  label: string
}

type ProgressHandler = (percent: number, label: string) => void

let activeHandler: ProgressHandler | null = null
let subscribed = false

function subscribe(): void {
  const bridge = hostBridge()
  if (subscribed || !bridge) return
  subscribed = true
  bridge.on(EXPORT_PROGRESS_EVENT, (payload) => {
    const event = payload as Partial<ProgressEvent> | null
    if (activeHandler && event && typeof event.percent === 'number')
      activeHandler(event.percent, typeof event.label === 'string' ? event.label : '')
  })
}

const textList = (value: unknown): string[] => (Array.isArray(value) ? value.map(String) : [])

export async function runExport(options: ExportOptions, onProgress: ProgressHandler): Promise<ExportResult> {
  subscribe()
  activeHandler = onProgress
  try {
    const answer = (await invoke('export_run', { options })) as
      (Partial<Omit<ExportResult, 'cancelled'>> & { cancelledChannels?: unknown }) | null
    return {
      files: textList(answer?.files),
      count: typeof answer?.count === 'number' ? answer.count : 0,
      warnings: textList(answer?.warnings),
      errors: textList(answer?.errors),
      cancelled: textList(answer?.cancelledChannels),
      upToDate: textList(answer?.upToDate),
    }
  } finally {
    activeHandler = null
  }
}

export async function inspectOutputFolder(outputPath: string): Promise<OutputFolderState> {
  const answer = (await invoke('export_state', { outputPath })) as { unfinished?: unknown } | null
  return { unfinished: textList(answer?.unfinished) }
}

export async function cancelExport(): Promise<void> {
  await invoke('export_cancel')
}
