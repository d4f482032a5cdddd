// The operating system the page runs on, asked of the host once per run.
import { invoke } from '../bridge/hostBridge'

let resolved: Promise<string> | null = null

function fromUserAgent(): string {
  const text = `${navigator.userAgent} ${navigator.platform}`.toLowerCase()
  if (text.includes('mac')) return 'macos'
  if (text.includes('win')) return 'windows'
  if (text.includes('linux')) return 'linux'
  return ''
}

export function resolvePlatform(): Promise<string> {
  resolved ??= invoke('get_app_info').then(
    (info) => {
      const platform = info?.platform
      return typeof platform === 'string' && platform ? platform : fromUserAgent()
    },
    () => fromUserAgent(),
  )
  return resolved
}
