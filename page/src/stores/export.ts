// What the Home view hands to an export: the formats, the output path, the time range, and the
// progress of the export that runs.
import { defineStore } from 'pinia'
import { ref, watch } from 'vue'

export const useExportStore = defineStore('export', () => {
  const fmt = ref('Text')
  // Every format checked in Home, `fmt` first (see formatChoice).
  const fmts = ref<string[]>(['Text'])
  const outputPath = ref('')
  const rememberPath = ref(true)
  /** The user typed into, browsed for or inserted a variable into the path; never reset. */
  const pathTouched = ref(false)
  const rangePreset = ref('1d')
  const rangeStart = ref('')
  const rangeStartTime = ref('')
  const rangeEnd = ref('')
  const rangeEndTime = ref('')
  const exporting = ref(false)
  const progress = ref(0)
  const progressFile = ref('')

  // A format chosen on its own (the Settings view's default) replaces the checked list.
  watch(fmt, (format) => {
    if (fmts.value[0] !== format) fmts.value = [format]
  })

  return {
    fmt,
    fmts,
    outputPath,
    rememberPath,
    pathTouched,
    rangePreset,
    rangeStart,
    rangeStartTime,
    rangeEnd,
    rangeEndTime,
    exporting,
    progress,
    progressFile,
  }
})

export type ExportStore = ReturnType<typeof useExportStore>
