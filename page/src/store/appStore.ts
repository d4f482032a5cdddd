// The application store: everything the screens share, and the settings document it persists
// through the host 400 ms after the last change.
import { defineStore } from 'pinia'
import { computed, reactive, ref, watch } from 'vue'
import { setLanguage } from '../i18n'
import { invoke } from '../bridge/hostBridge'
import {
  buildDocument,
  DEFAULTS,
  readDocument,
  type ExportSettings,
  type SettingsDocument,
} from './settingsDocument'

export interface GuildRecord {
  id: string
  name: string
  iconUrl?: string
}

export interface ChannelRecord {
  id: string
  name: string
  type: number
  parentId?: string
  parentName?: string
  position?: number
  guildId: string
  guildName: string
  topic?: string
  nsfw?: boolean
}

export const SETTINGS_STORAGE_KEY = 'scrollwise.desktop.settings'
export const SAVE_DELAY_MS = 400
export const FALLBACK_OUTPUT_PATH = '~/Downloads/Scrollwise'
const DARK_QUERY = '(prefers-color-scheme: dark)'

function systemPrefersDark(): boolean {
  return typeof window.matchMedia === 'function' && window.matchMedia(DARK_QUERY).matches
}

export const useAppStore = defineStore('app', () => {
  // Account
  const token = ref('')
  const tokenType = ref('user')
  const isTokenPersisted = ref(true)
  const connected = ref(false)
  const accountName = ref('')
  const accountTag = ref('')
  // Interface
  const theme = ref('Light')
  const language = ref('system')
  // Catalogue
  const guilds = ref<GuildRecord[]>([])
  const channels = ref<ChannelRecord[]>([])
  const selectedChannelIds = ref<string[]>([])
  const selectedGuildId = ref('')
  const loadingChannels = ref(false)
  // Parameters and lifecycle
  const settings = reactive<ExportSettings>({ ...DEFAULTS })
  const loaded = ref(false)
  // Home
  const fmt = ref('Text')
  // Every format checked in Home, `fmt` first (see formatChoice).
  const fmts = ref<string[]>(['Text'])
  const outputPath = ref('')
  const rememberPath = ref(true)
  const pathTouched = ref(false)
  const rangePreset = ref('1d')
  const rangeStart = ref('')
  const rangeStartTime = ref('')
  const rangeEnd = ref('')
  const rangeEndTime = ref('')
  const exporting = ref(false)
  const progress = ref(0)
  const progressFile = ref('')

  const selectedChannels = computed(() => {
    const chosen = new Set(selectedChannelIds.value)
    return channels.value.filter((c) => chosen.has(c.id))
  })
  const scopedChannels = computed(() =>
    selectedGuildId.value
      ? channels.value.filter((c) => c.guildId === selectedGuildId.value)
      : channels.value,
  )

  function settingsDocument(): SettingsDocument {
    return buildDocument({
      token: token.value,
      tokenType: tokenType.value,
      isTokenPersisted: isTokenPersisted.value,
      theme: theme.value,
      language: language.value,
      settings,
      fmt: fmt.value,
      outputPath: outputPath.value,
      rememberPath: rememberPath.value,
      pathTouched: pathTouched.value,
      formats: fmts.value,
    })
  }

  async function save(): Promise<void> {
    const doc = settingsDocument()
    try {
      await invoke('save_settings', { data: doc })
    } catch {
      try {
        localStorage.setItem(SETTINGS_STORAGE_KEY, JSON.stringify(doc))
      } catch {
        // Nowhere left to keep it: the next save tries again.
      }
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
    const doc = await readStoredDocument()
    if (doc === null || typeof doc !== 'object' || Array.isArray(doc)) {
      language.value = 'system'
    } else {
      const read = readDocument(doc as Record<string, unknown>)
      token.value = read.token
      tokenType.value = read.tokenType
      isTokenPersisted.value = read.isTokenPersisted
      theme.value = read.theme
      language.value = read.language
      for (const name of Object.keys(settings)) delete settings[name]
      Object.assign(settings, read.settings)
      fmt.value = read.fmt
      outputPath.value = read.outputPath
      rememberPath.value = read.rememberPath
      pathTouched.value = read.pathTouched
      fmts.value = read.formats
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
      token,
      tokenType,
      isTokenPersisted,
      theme,
      language,
      () => settings,
      fmt,
      outputPath,
      rememberPath,
      pathTouched,
      fmts,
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
  // A format chosen on its own (the Settings view's default) replaces the checked list.
  watch(fmt, (format) => {
    if (fmts.value[0] !== format) fmts.value = [format]
  })

  watch(theme, applyTheme, { immediate: true })
  if (typeof window.matchMedia === 'function') {
    const query = window.matchMedia(DARK_QUERY)
    const onChange = () => {
      if (theme.value === 'System') applyTheme()
    }
    if (typeof query.addEventListener === 'function') query.addEventListener('change', onChange)
  }

  watch(language, (lang) => setLanguage(lang), { immediate: true })
  window.addEventListener('languagechange', () => {
    if (language.value === 'system') setLanguage('system')
  })

  return {
    token,
    tokenType,
    isTokenPersisted,
    connected,
    accountName,
    accountTag,
    theme,
    language,
    guilds,
    channels,
    selectedChannelIds,
    selectedGuildId,
    loadingChannels,
    settings,
    loaded,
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
    selectedChannels,
    scopedChannels,
    save,
    load,
    systemDefaultOutputPath,
    resolveDefaultOutputPath,
  }
})
