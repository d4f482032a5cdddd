// A found message's text in pieces, the query's words marked, for the view to draw as text nodes:
// message text is never markup.

export interface TextPiece {
  text: string
  marked: boolean
}

/** The text cut where the words occur (any case), each occurrence one marked piece. */
export function markedPieces(text: string, words: readonly string[]): TextPiece[] {
  const lower = text.toLowerCase()
  // Lower-casing keeps the length of nearly every text; where it does not, positions would not
  // line up, and the text is shown unmarked rather than marked in the wrong places.
  const comparable = lower.length === text.length
  const marked: boolean[] = new Array<boolean>(text.length).fill(false)
  for (const word of words) {
    const needle = word.toLowerCase()
    if (!comparable || needle === '') continue
    for (let at = lower.indexOf(needle); at !== -1; at = lower.indexOf(needle, at + needle.length))
      marked.fill(true, at, at + needle.length)
  }
  const pieces: TextPiece[] = []
  for (let i = 0; i < text.length;) {
    let end = i + 1
    while (end < text.length && marked[end] === marked[i]) end++
    pieces.push({ text: text.slice(i, end), marked: marked[i] })
    i = end
  }
  return pieces
}

/**
 * Where the filter stopped reading a query, from the rest its error names: the part it read and the
 * part it could not. An empty rest means it read to the end (and found the query nested too deeply).
 */
export function unreadRest(query: string, rest: string): { read: string; unread: string } {
  const at = query.endsWith(rest) ? query.length - rest.length : query.lastIndexOf(rest.trim())
  if (at === -1 || rest.trim() === '') return { read: query, unread: '' }
  return { read: query.slice(0, at), unread: query.slice(at) }
}
