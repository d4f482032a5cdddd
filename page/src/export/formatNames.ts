import { t, type MessageKey } from '../i18n'
import type { FormatLabel } from './formats'

// The formats whose names are words of the user's language; the others are names of file types,
// shown as the format table writes them.
const TRANSLATED_NAMES: Partial<Record<FormatLabel, MessageKey>> = { Archive: 'formats.archive' }

/** The name the screens show for a format. */
export function formatName(label: FormatLabel): string {
  const key = TRANSLATED_NAMES[label]
  return key ? t(key) : label
}
