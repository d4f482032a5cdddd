// The calendar grid of the date picker: six Monday-first weeks around a month.
import { DATE_RE, formatDate, p2, TIME_RE } from './exportTime'

export interface CalendarDay {
  date: Date
  text: string
  inMonth: boolean
}

export function calendarDays(year: number, month: number): CalendarDay[] {
  const first = new Date(year, month, 1)
  const offset = (first.getDay() + 6) % 7
  const days: CalendarDay[] = []
  for (let i = 0; i < 42; i++) {
    const date = new Date(year, month, 1 - offset + i)
    days.push({ date, text: formatDate(date), inMonth: date.getMonth() === month })
  }
  return days
}

const STRICT_DATE = /^\d{4}\/\d{2}\/\d{2}$/

/** Whether `day` lies within start..end, both written with two-digit month and day. */
export function inRange(day: string, start: string, end: string): boolean {
  if (!STRICT_DATE.test(start) || !STRICT_DATE.test(end) || start > end) return false
  return day >= start && day <= end
}

/** The month to show for an end date text, or null when it names none. */
export function monthOf(text: string): { year: number; month: number } | null {
  const m = DATE_RE.exec(text.trim()) ?? /^(\d+)\/(\d+)/.exec(text.trim())
  if (!m) return null
  const year = Number(m[1])
  const month = Number(m[2])
  return year > 0 && month > 0 ? { year, month: month - 1 } : null
}

/** Hour, minute and second fields of a time text; all "00" when it does not match. */
export function timeFields(time: string): [string, string, string] {
  const m = TIME_RE.exec(String(time ?? '').trim())
  if (!m) return ['00', '00', '00']
  return [p2(Number(m[1])), p2(Number(m[2])), p2(Number(m[3] ?? 0))]
}

/** A time field as typed: only digits, at most two, clamped to `max`. */
export function clampField(text: string, max: number): string {
  const digits = text.replace(/\D/g, '').slice(0, 2)
  const n = Number(digits)
  return p2(Number.isFinite(n) ? Math.min(Math.max(n, 0), max) : 0)
}
