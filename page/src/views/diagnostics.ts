// The diagnostics text Settings copies to the clipboard. The token shows only its first characters.
import type { useAppStore } from '../store/appStore'

type AppStore = ReturnType<typeof useAppStore>

export function diagnosticsText(store: AppStore, tokenUnset: string, rangeUnlimited: string): string {
  return JSON.stringify(
    {
      token: store.token ? `${store.token.slice(0, 6)}…` : tokenUnset,
      tokenType: store.tokenType,
      connected: store.connected,
      guilds: store.guilds.length,
      channels: store.channels.length,
      selected: store.selectedChannelIds.length,
      format: store.fmt,
      outputPath: store.outputPath,
      range: [store.rangeStart || rangeUnlimited, store.rangeEnd],
      settings: store.settings,
      theme: store.theme,
      language: store.language,
      platform: navigator.platform,
      userAgent: navigator.userAgent,
      systemLanguage: navigator.language,
    },
    null,
    2,
  )
}
