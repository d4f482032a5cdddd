// Numbers and dates of an archive in the interface language.
import { currentLang, toBcp47 } from '../i18n'

export function numberText(value: number): string {
  return new Intl.NumberFormat(toBcp47(currentLang.value)).format(value)
}

/** Discord's time as a medium date (and a short time); a text that is no time stays as it is. */
export function dateText(timestamp: string | null, withTime: boolean): string {
  if (!timestamp) return ''
  const date = new Date(timestamp)
  if (Number.isNaN(date.getTime())) return timestamp
  return new Intl.DateTimeFormat(
    toBcp47(currentLang.value),
    withTime ? { dateStyle: 'medium', timeStyle: 'short' } : { dateStyle: 'medium' },
  ).format(date)
}
