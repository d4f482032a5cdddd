// The formats chosen in Home: one export format, whose extension the output path follows, and any
// further formats written from the same download ("also write"), each channel then getting one file
// per format. The list holds the format first, then the further ones in table order. The two HTML
// themes write the same ".html" file, so the list holds at most one of them.
import { FORMATS, type FormatLabel } from './formats'

const isHtml = (format: string) => format.startsWith('HTML')

function inTableOrder(formats: Iterable<string>): string[] {
  const chosen = new Set(formats)
  return FORMATS.filter((format) => chosen.has(format))
}

/** The formats that may be written beside `format`. */
export function furtherChoices(format: string): FormatLabel[] {
  return FORMATS.filter((other) => other !== format && !(isHtml(other) && isHtml(format)))
}

/** `format` followed by those of `further` that may go beside it; of two HTML themes the first stays. */
export function withFurther(format: string, further: readonly string[]): string[] {
  const fits = furtherChoices(format) as string[]
  const kept = inTableOrder(further.filter((other) => fits.includes(other)))
  return [format, ...kept.filter((other, i) => !isHtml(other) || kept.findIndex(isHtml) === i)]
}

/** The list after choosing `format` as the export format: the further formats that still fit stay. */
export function withFormat(current: readonly string[], format: string): string[] {
  return withFurther(format, current.slice(1))
}

/**
 * The stored list when it names known formats and begins with the stored single format (a list kept
 * in table order is read too); otherwise (a document from before lists were kept) that format alone.
 */
export function readFormats(stored: unknown, single: string): string[] {
  const named = (Array.isArray(stored) ? stored : []).filter(
    (f): f is string => typeof f === 'string' && (FORMATS as readonly string[]).includes(f),
  )
  const ordered = named[0] === single ? named : inTableOrder(named)
  return ordered[0] === single ? withFurther(single, ordered.slice(1)) : [single]
}
