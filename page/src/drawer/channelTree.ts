// The channel drawer's model: servers with their channel counts, a server's channels as a tree of
// categories, and the selection rules. Selection changes edit the id list in place, so that ids
// keep the order in which they were chosen.
import type { ChannelRecord, GuildRecord } from '../stores/account'

export const DM_GUILD_ID = '0'
export const CATEGORY = 4
const NON_EXPORTABLE = new Set([14, 15, 16]) // directory, forum, media channel (posts only)

export const isCategory = (c: ChannelRecord) => c.type === CATEGORY
export const isExportable = (c: ChannelRecord) => !isCategory(c) && !NON_EXPORTABLE.has(c.type)

export function channelIcon(type: number): string {
  if (type === 2 || type === 13) return '🔊'
  if (type === 10 || type === 11 || type === 12) return '🧵'
  if (type === 5) return '📢'
  return '#'
}

export interface ServerEntry {
  id: string
  name: string
  iconUrl?: string
  isDm: boolean
  channelCount: number
  selectedCount: number
}

export function serverEntries(
  guilds: GuildRecord[],
  channels: ChannelRecord[],
  selectedIds: string[],
  dmName: string,
  search: string,
): ServerEntry[] {
  const selected = new Set(selectedIds)
  const entry = (id: string, name: string, iconUrl?: string): ServerEntry => {
    const own = channels.filter((c) => c.guildId === id)
    return {
      id,
      name,
      iconUrl,
      isDm: id === DM_GUILD_ID,
      channelCount: own.filter((c) => id === DM_GUILD_ID || !isCategory(c)).length,
      selectedCount: own.filter((c) => selected.has(c.id)).length,
    }
  }
  const entries = guilds.map((g) => entry(g.id, g.name, g.iconUrl))
  if (channels.some((c) => c.guildId === DM_GUILD_ID)) entries.push(entry(DM_GUILD_ID, dmName))
  const needle = search.trim().toLowerCase()
  return needle ? entries.filter((e) => e.name.toLowerCase().includes(needle)) : entries
}

/** Stable sort by position; a missing position counts as 0. */
const byPosition = (list: ChannelRecord[]) =>
  list
    .map((c, i) => ({ c, i }))
    .sort((a, b) => (a.c.position ?? 0) - (b.c.position ?? 0) || a.i - b.i)
    .map(({ c }) => c)

export interface CategoryNode {
  category: ChannelRecord
  channels: ChannelRecord[]
}

export interface ChannelTree {
  categories: CategoryNode[]
  roots: ChannelRecord[]
  /** Whether any non-category channel of the server matches the search. */
  anyMatch: boolean
}

export function channelTree(scoped: ChannelRecord[], search: string): ChannelTree {
  const needle = search.trim().toLowerCase()
  const matches = (c: ChannelRecord) => !needle || c.name.toLowerCase().includes(needle)
  const categories: CategoryNode[] = []
  for (const category of scoped.filter(isCategory)) {
    const children = byPosition(scoped.filter((c) => !isCategory(c) && c.parentId === category.id))
    const shown = children.filter(matches)
    if (!needle || shown.length > 0 || matches(category)) categories.push({ category, channels: shown })
  }
  const roots = byPosition(scoped.filter((c) => !isCategory(c) && !c.parentId)).filter(matches)
  const anyMatch = scoped.some((c) => !isCategory(c) && matches(c))
  return { categories, roots, anyMatch }
}

export function toggleChannel(selectedIds: string[], channel: ChannelRecord): void {
  if (!isExportable(channel)) return
  const at = selectedIds.indexOf(channel.id)
  if (at >= 0) selectedIds.splice(at, 1)
  else selectedIds.push(channel.id)
}

export function isCategoryChecked(node: CategoryNode, selectedIds: string[]): boolean {
  const exportable = node.channels.filter(isExportable)
  return exportable.length > 0 && exportable.every((c) => selectedIds.includes(c.id))
}

export function toggleCategory(node: CategoryNode, selectedIds: string[]): void {
  const exportable = node.channels.filter(isExportable)
  if (isCategoryChecked(node, selectedIds)) removeIds(selectedIds, new Set(exportable.map((c) => c.id)))
  else appendMissing(selectedIds, exportable)
}

export function canSelectAll(scoped: ChannelRecord[], selectedIds: string[]): boolean {
  return scoped.some((c) => isExportable(c) && !selectedIds.includes(c.id))
}

export function selectAll(scoped: ChannelRecord[], selectedIds: string[]): void {
  appendMissing(selectedIds, scoped.filter(isExportable))
}

export function canDeselectAll(scoped: ChannelRecord[], selectedIds: string[]): boolean {
  return scoped.some((c) => selectedIds.includes(c.id))
}

export function deselectAll(scoped: ChannelRecord[], selectedIds: string[]): void {
  removeIds(selectedIds, new Set(scoped.map((c) => c.id)))
}

function appendMissing(selectedIds: string[], channels: ChannelRecord[]): void {
  for (const c of channels) if (!selectedIds.includes(c.id)) selectedIds.push(c.id)
}

function removeIds(selectedIds: string[], ids: Set<string>): void {
  for (let i = selectedIds.length - 1; i >= 0; i--) if (ids.has(selectedIds[i])) selectedIds.splice(i, 1)
}
