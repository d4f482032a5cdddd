import { createPinia, setActivePinia } from 'pinia'
import { describe, expect, it } from 'vitest'
import {
  checkRange,
  composeExportTime,
  exportBounds,
  isValidDatePart,
  isValidTimePart,
} from '../src/range/exportTime'
import { useTimeRange } from '../src/range/useTimeRange'
import { useExportStore } from '../src/stores/export'
import { fakeBridge } from './fakeBridge'

describe('date and time texts', () => {
  it.each([
    ['2024/3/5', true],
    ['2024/02/29', true],
    ['2024/02/30', false],
    ['2023/02/29', false],
    ['0099/01/01', false],
    ['2024-03-05', false],
    ['2024/13/01', false],
  ])('date %s valid: %s', (date, valid) => expect(isValidDatePart(date)).toBe(valid))

  it.each([
    ['7:05', true],
    ['23:59:59', true],
    ['24:00:00', false],
    ['12:60', false],
    ['noon', false],
  ])('time %s valid: %s', (time, valid) => expect(isValidTimePart(time)).toBe(valid))

  it('composes padded bounds, and refuses invalid dates and out-of-range times', () => {
    expect(composeExportTime('2024/3/5', '9:5')).toBe('2024/03/05 09:05:00')
    expect(composeExportTime('2024/3/5', '7:05')).toBe('2024/03/05 07:05:00')
    expect(composeExportTime('2024/3/5', '')).toBe('2024/03/05 00:00:00')
    expect(composeExportTime('2024/02/30', '10:00')).toBeNull()
    expect(composeExportTime('2024/03/05', '24:00')).toBeNull()
  })
})

describe('range check', () => {
  const range = (rangeStart: string, rangeStartTime: string, rangeEnd: string, rangeEndTime: string) => ({
    rangeStart,
    rangeStartTime,
    rangeEnd,
    rangeEndTime,
  })

  it('reports the first failing check in order', () => {
    expect(checkRange(range('2024/02/30', '99:00', '', ''))).toBe('home.toast.range.startDate')
    expect(checkRange(range('2024/01/01', '99:00', 'x', ''))).toBe('home.toast.range.endDate')
    expect(checkRange(range('2024/01/01', '99:00', '2024/01/02', '88:00'))).toBe('home.toast.range.startTime')
    expect(checkRange(range('2024/01/01', '', '2024/01/02', '88:00'))).toBe('home.toast.range.endTime')
    expect(checkRange(range('2024/01/01', '', '', ''))).toBe('home.toast.range.missingEnd')
    expect(checkRange(range('2024/05/02', '', '2024/05/01', ''))).toBe('home.toast.range.startAfterEnd')
  })

  it('compares only the dates, so a later start time on the same day passes', () => {
    expect(checkRange(range('2024/05/01', '23:00:00', '2024/05/01', '01:00:00'))).toBeNull()
  })

  it('exports the last 24 hours before now when the start is empty', () => {
    const now = new Date(2024, 4, 10, 12, 30, 0)
    expect(exportBounds(range('', '08:00', '2024/05/10', ''), now)).toEqual({
      after: '2024/05/09 12:30:00',
      before: '2024/05/10 00:00:00',
    })
  })
})

describe('presets', () => {
  it.each([
    ['1d', '2024/03/14 15:04:05'],
    ['7d', '2024/03/08 15:04:05'],
    ['30d', '2024/02/14 15:04:05'],
    ['month', '2024/03/01 00:00:00'],
    ['year', '2024/01/01 00:00:00'],
  ])('%s starts at %s and ends at the click', (preset, start) => {
    setActivePinia(createPinia())
    fakeBridge()
    const exportState = useExportStore()
    const now = new Date(2024, 2, 15, 15, 4, 5)
    const range = useTimeRange(exportState, () => now)
    range.check()
    expect(range.error.value).not.toBe('')
    range.applyPreset(preset)
    expect(`${exportState.rangeStart} ${exportState.rangeStartTime}`).toBe(start)
    expect(`${exportState.rangeEnd} ${exportState.rangeEndTime}`).toBe('2024/03/15 15:04:05')
    expect(range.error.value).toBe('')
  })

  it('custom marks the preset and leaves the fields alone; an edit makes the range custom and checks it', () => {
    setActivePinia(createPinia())
    fakeBridge()
    const exportState = useExportStore()
    const range = useTimeRange(exportState, () => new Date(2024, 2, 15))
    range.applyPreset('7d')
    range.applyPreset('custom')
    expect(exportState.rangeStart).toBe('2024/03/08')
    range.applyPreset('1d')
    exportState.rangeEnd = ''
    range.edited()
    expect(exportState.rangePreset).toBe('custom')
    expect(range.error.value).toBe('Please fill in the end time')
  })
})
