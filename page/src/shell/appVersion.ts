// The one version the interface shows (header and About): the build's, confirmed by the host.
import { ref } from 'vue'
import { invoke } from '../bridge/hostBridge'

export const appVersion = ref(import.meta.env.SCROLLWISE_VERSION)

/** Takes the version the host reports; the built-in one stands when it cannot be asked. */
export async function loadAppVersion(): Promise<void> {
  try {
    const info = await invoke('get_app_info')
    if (typeof info?.version === 'string' && info.version) appVersion.value = info.version
  } catch {
    // The built-in version stands.
  }
}
