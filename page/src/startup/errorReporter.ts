// Copies uncaught page errors into the host's log, so that faults in the field leave a trace.
import { log } from '../bridge/hostBridge'

export function report(level: string, message: string): void {
  log(level, message)
  console.error(`[scrollwise:${level}] ${message}`)
}

export function installErrorReporter(win: Window = window): void {
  win.addEventListener('error', (e: ErrorEvent) =>
    report('error', `${e.message} @ ${e.filename}:${e.lineno}`),
  )
  win.addEventListener('unhandledrejection', (e: PromiseRejectionEvent) =>
    report('error', `unhandled rejection: ${String(e.reason)}`),
  )
}
