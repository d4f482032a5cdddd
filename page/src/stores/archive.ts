// The Archive view's domain: the archive that is open (its channel tree), the search over it and
// its results. The last archive opened is kept in the settings, so the view opens it again.
import { defineStore } from 'pinia'
import { ref } from 'vue'
import type { ArchiveContents, ArchiveHit, OpenedMessage } from '../bridge/commands'
import { invoke } from '../bridge/hostBridge'
import { isEngineMessage, translateMessage, type EngineMessage } from '../i18n'
import { useSettingsStore } from './settings'

/** The most hits one search shows; the newest come first. */
export const SEARCH_LIMIT = 200

/** Where a search looks: every guild, one guild, or one channel (with its threads). */
export interface SearchScope {
  guildId: string
  channelId: string
}

const failureText = (reason: unknown): string =>
  typeof reason === 'string' ? reason : reason instanceof Error ? reason.message : String(reason)

export const useArchiveStore = defineStore('archive', () => {
  const settings = useSettingsStore()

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

  /** Opens a hit in the page exported beside the archive. */
  async function openHit(hit: ArchiveHit): Promise<OpenedMessage> {
    if (!contents.value) return { found: false, opened: false }
    return invoke('archive_open_message', {
      path: contents.value.file,
      channelId: hit.channelId,
      messageId: hit.id,
    })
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
  }
})

export type ArchiveStore = ReturnType<typeof useArchiveStore>
