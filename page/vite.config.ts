/// <reference types="vitest/config" />
import { defineConfig } from 'vite'
import vue from '@vitejs/plugin-vue'
import { readFileSync } from 'node:fs'

// The version the build gives (CMake's project version); the page's own package version when it is
// built on its own.
const version =
  process.env.SCROLLWISE_VERSION ||
  (JSON.parse(readFileSync(new URL('./package.json', import.meta.url), 'utf8')) as { version: string })
    .version

// The page runs in Qt WebEngine 6.4, whose Chromium is 102.
export default defineConfig({
  plugins: [vue()],
  define: { 'import.meta.env.SCROLLWISE_VERSION': JSON.stringify(version) },
  // The language tables import the engine's fixed texts from engine/messages/tables.
  server: { fs: { allow: ['.', '../engine/messages/tables'] } },
  build: {
    target: 'chrome102',
    outDir: process.env.SCROLLWISE_PAGE_OUT_DIR || 'dist',
    emptyOutDir: true,
  },
  test: {
    environment: 'happy-dom',
    // Tests never leave this machine: happy-dom must not follow links or load anything.
    environmentOptions: {
      happyDOM: {
        settings: {
          disableJavaScriptFileLoading: true,
          navigation: {
            disableMainFrameNavigation: true,
            disableChildFrameNavigation: true,
            disableChildPageNavigation: true,
            disableFallbackToSetURL: true,
          },
        },
      },
    },
    include: ['tests/**/*.test.ts'],
    // No test waits on the clock (timers are faked); the limit only has to outlast a busy machine,
    // where mounting a whole view can take several seconds.
    testTimeout: 60_000,
  },
})
