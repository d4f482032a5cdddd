// The settings document: the part of the store that outlives a run, in the member order the
// settings file has always had. Reading fills absent or null members with their defaults and keeps
// members unknown to this version. A member of the wrong type (a hand-edited or damaged file) also
// takes its default: the screens would otherwise fail on it and show nothing.
import { readFormats } from '../export/formatChoice'

export interface ExportSettings {
  manualChannelIds: string
  format: string
  partitionMode: string
  partitionValue: string
  messageFilter: string
  reverseOrder: boolean
  formatMarkdown: boolean
  downloadAssets: boolean
  reuseAssets: boolean
  assetsDirPath: string
  defOutputPath: string
  locale: string
  utcNormalization: boolean
  threadInclusionMode: string
  rateLimit: string
  parallelLimit: number
  /** Home's "only new messages": add to the export already in the output folder. */
  syncExports: boolean
  /** Members unknown to this version stay in the record and are saved back. */
  [extra: string]: unknown
}

export const DEFAULTS: Readonly<ExportSettings> = Object.freeze({
  manualChannelIds: '',
  format: 'Text',
  partitionMode: 'none',
  partitionValue: '100',
  messageFilter: '',
  reverseOrder: false,
  formatMarkdown: false,
  downloadAssets: false,
  reuseAssets: false,
  assetsDirPath: '',
  defOutputPath: '',
  locale: '',
  utcNormalization: false,
  threadInclusionMode: 'None',
  rateLimit: 'Optimal',
  parallelLimit: 4,
  syncExports: false,
})

/** The persisted fields of the store. */
export interface PersistedState {
  token: string
  tokenType: string
  isTokenPersisted: boolean
  theme: string
  language: string
  settings: ExportSettings
  fmt: string
  outputPath: string
  rememberPath: boolean
  pathTouched: boolean
  /** The formats checked in Home, `fmt` first; a document without them reads as `fmt` alone. */
  formats: string[]
}

export type SettingsDocument = PersistedState

export function buildDocument(state: PersistedState): SettingsDocument {
  return {
    token: state.isTokenPersisted ? state.token : '',
    tokenType: state.tokenType,
    isTokenPersisted: state.isTokenPersisted,
    theme: state.theme,
    language: state.language,
    settings: { ...state.settings },
    fmt: state.fmt,
    outputPath: state.rememberPath ? state.outputPath : '',
    rememberPath: state.rememberPath,
    pathTouched: state.pathTouched,
    formats: [...state.formats],
  }
}

function orDefault<T>(value: unknown, fallback: T): T {
  return typeof value === typeof fallback && value !== null ? (value as T) : fallback
}

function isRecord(value: unknown): value is Record<string, unknown> {
  return value !== null && typeof value === 'object' && !Array.isArray(value)
}

/** The store's persisted fields from a stored document. */
export function readDocument(doc: Record<string, unknown>): PersistedState {
  const stored = doc.settings
  const settings: ExportSettings = { ...DEFAULTS }
  if (isRecord(stored))
    for (const [name, value] of Object.entries(stored))
      settings[name] = name in DEFAULTS ? orDefault(value, DEFAULTS[name]) : value
  const fmt = orDefault(doc.fmt, settings.format)
  return {
    token: orDefault(doc.token, ''),
    tokenType: orDefault(doc.tokenType, 'user'),
    isTokenPersisted: orDefault(doc.isTokenPersisted, true),
    theme: orDefault(doc.theme, 'Light'),
    language: orDefault(doc.language, 'system'),
    settings,
    fmt,
    outputPath: orDefault(doc.outputPath, ''),
    rememberPath: orDefault(doc.rememberPath, true),
    pathTouched: orDefault(doc.pathTouched, false),
    formats: readFormats(doc.formats, fmt),
  }
}
