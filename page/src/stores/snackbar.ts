// The one transient status line. A newer message replaces the shown one at once and gets its own
// full display time.
import { reactive, readonly } from 'vue'

export type SnackbarKind = 'ok' | 'warn' | 'err'

export const SNACKBAR_MS = 2600

const state = reactive({ visible: false, text: '', kind: 'ok' as SnackbarKind })
let hideTimer: ReturnType<typeof setTimeout> | null = null

function cancelTimer(): void {
  if (hideTimer !== null) clearTimeout(hideTimer)
  hideTimer = null
}

function show(text: string, kind: SnackbarKind = 'ok'): void {
  state.text = text
  state.kind = kind
  state.visible = true
  cancelTimer()
  hideTimer = setTimeout(() => {
    hideTimer = null
    state.visible = false
  }, SNACKBAR_MS)
}

function hide(): void {
  cancelTimer()
  state.visible = false
}

const view = readonly(state)

export function useSnackbar() {
  return { state: view, show, hide }
}
