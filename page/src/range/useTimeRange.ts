// The Home view's time range: presets, the check run on every edit and before an export, and the
// bounds handed to the export. The range texts live in the store; the error is the view's own.
import { computed, ref } from 'vue'
import { t, type MessageKey } from '../i18n'
import type { ExportStore } from '../stores/export'
import { checkRange, exportBounds, presetFields, type RangeFields } from './exportTime'

export function useTimeRange(exportState: ExportStore, clock: () => Date = () => new Date()) {
  // The key of the failed check; the text follows the interface language.
  const errorKey = ref<MessageKey | null>(null)
  const error = computed(() => (errorKey.value ? t(errorKey.value) : ''))

  const fields = (): RangeFields => ({
    rangeStart: exportState.rangeStart,
    rangeStartTime: exportState.rangeStartTime,
    rangeEnd: exportState.rangeEnd,
    rangeEndTime: exportState.rangeEndTime,
  })

  function applyPreset(key: string): void {
    exportState.rangePreset = key
    const written = presetFields(key, clock())
    if (written) Object.assign(exportState, written)
    errorKey.value = null
  }

  /** Runs the checks; false (with the error set) when the range cannot be exported. */
  function check(): boolean {
    errorKey.value = checkRange(fields())
    return errorKey.value === null
  }

  function edited(): void {
    exportState.rangePreset = 'custom'
    check()
  }

  function start(): void {
    if (exportState.rangePreset === '1d' && exportState.rangeStart === '') applyPreset('1d')
  }

  const bounds = () => exportBounds(fields(), clock())

  return { error, applyPreset, check, edited, start, bounds }
}

export type TimeRange = ReturnType<typeof useTimeRange>
