// What the Home view hands to an export: the formats, the output path, the time range, and the
// progress of the export that runs.
import { defineStore } from 'pinia'
import { computed, ref } from 'vue'
import { DEFAULT_FORMAT } from '../export/formats'

export const useExportStore = defineStore('export', () => {
  /** The formats checked in Home, in table order (see formatChoice); never empty. */
  const formats = ref<string[]>([DEFAULT_FORMAT])
  /** The export's format, the first checked: choosing one on its own replaces the checked list. */
  const format = computed({
    get: () => formats.value[0] ?? DEFAULT_FORMAT,
    set: (chosen: string) => {
      formats.value = [chosen]
    },
  })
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

  return {
    formats,
    format,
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
