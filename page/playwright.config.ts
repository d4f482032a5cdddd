import { defineConfig } from '@playwright/test'

// Debian's Chromium; no browser is ever downloaded. Loopback only: the tests route every other
// address to an error and the resolver knows no host but 127.0.0.1.
export default defineConfig({
  testDir: 'e2e',
  timeout: 60_000,
  workers: 1,
  reporter: 'list',
  projects: [
    // The application: the page served by scrollwise-cli serve, driven against fake-discord.
    { name: 'app', testIgnore: /(archiveSite|documents|offlineDocument|stickerAnimation)\.test\.ts/ },
    // Exported HTML documents and archive sites opened from disk.
    { name: 'documents', testMatch: /(archiveSite|documents|offlineDocument|stickerAnimation)\.test\.ts/ },
  ],
  use: {
    browserName: 'chromium',
    launchOptions: {
      executablePath: process.env.SCROLLWISE_CHROMIUM ?? '/usr/bin/chromium',
      args: [
        '--no-sandbox',
        '--disable-gpu',
        '--disable-background-networking',
        '--disable-component-update',
        '--disable-sync',
        '--no-first-run',
        '--disable-quic',
        '--host-resolver-rules=MAP * ~NOTFOUND, EXCLUDE 127.0.0.1',
      ],
    },
  },
})
