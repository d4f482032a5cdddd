// Developer aids, published as `__swDiag` and `__swSettings`: a text picture of the screen's layout
// and of the settings cards, to paste into a bug report from the web inspector.

export interface LayoutRecord {
  path: string
  tag: string
  cls: string
  text: string
  x: number
  y: number
  w: number
  h: number
  display: string
  visible: boolean
}

const MAX_DEPTH = 6
const TEXT_LIMIT = 40

function ownText(el: Element): string {
  const only = el.childNodes.length === 1 ? el.childNodes[0] : null
  const direct = only && only.nodeType === Node.TEXT_NODE ? (only.textContent ?? '').trim() : ''
  if (direct) return direct.slice(0, TEXT_LIMIT)
  return (el.querySelector('h3')?.textContent ?? '').trim().slice(0, TEXT_LIMIT)
}

function collect(el: Element, parentPath: string | null, depth: number, out: LayoutRecord[]): void {
  const tag = el.tagName.toLowerCase()
  const cls = el.getAttribute('class') ?? ''
  const base = parentPath === null ? tag : `${parentPath} > ${tag}`
  const path = parentPath !== null && cls ? `${base}.${cls.replace(/ /g, '.')}` : base
  const box = el.getBoundingClientRect()
  const style = getComputedStyle(el)
  out.push({
    path,
    tag,
    cls,
    text: ownText(el),
    x: Math.round(box.x),
    y: Math.round(box.y),
    w: Math.round(box.width),
    h: Math.round(box.height),
    display: style.display,
    visible: style.display !== 'none' && style.visibility !== 'hidden' && box.height > 0,
  })
  if (depth < MAX_DEPTH) for (const child of Array.from(el.children)) collect(child, base, depth + 1, out)
}

export function diagnose(root: ParentNode = document): LayoutRecord[] {
  const main = root.querySelector('.el-main')
  if (!main) return []
  const out: LayoutRecord[] = []
  for (const child of Array.from(main.children)) collect(child, null, 0, out)
  return out
}

function trimmedTexts(elements: Element[]): string[] {
  return elements.map((el) => (el.textContent ?? '').trim())
}

export function diagnoseSettings(root: ParentNode = document): string[] {
  return Array.from(root.querySelectorAll('.opt-page > .set-card')).map((card, i) => {
    const title = (card.querySelector('h3')?.textContent ?? '').trim() || '(无标题)'
    let line = `${i}. ${title}`
    const subs = Array.from(card.children).filter((el) => el.classList.contains('sub'))
    const groups = trimmedTexts(subs.flatMap((sub) => Array.from(sub.querySelectorAll('.sub-t'))))
    if (groups.length) line += ` [折叠组: ${groups.join(' / ')}]`
    const rows = Array.from(card.children).filter((el) => el.classList.contains('set-row'))
    const labels = trimmedTexts(rows.flatMap((row) => Array.from(row.querySelectorAll('.k'))))
    if (labels.length) line += ` [行: ${labels.join(' / ')}]`
    return line
  })
}
