// The Home view's time range: presets, the check run on every edit and before an export, and the
// bounds handed to the export. The range texts live in the store; the error is the view's own.
import { ref } from 'vue'
import { t } from '../i18n'
import type { useAppStore } from '../store/appStore'
import { checkRange, exportBounds, presetFields, type RangeFields } from './exportTime'

type AppStore = ReturnType<typeof useAppStore>

export function useTimeRange(store: AppStore, clock: () => Date = () => new Date()) {
  const error = ref('')

  const fields = (): RangeFields => ({
    rangeStart: store.rangeStart,
    rangeStartTime: store.rangeStartTime,
    rangeEnd: store.rangeEnd,
    rangeEndTime: store.rangeEndTime,
  })

  function applyPreset(key: string): void {
    store.rangePreset = key
    const written = presetFields(key, clock())
    if (written) Object.assign(store, written)
    error.value = ''
  }

  /** Runs the checks; false (with the error set) when the range cannot be exported. */
  function check(): boolean {
    const key = checkRange(fields())
    error.value = key ? t(key) : ''
    return key === null
  }

  function edited(): void {
    store.rangePreset = 'custom'
    check()
  }

  function start(): void {
    if (store.rangePreset === '1d' && store.rangeStart === '') applyPreset('1d')
  }

  const bounds = () => exportBounds(fields(), clock())

  return { error, applyPreset, check, edited, start, bounds }
}

export type TimeRange = ReturnType<typeof useTimeRange>
