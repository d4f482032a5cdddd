import { spawn } from 'node:child_process'
import { fileURLToPath } from 'node:url'

const DEFAULT_BINARY = fileURLToPath(new URL('../../build/tools/fake-discord/fake-discord', import.meta.url))

export interface FakeDiscordProcess {
  origin: string
  stop(): Promise<void>
}

/** Starts the fake-discord binary on a free loopback port with the given options. */
export async function startFakeDiscord(args: string[]): Promise<FakeDiscordProcess> {
  const child = spawn(process.env.SCROLLWISE_FAKE_DISCORD ?? DEFAULT_BINARY, args, {
    stdio: ['ignore', 'pipe', 'inherit'],
  })
  const origin = await new Promise<string>((resolve, reject) => {
    let out = ''
    const timer = setTimeout(() => reject(new Error(`fake-discord printed no address:\n${out}`)), 20_000)
    child.stdout.on('data', (chunk: Buffer) => {
      out += chunk.toString()
      const found = /http:\/\/127\.0\.0\.1:\d+/.exec(out)
      if (found) {
        clearTimeout(timer)
        resolve(found[0])
      }
    })
    child.on('exit', (code) => reject(new Error(`fake-discord exited with ${code}:\n${out}`)))
  })
  return {
    origin,
    stop: async () => {
      const exited = new Promise((resolve) => child.once('exit', resolve))
      child.kill('SIGTERM')
      await exited
    },
  }
}
