// The start-up probe of the relay: one request that Discord must refuse, only to tell from the
// log whether the host's network path to Discord works. The host names the address (Discord's
// account read on the endpoints it uses), so the page writes no Discord path of its own.
import { invoke, log } from '../bridge/hostBridge'
import { RELAY_HOSTS } from './relay'

// Any text Discord rejects as a token: a 401 proves the path without using a real account.
const PROBE_AUTHORIZATION = 'scrollwise-relay-probe'
export const PROBE_TIMEOUT_MS = 15_000

export async function probeHttpProxy(): Promise<void> {
  log('info', '探针：开始请求 Discord API')
  const timer = new Promise<never>((_, reject) =>
    setTimeout(() => reject(new Error('超时 15s')), PROBE_TIMEOUT_MS),
  )
  timer.catch(() => {})
  try {
    const res = await Promise.race([
      invoke('relay_probe_address').then((address) =>
        fetch(address, { headers: { Authorization: PROBE_AUTHORIZATION } }),
      ),
      timer,
    ])
    log('info', `HTTP 代理探针：status=${res.status}（401/403 说明代理链路通，Token 无效属预期）`)
  } catch (e) {
    const text = e instanceof Error ? e.message : String(e)
    log(
      'info',
      `HTTP 代理探针失败：${text}（如果本机无法访问 ${RELAY_HOSTS[0]}，这是环境限制，不是程序缺陷）`,
    )
  }
}
