// Channel ids typed by hand: separated by white space, commas or semicolons; anything that is not
// a plausible snowflake is dropped, and so are repeats.
export function parseIdList(text: string): string[] {
  const ids: string[] = []
  for (const piece of String(text ?? '').split(/[\s,;]+/)) {
    const id = piece.trim()
    if (/^\d{15,25}$/.test(id) && !ids.includes(id)) ids.push(id)
  }
  return ids
}
