// The Archive view's domain: the archive that is open (its channel tree), the search over it and
// its results. The last archive opened is kept in the settings, so the view opens it again.
import { defineStore } from 'pinia'
import { ref } from 'vue'
import type { ArchiveContents, ArchiveHit, ExportResult, OpenedMessage } from '../bridge/commands'
import { invoke, onHostEvent } from '../bridge/hostBridge'
import { chosenExportOptions } from '../export/exportOptions'
import { formatBound } from '../range/exportTime'
import { cancelExport, runExport, type ExportOptions } from '../export/runExport'
import { currentLang, isEngineMessage, toBcp47, translateMessage, type EngineMessage } from '../i18n'
import { useAccountStore, type ChannelRecord } from './account'
import { useExportStore } from './export'
import { useSettingsStore } from './settings'

/** The most hits one search shows; the newest come first. */
export const SEARCH_LIMIT = 200

/** Where a search looks: every guild, one guild, or one channel (with its threads). */
export interface SearchScope {
  guildId: string
  channelId: string
}

/** A channel or thread of the tree as the export's records name it. */
function channelRecord(contents: ArchiveContents, channelId: string): ChannelRecord | null {
  for (const guild of contents.guilds)
    for (const category of guild.categories)
      for (const channel of category.channels) {
        const base = { guildId: guild.id, guildName: guild.name }
        if (channel.id === channelId)
          return {
            ...base,
            id: channel.id,
            name: channel.name,
            type: channel.type ?? 0,
            ...(category.id ? { parentId: category.id, parentName: category.name } : {}),
          }
        const thread = channel.threads.find((t) => t.id === channelId)
        if (thread)
          return {
            ...base,
            id: thread.id,
            name: thread.name,
            type: thread.type ?? 11,
            parentId: channel.id,
            parentName: channel.name,
          }
      }
  return null
}

/** The first moment a Discord message can have (2015-01-01 UTC). */
const DISCORD_EPOCH_MS = 1_420_070_400_000

/**
 * The export of a search scope from the archive: Home's formats and output path and the export
 * settings, every message of the scope (from Discord's first day to `now`), nothing asked of
 * Discord.
 */
export function archiveExportOptions(
  base: ExportOptions,
  file: string,
  contents: ArchiveContents,
  scope: SearchScope,
  now: Date,
): ExportOptions {
  const record = scope.channelId ? channelRecord(contents, scope.channelId) : null
  const chosen = record ? [record] : []
  const narrowed =
    record || !scope.guildId
      ? { scope: 'channels', manualChannelIds: '' }
      : scope.guildId === '0'
        ? { scope: 'dm', manualChannelIds: '' }
        : { scope: 'guild', guildId: scope.guildId, manualChannelIds: '' }
  return {
    ...base,
    token: '',
    allChannels: chosen,
    selectedChannels: chosen,
    after: formatBound(new Date(DISCORD_EPOCH_MS)),
    before: formatBound(now),
    scope: narrowed,
    sync: false,
    resume: false,
    fromArchive: file,
  }
}

const failureText = (reason: unknown): string =>
  typeof reason === 'string' ? reason : reason instanceof Error ? reason.message : String(reason)

export const useArchiveStore = defineStore('archive', () => {
  const settings = useSettingsStore()
  const account = useAccountStore()
  const exportState = useExportStore()

  const path = ref('')
  const contents = ref<ArchiveContents | null>(null)
  const opening = ref(false)
  const openError = ref('')

  const query = ref('')
  const scope = ref<SearchScope>({ guildId: '', channelId: '' })
  const searching = ref(false)
  /** The last search that ran: its hits, the words to mark, and the query they answer. */
  const hits = ref<ArchiveHit[]>([])
  const words = ref<string[]>([])
  const searchedQuery = ref<string | null>(null)
  const queryError = ref<EngineMessage | null>(null)
  const searchError = ref('')

  function clearResults(): void {
    hits.value = []
    words.value = []
    searchedQuery.value = null
    queryError.value = null
    searchError.value = ''
  }

  /** Opens the archive a path names (its folder or its file); true when it could be read. */
  async function open(target: string = path.value): Promise<boolean> {
    const given = target.trim()
    if (given === '' || opening.value) return false
    path.value = given
    opening.value = true
    openError.value = ''
    try {
      const opened = await invoke('archive_open', { path: given })
      contents.value = opened
      sitePath.value = `${opened.folder}/site`
      clearSite()
      scope.value = { guildId: '', channelId: '' }
      clearResults()
      settings.settings.archivePath = given
      return true
    } catch (reason) {
      contents.value = null
      clearResults()
      openError.value = failureText(reason)
      return false
    } finally {
      opening.value = false
    }
  }

  async function search(): Promise<void> {
    if (!contents.value || searching.value) return
    const asked = query.value
    searching.value = true
    try {
      const result = await invoke('archive_search', {
        path: contents.value.file,
        query: asked,
        guildIds: scope.value.guildId ? [scope.value.guildId] : [],
        channelIds: scope.value.channelId ? [scope.value.channelId] : [],
        limit: SEARCH_LIMIT,
      })
      clearResults()
      searchedQuery.value = asked
      if (isEngineMessage(result.queryError)) {
        queryError.value = result.queryError
        return
      }
      hits.value = result.hits
      words.value = result.words
    } catch (reason) {
      clearResults()
      searchError.value = failureText(reason)
    } finally {
      searching.value = false
    }
  }

  /** Opens a hit in the page exported beside the archive, else in the archive's site. */
  async function openHit(hit: ArchiveHit): Promise<OpenedMessage> {
    if (!contents.value) return { found: false, opened: false }
    return invoke('archive_open_message', {
      path: contents.value.file,
      channelId: hit.channelId,
      messageId: hit.id,
      sitePath: sitePath.value,
    })
  }

  /** The archive's site: where it is built (beside the archive by default) and the build that runs. */
  const sitePath = ref('')
  const building = ref(false)
  const siteFraction = ref(0)
  const siteDone = ref(0)
  const siteTotal = ref(0)
  const siteCancelling = ref(false)
  const siteCancelled = ref(false)
  const siteBuilt = ref('')
  const siteError = ref('')
  let siteEvents = false

  function clearSite(): void {
    siteBuilt.value = ''
    siteError.value = ''
    siteCancelled.value = false
  }

  async function buildSite(): Promise<void> {
    if (!contents.value || building.value || !sitePath.value.trim()) return
    if (!siteEvents)
      siteEvents = onHostEvent('archive_site_progress', (event) => {
        if (!building.value || !event) return
        siteFraction.value = typeof event.fraction === 'number' ? event.fraction : siteFraction.value
        siteDone.value = typeof event.channelsDone === 'number' ? event.channelsDone : siteDone.value
        siteTotal.value = typeof event.channelsTotal === 'number' ? event.channelsTotal : siteTotal.value
      })
    clearSite()
    building.value = true
    siteCancelling.value = false
    siteFraction.value = 0
    siteDone.value = 0
    siteTotal.value = 0
    try {
      const built = await invoke('archive_build_site', {
        path: contents.value.file,
        outputPath: sitePath.value.trim(),
        locale: settings.settings.locale || toBcp47(currentLang.value),
      })
      siteBuilt.value = built.folder
    } catch (reason) {
      if (siteCancelling.value) siteCancelled.value = true
      else siteError.value = failureText(reason)
    } finally {
      building.value = false
    }
  }

  async function cancelSite(): Promise<void> {
    siteCancelling.value = true
    await invoke('archive_site_cancel').catch(() => {})
  }

  function openSite(): Promise<OpenedMessage> {
    return invoke('archive_open_site', { path: sitePath.value.trim() })
  }

  /** The export from the archive that runs or ran last. */
  const exporting = ref(false)
  const exportProgress = ref(0)
  const exportLabel = ref('')
  const exportCancelling = ref(false)
  const exportResult = ref<ExportResult | null>(null)
  const exportError = ref('')

  async function exportFromArchive(): Promise<void> {
    if (!contents.value || exporting.value) return
    const base = chosenExportOptions(
      account,
      exportState,
      settings.settings,
      { after: '', before: '' },
      false,
    )
    const options = archiveExportOptions(base, contents.value.file, contents.value, scope.value, new Date())
    exporting.value = true
    exportProgress.value = 0
    exportLabel.value = ''
    exportCancelling.value = false
    exportResult.value = null
    exportError.value = ''
    try {
      exportResult.value = await runExport(options, (percent, label) => {
        exportProgress.value = percent
        exportLabel.value = label
      })
    } catch (reason) {
      exportError.value = failureText(reason)
    } finally {
      exporting.value = false
    }
  }

  async function cancelArchiveExport(): Promise<void> {
    exportCancelling.value = true
    try {
      await cancelExport()
    } catch (reason) {
      exportCancelling.value = false
      exportError.value = failureText(reason)
    }
  }

  /** The query error in the page's language. */
  function queryErrorText(): string {
    return queryError.value ? translateMessage(queryError.value) : ''
  }

  return {
    path,
    contents,
    opening,
    openError,
    query,
    scope,
    searching,
    hits,
    words,
    searchedQuery,
    queryError,
    searchError,
    open,
    search,
    openHit,
    queryErrorText,
    exporting,
    exportProgress,
    exportLabel,
    exportCancelling,
    exportResult,
    exportError,
    exportFromArchive,
    cancelArchiveExport,
    sitePath,
    building,
    siteFraction,
    siteDone,
    siteTotal,
    siteCancelling,
    siteCancelled,
    siteBuilt,
    siteError,
    buildSite,
    cancelSite,
    openSite,
  }
})

export type ArchiveStore = ReturnType<typeof useArchiveStore>
