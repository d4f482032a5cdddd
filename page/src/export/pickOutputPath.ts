// The host's output-path chooser, started beside the current path. Rejects when the chooser
// cannot be shown; answers null when the user picked nothing.
import { t } from '../i18n'
import { invoke } from '../bridge/hostBridge'
import { browseStartDir, normalizePickedPath } from './outputPaths'

export async function pickOutputPath(current: string): Promise<string | null> {
  const start = browseStartDir(current)
  const picked = await invoke('pick_output_path', {
    title: t('common.pickOutputFile'),
    defaultPath: start || null,
  })
  return typeof picked === 'string' && picked ? normalizePickedPath(picked) : null
}
