import { createPinia, setActivePinia } from 'pinia'
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest'
import { nextTick } from 'vue'
import { SETTINGS_STORAGE_KEY, useAppStore } from '../src/store/appStore'
import { DEFAULTS } from '../src/store/settingsDocument'
import { SNACKBAR_MS, useSnackbar } from '../src/store/snackbar'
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
    const store = useAppStore()
    await store.load()
    await vi.advanceTimersByTimeAsync(1000)
    expect(store.loaded).toBe(true)
    expect(store.language).toBe('system')
    expect(store.theme).toBe('Light')
    expect(document.documentElement.getAttribute('data-theme')).toBe('light')
    expect(savedDocuments(invoke)).toEqual([])
  })

  it('fills missing members, keeps unknown ones, and saves them back once after loading', async () => {
    const invoke = hostWithDocument({
      token: 'abc',
      theme: 'Dark',
      settings: { format: 'JSON', futureOption: 7 },
    })
    const store = useAppStore()
    await store.load()
    await nextTick()
    expect(store.settings.parallelLimit).toBe(4)
    expect(store.fmt).toBe('JSON')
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
    expect(saved[0].token).toBe('abc')
    expect(saved[0].formats).toEqual(['JSON'])
  })

  it('keeps the checked formats, and a single format chosen alone replaces them', async () => {
    const cases: [unknown, string[]][] = [
      [{ fmt: 'CSV', formats: ['JSON', 'CSV', 'PDF', 3] }, ['CSV', 'JSON']], // unknown names dropped
      [{ fmt: 'JSON', formats: ['Text', 'JSON'] }, ['JSON']], // not led by the format: not ours
      [{ fmt: 'JSON' }, ['JSON']], // saved before lists were kept
    ]
    for (const [doc, formats] of cases) {
      setActivePinia(createPinia())
      hostWithDocument(doc)
      const loaded = useAppStore()
      await loaded.load()
      expect(loaded.fmts).toEqual(formats)
    }

    setActivePinia(createPinia())
    const invoke = hostWithDocument({ fmt: 'Text', formats: ['Text', 'HTML (Dark)', 'HTML (Light)', 'JSON'] })
    const store = useAppStore()
    await store.load()
    expect(store.fmts).toEqual(['Text', 'HTML (Dark)', 'JSON'])
    store.fmt = 'CSV'
    await vi.advanceTimersByTimeAsync(400)
    expect(store.fmts).toEqual(['CSV'])
    expect(savedDocuments(invoke).at(-1)).toMatchObject({ fmt: 'CSV', formats: ['CSV'] })
  })

  it('replaces members of the wrong type by their defaults, and an unknown theme shows light', async () => {
    hostWithDocument({
      theme: 'Purple',
      rememberPath: 'yes',
      outputPath: 42,
      settings: { parallelLimit: 'many' },
    })
    const store = useAppStore()
    await store.load()
    await nextTick()
    expect(store.rememberPath).toBe(true)
    expect(store.outputPath).toBe('')
    expect(store.settings.parallelLimit).toBe(4)
    expect(document.documentElement.getAttribute('data-theme')).toBe('light')
  })

  it('writes no token and no path when their switches are off, but keeps them in memory', async () => {
    const invoke = hostWithDocument(null)
    const store = useAppStore()
    await store.load()
    store.token = 'secret-token'
    store.outputPath = '/tmp/out'
    store.isTokenPersisted = false
    store.rememberPath = false
    await vi.advanceTimersByTimeAsync(400)
    const [saved] = savedDocuments(invoke)
    expect(saved.token).toBe('')
    expect(saved.outputPath).toBe('')
    expect(store.token).toBe('secret-token')
  })

  it('gives one save for five quick edits, 400 ms after the last', async () => {
    const invoke = hostWithDocument(null)
    const store = useAppStore()
    await store.load()
    for (const value of ['a', 'b', 'c', 'd', 'e']) {
      store.settings.messageFilter = value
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
    const store = useAppStore()
    await store.load()
    expect(store.language).toBe('uk')
    expect(store.fmt).toBe('CSV')
    store.fmt = 'JSON'
    await vi.advanceTimersByTimeAsync(400)
    expect(JSON.parse(localStorage.getItem(SETTINGS_STORAGE_KEY)!).fmt).toBe('JSON')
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
