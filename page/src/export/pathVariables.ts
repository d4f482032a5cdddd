// The path template variables the output-path fields offer, with their catalogue labels.
export const PATH_VARIABLES = [
  { token: '%C', label: 'home.output.var.channelName' },
  { token: '%c', label: 'home.output.var.channelId' },
  { token: '%T', label: 'home.output.var.categoryName' },
  { token: '%t', label: 'home.output.var.categoryId' },
  { token: '%G', label: 'home.output.var.guildName' },
  { token: '%g', label: 'home.output.var.guildId' },
  { token: '%P', label: 'home.output.var.categoryPos' },
  { token: '%p', label: 'home.output.var.channelPos' },
  { token: '%a', label: 'home.output.var.startDate' },
  { token: '%b', label: 'home.output.var.endDate' },
  { token: '%d', label: 'home.output.var.date' },
  { token: '%%', label: 'home.output.var.literal' },
] as const

/** The text with `insert` placed at the caret (at the end without one), and the caret after it. */
export function insertAtCaret(
  text: string,
  insert: string,
  caret: number | null,
): { text: string; caret: number } {
  const at = caret === null || caret < 0 || caret > text.length ? text.length : caret
  return { text: text.slice(0, at) + insert + text.slice(at), caret: at + insert.length }
}
