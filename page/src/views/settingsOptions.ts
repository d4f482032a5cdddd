// The fixed choices the Settings view offers.
import { PATH_VARIABLES } from '../export/pathVariables'

export const THREAD_MODES = [
  { value: 'None', label: 'settings.content.thread.none' },
  { value: 'Active', label: 'settings.content.thread.active' },
  { value: 'All', label: 'settings.content.thread.all' },
] as const

export const RATE_LIMIT_MODES = [
  { value: 'Optimal', label: 'settings.network.rate.optimal', hint: 'settings.network.rate.optimal.hint' },
  { value: 'Burst', label: 'settings.network.rate.burst', hint: 'settings.network.rate.burst.hint' },
  { value: 'Disabled', label: 'settings.network.rate.disabled', hint: 'settings.network.rate.disabled.hint' },
] as const

export const PARTITION_MODES = [
  { value: 'none', label: 'settings.output.partition.none' },
  { value: 'count', label: 'settings.output.partition.count' },
  { value: 'size', label: 'settings.output.partition.size' },
] as const

export const EXPORT_LOCALES = [
  'en-US',
  'zh-CN',
  'zh-TW',
  'ja-JP',
  'ko-KR',
  'de-DE',
  'fr-FR',
  'es-ES',
  'pt-BR',
  'ru-RU',
  'uk-UA',
  'it-IT',
  'ar-SA',
  'hi-IN',
  'id-ID',
  'th-TH',
  'tr-TR',
  'vi-VN',
]

/** The default-path row lists the variables server first. */
const SERVER_FIRST = ['%G', '%g', '%T', '%t', '%C', '%c', '%P', '%p', '%a', '%b', '%d', '%%']
export const SETTINGS_PATH_VARIABLES = SERVER_FIRST.flatMap((token) =>
  PATH_VARIABLES.filter((variable) => variable.token === token),
)

/** The filter cheat sheet: what each example does, and the example. */
export const FILTER_CHEAT_SHEET = [
  ['settings.filter.cheat1', 'settings.filter.cheat1v'],
  ['settings.filter.cheat2', 'settings.filter.cheat2v'],
  ['settings.filter.cheat3', 'settings.filter.cheat3v'],
  ['settings.filter.cheat4', 'settings.filter.cheat4v'],
  ['settings.filter.cheat5', 'settings.filter.cheat5v'],
] as const

/** The partition value after choosing `mode`, given the previous mode and value. */
export function partitionValueFor(mode: string, previous: string, value: string): string {
  if (mode === previous || mode === 'none') return value
  const trimmed = value.trim()
  if (mode === 'size' && (trimmed === '' || /^\d+(\.\d+)?$/.test(trimmed))) return '10mb'
  if (mode === 'count' && (trimmed === '' || /[A-Za-z]/.test(trimmed))) return '100'
  return value
}

/** "Parallel channels" as committed: whole, within 1..16, and 1 for anything that is not a number. */
export function parallelLimitFrom(value: string | number): number {
  const text = String(value).trim()
  const n = Number(text === '' ? 0 : text)
  if (!Number.isFinite(n)) return 1
  return Math.min(16, Math.max(1, Math.floor(n)))
}
