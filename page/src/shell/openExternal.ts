// Opens a web address in the system's browser: through the desktop window's shell when the page
// runs there, else as a new browsing context of the web view.

interface DesktopShell {
  openUrl(url: string): void
}

declare global {
  interface Window {
    __SCROLLWISE_SHELL__?: Promise<DesktopShell>
  }
}

let opener: Promise<DesktopShell> | null = null

function loadOpener(): Promise<DesktopShell> {
  opener ??= window.__SCROLLWISE_SHELL__
    ? window.__SCROLLWISE_SHELL__
    : Promise.reject(new Error('opener plugin unavailable'))
  return opener
}

export async function openExternal(url: string): Promise<boolean> {
  try {
    const shell = await loadOpener()
    shell.openUrl(url)
    return true
  } catch {
    try {
      window.open(url, '_blank', 'noopener,noreferrer')
      return true
    } catch {
      return false
    }
  }
}

export const MAKER_SITE_URL = 'https://scrollwise.app/'
export const DOWNLOAD_PAGE_URL = 'https://scrollwise.app/download'
export const TOKEN_EXTENSION_URL = 'https://scrollwise.app/token-helper'
