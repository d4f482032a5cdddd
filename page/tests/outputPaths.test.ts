import { describe, expect, it } from 'vitest'
import {
  browseStartDir,
  isFixedFileForMany,
  normalizePickedPath,
  withFormatExtension,
} from '../src/export/outputPaths'
import { insertAtCaret } from '../src/export/pathVariables'

describe('format change adjusts the extension', () => {
  it.each([
    ['C:\\out\\chat.txt', 'JSON', 'C:\\out\\chat.json'],
    ['C:\\out', 'JSON', 'C:\\out'],
    ['C:\\out\\', 'JSON', 'C:\\out\\'],
    ['C:\\out\\chat.backup-1', 'JSON', 'C:\\out\\chat.backup-1.json'],
    ['exports/%C.html', 'CSV', 'exports/%C.csv'],
    ['', 'CSV', ''],
  ])('%s with %s gives %s', (path, format, expected) =>
    expect(withFormatExtension(path, format)).toBe(expected),
  )
})

describe('fixed-name hint', () => {
  it.each([
    ['C:\\out\\chat.html', 2, true],
    ['C:\\out\\%C.html', 2, false],
    ['C:\\out\\', 2, false],
    ['C:\\out\\%G.html', 2, true],
    ['C:\\out\\chat.html', 1, false],
  ])('%s for %i channels: %s', (path, count, shown) => expect(isFixedFileForMany(path, count)).toBe(shown))
})

describe('picker paths', () => {
  it('starts the picker in the folder of a file, or the folder itself', () => {
    expect(browseStartDir('C:\\exports\\chat.html')).toBe('C:\\exports')
    expect(browseStartDir('C:\\exports\\')).toBe('C:\\exports')
    expect(browseStartDir('')).toBe('')
    expect(normalizePickedPath('  /home/me/out//  ')).toBe('/home/me/out')
    expect(normalizePickedPath('/')).toBe('/')
  })

  it('inserts a variable at the caret, or at the end without one', () => {
    expect(insertAtCaret('out/.html', '%C', 4)).toEqual({ text: 'out/%C.html', caret: 6 })
    expect(insertAtCaret('out/', '%C', null)).toEqual({ text: 'out/%C', caret: 6 })
  })
})
