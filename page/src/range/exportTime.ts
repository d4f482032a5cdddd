// Time range texts: what the range fields accept, how they are checked, and the two bounds an
// export receives. All times are the machine's local time.
import type { MessageKey } from '../i18n'

export const DATE_RE = /^(\d{4})\/(\d{1,2})\/(\d{1,2})$/
export const TIME_RE = /^(\d{1,2}):(\d{1,2})(?::(\d{1,2}))?$/
export const DAY_MS = 86_400_000

export const p2 = (n: number) => String(n).padStart(2, '0')

export function isValidDatePart(date: string): boolean {
  const m = DATE_RE.exec(String(date ?? '').trim())
  if (!m) return false
  const [year, month, day] = [Number(m[1]), Number(m[2]), Number(m[3])]
  if (month < 1 || month > 12 || day < 1 || day > 31) return false
  const built = new Date(year, month - 1, day)
  return built.getFullYear() === year && built.getMonth() === month - 1 && built.getDate() === day
}

export function isValidTimePart(time: string): boolean {
  const m = TIME_RE.exec(String(time ?? '').trim())
  if (!m) return false
  return Number(m[1]) <= 23 && Number(m[2]) <= 59 && Number(m[3] ?? 0) <= 59
}

export function dateToComparable(date: string): number {
  const m = DATE_RE.exec(String(date ?? '').trim())
  return m ? Number(m[1]) * 10_000 + Number(m[2]) * 100 + Number(m[3]) : 0
}

/** The export bound "YYYY/MM/DD HH:mm:ss", or null when the date or a well-formed time is invalid. */
export function composeExportTime(date: string, time?: string): string | null {
  if (!isValidDatePart(date)) return null
  const m = TIME_RE.exec(String(time ?? '').trim())
  if (m && !isValidTimePart(m[0])) return null
  const [hour, minute, second] = m ? [Number(m[1]), Number(m[2]), Number(m[3] ?? 0)] : [0, 0, 0]
  const d = DATE_RE.exec(date.trim())!
  return `${d[1]}/${p2(Number(d[2]))}/${p2(Number(d[3]))} ${p2(hour)}:${p2(minute)}:${p2(second)}`
}

export const formatDate = (d: Date) => `${d.getFullYear()}/${p2(d.getMonth() + 1)}/${p2(d.getDate())}`
export const formatTime = (d: Date) => `${p2(d.getHours())}:${p2(d.getMinutes())}:${p2(d.getSeconds())}`
export const formatBound = (d: Date) => `${formatDate(d)} ${formatTime(d)}`

export const PRESETS = ['1d', '7d', '30d', 'month', 'year', 'custom'] as const
export type Preset = (typeof PRESETS)[number]

export interface RangeFields {
  rangeStart: string
  rangeStartTime: string
  rangeEnd: string
  rangeEndTime: string
}

/** The four fields a preset writes at the moment `now`; null for "custom", which writes nothing. */
export function presetFields(preset: string, now: Date): RangeFields | null {
  let start: Date
  switch (preset) {
    case '1d':
      start = new Date(now.getTime() - DAY_MS)
      break
    case '7d':
      start = new Date(now.getTime() - 7 * DAY_MS)
      break
    case '30d':
      start = new Date(now.getTime() - 30 * DAY_MS)
      break
    case 'month':
      start = new Date(now.getFullYear(), now.getMonth(), 1)
      break
    case 'year':
      start = new Date(now.getFullYear(), 0, 1)
      break
    default:
      return null
  }
  return {
    rangeStart: formatDate(start),
    rangeStartTime: formatTime(start),
    rangeEnd: formatDate(now),
    rangeEndTime: formatTime(now),
  }
}

/** The catalogue key of the first failing check, or null when the range is valid. */
export function checkRange(f: RangeFields): MessageKey | null {
  const start = f.rangeStart.trim()
  const end = f.rangeEnd.trim()
  if (start && !isValidDatePart(start)) return 'home.toast.range.startDate'
  if (end && !isValidDatePart(end)) return 'home.toast.range.endDate'
  if (f.rangeStartTime.trim() && !isValidTimePart(f.rangeStartTime)) return 'home.toast.range.startTime'
  if (f.rangeEndTime.trim() && !isValidTimePart(f.rangeEndTime)) return 'home.toast.range.endTime'
  if (!end) return 'home.toast.range.missingEnd'
  if (start && dateToComparable(start) > dateToComparable(end)) return 'home.toast.range.startAfterEnd'
  return null
}

/** The bounds handed to the export; an empty start means the last 24 hours before `now`. */
export function exportBounds(f: RangeFields, now: Date): { after: string; before: string } | null {
  const after = f.rangeStart.trim()
    ? composeExportTime(f.rangeStart, f.rangeStartTime)
    : formatBound(new Date(now.getTime() - DAY_MS))
  const before = composeExportTime(f.rangeEnd, f.rangeEndTime)
  return after && before ? { after, before } : null
}
