// The diagnostics text Settings copies to the clipboard. The token shows only its first characters.
import type { AccountStore } from '../stores/account'
import type { ExportStore } from '../stores/export'
import type { SettingsStore } from '../stores/settings'

export interface DiagnosedStores {
  account: AccountStore
  exportState: ExportStore
  settings: SettingsStore
}

export function diagnosticsText(
  { account, exportState, settings: settingsStore }: DiagnosedStores,
  tokenUnset: string,
  rangeUnlimited: string,
): string {
  return JSON.stringify(
    {
      token: account.token ? `${account.token.slice(0, 6)}…` : tokenUnset,
      tokenType: account.tokenType,
      connected: account.connected,
      guilds: account.guilds.length,
      channels: account.channels.length,
      selected: account.selectedChannelIds.length,
      format: exportState.format,
      outputPath: exportState.outputPath,
      range: [exportState.rangeStart || rangeUnlimited, exportState.rangeEnd],
      settings: settingsStore.settings,
      theme: settingsStore.theme,
      language: settingsStore.language,
      platform: navigator.platform,
      userAgent: navigator.userAgent,
      systemLanguage: navigator.language,
    },
    null,
    2,
  )
}
