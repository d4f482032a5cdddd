import { flushPromises, mount } from '@vue/test-utils'
import { createPinia, setActivePinia } from 'pinia'
import { beforeEach, describe, expect, it } from 'vitest'
import { markedPieces, unreadRest } from '../src/archive/markedText'
import type { ArchiveContents, ArchiveSearchResult } from '../src/bridge/commands'
import type { ExportOptions } from '../src/export/runExport'
import { formatBound } from '../src/range/exportTime'
import { archiveExportOptions } from '../src/stores/archive'
import { useExportStore } from '../src/stores/export'
import { useSettingsStore } from '../src/stores/settings'
import { useSnackbar } from '../src/stores/snackbar'
import ArchiveView from '../src/views/ArchiveView.vue'
import { fakeBridge, type CommandImpl } from './fakeBridge'

const CONTENTS: ArchiveContents = {
  file: '/exports/archive.sqlite',
  folder: '/exports',
  messageCount: 7,
  guilds: [
    {
      id: '1',
      name: 'Guild',
      iconUrl: null,
      messageCount: 7,
      categories: [
        {
          id: '10',
          name: 'Text',
          channels: [
            {
              id: '11',
              type: 0,
              name: 'general',
              messageCount: 6,
              firstTimestamp: '2024-01-01T00:01:00+00:00',
              lastTimestamp: '2024-02-01T00:05:00+00:00',
              threads: [
                {
                  id: '12',
                  type: 11,
                  name: 'a thread',
                  messageCount: 1,
                  firstTimestamp: '2024-01-02T00:00:00+00:00',
                  lastTimestamp: '2024-01-02T00:00:00+00:00',
                  threads: [],
                },
              ],
            },
          ],
        },
      ],
    },
  ],
}

const HOSTILE = '<img src=x onerror=alert(1)> cat'
const FOUND: ArchiveSearchResult = {
  hits: [
    {
      id: '99',
      timestamp: '2024-01-01T00:01:00+00:00',
      guildId: '1',
      guildName: 'Guild',
      channelId: '11',
      channelName: 'general',
      authorName: 'Ally',
      text: HOSTILE,
    },
  ],
  words: ['CAT'],
}

async function mountArchive(impl: CommandImpl, remembered = '') {
  const invoke = fakeBridge(impl)
  const pinia = createPinia()
  setActivePinia(pinia)
  const settingsStore = useSettingsStore()
  settingsStore.settings.archivePath = remembered
  settingsStore.loaded = true
  const wrapper = mount(ArchiveView, { global: { plugins: [pinia] }, attachTo: document.body })
  await flushPromises()
  return { wrapper, invoke, settingsStore }
}

beforeEach(() => {
  useSnackbar().hide()
})

describe('marked text', () => {
  it.each([
    ['a Cat and a cat', ['cat'], ['a ', '[Cat]', ' and a ', '[cat]']],
    ['hello world', ['lo w', 'wor'], ['hel', '[lo wor]', 'ld']], // overlapping words make one mark
    ['nothing here', ['cat'], ['nothing here']],
    ['any words', [], ['any words']],
    ['Straße', ['STRASSE'], ['Straße']], // no place to mark: left whole rather than marked wrongly
    ['', ['cat'], []],
  ])('%s with %j', (text, words, pieces) => {
    const shown = markedPieces(text, words).map((p) => (p.marked ? `[${p.text}]` : p.text))
    expect(shown).toEqual(pieces)
  })

  it.each([
    ['first ) second', ') second', { read: 'first ', unread: ') second' }],
    ['(((a)))', '', { read: '(((a)))', unread: '' }], // read to the end, but nested too deeply
    ['x', 'not in it', { read: 'x', unread: '' }],
  ])('the unread rest of %s', (query, rest, parts) => {
    expect(unreadRest(query, rest)).toEqual(parts)
  })
})

describe('an export from the archive', () => {
  const home = {
    token: 'tok',
    tokenType: 'user',
    formats: ['JSON'],
    outputPath: '/out/',
  } as unknown as ExportOptions
  it.each([
    [{ guildId: '', channelId: '' }, { scope: 'channels', manualChannelIds: '' }, []],
    [{ guildId: '1', channelId: '' }, { scope: 'guild', guildId: '1', manualChannelIds: '' }, []],
    [{ guildId: '0', channelId: '' }, { scope: 'dm', manualChannelIds: '' }, []],
    [
      { guildId: '1', channelId: '12' },
      { scope: 'channels', manualChannelIds: '' },
      [
        {
          id: '12',
          name: 'a thread',
          type: 11,
          guildId: '1',
          guildName: 'Guild',
          parentId: '11',
          parentName: 'general',
        },
      ],
    ],
  ])('of the scope %j reads the archive alone, every message of it', (scope, narrowed, chosen) => {
    const now = new Date(2026, 0, 2, 3, 4, 5)
    const options = archiveExportOptions(home, '/exports/archive.sqlite', CONTENTS, scope, now)
    expect(options).toMatchObject({
      formats: ['JSON'],
      outputPath: '/out/',
      token: '',
      before: '2026/01/02 03:04:05',
    })
    expect(options.after).toBe(formatBound(new Date(Date.UTC(2015, 0, 1))))
    expect(options.fromArchive).toBe('/exports/archive.sqlite')
    expect(options.scope).toEqual(narrowed)
    expect(options.selectedChannels).toEqual(chosen)
  })
})

describe('Archive view', () => {
  it('opens the remembered archive and shows its tree with counts and dates', async () => {
    const { wrapper, invoke } = await mountArchive(
      async (name) => (name === 'archive_open' ? CONTENTS : null),
      '/exports',
    )
    expect(invoke).toHaveBeenCalledWith('archive_open', { path: '/exports' })
    const tree = wrapper.find('[data-testid="archive-tree"]')
    expect(tree.text()).toContain('Guild')
    expect(tree.text()).toContain('Text')
    const general = wrapper.find('[data-testid="archive-channel"]')
    expect(general.text()).toContain('general')
    expect(general.text()).toContain('6 messages')
    expect(general.text()).toContain('Jan 1, 2024 – Feb 1, 2024')
    expect(wrapper.find('[data-testid="archive-thread"]').text()).toContain('a thread')
    expect(wrapper.find('[data-testid="archive-summary"]').text()).toContain('/exports/archive.sqlite')
  })

  it('says why an archive cannot be opened, and remembers only one that could', async () => {
    const { wrapper, settingsStore } = await mountArchive(async (name) => {
      if (name === 'archive_open')
        return Promise.reject({
          error: 'x',
          errorEntry: { id: 'archive.notAnArchive', args: { file: '/tmp/notes.sqlite' } },
        })
      return null
    })
    await wrapper.find('[data-testid="archive-path"]').setValue('/tmp/notes.sqlite')
    await wrapper.find('form').trigger('submit')
    await flushPromises()
    expect(wrapper.find('[data-testid="archive-error"]').text()).toBe(
      '/tmp/notes.sqlite is not a Scrollwise archive: choose an archive (archive.sqlite in an export folder) or a new file name.',
    )
    expect(wrapper.find('[data-testid="archive-tree"]').exists()).toBe(false)
    expect(settingsStore.settings.archivePath).toBe('')
  })

  it('searches in the chosen channel and shows message text as text, the words marked', async () => {
    const { wrapper, invoke } = await mountArchive(
      async (name) => (name === 'archive_open' ? CONTENTS : name === 'archive_search' ? FOUND : null),
      '/exports',
    )
    await wrapper.find('[data-testid="archive-channel"] button').trigger('click')
    await wrapper.find('[data-testid="archive-query"]').setValue('cat -from:bot')
    await wrapper.find('[data-testid="archive-search"] form').trigger('submit')
    await flushPromises()
    expect(invoke).toHaveBeenCalledWith('archive_search', {
      path: '/exports/archive.sqlite',
      query: 'cat -from:bot',
      guildIds: ['1'],
      channelIds: ['11'],
      limit: 200,
    })
    const text = wrapper.find('[data-testid="archive-hit-text"]')
    expect(text.text()).toBe(HOSTILE)
    expect(text.find('img').exists()).toBe(false)
    expect(text.findAll('mark').map((m) => m.text())).toEqual(['cat'])
    expect(wrapper.find('[data-testid="archive-hit"]').text()).toContain('Guild / #general')
  })

  it('shows a query that cannot be read with the place where reading stopped', async () => {
    const { wrapper } = await mountArchive(async (name) => {
      if (name === 'archive_open') return CONTENTS
      if (name === 'archive_search')
        return { hits: [], words: [], queryError: { id: 'filter.unreadable', args: { rest: ') second' } } }
      return null
    }, '/exports')
    await wrapper.find('[data-testid="archive-query"]').setValue('first ) second')
    await wrapper.find('[data-testid="archive-search"] form').trigger('submit')
    await flushPromises()
    const error = wrapper.find('[data-testid="archive-query-error"]')
    expect(error.text()).toContain('The filter expression cannot be read: ) second')
    expect(error.find('.sw-archive__unread').text()).toBe(') second')
    expect(wrapper.find('[data-testid="archive-hits"]').exists()).toBe(false)
  })

  it('opens a hit in its page, and says so when no page holds it or the browser fails', async () => {
    const answers = [
      { found: false, opened: false },
      { found: true, file: '/exports/general.html', opened: false },
    ]
    const { wrapper, invoke } = await mountArchive(async (name) => {
      if (name === 'archive_open') return CONTENTS
      if (name === 'archive_search') return FOUND
      if (name === 'archive_open_message') return answers.shift()
      return null
    }, '/exports')
    await wrapper.find('[data-testid="archive-search"] form').trigger('submit')
    await flushPromises()
    const open = wrapper.find('.sw-archive__open-hit')
    await open.trigger('click')
    await flushPromises()
    expect(invoke).toHaveBeenCalledWith('archive_open_message', {
      path: '/exports/archive.sqlite',
      channelId: '11',
      messageId: '99',
      sitePath: '/exports/site',
    })
    expect(wrapper.find('[data-testid="archive-no-page"]').text()).toContain('/exports')
    await open.trigger('click')
    await flushPromises()
    expect(wrapper.find('[data-testid="archive-no-page"]').exists()).toBe(false)
    expect(useSnackbar().state.text).toContain('/exports/general.html')
  })

  it("exports the chosen channel from the archive with Home's choices and shows the outcome", async () => {
    const { wrapper, invoke } = await mountArchive(async (name) => {
      if (name === 'archive_open') return CONTENTS
      if (name === 'export_run')
        return {
          files: ['/out/general.html'],
          count: 6,
          warnings: [],
          errors: ['quiet: failed'],
          cancelledChannels: [],
          upToDate: [],
        }
      return null
    }, '/exports')
    useExportStore().outputPath = '/out/'
    await wrapper.find('[data-testid="archive-channel"] button').trigger('click')
    expect(wrapper.find('[data-testid="archive-export-what"]').text()).toContain('the channel general')
    expect(wrapper.find('[data-testid="archive-export-what"]').text()).toContain('/out/')
    await wrapper.find('[data-testid="archive-export-button"]').trigger('click')
    await flushPromises()
    const [, args] = invoke.mock.calls.find(([name]) => name === 'export_run')!
    expect(args.options).toMatchObject({
      fromArchive: '/exports/archive.sqlite',
      outputPath: '/out/',
      token: '',
    })
    expect(wrapper.find('[data-testid="archive-export-outcome"]').text()).toContain('6 messages written')
    expect(wrapper.find('[data-testid="archive-export"] [role="alert"]').text()).toContain('quiet: failed')
  })

  it('builds the site beside the archive, offers to open it, and says when a build was cancelled', async () => {
    let reject: (reason: unknown) => void = () => {}
    let builds = 0
    const { wrapper, invoke } = await mountArchive(async (name) => {
      if (name === 'archive_open') return CONTENTS
      if (name === 'archive_build_site') {
        builds++
        if (builds === 1) return { folder: '/exports/site', index: '/exports/site/index.html' }
        return new Promise((_, no) => (reject = no))
      }
      if (name === 'archive_site_cancel') reject('The operation was cancelled.')
      if (name === 'archive_open_site') return { found: true, file: '/exports/site/index.html', opened: true }
      return null
    }, '/exports')
    expect((wrapper.find('[data-testid="archive-site-path"]').element as HTMLInputElement).value).toBe(
      '/exports/site',
    )
    await wrapper.find('[data-testid="archive-site"] form').trigger('submit')
    await flushPromises()
    expect(invoke).toHaveBeenCalledWith('archive_build_site', {
      path: '/exports/archive.sqlite',
      outputPath: '/exports/site',
      locale: 'en',
    })
    expect(wrapper.find('[data-testid="archive-site-built"]').text()).toContain('/exports/site')
    await wrapper.find('[data-testid="archive-site-open"]').trigger('click')
    expect(invoke).toHaveBeenCalledWith('archive_open_site', { path: '/exports/site' })

    await wrapper.find('[data-testid="archive-site"] form').trigger('submit')
    await flushPromises()
    expect(wrapper.find('[data-testid="archive-site-progress"]').exists()).toBe(true)
    await wrapper.find('[data-testid="archive-site-cancel"]').trigger('click')
    await flushPromises()
    expect(wrapper.find('[data-testid="archive-site-cancelled"]').exists()).toBe(true)
    expect(wrapper.find('[data-testid="archive-site-error"]').exists()).toBe(false)
  })
})
