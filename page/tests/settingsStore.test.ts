import { createPinia, setActivePinia } from 'pinia'
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest'
import { nextTick } from 'vue'
import { useAccountStore } from '../src/stores/account'
import { useExportStore } from '../src/stores/export'
import { SETTINGS_STORAGE_KEY, useSettingsStore } from '../src/stores/settings'
import { DEFAULTS } from '../src/stores/settingsDocument'
import { SNACKBAR_MS, useSnackbar } from '../src/stores/snackbar'
import { fakeBridge } from './fakeBridge'

function hostWithDocument(doc: unknown) {
  return fakeBridge(async (name) => (name === 'load_settings' ? doc : null))
}

const savedDocuments = (invoke: ReturnType<typeof fakeBridge>) =>
  invoke.mock.calls
    .filter(([name]) => name === 'save_settings')
    .map(([, args]) => args.data as Record<string, unknown>)

beforeEach(() => {
  vi.useFakeTimers()
  setActivePinia(createPinia())
  localStorage.clear()
})
afterEach(() => {
  vi.useRealTimers()
})

describe('settings document', () => {
  it('starts light with the system language and no save when nothing is stored', async () => {
    const invoke = hostWithDocument(null)
    const settingsStore = useSettingsStore()
    await settingsStore.load()
    await vi.advanceTimersByTimeAsync(1000)
    expect(settingsStore.loaded).toBe(true)
    expect(settingsStore.language).toBe('system')
    expect(settingsStore.theme).toBe('Light')
    expect(document.documentElement.getAttribute('data-theme')).toBe('light')
    expect(savedDocuments(invoke)).toEqual([])
  })

  it('fills missing members, keeps unknown ones, and saves them back once after loading', async () => {
    const invoke = hostWithDocument({
      token: 'abc',
      theme: 'Dark',
      settings: { format: 'JSON', futureOption: 7 },
    })
    const settingsStore = useSettingsStore()
    const exportState = useExportStore()
    await settingsStore.load()
    await nextTick()
    expect(settingsStore.settings.parallelLimit).toBe(4)
    expect(exportState.format).toBe('JSON')
    expect(document.documentElement.getAttribute('data-theme')).toBe('dark')
    await vi.advanceTimersByTimeAsync(400)
    const saved = savedDocuments(invoke)
    expect(saved).toHaveLength(1)
    expect(Object.keys(saved[0])).toEqual([
      'token',
      'tokenType',
      'isTokenPersisted',
      'theme',
      'language',
      'settings',
      'fmt',
      'outputPath',
      'rememberPath',
      'pathTouched',
      'formats',
    ])
    expect(saved[0].settings).toEqual({ ...DEFAULTS, format: 'JSON', futureOption: 7 })
    expect(Object.keys(saved[0].settings as object).slice(0, 2)).toEqual(['manualChannelIds', 'format'])
    expect(saved[0].fmt).toBe('JSON')
    expect(saved[0].token).toBe('abc')
    expect(saved[0].formats).toEqual(['JSON'])
  })

  it('keeps the checked formats, and a single format chosen alone replaces them', async () => {
    const cases: [unknown, string[]][] = [
      [{ fmt: 'CSV', formats: ['JSON', 'CSV', 'PDF', 3] }, ['CSV', 'JSON']], // unknown names dropped
      [{ fmt: 'JSON', formats: ['Text', 'JSON'] }, ['JSON']], // not led by the format: not ours
      [{ fmt: 'JSON', formats: ['JSON', 'Text'] }, ['JSON', 'Text']], // the format, then further ones
      [{ fmt: 'JSON' }, ['JSON']], // saved before lists were kept
      [{ fmt: 'CSV', settings: { format: 'JSON' } }, ['CSV']], // Home's format before the Settings default
    ]
    for (const [doc, formats] of cases) {
      setActivePinia(createPinia())
      hostWithDocument(doc)
      await useSettingsStore().load()
      expect(useExportStore().formats).toEqual(formats)
    }

    setActivePinia(createPinia())
    const invoke = hostWithDocument({ fmt: 'Text', formats: ['Text', 'HTML (Dark)', 'HTML (Light)', 'JSON'] })
    const settingsStore = useSettingsStore()
    const exportState = useExportStore()
    await settingsStore.load()
    expect(exportState.formats).toEqual(['Text', 'HTML (Dark)', 'JSON'])
    exportState.format = 'CSV'
    await vi.advanceTimersByTimeAsync(400)
    expect(exportState.formats).toEqual(['CSV'])
    expect(savedDocuments(invoke).at(-1)).toMatchObject({
      settings: { format: 'CSV' },
      fmt: 'CSV',
      formats: ['CSV'],
    })
  })

  it('replaces members of the wrong type by their defaults, and an unknown theme shows light', async () => {
    hostWithDocument({
      theme: 'Purple',
      rememberPath: 'yes',
      outputPath: 42,
      settings: { parallelLimit: 'many' },
    })
    const settingsStore = useSettingsStore()
    const exportState = useExportStore()
    await settingsStore.load()
    await nextTick()
    expect(exportState.rememberPath).toBe(true)
    expect(exportState.outputPath).toBe('')
    expect(settingsStore.settings.parallelLimit).toBe(4)
    expect(document.documentElement.getAttribute('data-theme')).toBe('light')
  })

  it('writes no token and no path when their switches are off, but keeps them in memory', async () => {
    const invoke = hostWithDocument(null)
    const settingsStore = useSettingsStore()
    const account = useAccountStore()
    const exportState = useExportStore()
    await settingsStore.load()
    account.token = 'secret-token'
    exportState.outputPath = '/tmp/out'
    account.isTokenPersisted = false
    exportState.rememberPath = false
    await vi.advanceTimersByTimeAsync(400)
    const [saved] = savedDocuments(invoke)
    expect(saved.token).toBe('')
    expect(saved.outputPath).toBe('')
    expect(account.token).toBe('secret-token')
  })

  it('gives one save for five quick edits, 400 ms after the last', async () => {
    const invoke = hostWithDocument(null)
    const settingsStore = useSettingsStore()
    await settingsStore.load()
    for (const value of ['a', 'b', 'c', 'd', 'e']) {
      settingsStore.settings.messageFilter = value
      await vi.advanceTimersByTimeAsync(300)
    }
    expect(savedDocuments(invoke)).toHaveLength(0)
    await vi.advanceTimersByTimeAsync(100)
    expect(savedDocuments(invoke)).toHaveLength(1)
    expect((savedDocuments(invoke)[0].settings as Record<string, unknown>).messageFilter).toBe('e')
  })

  it('falls back to local storage both ways when the host fails', async () => {
    fakeBridge(async () => {
      throw 'host unavailable'
    })
    localStorage.setItem(SETTINGS_STORAGE_KEY, JSON.stringify({ language: 'uk', fmt: 'CSV' }))
    const settingsStore = useSettingsStore()
    const exportState = useExportStore()
    await settingsStore.load()
    expect(settingsStore.language).toBe('uk')
    expect(exportState.format).toBe('CSV')
    exportState.format = 'JSON'
    await vi.advanceTimersByTimeAsync(400)
    expect(JSON.parse(localStorage.getItem(SETTINGS_STORAGE_KEY)!).fmt).toBe('JSON')
  })
})

describe('settings fallback copy', () => {
  it('never keeps the token in local storage and says once that saving failed', async () => {
    fakeBridge(async (name) => {
      if (name === 'save_settings') throw 'settings folder is read-only'
      return null
    })
    const settingsStore = useSettingsStore()
    const account = useAccountStore()
    await settingsStore.load()
    account.token = 'secret-token'
    await vi.advanceTimersByTimeAsync(400)
    const copy = JSON.parse(localStorage.getItem(SETTINGS_STORAGE_KEY)!)
    expect(copy.token).toBe('')
    expect(copy.isTokenPersisted).toBe(true)
    expect(useSnackbar().state).toMatchObject({
      visible: true,
      text: 'Settings could not be saved: settings folder is read-only',
      kind: 'err',
    })
    useSnackbar().hide()
    settingsStore.theme = 'Dark'
    await vi.advanceTimersByTimeAsync(400)
    expect(useSnackbar().state.visible).toBe(false)
    expect(localStorage.getItem(SETTINGS_STORAGE_KEY)).not.toContain('secret-token')
  })

  it('removes the token from a copy an older version stored, at start and after a good save', async () => {
    const olderCopy = JSON.stringify({ token: 'old-token', fmt: 'CSV' })
    let hostSaves = false
    fakeBridge(async (name) => {
      if (name === 'save_settings' && hostSaves) return null
      throw 'host unavailable'
    })
    localStorage.setItem(SETTINGS_STORAGE_KEY, olderCopy)
    const settingsStore = useSettingsStore()
    await settingsStore.load()
    expect(JSON.parse(localStorage.getItem(SETTINGS_STORAGE_KEY)!)).toEqual({ token: '', fmt: 'CSV' })
    expect(useAccountStore().token).toBe('')
    expect(useExportStore().format).toBe('CSV')

    localStorage.setItem(SETTINGS_STORAGE_KEY, olderCopy)
    hostSaves = true
    settingsStore.theme = 'Dark'
    await vi.advanceTimersByTimeAsync(400)
    expect(JSON.parse(localStorage.getItem(SETTINGS_STORAGE_KEY)!)).toEqual({ token: '', fmt: 'CSV' })
  })

  it('drops an unreadable stored copy', async () => {
    localStorage.setItem(SETTINGS_STORAGE_KEY, '{"token":"old-token",')
    hostWithDocument(null)
    await useSettingsStore().load()
    expect(localStorage.getItem(SETTINGS_STORAGE_KEY)).toBeNull()
  })
})

describe('snackbar', () => {
  it('keeps a newer message for its own full time', async () => {
    const snackbar = useSnackbar()
    snackbar.show('first', 'ok')
    await vi.advanceTimersByTimeAsync(1000)
    snackbar.show('second', 'err')
    await vi.advanceTimersByTimeAsync(SNACKBAR_MS - 1)
    expect(snackbar.state).toMatchObject({ visible: true, text: 'second', kind: 'err' })
    await vi.advanceTimersByTimeAsync(1)
    expect(snackbar.state.visible).toBe(false)
  })
})
