import { vi } from 'vitest'
import { useBridge } from '../src/bridge/hostBridge'

export type CommandImpl = (name: string, args: Record<string, unknown>) => Promise<unknown>

/** Installs a bridge whose commands are answered by `impl`; the spy records every call. */
export function fakeBridge(impl: CommandImpl = async () => null) {
  const invoke = vi.fn(impl)
  useBridge({ invoke, on: () => {} })
  return invoke
}

/** The messages of every write_log call, in call order. */
export function loggedLines(invoke: ReturnType<typeof fakeBridge>): string[] {
  return invoke.mock.calls
    .filter(([name]) => name === 'write_log')
    .map(([, args]) => `[${String(args.level)}] ${String(args.message)}`)
}
