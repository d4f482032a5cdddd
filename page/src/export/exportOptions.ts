// The options record of an export as Home and Settings choose it: the account's token and
// channels, the formats and output path of Home, and the export settings.
import type { AccountStore } from '../stores/account'
import type { ExportStore } from '../stores/export'
import type { ExportSettings } from '../stores/settingsDocument'
import type { ExportOptions } from './runExport'

export function chosenExportOptions(
  account: AccountStore,
  exportState: ExportStore,
  settings: ExportSettings,
  bounds: { after: string; before: string },
  resume: boolean,
): ExportOptions {
  return {
    token: account.token,
    tokenType: account.tokenType,
    allChannels: account.channels,
    selectedChannels: account.selectedChannels,
    format: exportState.format,
    formats: exportState.formats,
    outputPath: exportState.outputPath,
    after: bounds.after,
    before: bounds.before,
    locale: settings.locale,
    reverseOrder: settings.reverseOrder,
    formatMarkdown: settings.formatMarkdown,
    csvForSpreadsheets: settings.csvForSpreadsheets,
    messageFilter: settings.messageFilter,
    partitionMode: settings.partitionMode,
    partitionValue: settings.partitionValue,
    utcNormalization: settings.utcNormalization,
    rateLimit: settings.rateLimit,
    downloadAssets: settings.downloadAssets,
    reuseAssets: settings.reuseAssets,
    assetsDirPath: settings.assetsDirPath,
    threadInclusionMode: settings.threadInclusionMode,
    parallelLimit: settings.parallelLimit,
    scope: { scope: 'channels', manualChannelIds: settings.manualChannelIds },
    sync: settings.syncExports && !resume,
    resume,
  }
}
