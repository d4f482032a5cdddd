// The short labels of the export options that are not at their defaults, as Home lists them.
import type { Translate } from '../i18n'
import type { ExportSettings } from '../stores/settingsDocument'

export function advancedTags(s: ExportSettings, t: Translate): string[] {
  const tags: string[] = []
  if (s.partitionMode === 'count') tags.push(t('home.adv.partitionCount', { value: s.partitionValue }))
  else if (s.partitionMode === 'size') tags.push(t('home.adv.partitionSize', { value: s.partitionValue }))
  if (String(s.messageFilter).trim()) tags.push(t('home.adv.filter'))
  if (s.reverseOrder) tags.push(t('home.adv.reverse'))
  if (s.formatMarkdown) tags.push(t('home.adv.markdown'))
  if (s.downloadAssets) tags.push(t('home.adv.assets'))
  if (s.reuseAssets) tags.push(t('home.adv.reuse'))
  if (s.locale) tags.push(t('home.adv.locale', { value: s.locale }))
  if (s.utcNormalization) tags.push(t('home.adv.utc'))
  if (s.threadInclusionMode !== 'None') tags.push(t('home.adv.thread', { value: s.threadInclusionMode }))
  if (String(s.assetsDirPath).trim()) tags.push(t('home.adv.assetsDir'))
  return tags
}

/** The media and order options Settings summarises, joined by " · ". */
export function mediaSummary(s: ExportSettings, t: Translate): string {
  const active: string[] = []
  if (s.reverseOrder) active.push(t('home.adv.reverse'))
  if (s.formatMarkdown) active.push(t('home.adv.markdown'))
  if (s.downloadAssets) active.push(t('home.adv.assets'))
  if (s.reuseAssets) active.push(t('home.adv.reuse'))
  if (s.assetsDirPath) active.push(t('home.adv.assetsDir'))
  return active.length ? active.join(' · ') : t('home.adv.none')
}
