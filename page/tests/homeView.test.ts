import { flushPromises, mount } from '@vue/test-utils'
import { createPinia, setActivePinia } from 'pinia'
import { beforeEach, describe, expect, it } from 'vitest'
import { useAccountStore } from '../src/stores/account'
import { useExportStore } from '../src/stores/export'
import { useSettingsStore } from '../src/stores/settings'
import { useSnackbar } from '../src/stores/snackbar'
import HomeView from '../src/views/HomeView.vue'
import { fakeBridge, type CommandImpl } from './fakeBridge'

const channels = [
  { id: '11', name: 'general', type: 0, guildId: '1', guildName: 'Guild' },
  { id: '12', name: 'random', type: 0, guildId: '1', guildName: 'Guild' },
]

async function mountHome(impl: CommandImpl, connected = true) {
  const invoke = fakeBridge(impl)
  const pinia = createPinia()
  setActivePinia(pinia)
  const account = useAccountStore()
  const exportState = useExportStore()
  const settingsStore = useSettingsStore()
  Object.assign(account, { connected, token: 'tok', channels, selectedChannelIds: ['12', '11'] })
  settingsStore.loaded = true
  exportState.outputPath = '/out'
  const wrapper = mount(HomeView, { global: { plugins: [pinia] }, attachTo: document.body })
  await flushPromises()
  return { wrapper, exportState, settingsStore, invoke }
}

beforeEach(() => {
  useSnackbar().hide()
})

describe('Home view', () => {
  it('hands the store to the export and shows the result, the grouped count and a warning', async () => {
    const { wrapper, exportState, invoke } = await mountHome(async (name) =>
      name === 'export_run'
        ? { files: ['/out/a.html'], count: 1234567, warnings: ['general：没有消息'], errors: [] }
        : null,
    )
    exportState.rangeStart = '2024/3/5'
    exportState.rangeStartTime = '9:5'
    exportState.rangeEnd = '2024/03/06'
    exportState.rangeEndTime = ''
    await wrapper.find('[data-testid="export-button"]').trigger('click')
    await flushPromises()
    const [, args] = invoke.mock.calls.find(([name]) => name === 'export_run')!
    const options = args.options as Record<string, unknown>
    expect(options).toMatchObject({
      token: 'tok',
      outputPath: '/out',
      after: '2024/03/05 09:05:00',
      before: '2024/03/06 00:00:00',
      scope: { scope: 'channels', manualChannelIds: '' },
    })
    // Catalogue order, not the order of choice.
    expect((options.selectedChannels as { id: string }[]).map((c) => c.id)).toEqual(['11', '12'])
    expect(wrapper.find('[data-testid="export-result"]').text()).toContain('1,234,567 messages written')
    expect(wrapper.find('[data-testid="export-alert"]').text()).toContain(
      '1 channel(s) failed to export ：general：没有消息',
    )
    expect(useSnackbar().state).toMatchObject({ text: 'Export complete: 1 file(s)', kind: 'ok' })
    expect(exportState.exporting).toBe(false)
    wrapper.unmount()
  })

  it('sends the "only new messages" switch and names the channels with nothing new', async () => {
    const { wrapper, settingsStore, invoke } = await mountHome(async (name) =>
      name === 'export_run'
        ? { files: ['/out/random [part 2].txt'], count: 3, warnings: [], errors: [], upToDate: ['general'] }
        : null,
    )
    expect(settingsStore.settings.syncExports).toBe(false)
    await wrapper.find('[data-testid="sync-switch"] input').setValue(true)
    expect(settingsStore.settings.syncExports).toBe(true)
    await wrapper.find('[data-testid="export-button"]').trigger('click')
    await flushPromises()
    const [, args] = invoke.mock.calls.find(([name]) => name === 'export_run')!
    expect(args.options).toMatchObject({ sync: true, resume: false })
    expect(wrapper.find('[data-testid="up-to-date"]').text()).toBe(
      'Nothing new since the last export: general',
    )
    wrapper.unmount()
  })

  it('sends the CSV-for-spreadsheets setting, off unless chosen', async () => {
    const { wrapper, settingsStore, invoke } = await mountHome(async (name) =>
      name === 'export_run' ? { files: ['/out/a.csv'], count: 1, warnings: [], errors: [] } : null,
    )
    for (const chosen of [false, true]) {
      settingsStore.settings.csvForSpreadsheets = chosen
      invoke.mockClear()
      await wrapper.find('[data-testid="export-button"]').trigger('click')
      await flushPromises()
      const [, args] = invoke.mock.calls.find(([name]) => name === 'export_run')!
      expect(args.options).toMatchObject({ csvForSpreadsheets: chosen })
    }
    wrapper.unmount()
  })

  it('offers to resume an export that stopped part-way, and resumes it', async () => {
    let stopped = ['general', 'random']
    const { wrapper, settingsStore, invoke } = await mountHome(async (name) => {
      if (name === 'export_state') return { folder: '/out', unfinished: stopped, recorded: 2 }
      if (name === 'export_run') {
        stopped = []
        return { files: ['/out/general [part 2].txt'], count: 40, warnings: [], errors: [] }
      }
      return null
    })
    expect(invoke.mock.calls.find(([name]) => name === 'export_state')![1]).toEqual({ outputPath: '/out' })
    const offer = wrapper.find('[data-testid="resume-offer"]')
    expect(offer.text()).toContain('An export to this folder stopped before it finished: general、random')
    settingsStore.settings.syncExports = true // a resume is never also a sync
    await wrapper.find('[data-testid="resume-export"]').trigger('click')
    await flushPromises()
    const [, args] = invoke.mock.calls.find(([name]) => name === 'export_run')!
    expect(args.options).toMatchObject({ resume: true, sync: false })
    expect(wrapper.find('[data-testid="resume-offer"]').exists()).toBe(false)
    wrapper.unmount()
  })

  it('refuses an impossible range before exporting', async () => {
    const { wrapper, exportState, invoke } = await mountHome(async () => null)
    exportState.rangeStart = '2024/05/02'
    exportState.rangeEnd = '2024/05/01'
    await wrapper.find('[data-testid="export-button"]').trigger('click')
    await flushPromises()
    expect(invoke.mock.calls.some(([name]) => name === 'export_run')).toBe(false)
    expect(useSnackbar().state.text).toBe('The start time cannot be later than the end time')
    expect(wrapper.find('[data-testid="range-error"]').text()).toBe(
      'The start time cannot be later than the end time',
    )
    wrapper.unmount()
  })

  it('asks to connect first, and leaves the drawer closed, while disconnected', async () => {
    const chip = document.createElement('button')
    chip.id = 'sw-account-chip'
    document.body.append(chip)
    const { wrapper } = await mountHome(async () => null, false)
    await wrapper.find('[data-testid="channel-card"]').trigger('click')
    expect(useSnackbar().state).toMatchObject({ text: 'Connect your Discord account first', kind: 'warn' })
    expect(document.activeElement).toBe(chip)
    expect(document.querySelector('[data-testid="drawer"]')).toBeNull()
    wrapper.unmount()
    chip.remove()
  })

  it('checks several formats, follows the first with the file extension, and exports them all', async () => {
    const { wrapper, exportState, invoke } = await mountHome(async () => ({
      files: [],
      count: 0,
      warnings: [],
      errors: [],
    }))
    exportState.outputPath = '/out/chat.txt'
    const box = (format: string) =>
      wrapper.findAll('input[type="checkbox"]').find((r) => r.element.getAttribute('value') === format)!
    await box('JSON').setValue(true)
    expect(exportState.formats).toEqual(['Text', 'JSON'])
    expect(wrapper.find('[data-testid="formats-hint"]').text()).toContain('2')
    expect(exportState.outputPath).toBe('/out/chat.txt')
    await box('Text').setValue(false)
    expect(exportState.formats).toEqual(['JSON'])
    expect(exportState.outputPath).toBe('/out/chat.json')
    expect(exportState.format).toBe('JSON')
    expect(exportState.pathTouched).toBe(false)
    // The last format stays checked; the two HTML themes would write the same file.
    await box('JSON').setValue(false)
    expect(exportState.formats).toEqual(['JSON'])
    expect(useSnackbar().state).toMatchObject({ text: 'Keep at least one format checked.', kind: 'warn' })
    await box('HTML (Dark)').setValue(true)
    await box('HTML (Light)').setValue(true)
    expect(exportState.formats).toEqual(['HTML (Light)', 'JSON'])
    expect(exportState.format).toBe('HTML (Light)')

    await wrapper.find('[data-testid="export-button"]').trigger('click')
    await flushPromises()
    const [, args] = invoke.mock.calls.find(([name]) => name === 'export_run')!
    expect(args.options).toMatchObject({ format: 'HTML (Light)', formats: ['HTML (Light)', 'JSON'] })
    wrapper.unmount()
  })
  it('cancels a running export and lists what was finished and what was cancelled', async () => {
    let finish: (value: unknown) => void = () => {}
    const { wrapper, invoke } = await mountHome((name) =>
      name === 'export_run' ? new Promise((resolve) => (finish = resolve)) : Promise.resolve(null),
    )
    await wrapper.find('[data-testid="export-button"]').trigger('click')
    await flushPromises()
    await wrapper.find('[data-testid="cancel-export"]').trigger('click')
    expect(invoke.mock.calls.some(([name]) => name === 'export_cancel')).toBe(true)
    finish({
      files: ['/out/general.txt'],
      count: 12,
      warnings: [],
      errors: [],
      cancelled: true,
      cancelledChannels: ['random'],
    })
    await flushPromises()
    expect(wrapper.find('[data-testid="export-progress"]').exists()).toBe(false)
    expect(wrapper.find('[data-testid="export-result"]').text()).toContain('/out/general.txt')
    expect(wrapper.find('[data-testid="export-alert"]').text()).toContain('random: cancelled')
    expect(useSnackbar().state).toMatchObject({ text: '1 channel(s) failed to export', kind: 'warn' })
    wrapper.unmount()
  })
})
