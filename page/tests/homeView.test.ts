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
    // A warning is not a failed channel.
    const alert = wrapper.find('[data-testid="export-alert"]')
    expect(alert.find('strong').text()).toBe('⚠ 1 warning(s)')
    expect(alert.findAll('li').map((li) => li.text())).toEqual(['general：没有消息'])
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

  it('chooses one format the path follows, writes further ones beside it, and exports them all', async () => {
    const { wrapper, exportState, invoke } = await mountHome(async () => ({
      files: [],
      count: 0,
      warnings: [],
      errors: [],
    }))
    exportState.outputPath = '/out/chat.txt'
    const input = (group: string, format: string) =>
      wrapper
        .find(`[data-testid="${group}"]`)
        .findAll('input')
        .find((r) => r.element.getAttribute('value') === format)
    const further = () =>
      wrapper
        .find('[data-testid="further-formats"]')
        .findAll('input')
        .map((r) => r.element.value)
    await input('format-choice', 'JSON')!.setValue(true)
    expect(exportState.formats).toEqual(['JSON'])
    expect(exportState.outputPath).toBe('/out/chat.json')
    expect(exportState.pathTouched).toBe(false)
    expect(further()).not.toContain('JSON')

    await input('further-formats', 'Text')!.setValue(true)
    await input('further-formats', 'HTML (Dark)')!.setValue(true)
    expect(exportState.formats).toEqual(['JSON', 'Text', 'HTML (Dark)'])
    expect(wrapper.find('[data-testid="formats-hint"]').text()).toContain('3')
    expect(exportState.outputPath).toBe('/out/chat.json')

    // The export format changes alone; a further format that would write the same file goes.
    await input('format-choice', 'HTML (Light)')!.setValue(true)
    expect(exportState.formats).toEqual(['HTML (Light)', 'Text'])
    expect(exportState.outputPath).toBe('/out/chat.html')
    expect(further()).not.toContain('HTML (Dark)')

    await wrapper.find('[data-testid="export-button"]').trigger('click')
    await flushPromises()
    const [, args] = invoke.mock.calls.find(([name]) => name === 'export_run')!
    expect(args.options).toMatchObject({ format: 'HTML (Light)', formats: ['HTML (Light)', 'Text'] })
    wrapper.unmount()
  })
  it.each([
    [
      'a cancel',
      {
        files: ['/out/general.txt'],
        count: 12,
        errors: ['a: refused', 'b: refused'],
        cancelledChannels: ['c', 'd'],
      },
      '⚠ 2 channel(s) failed to export · 2 channel(s) cancelled',
      ['a: refused', 'b: refused', 'c: cancelled', 'd: cancelled'],
      { text: '2 channel(s) failed to export', kind: 'err' },
    ],
    [
      'a cancel with no failure',
      { files: ['/out/general.txt'], count: 12, errors: [], cancelledChannels: ['random'] },
      '⚠ 1 channel(s) cancelled',
      ['random: cancelled'],
      { text: 'Export cancelled: 1 file(s) written', kind: 'warn' },
    ],
  ])(
    'says %s in the result, counts alike in the alert and the snackbar, and lists every channel',
    async (_, answer, heading, entries, snack) => {
      let finish: (value: unknown) => void = () => {}
      const { wrapper, invoke } = await mountHome((name) =>
        name === 'export_run' ? new Promise((resolve) => (finish = resolve)) : Promise.resolve(null),
      )
      await wrapper.find('[data-testid="export-button"]').trigger('click')
      await flushPromises()
      await wrapper.find('[data-testid="cancel-export"]').trigger('click')
      expect(invoke.mock.calls.some(([name]) => name === 'export_cancel')).toBe(true)
      finish({ ...answer, warnings: [], cancelled: true })
      await flushPromises()
      expect(wrapper.find('[data-testid="export-progress"]').exists()).toBe(false)
      expect(wrapper.find('[data-testid="export-outcome"]').text()).toBe(
        '⏹ Export cancelled · 12 messages written',
      )
      expect(wrapper.find('[data-testid="export-result"]').text()).toContain('/out/general.txt')
      const alert = wrapper.find('[data-testid="export-alert"]')
      expect(alert.find('strong').text()).toBe(heading)
      // Past three entries the list is collapsed until asked.
      const shown = () => alert.findAll('li').map((li) => li.text())
      expect(shown()).toEqual(entries.slice(0, 3))
      if (entries.length > 3) await alert.find('[data-testid="export-alert-more"]').trigger('click')
      expect(shown()).toEqual(entries)
      expect(useSnackbar().state).toMatchObject(snack)
      wrapper.unmount()
    },
  )
})
