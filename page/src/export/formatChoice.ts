// The formats checked in Home: several may be exported from one download, each channel then getting
// one file per format. The list keeps the format table's order; its first format is the one the
// output path's extension follows. The two HTML themes write the same ".html" file, so checking one
// unchecks the other.
import { FORMATS } from './formats'

const isHtml = (format: string) => format.startsWith('HTML')

function inTableOrder(formats: Iterable<string>): string[] {
  const chosen = new Set(formats)
  return FORMATS.filter((format) => chosen.has(format))
}

/**
 * The checked formats after the group reported `next` (the previous list is `current`); null when
 * the change would leave none checked.
 */
export function checkedFormats(current: readonly string[], next: readonly string[]): string[] | null {
  const added = next.filter((format) => !current.includes(format))
  const kept = next.filter((format) => !added.some((a) => isHtml(a) && isHtml(format) && a !== format))
  const formats = inTableOrder(kept)
  return formats.length > 0 ? formats : null
}

/**
 * The stored list when it names known formats and begins with the stored single format; otherwise (a
 * document from before lists were kept) that single format alone.
 */
export function readFormats(stored: unknown, single: string): string[] {
  const named = Array.isArray(stored) ? stored.filter((f): f is string => typeof f === 'string') : []
  // A hand-edited list with both HTML themes keeps the first.
  const formats = inTableOrder(named).filter((f, i, all) => !isHtml(f) || all.findIndex(isHtml) === i)
  return formats[0] === single ? formats : [single]
}
