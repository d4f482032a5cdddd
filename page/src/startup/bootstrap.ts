// Page start-up: route Discord requests through the host and report errors before anything else
// runs, so that even the application's first requests and faults go through the host.
import 'element-plus/dist/index.css'
import { createPinia } from 'pinia'
import { createApp } from 'vue'
import App from '../App.vue'
import { loadBridge, log, useBridge } from '../bridge/hostBridge'
import { diagnose, diagnoseSettings } from './diagnose'
import { installErrorReporter } from './errorReporter'
import { isFramed, showFramedRefusal } from './framing'
import { probeHttpProxy } from './probe'
import { installFetchShim } from './relay'

declare global {
  interface Window {
    __swDiag?: typeof diagnose
    __swSettings?: typeof diagnoseSettings
  }
}

export const MOUNT_FAILED = '挂载失败：'

export function bootstrap(): void {
  if (isFramed()) {
    void showFramedRefusal()
    return
  }
  try {
    const bridge = loadBridge()
    if (!bridge) throw new Error('no host bridge on this page')
    useBridge(bridge)
    installFetchShim()
    installErrorReporter()
    void probeHttpProxy()
    log('info', `前端启动，URL=${window.location.href}`)
  } catch (e) {
    console.warn(
      'Scrollwise: the page is not running inside the Scrollwise host; host commands are unavailable.',
      e,
    )
  }

  window.__swDiag = diagnose
  window.__swSettings = diagnoseSettings

  try {
    createApp(App).use(createPinia()).mount('#app')
    log('info', '应用已挂载')
  } catch (e) {
    console.error(MOUNT_FAILED, e)
    const root = document.getElementById('app')
    if (root) root.textContent = MOUNT_FAILED + (e instanceof Error ? e.message : String(e))
  }
}
