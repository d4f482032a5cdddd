// The settings document: the part of the store that outlives a run, in the member order the
// settings file has always had. Reading fills absent or null members with their defaults and keeps
// members unknown to this version. A member of the wrong type (a hand-edited or damaged file) also
// takes its default: the screens would otherwise fail on it and show nothing. The export format is
// one list (`formats`, the first being the format itself); the file keeps it in the three members it
// has always had: `settings.format`, `fmt` and `formats`.
import { readFormats } from '../export/formatChoice'
import { DEFAULT_FORMAT } from '../export/formats'

export interface ExportSettings {
  manualChannelIds: string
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
  /** CSV cells that start like a formula begin with ' so spreadsheets show them as text. */
  csvForSpreadsheets: boolean
  /** The archive the Archive view opened last: its folder or its file. */
  archivePath: string
  /** Members unknown to this version stay in the record and are saved back. */
  [extra: string]: unknown
}

export const DEFAULTS: Readonly<ExportSettings> = Object.freeze({
  manualChannelIds: '',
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
  csvForSpreadsheets: false,
  archivePath: '',
})

/** The persisted fields of the store. */
export interface PersistedState {
  token: string
  tokenType: string
  isTokenPersisted: boolean
  theme: string
  language: string
  settings: ExportSettings
  outputPath: string
  rememberPath: boolean
  pathTouched: boolean
  /** The formats checked in Home, the export's format first; never empty. */
  formats: string[]
}

/** The settings file's object, member for member. */
export interface SettingsDocument {
  token: string
  tokenType: string
  isTokenPersisted: boolean
  theme: string
  language: string
  settings: ExportSettings & { format: string }
  fmt: string
  outputPath: string
  rememberPath: boolean
  pathTouched: boolean
  formats: string[]
}

export function buildDocument(state: PersistedState): SettingsDocument {
  const format = state.formats[0] ?? DEFAULT_FORMAT
  // `format` keeps its place, second in the record.
  const { manualChannelIds, ...otherSettings } = state.settings
  return {
    token: state.isTokenPersisted ? state.token : '',
    tokenType: state.tokenType,
    isTokenPersisted: state.isTokenPersisted,
    theme: state.theme,
    language: state.language,
    settings: { manualChannelIds, format, ...otherSettings },
    fmt: format,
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
  const stored = isRecord(doc.settings) ? doc.settings : {}
  const settings: ExportSettings = { ...DEFAULTS }
  for (const [name, value] of Object.entries(stored))
    if (name !== 'format') settings[name] = name in DEFAULTS ? orDefault(value, DEFAULTS[name]) : value
  // `fmt` is Home's choice; a file written before Home had one holds only `settings.format`.
  const format = orDefault(doc.fmt, orDefault(stored.format, DEFAULT_FORMAT as string))
  return {
    token: orDefault(doc.token, ''),
    tokenType: orDefault(doc.tokenType, 'user'),
    isTokenPersisted: orDefault(doc.isTokenPersisted, true),
    theme: orDefault(doc.theme, 'Light'),
    language: orDefault(doc.language, 'system'),
    settings,
    outputPath: orDefault(doc.outputPath, ''),
    rememberPath: orDefault(doc.rememberPath, true),
    pathTouched: orDefault(doc.pathTouched, false),
    formats: readFormats(doc.formats, format),
  }
}
