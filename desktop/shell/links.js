// Injected by the desktop program: links meant for a new window (target _blank, or ctrl/shift
// held) open in the system's browser, mail or phone program instead of in the window.
(() => {
  'use strict'
  const OPENABLE = new Set(['http:', 'https:', 'mailto:', 'tel:'])
  window.addEventListener('click', (event) => {
    if (event.defaultPrevented || event.button !== 0 || event.metaKey || event.altKey) return
    const anchor = event.composedPath().find((el) => el instanceof HTMLAnchorElement)
    if (!anchor || !anchor.href) return
    const base = document.querySelector('base[target]')
    const target = anchor.target || (base ? base.target : '')
    if (target !== '_blank' && !event.ctrlKey && !event.shiftKey) return
    let url
    try {
      url = new URL(anchor.href)
    } catch {
      return
    }
    if (!OPENABLE.has(url.protocol)) return
    event.preventDefault()
    window.__SCROLLWISE_SHELL__.then((shell) => shell.openUrl(url.href))
  })
})()
