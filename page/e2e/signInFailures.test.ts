// Signing in when Discord cannot be reached: the wait has an end, and the user reads what happened
// in their words, whether the address refuses the connection or takes it and never answers.
import { expect, test } from '@playwright/test'
import { createServer, type Server, type Socket } from 'node:net'
import { loopbackContext, startServe } from './serveServer'

test.describe.configure({ timeout: 120_000 })

// A server that accepts connections and never says a word; the sockets stay open until it closes.
async function silentServer(): Promise<{ origin: string; close(): Promise<void> }> {
  const sockets = new Set<Socket>()
  const server: Server = createServer((socket) => {
    sockets.add(socket)
    socket.on('close', () => sockets.delete(socket))
  })
  await new Promise<void>((resolve) => server.listen(0, '127.0.0.1', resolve))
  const { port } = server.address() as { port: number }
  return {
    origin: `http://127.0.0.1:${port}`,
    close: () =>
      new Promise((resolve) => {
        for (const socket of sockets) socket.destroy()
        server.close(() => resolve())
      }),
  }
}

// A loopback port nothing listens on: one that was just free.
async function closedOrigin(): Promise<string> {
  const server = createServer()
  await new Promise<void>((resolve) => server.listen(0, '127.0.0.1', resolve))
  const { port } = server.address() as { port: number }
  await new Promise((resolve) => server.close(resolve))
  return `http://127.0.0.1:${port}`
}

for (const [what, origin, said] of [
  ['takes the connection and never answers', 'silent', 'Discord did not answer in time.'],
  ['refuses the connection', 'closed', 'Could not connect to Discord: the connection was refused'],
] as const) {
  test(`a sign-in to an address that ${what} ends with words for it`, async ({ browser }) => {
    const silent = origin === 'silent' ? await silentServer() : null
    const serve = await startServe(['--discord-origin', silent ? silent.origin : await closedOrigin()])
    const context = await loopbackContext(browser)
    try {
      const page = await context.newPage()
      await page.goto(serve.url)
      await page.getByTestId('account-chip').click()
      await page.getByTestId('token-input').fill('user-token')
      await page.getByTestId('token-input').press('Enter')
      // The sign-in gives up by itself within its wait; this bound only outlasts a busy machine.
      await expect(page.getByTestId('account-error')).toContainText(said, { timeout: 60_000 })
    } finally {
      await context.close()
      await serve.stop()
      await silent?.close()
    }
  })
}
