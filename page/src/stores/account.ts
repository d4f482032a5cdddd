// The signed-in account and its catalogue: the guilds and channels a connection read, the channels
// chosen for export and the guild the channel drawer shows.
import { defineStore } from 'pinia'
import { computed, ref } from 'vue'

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

export const useAccountStore = defineStore('account', () => {
  const token = ref('')
  const tokenType = ref('user')
  const isTokenPersisted = ref(true)
  const connected = ref(false)
  const accountName = ref('')
  const accountTag = ref('')
  const guilds = ref<GuildRecord[]>([])
  const channels = ref<ChannelRecord[]>([])
  const selectedChannelIds = ref<string[]>([])
  const selectedGuildId = ref('')
  const loadingChannels = ref(false)

  /** The chosen channels in catalogue order, not in the order they were chosen. */
  const selectedChannels = computed(() => {
    const chosen = new Set(selectedChannelIds.value)
    return channels.value.filter((c) => chosen.has(c.id))
  })
  /** The channels of the guild the drawer shows; all of them when none is chosen. */
  const scopedChannels = computed(() =>
    selectedGuildId.value
      ? channels.value.filter((c) => c.guildId === selectedGuildId.value)
      : channels.value,
  )

  return {
    token,
    tokenType,
    isTokenPersisted,
    connected,
    accountName,
    accountTag,
    guilds,
    channels,
    selectedChannelIds,
    selectedGuildId,
    loadingChannels,
    selectedChannels,
    scopedChannels,
  }
})

export type AccountStore = ReturnType<typeof useAccountStore>
