// The channels a search or an export from an archive can be narrowed to.
import type { ArchiveGuild } from '../bridge/commands'

export interface ScopeChannel {
  id: string
  /** The channel's name; a thread's is "channel › thread". */
  label: string
}

/** Every channel and thread of a guild, each thread after its channel. */
export function scopeChannels(guild: ArchiveGuild | undefined): ScopeChannel[] {
  if (!guild) return []
  const entries: ScopeChannel[] = []
  for (const category of guild.categories)
    for (const channel of category.channels) {
      entries.push({ id: channel.id, label: channel.name })
      for (const thread of channel.threads)
        entries.push({ id: thread.id, label: `${channel.name} › ${thread.name}` })
    }
  return entries
}
