// The export formats, in the order of the engine's format table: the number the engine knows each by,
// the label the interface shows and the settings file stores, the command-line word and the extension
// of the files it writes. A test compares this table with `scrollwise-cli formats --json`.
export const EXPORT_FORMATS = [
  { id: 0, label: 'Text', word: 'txt', extension: 'txt' },
  { id: 1, label: 'HTML (Dark)', word: 'html-dark', extension: 'html' },
  { id: 2, label: 'HTML (Light)', word: 'html-light', extension: 'html' },
  { id: 3, label: 'CSV', word: 'csv', extension: 'csv' },
  { id: 4, label: 'JSON', word: 'json', extension: 'json' },
  { id: 5, label: 'Archive', word: 'archive', extension: 'sqlite' },
] as const

export type FormatLabel = (typeof EXPORT_FORMATS)[number]['label']

/** The labels, in table order. */
export const FORMATS: readonly FormatLabel[] = EXPORT_FORMATS.map((format) => format.label)

export const DEFAULT_FORMAT: FormatLabel = 'Text'

/** The extension of the files a format writes; undefined for a label the table does not know. */
export function formatExtension(label: string): string | undefined {
  return EXPORT_FORMATS.find((format) => format.label === label)?.extension
}
