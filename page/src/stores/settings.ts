// The interface settings and the export settings record, and the settings document that keeps
// them, the remembered token and the Home choices: saved through the host 400 ms after the last
// change and read back at start. Applies the colour theme and the interface language. When the host
// cannot save, a copy without the token is kept in the web view's storage (which the desktop keeps
// on disk) and the user is told; the token lives only in the host's credential store.
import { defineStore } from 'pinia'
import { reactive, ref, watch } from 'vue'
import { invoke } from '../bridge/hostBridge'
import { setLanguage, t } from '../i18n'
import { useAccountStore } from './account'
import { useExportStore } from './export'
import { useSnackbar } from './snackbar'
import {
  buildDocument,
  DEFAULTS,
  readDocument,
  type ExportSettings,
  type SettingsDocument,
} from './settingsDocument'

export const SETTINGS_STORAGE_KEY = 'scrollwise.desktop.settings'
export const SAVE_DELAY_MS = 400
export const FALLBACK_OUTPUT_PATH = '~/Downloads/Scrollwise'
const DARK_QUERY = '(prefers-color-scheme: dark)'

function systemPrefersDark(): boolean {
  return typeof window.matchMedia === 'function' && window.matchMedia(DARK_QUERY).matches
}

export const useSettingsStore = defineStore('settings', () => {
  const account = useAccountStore()
  const exportState = useExportStore()

  const theme = ref('Light')
  const language = ref('system')
  const settings = reactive<ExportSettings>({ ...DEFAULTS })
  /** True once `load` has finished, with or without a document; never back. */
  const loaded = ref(false)

  function settingsDocument(): SettingsDocument {
    return buildDocument({
      token: account.token,
      tokenType: account.tokenType,
      isTokenPersisted: account.isTokenPersisted,
      theme: theme.value,
      language: language.value,
      settings,
      outputPath: exportState.outputPath,
      rememberPath: exportState.rememberPath,
      pathTouched: exportState.pathTouched,
      formats: exportState.formats,
    })
  }

  /** Puts the fallback copy in the web view's storage; never with the token. */
  function storeFallbackCopy(doc: SettingsDocument): void {
    try {
      localStorage.setItem(SETTINGS_STORAGE_KEY, JSON.stringify({ ...doc, token: '' }))
    } catch {
      // Nowhere left to keep it: the next save tries again.
    }
  }

  /** Blanks the token of a stored fallback copy, one written by an older version included. */
  function removeTokenFromFallbackCopy(): void {
    try {
      const text = localStorage.getItem(SETTINGS_STORAGE_KEY)
      if (text === null) return
      let copy: unknown = null
      try {
        copy = JSON.parse(text)
      } catch {
        // An unreadable copy may still hold a token: it goes.
      }
      if (copy === null || typeof copy !== 'object' || Array.isArray(copy))
        localStorage.removeItem(SETTINGS_STORAGE_KEY)
      else if ((copy as Record<string, unknown>).token !== '')
        localStorage.setItem(SETTINGS_STORAGE_KEY, JSON.stringify({ ...copy, token: '' }))
    } catch {
      // Storage is unavailable: there is no copy to mend.
    }
  }

  /** Whether the last save failed; the user hears of a failure once, not on every change. */
  let lastSaveFailed = false

  async function save(): Promise<void> {
    const doc = settingsDocument()
    try {
      await invoke('save_settings', { data: doc })
      lastSaveFailed = false
      removeTokenFromFallbackCopy()
    } catch (reason) {
      storeFallbackCopy(doc)
      if (!lastSaveFailed) useSnackbar().show(t('settings.saveFailed', { error: String(reason) }), 'err')
      lastSaveFailed = true
    }
  }

  async function readStoredDocument(): Promise<unknown> {
    try {
      return await invoke('load_settings')
    } catch {
      try {
        const text = localStorage.getItem(SETTINGS_STORAGE_KEY)
        return text === null ? null : JSON.parse(text)
      } catch {
        return null
      }
    }
  }

  async function load(): Promise<void> {
    removeTokenFromFallbackCopy()
    const doc = await readStoredDocument()
    if (doc === null || typeof doc !== 'object' || Array.isArray(doc)) {
      language.value = 'system'
    } else {
      const read = readDocument(doc as Record<string, unknown>)
      account.token = read.token
      account.tokenType = read.tokenType
      account.isTokenPersisted = read.isTokenPersisted
      theme.value = read.theme
      language.value = read.language
      for (const name of Object.keys(settings)) delete settings[name]
      Object.assign(settings, read.settings)
      exportState.outputPath = read.outputPath
      exportState.rememberPath = read.rememberPath
      exportState.pathTouched = read.pathTouched
      exportState.formats = read.formats
    }
    loaded.value = true
  }

  async function systemDefaultOutputPath(): Promise<string> {
    try {
      const path = await invoke('get_default_output_path')
      return typeof path === 'string' && path ? path : FALLBACK_OUTPUT_PATH
    } catch {
      return FALLBACK_OUTPUT_PATH
    }
  }

  async function resolveDefaultOutputPath(): Promise<string> {
    const own = String(settings.defOutputPath ?? '').trim()
    return own || systemDefaultOutputPath()
  }

  let saveTimer: ReturnType<typeof setTimeout> | null = null
  watch(
    [
      () => account.token,
      () => account.tokenType,
      () => account.isTokenPersisted,
      theme,
      language,
      () => settings,
      () => exportState.outputPath,
      () => exportState.rememberPath,
      () => exportState.pathTouched,
      () => exportState.formats,
    ],
    () => {
      if (saveTimer !== null) clearTimeout(saveTimer)
      saveTimer = setTimeout(() => {
        saveTimer = null
        void save()
      }, SAVE_DELAY_MS)
    },
    { deep: true },
  )

  function applyTheme(): void {
    const resolved = theme.value === 'System' ? (systemPrefersDark() ? 'Dark' : 'Light') : theme.value
    document.documentElement.setAttribute('data-theme', resolved === 'Dark' ? 'dark' : 'light')
  }
  watch(theme, applyTheme, { immediate: true })
  if (typeof window.matchMedia === 'function') {
    const query = window.matchMedia(DARK_QUERY)
    const onChange = () => {
      if (theme.value === 'System') applyTheme()
    }
    if (typeof query.addEventListener === 'function') query.addEventListener('change', onChange)
  }

  watch(language, (lang) => void setLanguage(lang), { immediate: true })
  window.addEventListener('languagechange', () => {
    if (language.value === 'system') void setLanguage('system')
  })

  return {
    theme,
    language,
    settings,
    loaded,
    save,
    load,
    systemDefaultOutputPath,
    resolveDefaultOutputPath,
  }
})

export type SettingsStore = ReturnType<typeof useSettingsStore>
