import { describe, expect, it } from 'vitest'
import { parallelLimitFrom, partitionValueFor } from '../src/views/settingsOptions'

describe('partition mode change', () => {
  it.each([
    ['size', 'count', '100', '10mb'],
    ['count', 'size', '10mb', '100'],
    ['size', 'count', '2.5', '10mb'],
    ['size', 'count', '500kb', '500kb'],
    ['none', 'count', '100', '100'],
    ['count', 'count', 'abc', 'abc'],
    ['count', 'none', '', '100'],
  ])('choosing %s after %s with %s gives %s', (mode, previous, value, expected) =>
    expect(partitionValueFor(mode, previous, value)).toBe(expected),
  )
})

describe('parallel channels', () => {
  it.each([
    ['0', 1],
    ['99', 16],
    ['3.7', 3],
    ['abc', 1],
    ['', 1],
    ['8', 8],
  ])('%s stores %i', (text, expected) => expect(parallelLimitFrom(text)).toBe(expected))
})
