import { describe, expect, it } from 'vitest'
import {
  canDeselectAll,
  canSelectAll,
  channelTree,
  deselectAll,
  selectAll,
  serverEntries,
  toggleCategory,
  toggleChannel,
} from '../src/drawer/channelTree'
import type { ChannelRecord } from '../src/stores/account'

const ch = (id: string, name: string, type: number, guildId: string, parentId?: string, position?: number) =>
  ({ id, name, type, guildId, guildName: `G${guildId}`, parentId, position }) as ChannelRecord

const world: ChannelRecord[] = [
  ch('c1', 'General', 4, '1', undefined, 0),
  ch('t2', 'random', 0, '1', 'c1', 2),
  ch('t1', 'chat', 0, '1', 'c1', 1),
  ch('v1', 'voice', 2, '1', 'c1', 3),
  ch('f1', 'ideas', 15, '1', 'c1', 4),
  ch('r1', 'rules', 0, '1', undefined, 0),
  ch('o1', 'orphan', 0, '1', 'missing', 0),
  ch('x1', 'other', 0, '2'),
  ch('d1', 'alice', 1, '0'),
]
const guild1 = world.filter((c) => c.guildId === '1')

describe('channel tree', () => {
  it('orders children by position and hides channels whose parent is not a category', () => {
    const tree = channelTree(guild1, '')
    expect(tree.categories.map((n) => n.channels.map((c) => c.id))).toEqual([['t1', 't2', 'v1', 'f1']])
    expect(tree.roots.map((c) => c.id)).toEqual(['r1'])
  })

  it('keeps a category whose own name matches the search, without its channels', () => {
    const tree = channelTree(guild1, ' gen ')
    expect(tree.categories).toHaveLength(1)
    expect(tree.categories[0].channels).toEqual([])
    expect(tree.roots).toEqual([])
    expect(tree.anyMatch).toBe(false)
  })

  it('counts servers and adds the direct-message entry last', () => {
    const entries = serverEntries(
      [
        { id: '1', name: 'One' },
        { id: '2', name: 'Two' },
      ],
      world,
      ['t1', 'd1'],
      'Direct Messages',
      '',
    )
    expect(entries.map((e) => [e.id, e.channelCount, e.selectedCount])).toEqual([
      ['1', 6, 1],
      ['2', 1, 0],
      ['0', 1, 1],
    ])
    expect(serverEntries([{ id: '1', name: 'One' }], world, [], 'DMs', 'tw')).toEqual([])
  })
})

describe('selection rules', () => {
  it('toggles a row in place and ignores forums', () => {
    const selected = ['x1', 't1', 'r1']
    toggleChannel(selected, ch('t1', 'chat', 0, '1'))
    toggleChannel(selected, ch('t2', 'random', 0, '1'))
    toggleChannel(selected, ch('f1', 'ideas', 15, '1'))
    expect(selected).toEqual(['x1', 'r1', 't2'])
  })

  it('a category checkbox under a search selects only the matching channels', () => {
    const selected: string[] = []
    const [node] = channelTree(guild1, 'ra').categories
    toggleCategory(node, selected)
    expect(selected).toEqual(['t2'])
    toggleCategory(node, selected)
    expect(selected).toEqual([])
  })

  it('select all and deselect all touch only the current server', () => {
    const selected = ['x1']
    selectAll(guild1, selected)
    expect(selected).toEqual(['x1', 't2', 't1', 'v1', 'r1', 'o1'])
    expect(canSelectAll(guild1, selected)).toBe(false)
    deselectAll(guild1, selected)
    expect(selected).toEqual(['x1'])
    expect(canDeselectAll(guild1, selected)).toBe(false)
  })

  it('a server of forums only offers nothing to select', () => {
    const forums = [ch('f1', 'ideas', 15, '3'), ch('f2', 'gallery', 16, '3')]
    expect(canSelectAll(forums, [])).toBe(false)
  })
})
