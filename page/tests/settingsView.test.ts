import { flushPromises, mount } from '@vue/test-utils'
import { createPinia, setActivePinia } from 'pinia'
import { describe, expect, it } from 'vitest'
import { useAccountStore } from '../src/stores/account'
import { useExportStore } from '../src/stores/export'
import { useSettingsStore } from '../src/stores/settings'
import { useSnackbar } from '../src/stores/snackbar'
import { diagnosticsText } from '../src/views/diagnostics'
import SettingsView from '../src/views/SettingsView.vue'
import { fakeBridge } from './fakeBridge'

async function mountSettings() {
  fakeBridge(async (name) => (name === 'get_default_output_path' ? '/home/me/Downloads/Scrollwise' : null))
  const pinia = createPinia()
  setActivePinia(pinia)
  const account = useAccountStore()
  const exportState = useExportStore()
  const settingsStore = useSettingsStore()
  Object.assign(account, {
    connected: true,
    token: 'x'.repeat(70),
    accountName: 'alice',
    guilds: [{ id: '1', name: 'G' }],
  })
  const wrapper = mount(SettingsView, { global: { plugins: [pinia] }, attachTo: document.body })
  await flushPromises()
  return { wrapper, account, exportState, settingsStore }
}

const button = (wrapper: Awaited<ReturnType<typeof mountSettings>>['wrapper'], text: string) =>
  wrapper.findAll('button').find((b) => b.text() === text)!

describe('Settings view', () => {
  it('clears the credentials but keeps the catalogue', async () => {
    const { wrapper, account } = await mountSettings()
    await button(wrapper, 'Clear credentials').trigger('click')
    expect(account).toMatchObject({ token: '', isTokenPersisted: false, connected: false, accountName: '' })
    expect(account.guilds).toHaveLength(1)
    expect(useSnackbar().state.text).toBe('Local credentials cleared')
    wrapper.unmount()
  })

  it('moves the Home path with the default path only while the Home path is untouched', async () => {
    const { wrapper, exportState } = await mountSettings()
    const field = wrapper.find('[data-testid="default-path"]')
    await field.setValue('/data/exports')
    await field.trigger('change')
    await flushPromises()
    expect(exportState.outputPath).toBe('/data/exports')
    exportState.pathTouched = true
    await field.setValue('/elsewhere')
    await field.trigger('change')
    await flushPromises()
    expect(exportState.outputPath).toBe('/data/exports')
    wrapper.unmount()
  })

  it('turns CSV for spreadsheets on with its switch', async () => {
    const { wrapper, settingsStore } = await mountSettings()
    expect(settingsStore.settings.csvForSpreadsheets).toBe(false)
    await wrapper.find('[data-testid="csv-for-spreadsheets"]').trigger('click')
    expect(settingsStore.settings.csvForSpreadsheets).toBe(true)
    wrapper.unmount()
  })

  it('holds the parallel limit within 1 to 16 when committed', async () => {
    const { wrapper, settingsStore } = await mountSettings()
    const field = wrapper.find('[data-testid="parallel"]')
    for (const [typed, stored] of [
      ['0', 1],
      ['99', 16],
      ['3.7', 3],
    ] as const) {
      await field.setValue(typed)
      await field.trigger('change')
      expect(settingsStore.settings.parallelLimit).toBe(stored)
    }
    wrapper.unmount()
  })

  it('shows only the start of the token in the diagnostics', async () => {
    const { account, exportState, settingsStore } = await mountSettings()
    const text = JSON.parse(
      diagnosticsText({ account, exportState, settings: settingsStore }, '(not set)', 'unlimited'),
    )
    expect(text.token).toBe('xxxxxx…')
    expect(text.range).toEqual(['unlimited', ''])
  })
})
