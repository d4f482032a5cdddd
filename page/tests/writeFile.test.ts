import { afterEach, expect, it } from 'vitest'
import { useBridge, writeFile } from '../src/bridge/hostBridge'
import { fakeBridge } from './fakeBridge'

afterEach(() => useBridge(null))

it('sends the bytes of a file as Base64', async () => {
  const invoke = fakeBridge(async (_name, args) => args.path)
  await expect(writeFile('~/out/a.bin', new Uint8Array([0, 255, 104, 105]))).resolves.toBe('~/out/a.bin')
  expect(invoke).toHaveBeenCalledWith('write_file', { path: '~/out/a.bin', contentsBase64: 'AP9oaQ==' })
})
